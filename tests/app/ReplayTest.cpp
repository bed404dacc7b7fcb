// Record and replay: the autopilot's level recorded, then replayed 20 times with the state hash
// compared frame by frame; the file survives a round trip; a recording of other content is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/Replay.h"
#include "tests/app/WholeGame.h"

using testing_support::WholeGame;

namespace {

// Plays a recording through a fresh game built from the recording alone: its input, its starting
// store and its seed. Each recorded frame gets one Tick with the recorded step, and the state is
// hashed after it, so entry i of the result can be compared with the hash taken after frame i
// while recording.
std::vector<std::uint64_t> Replay(const engine::InputRecording& recording) {
  engine::EngineDef def;
  def.input = std::make_unique<engine::ReplayInput>(recording);
  def.store = StoreOf(recording);
  def.seed = recording.seed;
  // With a null finger WholeGame makes no autopilot, so only the recorded input drives this game.
  // It has to be ticked directly, because Frame() calls the autopilot.
  WholeGame g(std::move(def), nullptr);
  std::vector<std::uint64_t> hashes;
  for (size_t i = 0; i < recording.frames.size(); ++i) {
    g.engine.Tick(recording.fixedDeltaTime);
    hashes.push_back(StateHash(g.engine));
  }
  return hashes;
}

}  // namespace

TEST(Replay, TheAutopilotsLevelReplaysTheSameFrameByFrameTwentyTimes) {
  engine::InputRecording recording;
  recording.seed = 7;
  recording.contentFingerprint = ContentFingerprint(THRONG_SOURCE_DIR "/content");
  auto store = engine::SettingsStore::InMemory();
  store->SetInt("CurrentLevelID", 1);  // not the first level: the stored start travels along
  // The starting store must be captured here, before the engine takes ownership of it below and
  // the game can write to it. Replay rebuilds the same start through StoreOf.
  KeepStore(*store, recording);
  std::vector<std::uint64_t> recorded;
  {
    auto finger = std::make_unique<engine::ScriptedInput>(540, 960);
    // The autopilot presses the inner input while RecordingInput owns it, so the raw pointer is
    // taken before the move. It is used only while the game in this block lives.
    engine::ScriptedInput* autopilotFinger = finger.get();
    engine::EngineDef def;
    def.input = std::make_unique<engine::RecordingInput>(std::move(finger), recording);
    def.store = std::move(store);
    def.seed = recording.seed;
    WholeGame g(std::move(def), autopilotFinger);
    // The limit of 9000 frames, 150 s of game time at 60 frames a second, ends a run that gets
    // stuck; the assertion after the loop tells the two endings apart.
    while (!g.autopilot->Done(1) && recorded.size() < 9000) {
      g.Frame();
      recorded.push_back(StateHash(g.engine));
    }
    ASSERT_TRUE(g.autopilot->Done(1)) << "the level did not end";
  }
  // One input frame per tick is what lets a hash index stand for a frame index in the comparison
  // below.
  ASSERT_EQ(recording.frames.size(), recorded.size());

  // The process id keeps test processes running at the same time from writing to each other's
  // file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("throng-replay-test-" + std::to_string(::getpid()) + ".input");
  ASSERT_TRUE(recording.Save(file));
  auto loaded = engine::InputRecording::Load(file);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_LT(std::filesystem::file_size(file), recorded.size() * 40) << "only changed frames are written";
  EXPECT_EQ(ReplayProblem(*loaded, THRONG_SOURCE_DIR "/content"), "");

  // Every run replays the loaded copy, not the recording in memory, so anything lost in the file
  // would show up as a divergence too.
  for (int run = 0; run < 20; ++run) {
    const std::vector<std::uint64_t> replayed = Replay(*loaded);
    ASSERT_EQ(replayed.size(), recorded.size());
    // This form of std::mismatch reads as many elements from the second range as the first one
    // has, so the sizes must be found equal first.
    const auto diverged = std::mismatch(recorded.begin(), recorded.end(), replayed.begin());
    ASSERT_TRUE(diverged.first == recorded.end())
        << "run " << run << " parted at frame " << (diverged.first - recorded.begin());
  }
  std::filesystem::remove(file);
}

TEST(Replay, ARecordingOfOtherContentOrABrokenFileIsRefusedWithAReason) {
  engine::InputRecording recording;
  recording.contentFingerprint = "0123456789abcdef";
  EXPECT_NE(ReplayProblem(recording, THRONG_SOURCE_DIR "/content").find("recorded with other content"),
            std::string::npos);

  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("throng-replay-broken-" + std::to_string(::getpid()) + ".input");
  struct Case {
    const char* text;
    const char* says;
  };
  // The fourth file starts its rows at frame 2 instead of 0, and the fifth has nine numbers in its
  // row where even the older format has ten.
  const Case cases[] = {
      {"hello\n", "not an input recording"},
      {"throng-input 3\n", "recording format 3"},
      {"throng-input 1\nseed 1\ndt 0\n", "frame step"},
      {"throng-input 1\nseed 1\ndt 0x1p-6\ncontent -\nstore 0\nframes 3\n2 0 0 0 0 0 0 540 960 0\n", "out of order"},
      {"throng-input 2\nseed 1\ndt 0x1p-6\ncontent -\nstore 0\nframes 1\n0 0 0 0 0 0 0 540 960\n", "expected a frame"},
  };
  for (const Case& c : cases) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // Load reads it, and each case replaces the text of the one before.
    std::ofstream(file) << c.text;
    auto loaded = engine::InputRecording::Load(file);
    ASSERT_FALSE(loaded) << c.text;
    EXPECT_NE(loaded.error().find(c.says), std::string::npos) << loaded.error();
  }
  std::filesystem::remove(file);
}

// The window losing its focus pauses the game, so a recording keeps it: a focus lost and found
// again comes back frame by frame from the file and through the replay. A recording of the
// format before the focus column loads, every frame focused.
TEST(Replay, TheFocusIsRecordedAndPlayedBack) {
  engine::InputRecording recording;
  // The two unfocused frames in a row matter: only changed frames are written, so the third has to
  // be restored from the second.
  for (bool focused : {true, false, false, true}) {
    engine::InputSnapshot s;
    s.focused = focused;
    recording.frames.push_back(s);
  }
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "throng-replay-focus.input";
  ASSERT_TRUE(recording.Save(file));
  auto loaded = engine::InputRecording::Load(file);
  ASSERT_TRUE(loaded) << loaded.error();
  engine::ReplayInput replay(*loaded);
  std::vector<bool> replayed;
  for (int i = 0; i < 4; ++i) {
    engine::InputSnapshot s;
    replay.Poll(s);
    replayed.push_back(s.focused);
  }
  EXPECT_EQ(replayed, (std::vector<bool>{true, false, false, true}));

  // Two frames are announced but only frame 0 has a row, so this also checks that an unwritten
  // frame is filled in on loading.
  std::ofstream(file) << "throng-input 1\nseed 1\ndt 0x1p-6\ncontent -\nstore 0\nframes 2\n0 1 1 0 0 0 0 540 960 0\n";
  auto old = engine::InputRecording::Load(file);
  ASSERT_TRUE(old) << old.error();
  ASSERT_EQ(old->frames.size(), 2u);
  EXPECT_TRUE(old->frames[0].focused && old->frames[1].focused && old->frames[0].pointerHeld);
  std::filesystem::remove(file);
}
