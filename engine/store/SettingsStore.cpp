/*
 * Serves typed settings from a map in memory and writes each change through to an SQLite table.
 * Setters and deletions update values_, record the change in unsaved_ or deleteAllUnsaved_, and
 * call Save, which writes all that is pending and drops each entry once it is committed. When a
 * write fails, the pending changes stay for the next call and notSaving_ holds the reason. Getters
 * look only at values_, which Load fills when the store opens.
 */
#include "engine/store/SettingsStore.h"

#include "engine/core/Engine.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/store/SqliteFiles.h"

namespace engine {
namespace fs = std::filesystem;
using namespace sqlite_files;

namespace {

// Written exactly as SQLite keeps it in sqlite_schema, so an existing file's table can be
// compared to it as text.
constexpr const char* kCreateTable =
    "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL) WITHOUT ROWID";
// Write indexes this with the variant's index and DecodeValue compares against the same words, so
// reordering the variant or renaming an entry would make stored rows unreadable.
constexpr const char* kTypeNames[] = {"int", "float", "string"};  // in the order of Value's types

using Value = std::variant<int, float, std::string>;  // the store's Value

// Reads a loaded row's value into out; returns why it does not fit its declared type, or null.
const char* DecodeValue(std::string_view type, sqlite3_stmt* row, int column, Value& out) {
  // The value column has no declared type, so SQLite keeps the storage class a value was bound
  // with: a float 1 comes back as a real number, not as an integer.
  const int stored = sqlite3_column_type(row, column);
  if (type == "int") {
    if (stored != SQLITE_INTEGER) return "declared int but the value is not an integer";
    const sqlite3_int64 v = sqlite3_column_int64(row, column);
    // Checked at 64 bits, before the cast could change the number: 2147483648 is refused where int
    // has 32 bits.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return "int out of range";
    out = static_cast<int>(v);
  } else if (type == "float") {
    if (stored != SQLITE_FLOAT) return "declared float but the value is not a real number";
    const double v = sqlite3_column_double(row, column);
    // Infinity passes, as SetFloat accepts it; only finite numbers too large for a float are
    // refused.
    if (std::isfinite(v) && std::abs(v) > std::numeric_limits<float>::max()) return "float out of range";
    out = static_cast<float>(v);
  } else if (type == "string") {
    if (stored != SQLITE_TEXT) return "declared string but the value is not text";
    out = std::string(ColumnText(row, column));
  } else {
    return "unknown type";
  }
  return nullptr;
}

}  // namespace

SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::InMemory() { return std::unique_ptr<SettingsStore>(new SettingsStore()); }

// Ready runs only on a store that opened, so a store that opens but cannot save logs that once,
// while a failed open is reported through `problem`.
Result<std::unique_ptr<SettingsStore>> SettingsStore::Open(const fs::path& dir) {
  return OpenInFolder<SettingsStore>(dir, kFileName, "settings", "starting with default settings",
                                     [](const fs::path& file, OpenProblem& problem) {
                                       auto store = TryOpen(file, problem);
                                       return store ? Ready(std::move(store)) : nullptr;
                                     });
}

// Unlike the event log, a read-only file is accepted here: its settings can still be read, and the
// reason it cannot save is left in notSaving_ for Ready to report.
std::unique_ptr<SettingsStore> SettingsStore::TryOpen(const fs::path& file, OpenProblem& problem) {
  std::unique_ptr<SettingsStore> store(new SettingsStore());
  store->path_ = file.string();
  bool readOnly = false;
  if (auto failed = OpenChecked(file, "settings", kCreateTable, kBusyTimeoutMs, store->db_, readOnly)) {
    problem = *failed;
    return nullptr;
  }
  sqlite3* db = store->db_.get();
  if (!Prepare(db, "INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, ?2, ?3)", store->put_) ||
      !Prepare(db, "DELETE FROM settings WHERE key = ?1", store->delete_) ||
      !Prepare(db, "DELETE FROM settings", store->delete_all_) || !store->Load()) {
    problem = ProblemOf(db);
    return nullptr;
  }
  // Whether writes can go through: the write lock is taken once and let go (another process may
  // hold it past the busy timeout).
  if (readOnly) {
    store->notSaving_ = "the file is read-only";
  } else if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    store->notSaving_ = sqlite3_errmsg(db);
  } else {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return store;
}

// A row that does not decode is logged and left out of values_, but stays in the file. False means
// the reading itself failed, so the caller can ask the connection for the reason.
bool SettingsStore::Load() {
  Statement rows;
  if (!Prepare(db_.get(), "SELECT key, type, value FROM settings", rows)) return false;
  sqlite3_stmt* raw = rows.get();
  int rc;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    const std::string_view key = ColumnText(raw, 0);
    Value value;
    if (const char* problem = DecodeValue(ColumnText(raw, 1), raw, 2, value))
      Log::ErrorF("settings: skipped key '{}': {}", key, problem);
    else
      values_.emplace(key, std::move(value));
  }
  return rc == SQLITE_DONE;
}

// Clearing the bindings matters because the key and text were bound without a copy and may be gone
// by the next call. Outside an explicit transaction, a step that returns SQLITE_DONE has committed
// its change.
const char* SettingsStore::Commit(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc == SQLITE_DONE ? nullptr : sqlite3_errstr(rc);
}

// Every change is made in memory first, so the game goes on with what it set whatever the disk
// says; it is then written together with the earlier changes that could not be.
bool SettingsStore::Put(std::string_view key, Value value) {
  auto it = values_.find(key);
  // An equal value still goes on to Save if its last write failed, so repeating a call retries it.
  // Variants of different types are unequal, so changing int 1 to float 1 is written.
  if (it != values_.end() && it->second == value && !unsaved_.contains(key)) return true;
  if (it != values_.end())
    it->second = value;
  else
    values_.emplace(key, value);
  // Replaces any pending change for the same key, so only its latest state gets written. The value
  // is moved here last, after values_ has taken its copy.
  unsaved_.insert_or_assign(std::string(key), std::optional<Value>(std::move(value)));
  return Save();
}

// The key and value are bound by pointer, so they must stay alive until Commit returns; Save
// erases the entry only after that.
const char* SettingsStore::Write(std::string_view key, const std::optional<Value>& value) {
  if (!value) {
    BindText(delete_.get(), 1, key);
    return Commit(delete_.get());
  }
  BindText(put_.get(), 1, key);
  // The type name follows from the variant's index: 0 gives int, 1 float, 2 string.
  sqlite3_bind_text(put_.get(), 2, kTypeNames[value->index()], -1, SQLITE_STATIC);
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, int>) sqlite3_bind_int(put_.get(), 3, v);
        if constexpr (std::is_same_v<T, float>) sqlite3_bind_double(put_.get(), 3, v);
        if constexpr (std::is_same_v<T, std::string>) BindText(put_.get(), 3, v);
      },
      *value);
  return Commit(put_.get());
}

bool SettingsStore::Save() {
  // With no file there is nothing to wait for, so pending changes are simply forgotten; values_
  // already holds them.
  if (!db_) {
    unsaved_.clear();
    deleteAllUnsaved_ = false;
    return true;
  }
  // The delete-all must run before the single changes, which were made after it. If DeleteAll
  // fails and a key is then set, the next Save empties the table and writes that key; the other
  // order would wipe it.
  if (deleteAllUnsaved_) {
    if (const char* error = Commit(delete_all_.get())) return NotSaving(error);
    deleteAllUnsaved_ = false;
  }
  // Each change is a transaction of its own. If the third of five fails, two are on disk and
  // erased, and three remain for the next Save.
  while (!unsaved_.empty()) {
    auto first = unsaved_.begin();
    if (const char* error = Write(first->first, first->second)) return NotSaving(error);
    unsaved_.erase(first);
  }
  if (!notSaving_.empty()) {
    Log::InfoF("settings: saving again to {}", path_);
    notSaving_.clear();
  }
  return true;
}

// Said once when saving stops, not at every write that fails after.
bool SettingsStore::NotSaving(const std::string& why) {
  if (notSaving_.empty())
    Log::ErrorF("settings: cannot save to {} ({}); progress is not being saved. The game goes on, and later "
                "changes will try again.",
                path_, why);
  notSaving_ = why;
  return false;
}

// TryOpen sets notSaving_ without logging, and NotSaving logs only when it is empty. Taking the
// reason out first lets the error be said, and NotSaving then puts it back.
std::unique_ptr<SettingsStore> SettingsStore::Ready(std::unique_ptr<SettingsStore> store) {
  if (std::string why = std::exchange(store->notSaving_, {}); !why.empty()) store->NotSaving(why);
  return store;
}

bool SettingsStore::SetInt(std::string_view key, int value) { return Put(key, value); }
bool SettingsStore::SetString(std::string_view key, std::string_view value) { return Put(key, std::string(value)); }
bool SettingsStore::SetFloat(std::string_view key, float value) {
  // SQLite binds NaN as NULL, which the NOT NULL column would refuse, leaving a pending change
  // that could never be written. NaN also never equals itself, so Put could not recognise a
  // repeated value.
  if (std::isnan(value)) {
    Log::ErrorF("settings: refused to store NaN for key '{}'", key);
    return false;
  }
  return Put(key, value);
}

bool SettingsStore::DeleteKey(std::string_view key) {
  // Written even for keys not in memory, so it also clears a row that was skipped at load.
  if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
  // An empty optional stands for a deletion and replaces a pending value for this key, so that
  // value cannot be written later.
  unsaved_.insert_or_assign(std::string(key), std::nullopt);
  return Save();
}

bool SettingsStore::DeleteAll() {
  values_.clear();
  // Earlier pending changes are dropped, as the delete-all would remove their effect anyway.
  unsaved_.clear();
  deleteAllUnsaved_ = true;
  return Save();
}

template <typename T>
T SettingsStore::Get(std::string_view key, T fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  // No conversion between types: an int 3 read as a float gives the fallback.
  const T* v = std::get_if<T>(&it->second);
  return v ? *v : fallback;
}

int SettingsStore::GetInt(std::string_view key, int fallback) const { return Get(key, fallback); }
float SettingsStore::GetFloat(std::string_view key, float fallback) const { return Get(key, fallback); }
std::string SettingsStore::GetString(std::string_view key, std::string_view fallback) const {
  // Made a std::string so that T is the type the variant holds.
  return Get(key, std::string(fallback));
}
// True whatever the type, so a key can exist while a getter of another type returns its fallback.
bool SettingsStore::HasKey(std::string_view key) const { return values_.contains(key); }

}  // namespace engine
