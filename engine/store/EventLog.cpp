/*
 * Keeps reported events as rows of an SQLite table, or in a vector when the log has no database,
 * and returns them by growing id. A sender would take rows from Unsent and pass the last id back
 * to MarkSent, which flags them and drops old sent ones. TryOpen prepares the statements once, and
 * the methods reuse them, so each use has to end with a reset. A null db_ is what selects the
 * vector in each public method.
 */
#include "engine/store/EventLog.h"

#include <sqlite3.h>

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/store/SqliteFiles.h"

namespace engine {
namespace fs = std::filesystem;
using namespace sqlite_files;

namespace {

// Written exactly as SQLite keeps it in sqlite_schema, so an existing file's table can be
// compared to it as text.
constexpr const char* kCreateTable =
    "CREATE TABLE events(id INTEGER PRIMARY KEY, session TEXT NOT NULL, time_ms INTEGER NOT NULL, "
    "kind TEXT NOT NULL, name TEXT NOT NULL, value REAL NOT NULL, status INTEGER NOT NULL, sent INTEGER NOT NULL)";
// Query reads these columns by position, 0 to 7, so the order here and the indexes there must
// change together.
constexpr const char* kColumns = "id, session, time_ms, kind, name, value, status, sent";
constexpr int kBusyTimeoutMs = 500;  // another process writing: wait for it a little

}  // namespace

EventLog::~EventLog() = default;

std::unique_ptr<EventLog> EventLog::InMemory() { return std::unique_ptr<EventLog>(new EventLog()); }

Result<std::unique_ptr<EventLog>> EventLog::Open(const fs::path& dir) {
  return OpenInFolder<EventLog>(dir, kFileName, "events", "starting a new event log", &TryOpen);
}

// On failure fills `problem` and returns null; the half-made log then closes whatever it had
// opened.
std::unique_ptr<EventLog> EventLog::TryOpen(const fs::path& file, OpenProblem& problem) {
  std::unique_ptr<EventLog> log(new EventLog());
  bool readOnly = false;
  if (auto failed = OpenChecked(file, "events", kCreateTable, kBusyTimeoutMs, log->db_, readOnly)) {
    problem = *failed;
    return nullptr;
  }
  if (readOnly) {  // events that cannot be kept are not worth opening for
    problem = {"the file is read-only", false};
    return nullptr;
  }
  sqlite3* db = log->db_.get();
  // The id is left out so that SQLite assigns it, and sent starts as a literal 0, whatever the
  // caller's event held.
  if (!Prepare(db, "INSERT INTO events(session, time_ms, kind, name, value, status, sent) VALUES(?1, ?2, ?3, ?4, ?5, ?6, 0)",
               log->insert_) ||
      !Prepare(db, fmt::format("SELECT {} FROM events ORDER BY id DESC LIMIT ?1", kColumns), log->latest_) ||
      !Prepare(db, fmt::format("SELECT {} FROM events WHERE sent = 0 ORDER BY id LIMIT ?1", kColumns), log->unsent_) ||
      !Prepare(db, "UPDATE events SET sent = 1 WHERE id <= ?1 AND sent = 0", log->markSent_) ||
      !Prepare(db, "DELETE FROM events WHERE sent = 1 AND id <= (SELECT max(id) FROM events) - ?1", log->prune_) ||
      !Prepare(db, "SELECT count(*) FROM events", log->count_)) {
    problem = ProblemOf(db);
    return nullptr;
  }
  return log;
}

// With a database, e.id is set only after the insert succeeds, so a failed call leaves the
// caller's id as it was.
bool EventLog::Append(LoggedEvent& e) {
  e.sent = false;
  if (!db_) {
    e.id = nextId_++;
    memory_.push_back(e);
    return true;
  }
  sqlite3_stmt* s = insert_.get();
  BindText(s, 1, e.session);
  sqlite3_bind_int64(s, 2, e.timeMs);
  BindText(s, 3, e.kind);
  BindText(s, 4, e.name);
  sqlite3_bind_double(s, 5, e.value);
  sqlite3_bind_int(s, 6, e.status);
  const int rc = sqlite3_step(s);
  sqlite3_reset(s);
  // The texts were bound without a copy and point into `e`, so the bindings must not outlive this
  // call.
  sqlite3_clear_bindings(s);
  if (rc != SQLITE_DONE) {
    Log::ErrorF("events: cannot keep event '{}': {}", e.name, sqlite3_errstr(rc));
    return false;
  }
  // An INTEGER PRIMARY KEY is the table's rowid, so this is the new row's id.
  e.id = sqlite3_last_insert_rowid(db_.get());
  return true;
}

std::vector<LoggedEvent> EventLog::Query(sqlite3_stmt* s, int limit) const {
  std::vector<LoggedEvent> out;
  sqlite3_bind_int(s, 1, limit);
  while (sqlite3_step(s) == SQLITE_ROW) {
    LoggedEvent e;
    e.id = sqlite3_column_int64(s, 0);
    e.session = std::string(ColumnText(s, 1));
    e.timeMs = sqlite3_column_int64(s, 2);
    e.kind = std::string(ColumnText(s, 3));
    e.name = std::string(ColumnText(s, 4));
    e.value = sqlite3_column_double(s, 5);
    e.status = sqlite3_column_int(s, 6);
    e.sent = sqlite3_column_int(s, 7) != 0;
    out.push_back(std::move(e));
  }
  // Ends the read transaction, which would otherwise hold an old snapshot open, and readies the
  // statement for its next use.
  sqlite3_reset(s);
  return out;
}

std::vector<LoggedEvent> EventLog::Latest(int count) const {
  // SQLite takes a negative LIMIT as no limit, and the cast to size_t below would turn -1 into a
  // huge count; both get 0 instead.
  count = std::max(count, 0);
  if (!db_) {
    const auto n = std::min(memory_.size(), static_cast<size_t>(count));
    return {memory_.end() - static_cast<std::ptrdiff_t>(n), memory_.end()};
  }
  // The statement picks the newest rows first: with ids 1 to 5 and a count of 2 it gives 5, 4,
  // which is then reversed to 4, 5.
  std::vector<LoggedEvent> out = Query(latest_.get(), count);
  std::reverse(out.begin(), out.end());
  return out;
}

std::vector<LoggedEvent> EventLog::Unsent(int limit) const {
  limit = std::max(limit, 0);
  if (!db_) {
    std::vector<LoggedEvent> out;
    for (const LoggedEvent& e : memory_)
      if (!e.sent && static_cast<int>(out.size()) < limit) out.push_back(e);
    return out;
  }
  return Query(unsent_.get(), limit);
}

bool EventLog::MarkSent(std::int64_t lastId) {
  if (!db_) {
    for (LoggedEvent& e : memory_) e.sent = e.sent || e.id <= lastId;
    // Append adds growing ids at the back, so the last element is the newest.
    const std::int64_t newest = memory_.empty() ? 0 : memory_.back().id;
    std::erase_if(memory_, [&](const LoggedEvent& e) { return e.sent && e.id <= newest - keep; });
    return true;
  }
  // Marking comes first, as pruning deletes only sent rows and so can take those just marked. With
  // a newest id of 10005 and keep at 10000, sent rows up to id 5 go; unsent ones stay however old
  // they are. A keep of at least 1 spares the highest id, from which SQLite derives the next one.
  for (sqlite3_stmt* s : {markSent_.get(), prune_.get()}) {
    sqlite3_bind_int64(s, 1, s == markSent_.get() ? lastId : keep);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) {
      Log::ErrorF("events: cannot mark events sent: {}", sqlite3_errstr(rc));
      return false;
    }
  }
  return true;
}

std::int64_t EventLog::size() const {
  if (!db_) return static_cast<std::int64_t>(memory_.size());
  sqlite3_stmt* s = count_.get();
  const std::int64_t n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
  sqlite3_reset(s);
  return n;
}

}  // namespace engine
