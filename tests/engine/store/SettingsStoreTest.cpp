/*
 * Drives the settings store through its public calls and checks the outcome by reading back, by
 * reopening the same folder and by looking into the SQLite file directly. The fixture supplies a
 * temporary root with a data folder below it, which several tests point elsewhere for each case.
 * Damage, odd rows, locks and kills are brought about from outside the store; then a fresh open is
 * judged by its values, the captured errors and the files moved aside. A store has to be closed
 * before a reopen can stand for a new run of the program.
 */
#include "engine/store/SettingsStore.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/engine/store/KillWriter.h"

namespace engine {
namespace {
namespace fs = std::filesystem;
using namespace std::string_literals;

// A direct connection to a settings file, for looking behind the store's back.
class RawDb {
 public:
  // sqlite3_open creates a missing file, which the damage cases below use to build foreign
  // databases. The check is an EXPECT because ASSERT cannot be used in a constructor.
  explicit RawDb(const fs::path& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK) << file;
  }
  ~RawDb() { sqlite3_close(db_); }
  // A copy would close the same connection twice.
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  void Exec(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << error;
    // SQLite allocates the message, so SQLite must free it; on success the pointer is still null
    // and freeing it does nothing.
    sqlite3_free(error);
  }
  // The first column of every row, byte for byte.
  std::vector<std::string> Column(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      // The length comes from SQLite and not from a terminator, since keys may contain a NUL. The
      // text is fetched first so that the byte count refers to that form of the value.
      out.emplace_back(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    }
    // A statement left open would keep sqlite3_close from closing the connection.
    sqlite3_finalize(stmt);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

// A file that does not exist reads as no bytes, which lets the damage test compare journal files
// whether or not a case has them.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The temporary stream closes at the end of the statement, so the bytes
// are written out before the caller goes on.
void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "throng-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // The data folder is only named here, not created: the store has to make it. A test that puts
    // a file there first must create the folder itself.
    dir_ = root_ / "data";
    Log::SetEchoToStderr(false);
  }
  void TearDown() override {
    Log::SetEchoToStderr(true);
    fs::remove_all(root_);
  }

  // Follows dir_, so a test that redirects dir_ gets the path of the new case.
  fs::path File() const { return dir_ / SettingsStore::kFileName; }

  std::unique_ptr<SettingsStore> Open() {
    auto result = SettingsStore::Open(dir_);
    if (!result) {
      ADD_FAILURE() << result.error();
      return nullptr;
    }
    return std::move(result).value();
  }

  // The files the store moved aside (settings.db.corrupt-20250102T030405Z, maybe with -2 after
  // it), without their -wal and -shm companions.
  std::vector<fs::path> AsideFiles() const {
    // Only the prefix and the stamp are checked, so whatever follows them, such as -2, is
    // accepted.
    auto is_aside = [](std::string_view name) {
      constexpr std::string_view prefix = "settings.db.corrupt-", stamp = "00000000T000000Z";  // 0: a digit
      if (!name.starts_with(prefix) || name.ends_with("-wal") || name.ends_with("-shm")) return false;
      name.remove_prefix(prefix.size());
      // Guards the loop below, which reads as many characters as the stamp has.
      if (name.size() < stamp.size()) return false;
      // A 0 in the stamp stands for some digit; T and Z must match exactly. The cast is needed
      // because isdigit is undefined for negative char values.
      for (size_t i = 0; i < stamp.size(); ++i)
        if (stamp[i] == '0' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != stamp[i]) return false;
      return true;
    };
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (is_aside(entry.path().filename().string())) out.push_back(entry.path());
    return out;
  }

  fs::path root_;
  fs::path dir_;
};

TEST_F(SettingsStoreTest, ValuesOfEachTypeSurviveReopenInAFolderItCreated) {
  dir_ = root_ / "not" / "yet" / "there";
  const std::vector<std::pair<std::string, int>> ints = {
      {"zero", 0}, {"negative", -17}, {"max", std::numeric_limits<int>::max()}, {"min", std::numeric_limits<int>::min()}};
  const std::vector<std::pair<std::string, float>> floats = {{"tenth", 0.1f},
                                                             {"tiny", -3.5e-20f},
                                                             {"huge", std::numeric_limits<float>::max()},
                                                             {"infinite", std::numeric_limits<float>::infinity()}};
  // The s suffix keeps the three characters of "a\0b"; a plain literal would end at the NUL. The
  // long value is far bigger than one database page.
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"empty", ""}, {"name", "Zoë 🐑"}, {"with nul", "a\0b"s}, {"long", std::string(100'000, 'x')}};
  {
    // This store closes with the block, so the reads below have to come from the file.
    auto store = Open();
    ASSERT_TRUE(store);
    for (const auto& [key, value] : ints) EXPECT_TRUE(store->SetInt(key, value));
    for (const auto& [key, value] : floats) EXPECT_TRUE(store->SetFloat(key, value));
    for (const auto& [key, value] : strings) EXPECT_TRUE(store->SetString(key, value));
  }
  LogCapture log;
  auto store = Open();
  ASSERT_TRUE(store);
  // The defaults 1, 1.f and "?" differ from every stored value, so a lost key cannot pass for a
  // kept one.
  for (const auto& [key, value] : ints) EXPECT_EQ(store->GetInt(key, 1), value) << key;
  // Exact equality holds because SQLite stores reals as doubles, and a float goes to double and
  // back without loss.
  for (const auto& [key, value] : floats) EXPECT_EQ(store->GetFloat(key, 1.f), value) << key;
  for (const auto& [key, value] : strings) EXPECT_EQ(store->GetString(key, "?"), value) << key;
  EXPECT_EQ(log.Errors(), std::vector<std::string>());
  // The journal mode is recorded in the file itself, so a separate connection sees it too.
  EXPECT_EQ(RawDb(File()).Column("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
}

// A key read as another type than it was stored with, or not stored at all, gives the default.
void ExpectTypedReads(const SettingsStore& store) {
  // Expects the keys written by fill in the test below. Since "i" holds 7, a default of 1.5 coming
  // back from GetFloat shows that no conversion took place.
  EXPECT_EQ(store.GetInt("f"), 0);
  EXPECT_EQ(store.GetInt("s", 42), 42);
  EXPECT_EQ(store.GetFloat("i", 1.5f), 1.5f);
  EXPECT_EQ(store.GetFloat("s"), 0.f);
  EXPECT_EQ(store.GetString("i", "fallback"), "fallback");
  EXPECT_EQ(store.GetString("f"), "");
  EXPECT_EQ(store.GetInt("absent", -1), -1);
  EXPECT_EQ(store.GetFloat("absent", 2.f), 2.f);
  EXPECT_EQ(store.GetString("absent", "x"), "x");
  EXPECT_FALSE(store.HasKey("absent"));
  EXPECT_TRUE(store.HasKey("s"));
  // "was int" was set to a string later: only the newer type reads back.
  EXPECT_EQ(store.GetInt("was int", -1), -1);
  EXPECT_EQ(store.GetString("was int"), "now text");
  EXPECT_EQ(store.GetInt("i"), 7);
  EXPECT_EQ(store.GetFloat("f"), 2.5f);
  EXPECT_EQ(store.GetString("s"), "text");
}

TEST_F(SettingsStoreTest, ReadsAreTypedInMemoryOnDiskAndAfterReopen) {
  // One function fills both kinds of store, so a difference in the reads comes from the store and
  // not from the data.
  auto fill = [](SettingsStore& store) {
    store.SetInt("i", 7);
    store.SetFloat("f", 2.5f);
    store.SetString("s", "text");
    store.SetInt("was int", 3);
    store.SetString("was int", "now text");
  };
  auto memory = SettingsStore::InMemory();
  fill(*memory);
  {
    SCOPED_TRACE("in memory");
    ExpectTypedReads(*memory);
  }
  {
    auto store = Open();
    ASSERT_TRUE(store);
    fill(*store);
    SCOPED_TRACE("on disk");
    ExpectTypedReads(*store);
  }
  // The store on disk has closed by now, so this one starts from the file alone.
  auto store = Open();
  ASSERT_TRUE(store);
  SCOPED_TRACE("reopened");
  ExpectTypedReads(*store);
}

TEST_F(SettingsStoreTest, NanIsRefusedAndTheOldValueKept) {
  auto store = Open();
  ASSERT_TRUE(store);
  store->SetFloat("speed", 1.25f);
  LogCapture log;
  // SQLite turns a bound NaN into NULL, which could not be read back as a float, so the value has
  // to be refused before it is written.
  EXPECT_FALSE(store->SetFloat("speed", std::nanf("")));
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(store->GetFloat("speed"), 1.25f);
  // Closed first, so that the last check reads what the file holds and not what this store has in
  // memory.
  store.reset();
  EXPECT_EQ(Open()->GetFloat("speed"), 1.25f);
}

// Callers may set a value every frame; only a change may cost a commit. Every commit adds to
// the -wal file, so its size shows whether one happened.
TEST_F(SettingsStoreTest, SettingTheValueAlreadyStoredWritesNothing) {
  auto store = Open();
  ASSERT_TRUE(store);
  store->SetFloat("volume", 0.5f);
  store->SetString("name", "Ada");
  const fs::path wal = File().string() + "-wal";
  // Measured while the store is open: closing the last connection normally folds the -wal file
  // into the database and removes it.
  const auto size = fs::file_size(wal);
  for (int frame = 0; frame < 10; ++frame) {
    EXPECT_TRUE(store->SetFloat("volume", 0.5f));
    EXPECT_TRUE(store->SetString("name", "Ada"));
  }
  EXPECT_EQ(fs::file_size(wal), size);
  // Shows that the measure works: a real change does make the file grow, so the equal sizes above
  // mean that no commit took place.
  store->SetFloat("volume", 0.6f);
  EXPECT_GT(fs::file_size(wal), size);
}

TEST_F(SettingsStoreTest, DeletionsPersist) {
  {
    auto store = Open();
    ASSERT_TRUE(store);
    store->SetInt("a", 1);
    store->SetString("b", "two");
    store->SetFloat("c", 3.f);
    EXPECT_TRUE(store->DeleteKey("b"));
    // Deleting a key that was not there counts as success, because the wanted state holds.
    EXPECT_TRUE(store->DeleteKey("never set"));
    EXPECT_FALSE(store->HasKey("b"));
  }
  {
    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_EQ(store->GetInt("a"), 1);
    EXPECT_EQ(store->GetFloat("c"), 3.f);
    EXPECT_TRUE(store->DeleteAll());
    EXPECT_FALSE(store->HasKey("a"));
  }
  {
    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_FALSE(store->HasKey("c"));
    // Writing after everything was deleted shows that the table itself is still usable.
    store->SetInt("after", 9);
  }
  EXPECT_EQ(Open()->GetInt("after"), 9);
}

TEST_F(SettingsStoreTest, KeysAreStoredVerbatimWhateverTheyContain) {
  // Quotes and SQL text would break a statement glued together from strings, % and _ are wildcards
  // to LIKE, and ?1 looks like a parameter. "a" and "a\0b" would become one key if keys were cut
  // at a NUL.
  const std::vector<std::string> keys = {"'",
                                         "\"",
                                         "'; DROP TABLE settings; --",
                                         "x' OR '1'='1",
                                         "%",
                                         "_",
                                         "?1",
                                         "",
                                         "a",
                                         "a\0b"s,
                                         "line\nbreak",
                                         "ключ"};
  {
    auto store = Open();
    ASSERT_TRUE(store);
    // Each value is the key's own index, so two keys mixed up would show as a wrong number.
    for (size_t i = 0; i < keys.size(); ++i) store->SetString(keys[i], std::to_string(i));
    // Wildcards and quotes must not widen a delete to other keys.
    EXPECT_TRUE(store->DeleteKey("%"));
    EXPECT_TRUE(store->DeleteKey("'"));
  }
  std::set<std::string> expected(keys.begin(), keys.end());
  expected.erase("%");
  expected.erase("'");
  const auto stored = RawDb(File()).Column("SELECT key FROM settings");
  EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()), expected);
  // The set hides repeated keys, so the row count is compared as well: 12 keys less the 2 deleted
  // leaves 10 rows.
  EXPECT_EQ(stored.size(), expected.size());

  auto store = Open();
  ASSERT_TRUE(store);
  for (size_t i = 0; i < keys.size(); ++i) {
    if (expected.contains(keys[i])) {
      EXPECT_EQ(store->GetString(keys[i]), std::to_string(i)) << keys[i];
    }
  }
}

// The name is both the trace text and the case's folder name, so it must be unique and valid in a
// path. make is called with a folder that already exists.
struct DamagedFile {
  const char* name;
  std::function<void(const fs::path& dir)> make;
};

// Writes a real settings file with enough rows to span many pages, then overwrites one page.
void MakeDamagedPage(const fs::path& dir) {
  {
    // The store must be closed before the file is read below, because recent writes may still be
    // in the -wal file; closing brings them into the main file.
    auto opened = SettingsStore::Open(dir);
    ASSERT_TRUE(opened) << opened.error();
    auto& store = opened.value();
    // 400 values of 200 bytes are at least 80,000 bytes, about 20 pages of 4096.
    for (int i = 0; i < 400; ++i) store->SetString(fmt::format("key {}", i), std::string(200, 'v'));
    store->SetInt("volume", 8);
  }
  const fs::path file = dir / SettingsStore::kFileName;
  std::string bytes = ReadBytes(file);
  ASSERT_GT(bytes.size(), 5 * 4096u);
  // Overwrites bytes 12288 to 16383, the fourth page. The first page with the SQLite header stays
  // whole, so the file still looks like a database and the damage lies deeper.
  std::fill_n(bytes.begin() + 3 * 4096, 4096, '\x5a');
  WriteBytes(file, bytes);
}

TEST_F(SettingsStoreTest, AnUnusableFileIsMovedAsideOnceAndTheStoreStartsEmpty) {
  const std::vector<DamagedFile> cases = {
      {"garbage bytes, with journal files",
       [](const fs::path& dir) {
         WriteBytes(dir / "settings.db", std::string(3000, '#') + "volume");
         // The journal files are there to check that they are moved along with the main file,
         // unchanged.
         WriteBytes(dir / "settings.db-wal", "stale wal");
         WriteBytes(dir / "settings.db-shm", "stale shm");
       }},
      {"database with another table",
       [](const fs::path& dir) {
         RawDb db(dir / "settings.db");
         db.Exec("CREATE TABLE prefs(name, value); INSERT INTO prefs VALUES('volume', 8)");
       }},
      {"settings table of another shape",
       [](const fs::path& dir) {
         RawDb db(dir / "settings.db");
         // The right table name with two columns where the store's table has three, so finding the
         // name is not enough to accept the file.
         db.Exec("CREATE TABLE settings(key TEXT PRIMARY KEY, value); INSERT INTO settings VALUES('volume', 8)");
       }},
      {"damaged page", MakeDamagedPage},
  };
  // dir_ is redirected for each case, so the starting folder is kept to build each path from.
  const fs::path base = dir_;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_ = base / c.name;
    fs::create_directories(dir_);
    c.make(dir_);
    // Read before the store opens, because opening moves the file away.
    const std::string original = ReadBytes(File());
    const std::string wal = ReadBytes(File().string() + "-wal"), shm = ReadBytes(File().string() + "-shm");

    LogCapture log;
    {
      auto store = Open();
      ASSERT_TRUE(store);
      // Each damaged file mentions volume, so this shows that nothing is salvaged from a file that
      // is given up.
      EXPECT_FALSE(store->HasKey("volume"));
      EXPECT_EQ(store->GetInt("volume", 5), 5);
      EXPECT_TRUE(store->SetInt("volume", 3));
    }
    const auto aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    // Compared as a plain condition, so a failure does not print a whole binary file.
    EXPECT_TRUE(ReadBytes(aside[0]) == original) << "the file moved aside was changed";
    EXPECT_EQ(ReadBytes(aside[0].string() + "-wal"), wal);
    EXPECT_EQ(ReadBytes(aside[0].string() + "-shm"), shm);
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    // The error has to name the new place, so that the old file can be found again.
    EXPECT_NE(errors[0].find(aside[0].string()), std::string::npos) << errors[0];

    log.Clear();
    // The second open must accept the replacement: no new error, no further file moved aside, and
    // the value set after the damage still there.
    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("volume"), 3);
    EXPECT_EQ(log.Errors(), std::vector<std::string>());
    EXPECT_EQ(AsideFiles().size(), 1u);
  }
}

TEST_F(SettingsStoreTest, ASecondDamagedFileDoesNotReplaceTheFirstMovedAside) {
  fs::create_directories(dir_);
  for (const std::string garbage : {"first garbage", "second garbage"}) {
    // On the second pass this overwrites the fresh database that the first open created, so the
    // store has to move a file aside twice. Both may happen within one second and get the same
    // time stamp, and the names must still differ.
    WriteBytes(File(), std::string(2000, '#') + garbage);
    EXPECT_TRUE(Open());
  }
  std::set<std::string> kept;
  // Dropping the 2000 filler characters leaves the words that tell the two files apart.
  for (const auto& file : AsideFiles()) kept.insert(ReadBytes(file).substr(2000));
  EXPECT_EQ(kept, (std::set<std::string>{"first garbage", "second garbage"}));
}

TEST_F(SettingsStoreTest, RowsWhoseValueDoesNotFitTheirTypeAreSkippedByName) {
  // Several of these would turn into believable values if they were simply converted: 2.5 would
  // become 2, 4294967296 is 2^32 and would wrap to 0 in 32 bits, and 1e300 is beyond the largest
  // float, about 3.4e38.
  const std::vector<std::pair<const char*, const char*>> rows = {
      {"int holding text", "'int', 'loud'"},
      {"int holding a real", "'int', 2.5"},
      {"int out of range", "'int', 4294967296"},
      {"float holding text", "'float', 'fast'"},
      {"float out of range", "'float', 1e300"},
      {"string holding an integer", "'string', 12"},
      {"string holding a blob", "'string', x'00ff'"},
      {"unknown type", "'bool', 1"},
  };
  const fs::path base = dir_;
  for (const auto& [name, row] : rows) {
    SCOPED_TRACE(name);
    dir_ = base / name;
    {
      auto store = Open();
      ASSERT_TRUE(store);
      // This open creates the file and its table, which the raw insert needs, and leaves a sound
      // row to sit beside the bad one.
      store->SetInt("good", 5);
    }
    // Goes around the store, whose typed setters offer no way to write such a row.
    RawDb(File()).Exec(fmt::format("INSERT INTO settings VALUES('bad key', {})", row));

    LogCapture log;
    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->HasKey("bad key"));
    EXPECT_EQ(store->GetString("bad key", "default"), "default");
    EXPECT_EQ(store->GetInt("good"), 5);
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'bad key'"), std::string::npos) << errors[0];
    // One bad row does not condemn the file: it stays in place and its other rows are read.
    EXPECT_TRUE(AsideFiles().empty());
  }
}

TEST_F(SettingsStoreTest, AFolderThatCannotBeCreatedIsAnErrorResult) {
  const fs::path plain = root_ / "plain file";
  WriteBytes(plain, "not a folder");
  // The first path has a plain file as its parent; the second is the plain file itself. Neither
  // can become a folder.
  for (const fs::path& dir : {plain / "data", plain}) {
    SCOPED_TRACE(dir.string());
    auto result = SettingsStore::Open(dir);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find(dir.string()), std::string::npos) << result.error();
  }
  // The failed opens must leave the file in the way as it was.
  EXPECT_EQ(ReadBytes(plain), "not a folder");
}


TEST_F(SettingsStoreTest, AKilledWriterLeavesAnIntactFileWithEveryReportedWrite) {
  int previous = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(fmt::format("round {}", round));
    const int last = RunWriterAndKill(dir_, 100, nullptr);
    // The writer continues from the stored counter, so a round's 100 reports end at least 100
    // above the previous round's counter.
    EXPECT_GT(last, previous);
    // Checked before the store opens the file, so the result describes what the kill left behind
    // and not something the store has put right.
    EXPECT_EQ(RawDb(File()).Column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});

    LogCapture log;
    auto store = Open();
    ASSERT_TRUE(store);
    const int counter = store->GetInt("counter", -1);
    // The kill may fall between the commit and the printed number, so the counter can be ahead of
    // the last report.
    EXPECT_GE(counter, last);
    const std::string label = store->GetString("label");
    // The writer stores the label before the counter, in separate calls. Killed between the two at
    // 251, it leaves the counter at 250 and the label at "step 251".
    EXPECT_TRUE(label == fmt::format("step {}", counter) || label == fmt::format("step {}", counter + 1)) << label;
    EXPECT_EQ(log.Errors(), std::vector<std::string>());
    // The next round starts from the stored counter, which may be higher than the last number
    // reported.
    previous = counter;
  }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A file that cannot be written does not stop the game: what was set reads back, one error says
// that progress is not being saved, and what could not be written is written with the next change
// that goes through.
TEST_F(SettingsStoreTest, AStoreThatCannotBeWrittenKeepsPlayingOnWhatWasSetAndCatchesUpLater) {
  // The temporary store closes at the end of the statement, so the file exists with level 4 in it
  // before the lock is taken.
  Open()->SetInt("CurrentLevelID", 4);
  LogCapture log;
  auto lock = std::make_unique<RawDb>(File());
  lock->Exec("BEGIN IMMEDIATE");  // another process holds the write lock
  // In WAL mode a writer does not block readers, so the store can still load the level while the
  // lock is held.
  auto store = Open();
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(store->saving()) << "noticed at open";
  EXPECT_EQ(store->GetInt("CurrentLevelID"), 4);
  // False means not saved, not refused: the value in memory changes all the same.
  EXPECT_FALSE(store->SetInt("CurrentLevelID", 5));
  EXPECT_EQ(store->GetInt("CurrentLevelID"), 5) << "the game goes on with what it set";
  // Fails even though the key was never stored; the same call succeeds on a store that can write.
  EXPECT_FALSE(store->DeleteKey("sound"));
  EXPECT_EQ(log.Count("settings: cannot save to " + File().string() +
                      " (database is locked); progress is not being saved. The game goes on, and later changes "
                      "will try again."),
            1u)
      << ::testing::PrintToString(log.Errors());
  EXPECT_EQ(log.Errors().size(), 1u) << "said once, not at every write";

  lock->Exec("ROLLBACK");
  // Sets another key on purpose: this one successful write must also carry the level 5 that was
  // held back.
  EXPECT_TRUE(store->SetInt("haptic", 1));
  EXPECT_TRUE(store->saving());
  // Closed before reopening, so the values below come from the file and not from this store's
  // memory.
  store.reset();
  auto reopened = Open();
  EXPECT_EQ(reopened->GetInt("CurrentLevelID"), 5) << "the change kept in memory reached the file";
  EXPECT_EQ(reopened->GetInt("haptic"), 1);
}

TEST_F(SettingsStoreTest, AWriteProtectedFileIsReadAndNotSavedTo) {
  Open()->SetInt("CurrentLevelID", 7);
  // The immutable flag stops root as well, which ordinary permission bits would not. Setting it
  // takes privileges besides a file system that supports it.
  ASSERT_EQ(std::system(("chattr +i " + File().string() + " 2>/dev/null").c_str()), 0)
      << "needs a file system with the immutable flag";
  // Clears the flag however the test ends, a failed ASSERT included. Without it, TearDown could
  // not delete the file.
  struct Unlock {
    fs::path file;
    ~Unlock() { std::system(("chattr -i " + file.string()).c_str()); }
  } unlock{File()};
  auto store = Open();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("CurrentLevelID"), 7) << "the player's progress is still read";
  EXPECT_FALSE(store->saving());
  EXPECT_EQ(store->notSavingReason(), "the file is read-only");
  EXPECT_FALSE(store->SetInt("CurrentLevelID", 8));
  // As with a locked file, the new value counts for this run although it was not saved.
  EXPECT_EQ(store->GetInt("CurrentLevelID"), 8);
  EXPECT_TRUE(AsideFiles().empty()) << "a protected file is not taken for a damaged one";
}

TEST_F(SettingsStoreTest, AWriteWaitsForABriefLockInsteadOfFailing) {
  auto store = Open();
  RawDb other(File());
  // Taken after the store has opened, so the store starts out able to save and meets the lock at
  // its first write.
  other.Exec("BEGIN IMMEDIATE");
  std::thread release([&] {
    // A fifth of the busy timeout, so the lock is gone well before the store would give up
    // waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(SettingsStore::kBusyTimeoutMs / 5));
    other.Exec("COMMIT");
  });
  // Blocks here until the other thread commits, then goes through within the same call.
  EXPECT_TRUE(store->SetInt("CurrentLevelID", 1));
  // The thread uses other by reference, so it must finish before other is destroyed.
  release.join();
  EXPECT_TRUE(store->saving());
}

}  // namespace
}  // namespace engine
