// The game executable: parses the command line, builds the engine and runs frames.
#include <SDL2/SDL.h>
#include <fmt/chrono.h>

#include <chrono>
#include <csignal>
#include <signal.h>  // sigaction
#include <random>
#include <ctime>
#include <cstdio>
#include <filesystem>

#include "app/Autopilot.h"
#include "app/FramePacer.h"
#include "app/KeyboardSteering.h"
#include "app/HotReload.h"
#include "app/Options.h"
#include "app/Replay.h"
#include "app/RenderDemo.h"
#include "engine/audio/Audio.h"
#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/debug/DebugPanel.h"
#include "engine/input/InputConfiguration.h"
#include "engine/input/SdlInput.h"
#include "engine/services/Haptics.h"
#include "engine/services/LocalAdNetwork.h"
#include "engine/store/EventLog.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScalableBuffers.h"
#include "engine/ui/UiOverlay.h"
#include "engine/render/Window.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/SettingsStore.h"
#include "game/Game.h"
#include "game/monetisation/Quillmesh.h"

namespace {

// SIGINT or SIGTERM: the frame loop ends after the frame it is in, and the run ends as it does
// by itself (the store closed, the autopilot's summary printed, exit code 0). Ours rather than
// SDL's handlers, which only queue a quit event that a headless run or the autopilot never reads.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void OnStopSignal(int signal) { stopSignal = signal; }

void CatchStopSignals() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// A window whose input is not the player's (the autopilot's finger, a replay): nothing else reads
// its events, so closing it or pressing Escape is seen here. False when the run should end.
bool UnreadWindowOpen() {
  SDL_Event e;
  bool open = true;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) open = false;
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) open = false;
  }
  return open;
}

// The save folder: --data-dir, or SDL's per-user folder (empty when there is none).
std::string SaveFolder(const AppOptions& opt) {
  if (!opt.dataDir.empty()) return opt.dataDir;
  std::string dir;
  if (char* pref = SDL_GetPrefPath("Throng", "Throng")) {
    dir = pref;
    SDL_free(pref);
  }
  return dir;
}

// The settings store in the save folder. An explicit folder that cannot be used stops the program
// (nothing is written elsewhere behind the user's back); a failing default folder falls back to a
// store that does not persist.
std::unique_ptr<engine::SettingsStore> OpenStore(const AppOptions& opt, const std::string& dir, int& exitCode) {
  if (dir.empty()) {
    engine::Log::Error("No save folder available; progress will not be kept this run.");
    return engine::SettingsStore::InMemory();
  }
  auto opened = engine::SettingsStore::Open(dir);
  if (opened) return std::move(opened).value();
  if (!opt.dataDir.empty()) {
    std::fprintf(stderr, "throng: cannot use --data-dir %s: %s\n", dir.c_str(), opened.error().c_str());
    exitCode = 2;
    return nullptr;
  }
  engine::Log::ErrorF("Settings store unavailable ({}); progress will not be kept this run.", opened.error());
  return engine::SettingsStore::InMemory();
}

// The analytics event log beside the store; one that cannot be had costs only this run's events.
std::unique_ptr<engine::EventLog> OpenEvents(const std::string& dir) {
  if (dir.empty()) return nullptr;
  auto opened = engine::EventLog::Open(dir);
  if (!opened) {
    engine::Log::ErrorF("Analytics events will not be kept this run: {}", opened.error());
    return nullptr;
  }
  return std::move(opened).value();
}

// --events N: the latest analytics events of the save folder, oldest first.
int PrintEvents(const AppOptions& opt) {
  const std::string dir = SaveFolder(opt);
  if (dir.empty() || !std::filesystem::exists(std::filesystem::path(dir) / engine::EventLog::kFileName)) {
    std::printf("no analytics events in %s\n", dir.empty() ? "(no save folder)" : dir.c_str());
    return 0;
  }
  auto opened = engine::EventLog::Open(dir);
  if (!opened) {
    std::fprintf(stderr, "throng: %s\n", opened.error().c_str());
    return 1;
  }
  const auto events = opened.value()->Latest(opt.events);
  std::printf("%zu of %lld analytics events in %s:\n", events.size(), static_cast<long long>(opened.value()->size()),
              dir.c_str());
  for (const engine::LoggedEvent& e : events) {
    // "2025-01-02 03:04:05.678  a1b2c3d4  progression  Start Level_1  0  sent"
    const std::string what = e.kind == "progression"
                                 ? fmt::format("{} {}", ProgressionStatusName(static_cast<ProgressionStatus>(e.status)), e.name)
                                 : e.name;
    std::printf("%s\n", fmt::format("{:%Y-%m-%d %H:%M:%S}.{:03}  {}  {:<11}  {}  {}  {}",
                                    fmt::gmtime(static_cast<std::time_t>(e.timeMs / 1000)), e.timeMs % 1000, e.session,
                                    e.kind, what, static_cast<float>(e.value), e.sent ? "sent" : "not sent")
                            .c_str());
  }
  return 0;
}

// The content folder: --content, else "content" next to the executable (the build copies it
// there), else the source tree's.
std::filesystem::path ContentDir(const AppOptions& opt) {
  if (!opt.contentDir.empty()) return opt.contentDir;
  if (char* base = SDL_GetBasePath()) {
    const std::filesystem::path beside = std::filesystem::path(base) / "content";
    SDL_free(base);
    std::error_code ec;
    if (std::filesystem::is_directory(beside, ec)) return beside;
  }
  return THRONG_SOURCE_CONTENT;
}

int ReportContentProblems(const engine::ContentErrors& errors, const std::filesystem::path& dir) {
  std::fprintf(stderr, "%s%zu problem%s in %s\n", errors.ToString().c_str(), errors.size(), errors.size() == 1 ? "" : "s",
               dir.string().c_str());
  return 1;
}

int CheckContent(const AppOptions& opt) {
  engine::TypeRegistry types;
  engine::RegisterEngineTypes(types);
  RegisterGameTypes(types);
  const auto dir = ContentDir(opt);
  auto files = engine::Content::ReadFolder(dir);
  if (!files) return ReportContentProblems(files.error(), dir);
  if (auto checked = engine::Content::Check(types, std::move(files).value()); !checked)
    return ReportContentProblems(checked.error(), dir);
  std::printf("content in %s: no problems\n", dir.string().c_str());
  return 0;
}

int Run(AppOptions opt) {
  int exitCode = 0;
  CatchStopSignals();
  if (opt.headless && opt.frames < 0 && opt.levels <= 0 && opt.replay.empty())
    // Nothing would ever end it, and nothing is drawn: say so rather than sit silent.
    std::fprintf(stderr,
                 "throng: running headless: nothing is drawn and %s until stopped (Ctrl+C); --frames N or "
                 "--autoplay --levels N end it by itself\n",
                 opt.autoplay ? "the autopilot plays" : "the game waits in its menu");
  const std::string saveFolder = SaveFolder(opt);
  // A replay starts from what its recording started from: seed, step, stored values, content.
  engine::InputRecording replay, recording;
  if (!opt.replay.empty()) {
    auto loaded = engine::InputRecording::Load(opt.replay);
    if (!loaded) return std::fprintf(stderr, "throng: cannot replay: %s\n", loaded.error().c_str()), 2;
    replay = std::move(loaded).value();
    if (const std::string problem = ReplayProblem(replay, ContentDir(opt)); !problem.empty())
      return std::fprintf(stderr, "throng: cannot replay %s: %s\n", opt.replay.c_str(), problem.c_str()), 2;
    opt.seed = replay.seed;
    opt.fixedDt = replay.fixedDeltaTime;
    if (opt.frames < 0 || opt.frames > static_cast<int>(replay.frames.size())) opt.frames = static_cast<int>(replay.frames.size());
  }
  if (!opt.record.empty()) {
    if (!opt.fixedDt) opt.fixedDt = 1.f / 60;  // a recorded run steps by a fixed step
    if (!opt.seed) opt.seed = std::random_device{}();
    recording.seed = *opt.seed;
    recording.fixedDeltaTime = *opt.fixedDt;
    recording.contentFingerprint = ContentFingerprint(ContentDir(opt));
  }
  auto store = opt.replay.empty() ? OpenStore(opt, saveFolder, exitCode) : StoreOf(replay);
  if (!store) return exitCode;
  if (opt.startLevel) store->SetInt("CurrentLevelID", *opt.startLevel);
  if (!opt.record.empty()) KeepStore(*store, recording);

  // Declared before the engine so that the renderer (an engine system) goes first.
  std::unique_ptr<engine::Window> window;
  if (!opt.headless) {
    if (auto video = engine::Window::StartVideo(); !video) {
      std::fprintf(stderr,
                   "throng: no display to open a window on (%s). Run 'scripts/play --headless --autoplay' to "
                   "watch the autopilot play without one, or set SDL_VIDEODRIVER=offscreen to draw offscreen.\n",
                   video.error().c_str());
      return 2;
    }
    auto opened = engine::Window::Open({"Throng", opt.windowWidth, opt.windowHeight});
    if (!opened) {
      std::fprintf(stderr, "throng: could not open a window: %s\n", opened.error().c_str());
      return 2;
    }
    window = std::move(opened).value();
  }

  // --watch: a good content edit rebuilds the game on the same window, in the scene it was in,
  // with the stored values (the level ID, the wallet) it had; a bad one leaves it as it is.
  std::unique_ptr<ContentWatcher> watcher;
  if (opt.watch) watcher = std::make_unique<ContentWatcher>(ContentDir(opt));
  std::unique_ptr<engine::Engine> running;
  std::unique_ptr<Autopilot> autopilot;
  engine::Renderer* renderer = nullptr;
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  // Paced to the target frame rate only where someone watches in real time.
  const bool paced = !opt.headless && !opt.fixedDt;
  FramePacer pacer(window.get());
  int frame = 0;
  for (bool rebuild = true; rebuild;) {
    rebuild = false;
    if (running) {
      engine::InputRecording kept;
      KeepStore(running->Get<engine::SettingsStore>(), kept);
      opt.scene = running->activeScene().name();
      autopilot.reset();
      running.reset();  // the old game closes its store before the new one opens it
      store = OpenStore(opt, saveFolder, exitCode);
      if (!store) return exitCode;
      RestoreStore(kept, *store);
    }
    engine::EngineDef def;
    // The levels keep a few hundred contacts (a gate's burst of new members briefly thousands):
    // a smaller pool than Bullet's 4096 saves its 2 MB of memory touched at start.
    def.physics.contactPool = 2048;
    def.window = window.get();
    def.store = std::move(store);
    def.events = OpenEvents(saveFolder);
    def.seed = opt.seed;
    if (window) {
      // Sound with a window; a machine without an audio device plays the game silently.
      auto device = engine::SdlAudioOutput::Open();
      if (device) def.audio = std::move(device).value();
      else engine::Log::InfoF("No audio device ({}); the game runs silent.", device.error());
    }
    if (!opt.noAds) {
      engine::LocalAdSettings ads = opt.ads;
      if (opt.seed && !opt.adsSeeded) ads.seed = *opt.seed;
      def.ads = [ads](engine::Engine& e) { return std::make_unique<engine::LocalAdNetwork>(e, ads); };
    }
    engine::ScriptedInput* autopilotFinger = nullptr;
    engine::SdlInput* sdlInput = nullptr;
    if (opt.autoplay) {
      // The autopilot's finger replaces the player's; a window still shows the game.
      auto finger = std::make_unique<engine::ScriptedInput>(opt.windowWidth, opt.windowHeight);
      autopilotFinger = finger.get();
      def.input = std::move(finger);
    } else if (window && opt.replay.empty()) {
      auto sdl = std::make_unique<engine::SdlInput>(window->sdl());
      sdlInput = sdl.get();
      def.input = std::make_unique<KeyboardSteering>(std::move(sdl));
    }
    if (!opt.replay.empty()) {
      def.input = std::make_unique<engine::ReplayInput>(replay);
    } else if (!opt.record.empty()) {
      if (!def.input) def.input = std::make_unique<engine::ScriptedInput>();
      def.input = std::make_unique<engine::RecordingInput>(std::move(def.input), recording);
    }
    running = engine::CreateEngine(std::move(def));
    engine::Engine& engine = *running;
    InstallGame(engine);
    // The debug panel sees keys first, so that typing into it does not steer the crowd.
    if (sdlInput) sdlInput->SetEventHook([&engine](const SDL_Event& e) { return engine.Get<engine::DebugPanel>().OnSdlEvent(e); });
    renderer = engine.Has<engine::Renderer>() ? &engine.Get<engine::Renderer>() : nullptr;
    engine.Get<engine::ScalableBufferManager>().SetAutomatic(opt.autoResolution);
    if (opt.renderScale != 1) engine.Get<engine::ScalableBufferManager>().ResizeBuffers(opt.renderScale, opt.renderScale);
    if (opt.autoplay) {
      autopilot = std::make_unique<Autopilot>(engine, *autopilotFinger, stdout);
      autopilot->takeWorstGates = opt.autoplayWorst;
      // One line per level: the desktop's logged pulses would drown it.
      if (auto* haptics = dynamic_cast<engine::DesktopHaptics*>(&engine.Get<engine::Haptics>())) haptics->logPulses = false;
      if (!opt.fixedDt && opt.headless) opt.fixedDt = 1.f / 60;
    }
    engine::TypeRegistry& types = engine.Get<engine::TypeRegistry>();
    RegisterGameTypes(types);
    auto content = engine::Content::Load(engine, types, ContentDir(opt));
    if (!content) {
      std::fprintf(stderr, "throng: the content has problems; the game will not start:\n%s",
                   content.error().ToString().c_str());
      return 1;
    }
    engine.Get<engine::Audio>().SetSoundFolder(ContentDir(opt));
    engine.assets().EnableAll();
    // The content's virtual buttons ("Fire1", "Fire2", ...); without them the built-in keys.
    if (sdlInput)
      if (auto* buttons = engine.assets().Find<engine::InputConfiguration>("Input")) sdlInput->SetConfiguration(*buttons);
    if (opt.demo) {
      engine.SetBuildList({{"Demo", BuildRenderDemo}});
      engine.LoadScene(0);
    } else if (!opt.scene.empty()) {
      // After a rebuild, the scene the game was in.
      const int index = engine.FindScene(opt.scene);
      if (index < 0) {
        std::fprintf(stderr, "throng: no scene \"%s\" in the content's build list\n", opt.scene.c_str());
        return 2;
      }
      engine.LoadScene(index);
    } else {
      engine.LoadScene(content->startScene());
    }

    engine::Connection refusedEdit;  // the banner of a content edit the watcher refused
    for (; opt.frames < 0 || frame < opt.frames; ++frame) {
      float dt;
      if (opt.fixedDt) {
        dt = *opt.fixedDt;
      } else {
        const auto now = Clock::now();
        dt = std::chrono::duration<float>(now - last).count();
        last = now;
      }
      if (renderer && !opt.screenshot.empty() && frame == opt.frames - 1) renderer->CaptureNextFrame();
      if (stopSignal) break;
      if (autopilot && opt.levels > 0 && autopilot->Done(opt.levels)) break;
      if (window && !sdlInput && !UnreadWindowOpen()) break;
      if (autopilot) autopilot->BeforeFrame();
      engine.Tick(dt);
      if (opt.stateHash > 0 && (frame + 1) % opt.stateHash == 0)
        std::printf("state-hash frame %d %016llx\n", frame + 1, static_cast<unsigned long long>(StateHash(engine)));
      if (engine.quitRequested()) break;
      pacer.EndFrame(paced ? engine.time().targetFrameRate : 0);
      if (watcher) {
        const double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
        const ContentWatcher::Outcome seen = watcher->Poll(now);
        if (seen == ContentWatcher::Outcome::Bad) refusedEdit = ShowRefusedEdit(engine, watcher->problems());
        if (seen == ContentWatcher::Outcome::Good) {
          rebuild = true;
          ++frame;
          break;
        }
      }
    }
  }
  if (opt.frameStats && pacer.frames() > 1)
    std::printf("frames: %llu in %.2f s, %.2f fps, longest frame %.1f ms\n",
                static_cast<unsigned long long>(pacer.frames() - 1), pacer.seconds(),
                static_cast<double>(pacer.frames() - 1) / pacer.seconds(), pacer.longestFrameSeconds() * 1000);
  if (autopilot) autopilot->PrintSummary();
  if (!opt.record.empty()) {
    if (auto saved = recording.Save(opt.record); !saved) {
      std::fprintf(stderr, "throng: the recording was not saved: %s\n", saved.error().c_str());
      exitCode = 1;
    }
  }
  if (!opt.screenshot.empty()) {
    if (!renderer || !renderer->hasCapture()) {
      std::fprintf(stderr, "throng: no screenshot: the run ended before frame %d\n", opt.frames);
      exitCode = 1;
    } else if (auto written = engine::WritePng(opt.screenshot, renderer->capturedFrame()); !written) {
      std::fprintf(stderr, "throng: no screenshot: %s\n", written.error().c_str());
      exitCode = 1;
    }
  }
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  AppOptions options;
  if (auto code = ParseOptions(argc, argv, options)) return *code;
  engine::Log::SetEchoInfo(options.verbose);
  if (options.checkContent) return CheckContent(options);
  if (options.events > 0) return PrintEvents(options);
  const int code = Run(options);
  SDL_Quit();  // after the engine and the window are gone
  return code;
}
