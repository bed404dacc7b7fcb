// The executable as a user runs it: exit codes and the one-line messages.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/store/SettingsStore.h"

extern char** environ;

namespace {

struct RunResult {
  int code;
  std::string output;  // stdout and stderr
};

RunResult Throng(const std::string& args, const std::string& env = "") {
  const std::string cmd = env + " " THRONG_EMULATOR " " THRONG_BUILD_DIR "/throng " + args + " 2>&1";
  RunResult r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The executable started in the background, its output going to `log`; its process id, or -1.
pid_t StartThrong(const std::vector<std::string>& args, const std::string& log) {
  std::vector<std::string> words;
  std::istringstream emulator(THRONG_EMULATOR);
  for (std::string w; emulator >> w;) words.push_back(w);
  words.push_back(THRONG_BUILD_DIR "/throng");
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

size_t Lines(const std::string& s) {
  size_t n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

}  // namespace

TEST(App, HeadlessRunsFramesAndExits) {
  const RunResult r = Throng("--headless --frames 30 --fixed-dt 0.016 --seed 3 --data-dir " THRONG_BUILD_DIR "/app-test-data");
  EXPECT_EQ(r.code, 0) << r.output;
}

TEST(App, FrameStatsReportTheFramesRun) {
  const RunResult r =
      Throng("--headless --frames 30 --fixed-dt 0.016 --frame-stats --data-dir " THRONG_BUILD_DIR "/app-test-stats");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("frames: 29 in "), std::string::npos) << r.output;
}

TEST(App, UsageProblemsGetOneClearMessage) {
  struct Case {
    const char* args;
    const char* env;
    int code;
    const char* says;
  };
  const Case cases[] = {
      {"", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", 2, "scripts/play --headless --autoplay"},
      {"--headless --fixed-dt nan", "", 2, "--fixed-dt: seconds from 0.0001 to 1 wanted, got nan"},
      {"--headless --frames -1", "", 2, "--frames: Value -1 not in range 1 to 1000000000"},
      {"--window 540x960junk", "", 2, "WIDTHxHEIGHT"},
      {"--headless --data-dir ''", "", 2, "--data-dir wants a folder"},
      {"--screenshot /no/such/folder/x.png", "", 2, "the folder /no/such/folder does not exist"},
      {"--bogus", "", 2, "--bogus"},
      {"--window 10x", "", 2, "WIDTHxHEIGHT"},
      {"--headless --data-dir /proc/no/such/place", "", 2, "cannot use --data-dir"},
      {"--headless --screenshot x.png", "", 2, "--screenshot needs drawing"},
      {"--headless --ads fill=2", "", 2, "fill is a share between 0 and 1"},
      {"--headless --ads fill=1 --no-ads", "", 2, "choose one"},
      {"--events 0", "", 2, "--events wants a number"},
      {"--headless --level -1", "", 2, "--level"},
  };
  for (const Case& c : cases) {
    const RunResult r = Throng(c.args, c.env);
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    EXPECT_LE(Lines(r.output), 2u) << c.args << "\n" << r.output;
  }
  EXPECT_EQ(Throng("--help").code, 0);
}

// Information lines go to the log but reach the terminal only with --verbose; a run cut short
// says which level it was in; a bare --headless says what it does and how it ends.
TEST(App, TheTerminalShowsErrorsAndSaysWhatARunDid) {
  const std::string data = " --data-dir " THRONG_BUILD_DIR "/app-test-verbose";
  std::system("rm -rf " THRONG_BUILD_DIR "/app-test-verbose");
  const RunResult quiet = Throng("--headless --autoplay --levels 1 --seed 1" + data);
  EXPECT_EQ(quiet.output.find("blblbl : 1"), std::string::npos) << quiet.output;
  const RunResult verbose = Throng("--headless --autoplay --levels 1 --seed 1 --verbose" + data);
  EXPECT_NE(verbose.output.find("blblbl : 1"), std::string::npos) << verbose.output;

  const RunResult cut = Throng("--headless --autoplay --frames 300 --seed 1" + data);
  EXPECT_NE(cut.output.find("(chapter 1, sub-level 3) was still being played when the run ended"), std::string::npos)
      << cut.output;
  EXPECT_EQ(cut.output.find(" levels: "), std::string::npos) << "no totals when no level ended\n" << cut.output;

  const RunResult noDisplay = Throng("--frames 1" + data, "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11");
  EXPECT_EQ(noDisplay.code, 2) << noDisplay.output;
  EXPECT_NE(noDisplay.output.find("throng: no display to open a window on"), std::string::npos) << noDisplay.output;
  EXPECT_NE(noDisplay.output.find("Run 'scripts/play --headless --autoplay'"), std::string::npos) << noDisplay.output;
  EXPECT_EQ(Lines(noDisplay.output), 1u) << noDisplay.output;

  const RunResult bare = Throng("--headless" + data, "timeout 1");
  EXPECT_NE(bare.output.find("throng: running headless: nothing is drawn and the game waits in its menu until "
                             "stopped (Ctrl+C)"),
            std::string::npos)
      << bare.output;
}

TEST(App, CheckContentPassesOnTheGameAndNamesEveryProblemInBadContent) {
  const RunResult good = Throng("--check-content " THRONG_SOURCE_DIR "/content");
  EXPECT_EQ(good.code, 0) << good.output;

  const RunResult bad = Throng("--check-content " THRONG_SOURCE_DIR "/tests/app/fixtures/bad-content");
  EXPECT_EQ(bad.code, 1);
  for (const char* expected : {
           "assets/Broken.json: not valid JSON (line 1, column 22)",
           "scenes/Game.json: at /objects/0/positon: unknown key \"positon\" in an object node, did you mean \"position\"?",
           "scenes/Game.json: at /objects/1/components/0/type: unknown component type \"NoSuchThing\"",
           "build.json: at /scenes/1: no scene named \"Missing\"",
       })
    EXPECT_NE(bad.output.find(expected), std::string::npos) << expected << "\n" << bad.output;
}

TEST(App, ScreenshotOfTheDemoSceneDrawnOffscreen) {
  const std::string png = THRONG_BUILD_DIR "/app-test-shot.png";
  std::remove(png.c_str());
  const RunResult r = Throng("--demo --screenshot " + png + " --frames 3 --fixed-dt 0.016 --data-dir " THRONG_BUILD_DIR
                             "/app-test-shot-data",
                             "SDL_VIDEODRIVER=offscreen");
  if (r.code == 2 && r.output.find("could not open a window") != std::string::npos)
    GTEST_SKIP() << "No OpenGL ES 3 context here: " << r.output;
  ASSERT_EQ(r.code, 0) << r.output;
  std::ifstream in(png, std::ios::binary);
  char magic[8] = {};
  in.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG") << "a PNG file at " << png;
}

// A recording made headless plays back the same in a window (its pointer then comes from the
// recording, not from the window, whose events are still read so that it can be closed).
TEST(App, ARecordingReplaysTheSameInAWindow) {
  const std::string dir = THRONG_BUILD_DIR "/app-test-replay-window";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const RunResult recorded = Throng("--headless --autoplay --frames 240 --seed 4 --state-hash 60 --record " + dir +
                                    "/run.input --data-dir " + dir + "/recorded");
  ASSERT_EQ(recorded.code, 0) << recorded.output;
  const RunResult replayed =
      Throng("--replay " + dir + "/run.input --state-hash 60 --data-dir " + dir + "/replayed", "SDL_VIDEODRIVER=offscreen");
  if (replayed.code == 2 && replayed.output.find("could not open a window") != std::string::npos)
    GTEST_SKIP() << "No OpenGL ES 3 context here: " << replayed.output;
  ASSERT_EQ(replayed.code, 0) << replayed.output;
  auto hashes = [](const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("state-hash", 0) == 0) lines.push_back(line);
    return lines;
  };
  EXPECT_EQ(hashes(recorded.output).size(), 4u) << recorded.output;
  EXPECT_EQ(hashes(replayed.output), hashes(recorded.output));
  std::filesystem::remove_all(dir);
}

// The game played by the autopilot from a fresh save: the first level is won, the level reached
// survives a restart with the same save folder, and the worse gates lose.
// SIGTERM or SIGINT ends a run as it ends by itself: the frame loop stops, the autopilot prints
// its summary, the store is closed (SQLite's write-ahead log folded in and removed) with the
// progress in it, and the exit code is 0. Headless, and in an offscreen window, where the
// autopilot reads no window events.
TEST(App, ASignalEndsTheAutopilotPromptlyAndCleanlyWithTheProgressKept) {
  struct Case {
    const char* name;
    std::vector<std::string> mode;
    int signal;
  };
  const Case cases[] = {
      {"headless, SIGTERM", {"--headless"}, SIGTERM},
      {"headless, SIGINT", {"--headless"}, SIGINT},
      // Unpaced and small, so that a level passes in seconds even drawn in software (Mesa's
      // llvmpipe took a minute over the 540x960 default on a busy machine).
      {"window, SIGTERM", {"--fixed-dt", "0.0166667", "--window", "135x240"}, SIGTERM},
  };
  // Under an emulator (the ARM build's tests under qemu-user) the game runs many times slower, a
  // level drawn in software slowest of all: a limit there only has to tell a hang from a slow run.
  const int slower = *THRONG_EMULATOR ? 6 : 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string data = std::string(THRONG_BUILD_DIR "/app-test-signal-") + std::to_string(&c - cases);
    const std::string log = data + ".log";
    std::filesystem::remove_all(data);
    std::vector<std::string> args{"--autoplay", "--seed", "1", "--data-dir", data};
    args.insert(args.end(), c.mode.begin(), c.mode.end());
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // the window case draws offscreen wherever it runs
    const pid_t pid = StartThrong(args, log);
    ASSERT_GT(pid, 0);
    // Once the first level's line is out, the level was won and "Next" tapped.
    const auto waitFor = [&](auto done, std::chrono::seconds limit) {
      for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      return done();
    };
    const bool played =
        waitFor([&] { return ReadAll(log).find("level 0 (") != std::string::npos; }, std::chrono::seconds(120) * slower);
    EXPECT_TRUE(played) << ReadAll(log);
    kill(pid, c.signal);
    int status = 0;
    // Far longer than a frame: only a run that does not end fails here.
    const bool ended = waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(10) * slower);
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    const std::string output = ReadAll(log);
    EXPECT_TRUE(ended) << "still running " << 10 * slower << " s after the signal\n" << output;
    EXPECT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find(" levels: "), std::string::npos) << "the summary\n" << output;
    for (const auto& f : std::filesystem::directory_iterator(data)) {
      const std::string name = f.path().filename().string();
      EXPECT_FALSE(name.ends_with("-wal") || name.ends_with("-shm")) << name << " left behind: the store was not closed";
    }
    auto store = engine::SettingsStore::Open(data);
    ASSERT_TRUE(store) << store.error();
    EXPECT_GE(store.value()->GetInt("CurrentLevelID", -1), 1) << "the won level is kept";
    std::filesystem::remove_all(data);
    std::filesystem::remove(log);
  }
}

TEST(App, AutopilotWinsTheFirstLevelAndTheLevelSurvivesARestart) {
  const std::string data = THRONG_BUILD_DIR "/app-test-autoplay";
  std::system(("rm -rf " + data).c_str());
  const RunResult first = Throng("--headless --autoplay --levels 1 --seed 1 --data-dir " + data);
  EXPECT_EQ(first.code, 0) << first.output;
  EXPECT_NE(first.output.find("level 0 (chapter 1, sub-level 1): win"), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("1 levels: 1 won"), std::string::npos) << first.output;
  // "Next" was tapped: the next start plays the second level, with the money the first one paid.
  const RunResult second = Throng("--headless --autoplay --levels 1 --seed 1 --data-dir " + data);
  EXPECT_NE(second.output.find("level 1 (chapter 1, sub-level 2): win"), std::string::npos) << second.output;
  int firstMoney = -1, firstPaid = -1, secondMoney = -1, secondPaid = -1;
  ASSERT_EQ(std::sscanf(first.output.c_str() + first.output.find("money "), "money %d (%d)", &firstMoney, &firstPaid), 2);
  ASSERT_EQ(std::sscanf(second.output.c_str() + second.output.find("money "), "money %d (%d)", &secondMoney, &secondPaid), 2);
  EXPECT_GT(firstPaid, 0) << "a win pays";
  EXPECT_EQ(firstMoney, firstPaid) << "from an empty wallet";
  EXPECT_GT(secondPaid, 0);
  EXPECT_EQ(secondMoney, firstMoney + secondPaid) << "the first level's money was kept";
}

// --level starts further on and keeps that as the progress: the balance script relies on it.
TEST(App, LevelOptionStartsThereAndIsKept) {
  const std::string data = THRONG_BUILD_DIR "/app-test-level";
  std::system(("rm -rf " + data).c_str());
  const RunResult r = Throng("--headless --autoplay --levels 1 --seed 1 --level 7 --data-dir " + data);
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("level 7 (chapter 2, sub-level 3): win"), std::string::npos) << r.output;
  const RunResult next = Throng("--headless --autoplay --levels 1 --seed 1 --data-dir " + data);
  EXPECT_NE(next.output.find("level 8 (chapter 2, sub-level 4)"), std::string::npos) << next.output;
}

TEST(App, TheWorseGatesLoseTheFirstLevelAndRetryPlaysItAgain) {
  const std::string data = THRONG_BUILD_DIR "/app-test-autoplay-worst";
  std::system(("rm -rf " + data).c_str());
  const RunResult r = Throng("--headless --autoplay --autoplay-worst --levels 2 --seed 1 --data-dir " + data);
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("level 0 (chapter 1, sub-level 1): fail"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("2 levels: 0 won, 2 lost"), std::string::npos) << "Retry replays level 0\n" << r.output;
  EXPECT_NE(r.output.find("money 0 (+0)"), std::string::npos) << "a loss pays nothing\n" << r.output;
}

// Ads that never come never hold the game up: no fill, or no ad network at all.
TEST(App, WithoutFillOrWithoutAnAdNetworkTheGameGoesOnWithoutAds) {
  for (const char* ads : {"--ads fill=0", "--no-ads"}) {
    const std::string data = std::string(THRONG_BUILD_DIR "/app-test-no-ads-") + (ads[2] == 'n' ? "off" : "fill0");
    std::system(("rm -rf " + data).c_str());
    // --verbose: "No IS Available" is an information line of the log.
    const RunResult r =
        Throng(std::string("--headless --autoplay --levels 3 --seed 1 --verbose --data-dir ") + data + " " + ads);
    EXPECT_EQ(r.code, 0) << ads << "\n" << r.output;
    EXPECT_NE(r.output.find("3 levels: 3 won"), std::string::npos) << ads << "\n" << r.output;
    EXPECT_EQ(r.output.find("ads: interstitial"), std::string::npos) << ads << "\n" << r.output;
    EXPECT_NE(r.output.find("No IS Available"), ads[2] == 'n' ? std::string::npos : 0) << ads;
  }
}

// A played game's level and ad events, as --events lists them from the save folder.
TEST(App, EventsListsTheLevelAndAdEventsOfAPlayedGame) {
  const std::string data = THRONG_BUILD_DIR "/app-test-events";
  std::system(("rm -rf " + data).c_str());
  EXPECT_NE(Throng("--events --data-dir " + data).output.find("no analytics events"), std::string::npos);
  const RunResult played = Throng("--headless --autoplay --levels 1 --seed 1 --ads close=1 --data-dir " + data);
  EXPECT_NE(played.output.find("win, "), std::string::npos) << played.output;
  EXPECT_NE(played.output.find("ads: interstitial"), std::string::npos) << played.output;
  const RunResult listed = Throng("--events 5 --data-dir " + data);
  EXPECT_EQ(listed.code, 0) << listed.output;
  EXPECT_NE(listed.output.find("5 of 8 analytics events"), std::string::npos) << listed.output;
  for (const char* event : {"Complete Level_1", "Level_Progression:Level_1:COMPLETE", "Others:Level_Duration:Level_1",
                            "IS:Next:Show", "IS:Next:Close"})
    EXPECT_NE(listed.output.find(event), std::string::npos) << event << "\n" << listed.output;
  EXPECT_EQ(listed.output.find("not sent"), std::string::npos) << "the local sender marks every event sent\n"
                                                               << listed.output;
}
