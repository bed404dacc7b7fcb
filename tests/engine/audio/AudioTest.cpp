// The engine's audio: WAV files decoded as content, clips with their limits played through the
// frame, the null output's silent mixing (what tests read), muting, bad files, and the real SDL
// device through its file-writing driver.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "tests/support/TestWorld.h"

namespace fs = std::filesystem;

namespace {

// A 16-bit PCM mono WAV of a sine.
void WriteWav(const fs::path& path, int rate, double seconds, double hz, double amplitude = 0.5) {
  const auto n = static_cast<std::uint32_t>(rate * seconds);
  std::vector<std::int16_t> pcm(n);
  for (std::uint32_t i = 0; i < n; ++i)
    pcm[i] = static_cast<std::int16_t>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * i / rate)));
  std::ofstream f(path, std::ios::binary);
  const auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  u32(36 + n * 2);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(n * 2);
  f.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(n * 2));
}

struct AudioWorld : testing_support::TestWorld {
  fs::path folder = fs::temp_directory_path() / ("throng-audio-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
  engine::Audio& audio = engine().Get<engine::Audio>();

  AudioWorld() {
    fs::create_directories(folder);
    audio.SetSoundFolder(folder);
  }
  ~AudioWorld() { fs::remove_all(folder); }

  engine::AudioClip* Clip(const std::string& name, const std::string& file) {
    auto* clip = engine().assets().Create<engine::AudioClip>(name);
    clip->file = file;
    return clip;
  }
};

}  // namespace

TEST(Audio, AClipIsHeardInTheFramesItPlaysAndNotWhenMuted) {
  AudioWorld w;
  WriteWav(w.folder / "beep.wav", 22050, 0.5, 440);
  engine::AudioClip* beep = w.Clip("Beep", "beep.wav");
  w.Step();
  EXPECT_EQ(w.audio.lastPeak(), 0.f) << "nothing played yet";
  beep->Play();
  w.Step();
  EXPECT_NEAR(w.audio.lastPeak(), 0.5f, 0.02f) << "decoded from 22.05 kHz at its own loudness";
  EXPECT_EQ(w.audio.activeVoices(), 1);
  w.audio.SetMasterVolume(0);
  w.Step(2);
  EXPECT_EQ(w.audio.lastPeak(), 0.f);
  EXPECT_EQ(w.audio.masterVolume(), 0.f);
  w.audio.SetMasterVolume(1);
  w.Step();
  EXPECT_GT(w.audio.lastPeak(), 0.4f);
  w.StepSeconds(0.5);
  EXPECT_EQ(w.audio.activeVoices(), 0) << "a half-second sound ends after half a second of frames";
  EXPECT_EQ(w.audio.lastPeak(), 0.f);
  EXPECT_EQ(beep->plays(), 1u);
}

// The game's pause holds what was playing, silent, and lets it go on where it was at the end;
// a tap started in the frame the pause begins, or during it, is heard.
TEST(Audio, APauseHoldsThePlayingSoundsAndLetsTheTapsThrough) {
  AudioWorld w;
  WriteWav(w.folder / "long.wav", 48000, 0.5, 440, 0.5);
  WriteWav(w.folder / "tap.wav", 48000, 0.1, 900, 0.2);
  engine::AudioClip* music = w.Clip("Long", "long.wav");
  engine::AudioClip* tap = w.Clip("Tap", "tap.wav");
  music->Play();
  w.StepSeconds(0.2);
  ASSERT_NEAR(w.audio.lastPeak(), 0.5f, 0.02f);
  w.engine().time().paused = true;
  tap->Play();  // the pause button's tap
  w.Step();
  EXPECT_NEAR(w.audio.lastPeak(), 0.2f, 0.02f) << "the tap alone";
  w.Step(60);  // a second of frames (scaled time stands still)
  EXPECT_EQ(w.audio.lastPeak(), 0.f) << "nothing heard through a long pause";
  EXPECT_EQ(w.audio.activeVoices(), 1) << "the held sound is kept";
  tap->Play();  // RESUME's tap
  w.Step();
  EXPECT_NEAR(w.audio.lastPeak(), 0.2f, 0.02f);
  w.engine().time().paused = false;
  w.Step();
  EXPECT_GT(w.audio.lastPeak(), 0.4f) << "it goes on after the pause";
  w.StepSeconds(0.2);
  EXPECT_EQ(w.audio.activeVoices(), 1) << "from where it was: 0.3 s of it were left";
  w.StepSeconds(0.2);
  EXPECT_EQ(w.audio.activeVoices(), 0);
}

TEST(Audio, AClipsMinimumIntervalSkipsPlaysAndItsVoiceLimitHoldsTheRest) {
  AudioWorld w;
  WriteWav(w.folder / "shot.wav", 48000, 0.2, 1000, 0.3);
  engine::AudioClip* shot = w.Clip("Shot", "shot.wav");
  shot->maxVoices = 3;
  shot->minInterval = 0.05f;
  // 300 shooters firing in one frame, ten frames running (1/60 s apart).
  for (int frame = 0; frame < 10; ++frame) {
    for (int i = 0; i < 300; ++i) shot->Play();
    w.Step();
    EXPECT_LE(w.audio.activeVoices(), 3);
    EXPECT_LE(w.audio.lastPeak(), 1.f);
  }
  const engine::Audio::Stats& s = w.audio.stats();
  EXPECT_EQ(s.requests, 3000u);
  EXPECT_EQ(shot->plays(), 4u) << "frames 0, 3, 6 and 9: every 0.05 s";
  EXPECT_EQ(s.limited, 2996u);
  EXPECT_EQ(s.played, 4u);
  EXPECT_EQ(s.stolen, 1u) << "the fourth restarts the oldest of three";
}

TEST(Audio, PitchVariationVariesEachPlay) {
  AudioWorld w;
  WriteWav(w.folder / "b.wav", 48000, 0.1, 500);
  engine::AudioClip* clip = w.Clip("B", "b.wav");
  clip->pitchVariation = 0.3f;
  // A varied pitch shows as a varied length: count the frames each play is heard for.
  std::vector<int> lengths;
  for (int i = 0; i < 6; ++i) {
    clip->Play();
    int frames = 0;
    do {
      w.engine().Tick(1.f / 1000);
      ++frames;
    } while (w.audio.activeVoices() > 0 && frames < 1000);
    lengths.push_back(frames);
  }
  std::sort(lengths.begin(), lengths.end());
  EXPECT_GT(lengths.back() - lengths.front(), 5) << "lengths 77 to 143 ms for pitches 0.7 to 1.3";
  for (int len : lengths) EXPECT_TRUE(len >= 75 && len <= 145) << len;
}

TEST(Audio, AMissingOrDamagedFileLogsOneErrorNamingItAndStaysSilent) {
  AudioWorld w;
  std::ofstream(w.folder / "broken.wav") << "RIFF this is no sound";
  engine::LogCapture log;
  engine::AudioClip* missing = w.Clip("Missing", "nowhere.wav");
  engine::AudioClip* again = w.Clip("MissingToo", "nowhere.wav");
  engine::AudioClip* broken = w.Clip("Broken", "broken.wav");
  w.engine().assets().EnableAll();
  for (int i = 0; i < 3; ++i) {
    missing->Play();
    again->Play();
    broken->Play();
    w.Step();
  }
  ASSERT_EQ(log.Errors().size(), 2u) << "one per file, however often it is played";
  EXPECT_NE(log.Errors()[0].find((w.folder / "nowhere.wav").string()), std::string::npos) << log.Errors()[0];
  EXPECT_NE(log.Errors()[1].find((w.folder / "broken.wav").string()), std::string::npos) << log.Errors()[1];
  EXPECT_EQ(w.audio.lastPeak(), 0.f);
  EXPECT_EQ(missing->plays(), 3u) << "still counted: what would have played";
}

TEST(Audio, ContentRejectsBadClipFieldsNamingThePlace) {
  struct Case {
    const char* fields;
    const char* pointer;
  };
  const Case cases[] = {
      {R"("file": "")", "/file"},
      {R"("file": "../../etc/passwd")", "/file"},
      {R"("file": "/tmp/x.wav")", "/file"},
      {R"("file": "a.wav", "volume": 1.5)", "/volume"},
      {R"("file": "a.wav", "pitchVariation": -0.1)", "/pitchVariation"},
      {R"("file": "a.wav", "maxVoices": -1)", "/maxVoices"},
      {R"("file": "a.wav", "minInterval": -1)", "/minInterval"},
  };
  for (const Case& c : cases) {
    testing_support::TestWorld w;
    const std::string text = std::string(R"({"type": "AudioClip", "name": "S", )") + c.fields + "}";
    auto loaded = engine::Content::LoadFiles(w.engine(), w.engine().Get<engine::TypeRegistry>(),
                                             {{"assets/S.json", text}, {"build.json", R"({"scenes": []})"}});
    ASSERT_FALSE(loaded) << c.fields;
    const std::string errors = loaded.error().ToString();
    ASSERT_EQ(loaded.error().size(), 1u) << c.fields << "\n" << errors;
    EXPECT_NE(errors.find("assets/S.json"), std::string::npos) << errors;
    EXPECT_NE(errors.find(c.pointer), std::string::npos) << errors;
  }
}

// The real device path: SDL's "disk" driver writes what the device would play into a file.
TEST(Audio, TheSdlDeviceGetsTheMixedSoundAndSilenceWhenMuted) {
  const fs::path dir = fs::temp_directory_path() / ("throng-audio-disk-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path out = dir / "device.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);  // ms per block: no need to wait in real time
  auto opened = engine::SdlAudioOutput::Open();
  ASSERT_TRUE(opened) << opened.error();
  std::unique_ptr<engine::SdlAudioOutput> device = std::move(opened).value();
  EXPECT_NE(device->description().find("disk"), std::string::npos) << device->description();
  const int rate = device->sampleRate();
  WriteWav(dir / "tone.wav", 48000, 2.0, 300, 0.5);
  {
    engine::EngineDef def;
    def.audio = std::move(device);
    testing_support::TestWorld w(1.f / 60, std::move(def));
    auto& audio = w.engine().Get<engine::Audio>();
    EXPECT_TRUE(audio.hasDevice());
    audio.SetSoundFolder(dir);
    auto* clip = w.engine().assets().Create<engine::AudioClip>("Tone");
    clip->file = "tone.wav";
    clip->Play();
    // Waits for what the device has mixed, not for a fixed time: the device runs from the
    // engine's start, and how much it writes meanwhile depends on the machine (an emulator writes
    // seconds of silence while the test sets up). Bounded, so a silent device fails, not hangs.
    const auto waitFor = [](auto done) {
      for (int ms = 0; ms < 5000 && !done(); ++ms) SDL_Delay(1);
    };
    waitFor([&] { return audio.lastPeak() > 0.4f; });
    audio.SetMasterVolume(0);
    waitFor([&] { return audio.lastPeak() == 0.f; });
    SDL_Delay(50);  // a few more muted blocks
  }  // the device closes with the engine
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  std::ifstream f(out, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
  // The disk driver writes the device's own format: we asked for 32-bit float stereo.
  const size_t n = bytes.size() / sizeof(float);
  ASSERT_GT(n, static_cast<size_t>(rate / 10)) << "the device played for a while";
  const auto* s = reinterpret_cast<const float*>(bytes.data());
  float loudest = 0;
  size_t first = n, last = 0;  // where the tone is heard
  for (size_t i = 0; i < n; ++i) {
    loudest = std::max(loudest, std::fabs(s[i]));
    if (std::fabs(s[i]) > 0.01f) first = std::min(first, i), last = i;
  }
  EXPECT_NEAR(loudest, 0.5f, 0.05f);
  ASSERT_LT(first, n) << "the tone was heard";
  // Muted as soon as it was heard: far short of the tone's two seconds, and silent to the end.
  EXPECT_LT((last - first) / 2, static_cast<size_t>(rate)) << "muted before the tone's end";
  EXPECT_GT(n - last, static_cast<size_t>(2 * 512)) << "muted blocks after the tone";
  fs::remove_all(dir);
}
