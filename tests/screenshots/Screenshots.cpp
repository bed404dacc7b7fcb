#include "tests/screenshots/Screenshots.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/Autopilot.h"
#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScalableBuffers.h"
#include "engine/render/Window.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/Haptics.h"
#include "engine/services/LocalAdNetwork.h"
#include "game/Game.h"
#include "game/combat/Gates.h"
#include "game/framework/DataBank.h"
#include "game/framework/StateMachineRunner.h"
#include "game/rendering/PostProcessor.h"

namespace screenshots {

namespace {

constexpr int kWidth = 540, kHeight = 960;
constexpr float kStep = 1.f / 60;
// The rewarded video is cut to 4 s (15 by default): the picture is its paid end, and the test
// need not wait through the rest.
constexpr float kVideoSeconds = 4;

// True when some wall of the level is down to half its health and still standing.
bool AWallHalfDown(const engine::SceneObject& o) {
  if (!o.activeInHierarchy()) return false;
  if (const auto* wall = o.GetComponent<DestructibleWall>())
    if (!wall->broken() && wall->maxHealth > 1 && wall->currentHealth() * 2 <= wall->maxHealth) return true;
  for (const auto& child : o.children())
    if (AWallHalfDown(*child)) return true;
  return false;
}

// True while the game camera's vignette is well into its red pulse (the player's crowd losing
// members): its colour follows the pulse's strength from black to red.
bool AVignettePulse(engine::Engine& e) {
  for (const auto& root : e.activeScene().roots())
    if (const auto* post = root->GetComponent<PostProcessor>(); post && root->activeInHierarchy())
      return post->VignetteColor.r >= 0.6f;
  return false;
}

// What has happened so far in a run, as the moments ask for it.
struct Play {
  engine::Engine& engine;
  std::string phase;
  double phaseSince = 0;    // game time the phase began
  int wins = 0;             // levels won so far, the current one included once its win begins
  double gateAt = -1, endAt = -1;  // the first gate taken and the end line reached
  double wallAt = -1;              // the first wall down to half its health, not yet broken
  engine::LocalAdNetwork::Showing shown = engine::LocalAdNetwork::Showing::None;
  int adFrames = 0;                // frames the ad on screen has been up (game time stands still)

  double now() const { return engine.time().time; }
  double inPhase() const { return now() - phaseSince; }
  engine::LocalAdNetwork::Showing ad() const {
    auto* network = engine.Has<engine::AdNetwork>() ? dynamic_cast<engine::LocalAdNetwork*>(&engine.Get<engine::AdNetwork>()) : nullptr;
    return network ? network->showing() : engine::LocalAdNetwork::Showing::None;
  }
  bool adClosable() const {
    auto* network = dynamic_cast<engine::LocalAdNetwork*>(&engine.Get<engine::AdNetwork>());
    return network && network->closeShown();
  }
};

struct Moment {
  const char* name;
  std::function<bool(const Play&)> due;
};

// The moments of one run; a run ends once its last moment is taken.
struct Run {
  bool worstGates;
  std::vector<Moment> moments;
  float renderScale = 1;  // of the 3D image (the interface is drawn at full size)
};

const std::vector<Run>& Runs() {
  using Showing = engine::LocalAdNetwork::Showing;
  static const std::vector<Run> runs = {
      {false,
       {
           {"menu", [](const Play& p) { return p.phase == "Menu" && p.now() >= 0.5; }},
           {"run", [](const Play& p) { return p.phase == "InGame" && p.inPhase() >= 1.5; }},
           {"gate", [](const Play& p) { return p.gateAt >= 0 && p.now() - p.gateAt >= 0.1; }},
           {"duel", [](const Play& p) { return p.endAt >= 0 && p.now() - p.endAt >= 1.6; }},
           {"reward", [](const Play& p) { return p.phase == "Win" && p.inPhase() >= 0.8; }},
           {"win", [](const Play& p) { return p.phase == "Win" && p.inPhase() >= 2.0; }},
           {"ad-interstitial", [](const Play& p) { return p.shown == Showing::Interstitial && p.adClosable(); }},
           {"ad-bonus", [](const Play& p) { return p.wins == 2 && p.phase == "Win" && p.inPhase() >= 2.0; }},
           {"ad-rewarded",
            [](const Play& p) { return p.shown == Showing::Rewarded && p.adFrames >= (kVideoSeconds + 0.2f) / kStep; }},
       }},
      // The worse gates leave fewer shooters, so the first wall stands until the crowd is near;
      // the crowd then loses members (the red vignette pulse), and the loss card is taken once it
      // has faded in, before the autopilot taps RETRY.
      {true,
       {
           {"wall", [](const Play& p) { return p.wallAt >= 0; }},
           {"vignette-pulse", [](const Play& p) { return p.phase == "InGame" && AVignettePulse(p.engine); }},
           {"fail", [](const Play& p) { return p.phase == "Fail" && p.inPhase() >= 0.5; }},
       }},
      // The run's moment again with the 3D image at half the window in each direction.
      {false, {{"render-scale-0.5", [](const Play& p) { return p.phase == "InGame" && p.inPhase() >= 1.5; }}}, 0.5f},
  };
  return runs;
}

std::string PhaseOf(engine::Engine& e) {
  auto* flow = e.assets().Find<StateMachineDescription>("GameFlow");
  StateMachineRunner* runner = flow ? flow->Runner() : nullptr;
  IStateBehaviour* state = runner ? runner->CurrentState() : nullptr;
  return state ? state->Name() : "";
}

engine::Result<void> Play1(const Run& run, engine::Window& window, const std::string& contentDir,
                           const std::string& outDir, bool drawEveryFrame) {
  auto input = std::make_unique<engine::ScriptedInput>(kWidth, kHeight);
  engine::ScriptedInput& finger = *input;
  engine::EngineDef def;
  def.window = &window;
  def.renderer.drawOnlyCaptures = !drawEveryFrame;
  def.input = std::move(input);
  def.seed = 1;
  def.ads = [](engine::Engine& e) {
    engine::LocalAdSettings ads;
    ads.videoSeconds = kVideoSeconds;
    return std::make_unique<engine::LocalAdNetwork>(e, ads);
  };
  std::unique_ptr<engine::Engine> running = engine::CreateEngine(std::move(def));
  engine::Engine& e = *running;
  e.Get<engine::ScalableBufferManager>().ResizeBuffers(run.renderScale, run.renderScale);
  InstallGame(e);
  engine::TypeRegistry& types = e.Get<engine::TypeRegistry>();
  RegisterGameTypes(types);
  auto content = engine::Content::Load(e, types, contentDir);
  if (!content) return engine::Fail("the content has problems:\n" + content.error().ToString());
  e.assets().EnableAll();
  e.LoadScene(content->startScene());

  Play play{e, "", 0, 0, -1, -1, -1, engine::LocalAdNetwork::Showing::None, 0};
  EventProvider<bool>::RegisterEvent("GateTaken", Handler<const bool&>::Bound(&play, 1, [&play](const bool&) {
                                       if (play.gateAt < 0) play.gateAt = play.now();
                                     }));
  EventProvider<>::RegisterEvent("EndPhaseReached", Handler<>::Bound(&play, 3, [&play] {
                                   if (play.endAt < 0) play.endAt = play.now();
                                 }));
  // The autopilot's lines are not wanted here; its file outlives it (it prints as it goes).
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> quiet(std::tmpfile(), &std::fclose);
  if (!quiet) return engine::Fail(std::string("no temporary file for the autopilot's lines"));
  Autopilot autopilot(e, finger, quiet.get());
  autopilot.takeWorstGates = run.worstGates;
  if (auto* haptics = dynamic_cast<engine::DesktopHaptics*>(&e.Get<engine::Haptics>())) haptics->logPulses = false;
  engine::Renderer& renderer = e.Get<engine::Renderer>();

  size_t next = 0;
  constexpr int kMostFrames = 60 * 60 * 3;  // three minutes of game: the moments come long before
  for (int frame = 0; frame < kMostFrames && next < run.moments.size(); ++frame) {
    const std::string phase = PhaseOf(e);
    if (phase != play.phase) {
      play.phase = phase;
      play.phaseSince = play.now();
      play.wins += phase == "Win";
    }
    if (play.ad() != play.shown) play.shown = play.ad(), play.adFrames = 0;
    ++play.adFrames;
    if (play.wallAt < 0 && play.phase == "InGame")
      for (const auto& root : e.activeScene().roots())
        if (AWallHalfDown(*root)) play.wallAt = play.now();
    const bool shoot = run.moments[next].due(play);
    if (shoot) renderer.CaptureNextFrame();
    autopilot.BeforeFrame();
    e.Tick(kStep);
    if (!shoot) continue;
    const std::string path = outDir + "/" + run.moments[next].name + ".png";
    if (!renderer.hasCapture()) return engine::Fail("nothing was drawn for " + path);
    if (auto written = engine::WritePng(path, renderer.capturedFrame()); !written) return written;
    ++next;
  }
  if (next < run.moments.size())
    return engine::Fail(std::string("the moment \"") + run.moments[next].name + "\" never came in three minutes of play");
  return {};
}

}  // namespace

const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const Run& r : Runs())
      for (const Moment& m : r.moments) out.push_back(m.name);
    return out;
  }();
  return names;
}

engine::Result<void> Take(const std::string& contentDir, const std::string& outDir, bool drawEveryFrame) {
  if (!SDL_getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  auto window = engine::Window::Open({"Throng", kWidth, kHeight});
  if (!window) return engine::Fail("no window to draw in: " + window.error());
  for (const Run& run : Runs())
    if (auto played = Play1(run, **window, contentDir, outDir, drawEveryFrame); !played) return played;
  return {};
}

constexpr int kGridColumns = 18, kGridRows = 32;  // cells of 30 x 30 pixels at 540 x 960

Signature Summarise(const engine::Image& image) {
  Signature s;
  s.width = image.width;
  s.height = image.height;
  s.histogram.assign(64, 0.f);
  constexpr int kCols = kGridColumns, kRows = kGridRows;
  std::vector<double> sums(kCols * kRows * 3, 0.0);
  std::vector<int> counts(kCols * kRows, 0);
  double brightness = 0, brightness2 = 0;
  const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
      s.histogram[static_cast<size_t>((p[0] >> 6) * 16 + (p[1] >> 6) * 4 + (p[2] >> 6))] += 1;
      const int row = (image.height - 1 - y) * kRows / image.height;  // the image's rows run bottom to top
      const int cell = row * kCols + x * kCols / image.width;
      for (int c = 0; c < 3; ++c) sums[static_cast<size_t>(cell * 3 + c)] += p[c];
      ++counts[static_cast<size_t>(cell)];
      const double b = (p[0] + p[1] + p[2]) / (3.0 * 255);
      brightness += b;
      brightness2 += b * b;
    }
  if (pixels == 0) return s;
  for (float& h : s.histogram) h /= static_cast<float>(pixels);
  for (int i = 0; i < kCols * kRows; ++i) {
    const double n = std::max(1, counts[static_cast<size_t>(i)]) * 255.0;
    s.cells.push_back({static_cast<float>(sums[static_cast<size_t>(i * 3)] / n), static_cast<float>(sums[static_cast<size_t>(i * 3 + 1)] / n),
                       static_cast<float>(sums[static_cast<size_t>(i * 3 + 2)] / n), 1});
  }
  const double mean = brightness / static_cast<double>(pixels);
  s.spread = static_cast<float>(std::sqrt(std::max(0.0, brightness2 / static_cast<double>(pixels) - mean * mean)));
  return s;
}

// Tolerances: a redrawn button, a new colour of one object, a shade lighter or a label moved
// stay well inside them; another moment of play, a blank frame or a card missing do not.
constexpr float kMostHistogramDistance = 0.5f;  // half the summed differences of the 64 shares
constexpr float kCellTolerance = 0.2f;          // a cell is off when a channel of its mean differs more
constexpr float kMostCellsOff = 0.10f;          // the share of cells that may be off
constexpr float kLeastSpread = 0.03f;

std::string Compare(const Signature& got, const Signature& reference) {
  char buf[200];
  if (got.width != reference.width || got.height != reference.height) {
    std::snprintf(buf, sizeof buf, "%d x %d instead of %d x %d", got.width, got.height, reference.width, reference.height);
    return buf;
  }
  if (got.spread < kLeastSpread) {
    std::snprintf(buf, sizeof buf, "blank: brightness spread %.3f", got.spread);
    return buf;
  }
  float distance = 0;
  for (size_t i = 0; i < got.histogram.size() && i < reference.histogram.size(); ++i)
    distance += std::abs(got.histogram[i] - reference.histogram[i]);
  distance /= 2;
  if (distance > kMostHistogramDistance) {
    std::snprintf(buf, sizeof buf, "its colours are %.2f apart from the reference's (at most %.2f)", distance,
                  kMostHistogramDistance);
    return buf;
  }
  size_t off = 0;
  for (size_t i = 0; i < got.cells.size() && i < reference.cells.size(); ++i) {
    const engine::Color a = got.cells[i], b = reference.cells[i];
    off += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > kCellTolerance;
  }
  const float share = got.cells.empty() ? 0.f : static_cast<float>(off) / static_cast<float>(got.cells.size());
  if (share > kMostCellsOff) {
    std::snprintf(buf, sizeof buf, "%.0f%% of its regions differ from the reference's (at most %.0f%%)", share * 100,
                  kMostCellsOff * 100);
    return buf;
  }
  return "";
}

}  // namespace screenshots
