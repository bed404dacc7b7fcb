#pragma once
// The game's persistent settings: typed key-value pairs (int, float, string) in one SQLite file.
//
// Who calls it: the app opens one store at start-up on the game thread, with SDL's pref path or
// --data-dir, and keeps it for the whole run. Tests and headless runs that must not persist use
// InMemory(). Not thread-safe: use it from one thread.
//
// Durability: a Set/Delete call returns true only after its change is committed to disk (its own
// transaction, WAL journal, synchronous=FULL), so a crash or kill right after the call keeps it.
// Setting a key to the value it already has writes nothing, so callers may set a value every
// frame.
//
// A store that cannot be written (a write-protected file, another process holding the write
// lock past the busy timeout, a full disk) is noticed when it opens and at every write: the
// getters return what was last set all the same, so the game plays on; one error says that
// progress is not being saved (saving() turns false), the changes not yet on disk are kept and
// written, in order, with the next change that goes through, and saving() turns true again.
//
// Reads never touch the disk: the whole table is loaded into memory when the store opens.
//
// Damaged files: a settings.db that is not a database, fails its integrity check or has another
// schema is renamed to settings.db.corrupt-<UTC time> (its -wal and -shm files with it), one
// error is logged saying where it went, and the store starts empty. A row whose value does not
// match its declared type is skipped with one error naming its key; the other rows load.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/Result.h"
#include "engine/store/SqliteFiles.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Engine;

class SettingsStore {
 public:
  static constexpr const char* kFileName = "settings.db";

  // Opens or creates dir/settings.db, creating dir if it is missing. Fails (without logging, the
  // error saying why) when the folder or a usable file cannot be had, e.g. the folder lies under a
  // regular file, the disk is read-only or another process holds the file locked.
  static Result<std::unique_ptr<SettingsStore>> Open(const std::filesystem::path& dir);
  // A store with no file: same behaviour, nothing persists.
  static std::unique_ptr<SettingsStore> InMemory();

  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // A key stored with another type reads as absent: the default comes back.
  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.f) const;
  std::string GetString(std::string_view key, std::string_view fallback = "") const;
  bool HasKey(std::string_view key) const;

  // Each returns true once the change is durable. A key keeps one type: setting it with
  // another type replaces the old value. NaN cannot be stored and is refused.
  bool SetInt(std::string_view key, int value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  // Every key with its value, in key order (a replay keeps the store it started from).
  using StoredValue = std::variant<int, float, std::string>;
  template <typename F>
  void ForEach(F&& visit) const {
    for (const auto& [key, value] : values_) visit(std::string_view(key), static_cast<const StoredValue&>(value));
  }

  // False while changes are kept in memory only because the file cannot be written (and why).
  bool saving() const { return notSaving_.empty(); }
  const std::string& notSavingReason() const { return notSaving_; }

  // How long a write waits for another process's write lock before it counts as failed.
  static constexpr int kBusyTimeoutMs = 500;

 private:
  using Value = std::variant<int, float, std::string>;
  using Statement = sqlite_files::Statement;

  SettingsStore() = default;
  static std::unique_ptr<SettingsStore> TryOpen(const std::filesystem::path& file, sqlite_files::OpenProblem& problem);
  bool Load();
  bool Put(std::string_view key, Value value);
  // Writes what is unsaved; false (and not saving) at the first write that fails.
  bool Save();
  // Writes one key (null: deletes it); null once committed, else why not.
  const char* Write(std::string_view key, const std::optional<Value>& value);
  bool NotSaving(const std::string& why);
  static std::unique_ptr<SettingsStore> Ready(std::unique_ptr<SettingsStore> store);
  // Steps a kept write statement and readies it for the next call; null once committed, else why not.
  static const char* Commit(sqlite3_stmt* stmt);
  template <typename T>
  T Get(std::string_view key, T fallback) const;

  std::map<std::string, Value, std::less<>> values_;
  // Changes not on disk yet (a deletion is empty), and a delete-all before them.
  std::map<std::string, std::optional<Value>, std::less<>> unsaved_;
  bool deleteAllUnsaved_ = false;
  std::string notSaving_;  // why saving stopped; empty while it works
  std::string path_;
  // Null for an in-memory store. The statements are declared after it so they finalize first.
  sqlite_files::Database db_;
  Statement put_, delete_, delete_all_;
};

}  // namespace engine
