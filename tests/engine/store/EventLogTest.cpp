// The analytics event log: what it keeps, in order, across reopening; the sent marks and what is
// forgotten; damaged files moved aside; and a writer killed mid-write leaving whole events only.
#include "engine/store/EventLog.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <fstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/engine/store/KillWriter.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// Gives each test an empty temporary folder and removes it afterwards. Echoing to stderr is off
// meanwhile, because some tests cause errors on purpose.
class EventLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "throng-events-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a writable buffer, and pattern holds
    // the real path afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    Log::SetEchoToStderr(false);
  }
  void TearDown() override {
    Log::SetEchoToStderr(true);
    fs::remove_all(dir_);
  }
  // Returns null after recording a failure, so a test that goes on to use the log should assert on
  // it first.
  std::unique_ptr<EventLog> Open() {
    auto opened = EventLog::Open(dir_);
    if (!opened) {
      ADD_FAILURE() << opened.error();
      return nullptr;
    }
    return std::move(opened).value();
  }
  // The id of 0 is a placeholder that Append replaces. Design events get status 0 and other kinds
  // 2, so a lost status can be told from a default one.
  static LoggedEvent Event(const std::string& name, double value = 0, const std::string& kind = "design") {
    return LoggedEvent{0, "s1", 1700000000123, kind, name, value, kind == "design" ? 0 : 2};
  }
  static std::vector<std::string> Names(const std::vector<LoggedEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.name);
    return out;
  }
  fs::path dir_;
};

using Strings = std::vector<std::string>;

TEST_F(EventLogTest, KeepsEventsInOrderWithTheirSentMarksInMemoryAndOnDiskAcrossReopening) {
  for (bool onDisk : {false, true}) {
    SCOPED_TRACE(onDisk ? "on disk" : "in memory");
    std::unique_ptr<EventLog> log = onDisk ? Open() : EventLog::InMemory();
    for (const char* name : {"a", "b", "c", "d"}) {
      // Append writes the new id into the event it is given, hence a named variable instead of a
      // temporary.
      LoggedEvent e = Event(name, 1.5);
      ASSERT_TRUE(log->Append(e));
      EXPECT_GT(e.id, 0);
    }
    LoggedEvent progression = Event("Level_1", 0, "progression");
    log->Append(progression);
    // Marking goes up to and including the given id: index 1 of the five is "b", so "a" is marked
    // with it and three events stay unsent.
    ASSERT_TRUE(log->MarkSent(log->Latest(5)[1].id));
    EXPECT_EQ(Names(log->Unsent(10)), (Strings{"c", "d", "Level_1"}));
    // A limit on Unsent keeps the oldest events, the next to send, while Latest keeps the newest.
    // Both list them oldest first.
    EXPECT_EQ(Names(log->Unsent(2)), (Strings{"c", "d"}));
    // The new log is opened before the assignment destroys the old one, so the events must be
    // readable without a clean close first.
    if (onDisk) log = Open();
    EXPECT_EQ(Names(log->Latest(3)), (Strings{"c", "d", "Level_1"}));
    EXPECT_EQ(log->size(), 5);
    const LoggedEvent back = log->Latest(1)[0];
    EXPECT_EQ(back.session, "s1");
    EXPECT_EQ(back.timeMs, 1700000000123);
    EXPECT_EQ(back.kind, "progression");
    EXPECT_EQ(back.status, 2);
    EXPECT_FALSE(back.sent);
    EXPECT_TRUE(log->Latest(5)[0].sent);
  }
}

TEST_F(EventLogTest, SentEventsBeyondTheNewestKeptAreForgottenUnsentOnesNever) {
  for (bool onDisk : {false, true}) {
    SCOPED_TRACE(onDisk ? "on disk" : "in memory");
    std::unique_ptr<EventLog> log = onDisk ? Open() : EventLog::InMemory();
    log->keep = 3;
    for (int i = 0; i < 6; ++i) {
      LoggedEvent e = Event(fmt::format("e{}", i));
      log->Append(e);
    }
    log->MarkSent(log->Latest(6)[1].id);  // e0 and e1 sent
    EXPECT_EQ(Names(log->Latest(10)), (Strings{"e2", "e3", "e4", "e5"})) << "e2 is unsent: kept";
    // All six are sent now, so e2 loses its protection and only the newest three stay.
    log->MarkSent(log->Latest(1)[0].id);
    EXPECT_EQ(Names(log->Latest(10)), (Strings{"e3", "e4", "e5"}));
  }
}

TEST_F(EventLogTest, ADamagedFileIsMovedAsideWithOneErrorAndTheLogStartsEmpty) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> damage;
  };
  // The first file is not SQLite at all. The second is a valid database whose events table has the
  // wrong columns, so opening it alone does not reveal the damage.
  const Case cases[] = {
      {"not a database", [](const fs::path& f) { std::ofstream(f, std::ios::binary) << "these are not the events"; }},
      {"another table",
       [](const fs::path& f) {
         sqlite3* db = nullptr;
         sqlite3_open(f.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE events(x)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the folder keeps the file moved aside in one case out of the next case's count.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    c.damage(dir_ / EventLog::kFileName);
    LogCapture captured;
    auto log = Open();
    ASSERT_TRUE(log);
    EXPECT_EQ(log->size(), 0);
    LoggedEvent e = Event("after");
    EXPECT_TRUE(log->Append(e));
    ASSERT_EQ(captured.Errors().size(), 1u);
    EXPECT_NE(captured.Errors()[0].find("moved it to"), std::string::npos) << captured.Errors()[0];
    int aside = 0;
    // rfind with position 0 matches only at the start of the name, and each match adds 1 to the
    // count.
    for (const auto& entry : fs::directory_iterator(dir_))
      aside += entry.path().filename().string().rfind("events.db.corrupt-", 0) == 0;
    EXPECT_EQ(aside, 1);
  }
}

TEST_F(EventLogTest, AWriterKilledMidWriteLeavesWholeEventsAndEveryOneItReported) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(fmt::format("round {}", round));
    // The folder is kept between rounds. The writer goes on from the last stored value, so the
    // numbering runs through all three rounds without a gap.
    const int last = RunWriterAndKill(dir_, 100, "events");
    auto log = Open();
    ASSERT_TRUE(log);
    const auto all = log->Latest(1'000'000);
    ASSERT_FALSE(all.empty());
    // The writer can be killed after an event is stored but before its number is printed, so the
    // log may be ahead of the report, not behind it.
    EXPECT_GE(static_cast<int>(all.back().value), last);
    for (size_t i = 0; i < all.size(); ++i) {
      const LoggedEvent& e = all[i];
      // Numbering starts at 1 in an empty folder, so index 0 holds value 1. The writer marks
      // nothing as sent, so no event has been forgotten.
      EXPECT_EQ(e.value, static_cast<double>(i + 1)) << "no event missing or repeated";
      EXPECT_EQ(e.name, fmt::format("step {}", i + 1));
      EXPECT_EQ(e.session, "crash");
      EXPECT_EQ(e.timeMs, 1000LL * (i + 1));
    }
  }
}

}  // namespace
}  // namespace engine
