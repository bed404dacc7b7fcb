// --watch: a broken edit is refused with the file and place named and the game plays on; a good
// edit rebuilds the game, which goes on from the same level with the same money.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <sys/types.h>
#include <unistd.h>

#include "app/HotReload.h"

namespace fs = std::filesystem;

namespace {

// A copy of the game's content to edit, and one of its level templates.
struct ContentCopy {
  fs::path dir;
  fs::path level;
  std::string original;
  // Named by the process, so that runs from other build folders at the same time keep to their own.
  explicit ContentCopy(const char* name)
      : dir(fs::temp_directory_path() / (name + std::to_string(::getpid()))) {
    fs::remove_all(dir);
    fs::copy(THRONG_SOURCE_DIR "/content", dir, fs::copy_options::recursive);
    level = dir / "templates/levels/Level7.json";
    std::ifstream in(level);
    original.assign(std::istreambuf_iterator<char>(in), {});
  }
  ~ContentCopy() { fs::remove_all(dir); }
  void Write(const std::string& text) { std::ofstream(level, std::ios::trunc) << text; }
  void Break() { Write(original + "\n{ broken"); }
  // A real change that passes the checks: a faster crowd in that level.
  void Improve() { Write(std::regex_replace(original, std::regex(R"("crowdSpeed": [0-9.]+)"), R"("crowdSpeed": 7.5)")); }
};

}  // namespace

TEST(HotReload, TheWatcherRefusesABrokenEditNamingItAndPassesAGoodOne) {
  ContentCopy c("throng-watch-unit-");
  ASSERT_NE(c.original.find("crowdSpeed"), std::string::npos);
  ContentWatcher watcher(c.dir);
  EXPECT_EQ(watcher.Poll(0), ContentWatcher::Outcome::Unchanged);
  c.Break();
  EXPECT_EQ(watcher.Poll(0.1), ContentWatcher::Outcome::Unchanged) << "looked less than half a second ago";
  EXPECT_EQ(watcher.Poll(1), ContentWatcher::Outcome::Bad);
  EXPECT_NE(watcher.problems().find("templates/levels/Level7.json: not valid JSON"), std::string::npos) << watcher.problems();
  EXPECT_EQ(watcher.Poll(2), ContentWatcher::Outcome::Unchanged) << "told once";
  c.Improve();
  EXPECT_EQ(watcher.Poll(3), ContentWatcher::Outcome::Good);
  EXPECT_EQ(watcher.problems(), "");
}

TEST(HotReload, EditsWhileTheGameRunsHeadlessKeepItGoingAndTheGoodOneKeepsLevelAndMoney) {
  ContentCopy c("throng-watch-run-");
  const std::string data = (fs::temp_directory_path() / ("throng-watch-data-" + std::to_string(::getpid()))).string();
  fs::remove_all(data);
  // The shell says the game's process id first: the test ends the game once it has seen enough,
  // however fast the machine plays the levels meanwhile.
  const std::string cmd = "sh -c 'echo $$; exec " THRONG_EMULATOR " " THRONG_BUILD_DIR
                          "/throng --headless --watch --verbose --autoplay --levels 500 --seed 2 --content " +
                          c.dir.string() + " --data-dir " + data + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buffer[4096];
  ASSERT_TRUE(std::fgets(buffer, sizeof buffer, p));
  const pid_t game = static_cast<pid_t>(std::stol(buffer));
  // Level lines: "level 3 (...): win, ..., money 505 (+165)".
  const std::regex levelLine(R"(^level (\d+) .* money (\d+) \(\+(\d+)\))");
  enum { Playing, Broken, Improved, Rebuilt } stage = Playing;
  int lastLevel = -1, lastMoney = -1, levelBefore = -1, moneyBefore = -1, levelAfter = -1, moneyAfterStart = -1;
  while (std::fgets(buffer, sizeof buffer, p)) {
    const std::string line = buffer;
    std::smatch m;
    if (std::regex_search(line, m, levelLine)) {
      const int level = std::stoi(m[1]), money = std::stoi(m[2]), gained = std::stoi(m[3]);
      if (stage == Rebuilt && levelAfter < 0) {
        levelAfter = level, moneyAfterStart = money - gained;
        kill(game, SIGTERM);
      }
      lastLevel = level, lastMoney = money;
      if (stage != Rebuilt && level > 40) kill(game, SIGTERM);  // the edits were never seen: stop
      if (stage == Playing) c.Break(), stage = Broken;
    }
    if (stage == Broken && line.find("Content edit refused") != std::string::npos) c.Improve(), stage = Improved;
    if (stage == Improved && line.find("the game is rebuilt on it") != std::string::npos) {
      stage = Rebuilt;
      levelBefore = lastLevel;
      moneyBefore = lastMoney;
    }
  }
  pclose(p);
  ASSERT_EQ(stage, Rebuilt) << "the edits were not seen";
  EXPECT_EQ(levelAfter, levelBefore + 1) << "the rebuilt game plays on from the stored level";
  EXPECT_EQ(moneyAfterStart, moneyBefore) << "the wallet went over to the rebuilt game";
  fs::remove_all(data);
}
