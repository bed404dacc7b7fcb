#pragma once
// The analytics event log: every event the game reports, kept in events.db in the save folder
// until it has been sent (and for a while after, for `throng --events`).
//
// Durability: Append returns once its row is committed (its own transaction, WAL journal,
// synchronous=FULL), so a crash or kill -9 keeps every appended event whole and never leaves half
// of one. A write that fails is logged and returns false; the game goes on without that event.
//
// Damaged files: an events.db that is not a database, or whose table is not the log's, is moved
// aside as events.db.corrupt-<UTC time> with one logged error, and the log starts empty. The
// settings store is another file, so analytics can never cost the player's progress.
//
// Not thread-safe: use it from one thread.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/store/SqliteFiles.h"

namespace engine {

struct LoggedEvent {
  std::int64_t id = 0;      // given by the log, growing
  std::string session;      // the play session that reported it
  std::int64_t timeMs = 0;  // wall clock, milliseconds since 1970-01-01 UTC
  std::string kind;         // "design" or "progression"
  std::string name;
  double value = 0;         // a design event's value, a progression event's score
  int status = 0;           // a progression event's status (0 for design events)
  bool sent = false;
};

class EventLog {
 public:
  static constexpr const char* kFileName = "events.db";

  // Opens or creates dir/events.db, creating dir if it is missing.
  static Result<std::unique_ptr<EventLog>> Open(const std::filesystem::path& dir);
  // A log with no file: same behaviour, nothing persists.
  static std::unique_ptr<EventLog> InMemory();

  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // Appends `event` (its id and sent flag are the log's to set); true once it is durable.
  bool Append(LoggedEvent& event);
  // The latest `count` events, oldest first.
  std::vector<LoggedEvent> Latest(int count) const;
  // The oldest `limit` events not yet sent.
  std::vector<LoggedEvent> Unsent(int limit) const;
  // Marks every event up to `lastId` sent, and forgets sent events beyond the newest `keep`.
  bool MarkSent(std::int64_t lastId);
  std::int64_t size() const;

  std::int64_t keep = 10000;

 private:
  using Statement = sqlite_files::Statement;

  EventLog() = default;
  static std::unique_ptr<EventLog> TryOpen(const std::filesystem::path& file, sqlite_files::OpenProblem& problem);
  std::vector<LoggedEvent> Query(sqlite3_stmt* stmt, int limit) const;

  std::vector<LoggedEvent> memory_;  // the in-memory log's rows
  std::int64_t nextId_ = 1;
  sqlite_files::Database db_;
  Statement insert_, latest_, unsent_, markSent_, prune_, count_;
};

}  // namespace engine
