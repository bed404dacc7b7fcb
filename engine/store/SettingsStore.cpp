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
constexpr const char* kTypeNames[] = {"int", "float", "string"};  // in the order of Value's types

using Value = std::variant<int, float, std::string>;  // the store's Value

// Reads a loaded row's value into out; returns why it does not fit its declared type, or null.
const char* DecodeValue(std::string_view type, sqlite3_stmt* row, int column, Value& out) {
  const int stored = sqlite3_column_type(row, column);
  if (type == "int") {
    if (stored != SQLITE_INTEGER) return "declared int but the value is not an integer";
    const sqlite3_int64 v = sqlite3_column_int64(row, column);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return "int out of range";
    out = static_cast<int>(v);
  } else if (type == "float") {
    if (stored != SQLITE_FLOAT) return "declared float but the value is not a real number";
    const double v = sqlite3_column_double(row, column);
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

struct SettingsStore::Attempt {
  std::unique_ptr<SettingsStore> store;
  std::string error;
  bool bad_file = false;  // the file's content is at fault: moving it aside may help
};

void SettingsStore::CloseDb::operator()(sqlite3* db) const { sqlite3_close(db); }
void SettingsStore::Finalize::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::InMemory() { return std::unique_ptr<SettingsStore>(new SettingsStore()); }

Result<std::unique_ptr<SettingsStore>> SettingsStore::Open(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return Fail(fmt::format("settings: cannot create folder {}: {}", dir.string(), ec.message()));

  const fs::path file = dir / kFileName;
  auto cannot_open = [&](const std::string& why) {
    return Fail(fmt::format("settings: cannot open {}: {}", file.string(), why));
  };
  Attempt first = TryOpen(file);
  if (first.store) return Ready(std::move(first.store));
  if (!first.bad_file || !fs::exists(fs::symlink_status(file))) return cannot_open(first.error);

  const fs::path aside = AsideName(file);
  if (auto failed = MoveAside(file, aside)) return cannot_open(fmt::format("{}; {}", first.error, *failed));
  Log::ErrorF("settings: {} was unusable ({}); moved it to {} and starting with default settings", file.string(),
              first.error, aside.string());

  // Once only: if a fresh file fails as well, the fault is not in the file.
  Attempt second = TryOpen(file);
  if (!second.store) return cannot_open(second.error);
  return Ready(std::move(second.store));
}

SettingsStore::Attempt SettingsStore::TryOpen(const fs::path& file) {
  if (IsNotDatabase(file)) return {nullptr, "it is not a database", true};
  std::unique_ptr<SettingsStore> store(new SettingsStore());
  store->path_ = file.string();
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  store->db_.reset(db);  // a failed open still hands back a handle to close

  auto fail = [&] { return Attempt{nullptr, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), IsBadFile(rc)}; };
  auto bad_file = [](std::string why) { return Attempt{nullptr, std::move(why), true}; };
  auto prepare = [&](const char* sql, Statement& out) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    out.reset(stmt);
    return rc == SQLITE_OK;
  };
  // Runs a statement and keeps the first column of its first row as text ("" when no row).
  auto single_text = [&](const char* sql, std::string& out) {
    Statement stmt;
    if (!prepare(sql, stmt)) return false;
    rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return false;
    out = rc == SQLITE_ROW ? std::string(ColumnText(stmt.get(), 0)) : std::string();
    return true;
  };
  if (rc != SQLITE_OK) return fail();
  // Another process writing: wait for it a little rather than fail at once.
  sqlite3_busy_timeout(db, kBusyTimeoutMs);

  std::string answer;
  if (!single_text("PRAGMA integrity_check", answer)) return fail();
  if (answer != "ok") {
    std::replace(answer.begin(), answer.end(), '\n', ' ');  // keeps the log entry on one line
    return bad_file("integrity check failed: " + answer);
  }

  // Checked before anything writes, so a file that is not ours is moved aside untouched.
  std::string objects, table;
  if (!single_text("SELECT count(*) FROM sqlite_schema", objects) ||
      !single_text("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'settings'", table))
    return fail();
  const bool fresh = objects == "0";
  if (!fresh && table != kCreateTable) return bad_file("it is a database without the expected settings table");

  // A file SQLite could open for reading only (write-protected): its values are still the
  // player's, so they are read, and the store runs without saving.
  const bool readOnly = sqlite3_db_readonly(db, "main") == 1;
  if (readOnly && fresh) return {nullptr, "the file is read-only"};
  if (!readOnly) {
    if (!single_text("PRAGMA journal_mode=WAL", answer)) return fail();
    if (answer != "wal") return {nullptr, "journal mode stays " + answer + " instead of wal"};
    if (!single_text("PRAGMA synchronous=FULL", answer)) return fail();
    if (fresh && !single_text(kCreateTable, answer)) return fail();
  }

  if (!prepare("INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, ?2, ?3)", store->put_) ||
      !prepare("DELETE FROM settings WHERE key = ?1", store->delete_) ||
      !prepare("DELETE FROM settings", store->delete_all_))
    return fail();
  if (!store->Load()) {
    rc = sqlite3_errcode(db);
    return fail();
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
  return {std::move(store), {}};
}

bool SettingsStore::Load() {
  Statement rows;
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_.get(), "SELECT key, type, value FROM settings", -1, &raw, nullptr) != SQLITE_OK) return false;
  rows.reset(raw);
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
  if (it != values_.end() && it->second == value && !unsaved_.contains(key)) return true;
  if (it != values_.end())
    it->second = value;
  else
    values_.emplace(key, value);
  unsaved_.insert_or_assign(std::string(key), std::optional<Value>(std::move(value)));
  return Save();
}

const char* SettingsStore::Write(std::string_view key, const std::optional<Value>& value) {
  if (!value) {
    BindText(delete_.get(), 1, key);
    return Commit(delete_.get());
  }
  BindText(put_.get(), 1, key);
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
  if (!db_) {
    unsaved_.clear();
    deleteAllUnsaved_ = false;
    return true;
  }
  if (deleteAllUnsaved_) {
    if (const char* error = Commit(delete_all_.get())) return NotSaving(error);
    deleteAllUnsaved_ = false;
  }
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

std::unique_ptr<SettingsStore> SettingsStore::Ready(std::unique_ptr<SettingsStore> store) {
  if (std::string why = std::exchange(store->notSaving_, {}); !why.empty()) store->NotSaving(why);
  return store;
}

bool SettingsStore::SetInt(std::string_view key, int value) { return Put(key, value); }
bool SettingsStore::SetString(std::string_view key, std::string_view value) { return Put(key, std::string(value)); }
bool SettingsStore::SetFloat(std::string_view key, float value) {
  if (std::isnan(value)) {
    Log::ErrorF("settings: refused to store NaN for key '{}'", key);
    return false;
  }
  return Put(key, value);
}

bool SettingsStore::DeleteKey(std::string_view key) {
  // Written even for keys not in memory, so it also clears a row that was skipped at load.
  if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
  unsaved_.insert_or_assign(std::string(key), std::nullopt);
  return Save();
}

bool SettingsStore::DeleteAll() {
  values_.clear();
  unsaved_.clear();
  deleteAllUnsaved_ = true;
  return Save();
}

template <typename T>
T SettingsStore::Get(std::string_view key, T fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const T* v = std::get_if<T>(&it->second);
  return v ? *v : fallback;
}

int SettingsStore::GetInt(std::string_view key, int fallback) const { return Get(key, fallback); }
float SettingsStore::GetFloat(std::string_view key, float fallback) const { return Get(key, fallback); }
std::string SettingsStore::GetString(std::string_view key, std::string_view fallback) const {
  return Get(key, std::string(fallback));
}
bool SettingsStore::HasKey(std::string_view key) const { return values_.contains(key); }

}  // namespace engine
