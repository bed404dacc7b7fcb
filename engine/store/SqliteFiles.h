#pragma once
// What the save folder's SQLite files (settings.db, events.db) share: owning handles, opening a
// file checked to be ours, moving a damaged file aside with its journals, and reading and binding
// text.
//
//   return sqlite_files::OpenInFolder<EventLog>(dir, "events.db", "events", "starting a new event log",
//                                              [](const fs::path& file, OpenProblem& problem) { ... });
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine::sqlite_files {

struct CloseDatabase {
  void operator()(sqlite3* db) const;
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* stmt) const;
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Why a file could not be opened; `badFile` when its content is at fault, so that moving it aside
// may help (as opposed to the disk, a lock or memory).
struct OpenProblem {
  std::string error;
  bool badFile = false;
};

// Opens `file` (created when missing) into `db`, which keeps the handle even on failure: the file
// must pass SQLite's integrity check and hold the table `table` exactly as `createTable` writes it,
// or nothing (then the table is created). Checked before anything writes, so a file that is not
// ours is moved aside untouched. Journal WAL, synchronous=FULL: a committed write survives a crash.
// Another process's write lock is waited for up to `busyTimeoutMs`. A file SQLite can open for
// reading only (write-protected) is opened as it is with `readOnly` set; a fresh one cannot be.
std::optional<OpenProblem> OpenChecked(const std::filesystem::path& file, std::string_view table,
                                       const char* createTable, int busyTimeoutMs, Database& db, bool& readOnly);

// A statement kept for the connection's life; false when SQLite refuses it.
bool Prepare(sqlite3* db, std::string_view sql, Statement& out);
// The connection's last error, as an open problem.
OpenProblem ProblemOf(sqlite3* db);

// A string_view may have a null data(), which SQLite would bind as NULL rather than "".
void BindText(sqlite3_stmt* stmt, int index, std::string_view text);
std::string_view ColumnText(sqlite3_stmt* stmt, int column);

// A free name next to the file for it to be moved to: settings.db.corrupt-20250102T030405Z.
std::filesystem::path AsideName(const std::filesystem::path& file);
// Moves the file and its journal files aside; says why it could not. A -wal left behind would be
// replayed into the fresh file, so failing to move it is an error too.
std::optional<std::string> MoveAside(const std::filesystem::path& file, const std::filesystem::path& aside);

// Opens dir/fileName (creating dir) with `attempt`. A file whose content is at fault is moved
// aside with one logged error ("<what>: <file> was unusable (<why>); moved it to <aside> and
// <freshStart>") and the attempt made once more; if a fresh file fails as well, the fault is not in
// the file. Errors read "<what>: cannot open <file>: <why>".
template <typename T>
Result<std::unique_ptr<T>> OpenInFolder(
    const std::filesystem::path& dir, const char* fileName, const char* what, const char* freshStart,
    const std::function<std::unique_ptr<T>(const std::filesystem::path&, OpenProblem&)>& attempt) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return Fail(fmt::format("{}: cannot create folder {}: {}", what, dir.string(), ec.message()));
  const fs::path file = dir / fileName;
  auto cannot_open = [&](const std::string& why) {
    return Fail(fmt::format("{}: cannot open {}: {}", what, file.string(), why));
  };
  OpenProblem first;
  if (auto opened = attempt(file, first)) return opened;
  if (!first.badFile || !fs::exists(fs::symlink_status(file))) return cannot_open(first.error);

  const fs::path aside = AsideName(file);
  if (auto failed = MoveAside(file, aside)) return cannot_open(fmt::format("{}; {}", first.error, *failed));
  Log::ErrorF("{}: {} was unusable ({}); moved it to {} and {}", what, file.string(), first.error, aside.string(),
              freshStart);
  OpenProblem second;
  if (auto opened = attempt(file, second)) return opened;
  return cannot_open(second.error);
}

}  // namespace engine::sqlite_files
