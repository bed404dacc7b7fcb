/*
 * Opens and checks SQLite files for the stores, and wraps the SQLite calls they share. OpenChecked
 * looks at the header, opens the connection, verifies integrity and table, and only then changes
 * the journal mode or creates the table, so a rejected file is not altered by those steps.
 * Failures come back as an OpenProblem whose flag tells a bad file from other trouble such as a
 * lock. AsideName and MoveAside rename a file together with its journal files.
 */
#include "engine/store/SqliteFiles.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include <fmt/chrono.h>

namespace engine::sqlite_files {
namespace fs = std::filesystem;

namespace {

// The low byte is the primary result code; extended codes add detail above it, so 267 (256 + 11)
// counts as SQLITE_CORRUPT, 11. A busy or full database is not a bad file.
bool IsBadFile(int rc) {
  rc &= 0xff;
  return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB || rc == SQLITE_CANTOPEN || rc == SQLITE_PERM;
}

// True for a file that has bytes but not SQLite's header. Caught before SQLite opens it, as
// closing a connection to it would delete the journal files that are to be moved with it.
bool IsNotDatabase(const fs::path& file) {
  // The explicit length of 16 keeps the closing zero byte, which is part of the header.
  static constexpr std::string_view kHeader("SQLite format 3\0", 16);
  char head[kHeader.size()] = {};
  std::ifstream in(file, std::ios::binary);
  in.read(head, sizeof head);
  const auto got = static_cast<size_t>(in.gcount());
  // A missing or empty file reads 0 bytes and passes, as SQLite can start a database there. A file
  // of 5 bytes is shorter than the header, so it differs and is refused.
  return got > 0 && std::string_view(head, got) != kHeader;
}

}  // namespace

// sqlite3_close refuses while a statement of the connection is not finalized, so owners must
// destroy their statements first.
void CloseDatabase::operator()(sqlite3* db) const { sqlite3_close(db); }
void FinalizeStatement::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

bool Prepare(sqlite3* db, std::string_view sql, Statement& out) {
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  out.reset(stmt);
  return rc == SQLITE_OK;
}

OpenProblem ProblemOf(sqlite3* db) { return {sqlite3_errmsg(db), IsBadFile(sqlite3_errcode(db))}; }

std::optional<OpenProblem> OpenChecked(const fs::path& file, std::string_view table, const char* createTable,
                                       int busyTimeoutMs, Database& db, bool& readOnly) {
  if (IsNotDatabase(file)) return OpenProblem{"it is not a database", true};
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  db.reset(raw);  // a failed open still hands back a handle to close
  // The handle is null only if SQLite could not allocate it; the message then comes from the code
  // alone.
  if (rc != SQLITE_OK) return raw ? ProblemOf(raw) : OpenProblem{sqlite3_errstr(rc), IsBadFile(rc)};
  sqlite3_busy_timeout(raw, busyTimeoutMs);

  // Runs a statement and keeps the first column of its first row as text ("" when no row).
  auto single_text = [&](const std::string& sql, std::string& out) {
    Statement stmt;
    if (!Prepare(raw, sql, stmt)) return false;
    const int step = sqlite3_step(stmt.get());
    if (step != SQLITE_ROW && step != SQLITE_DONE) return false;
    out = step == SQLITE_ROW ? std::string(ColumnText(stmt.get(), 0)) : std::string();
    return true;
  };
  std::string answer;
  if (!single_text("PRAGMA integrity_check", answer)) return ProblemOf(raw);
  if (answer != "ok") {
    std::replace(answer.begin(), answer.end(), '\n', ' ');  // keeps the log entry on one line
    return OpenProblem{"integrity check failed: " + answer, true};
  }
  std::string objects, schema;
  if (!single_text("SELECT count(*) FROM sqlite_schema", objects) ||
      !single_text(fmt::format("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = '{}'", table), schema))
    return ProblemOf(raw);
  const bool fresh = objects == "0";
  // The comparison is exact text, so any edit to a store's CREATE TABLE string, even a space,
  // makes its existing files fail here.
  if (!fresh && schema != createTable)
    return OpenProblem{fmt::format("it is a database without the expected {} table", table), true};
  // SQLite falls back to reading only when a file is write-protected, so a successful open does
  // not prove that it can be written.
  readOnly = sqlite3_db_readonly(raw, "main") == 1;
  // Returns before the statements below, which need to write. A new file has no table to read, so
  // read-only makes it useless.
  if (readOnly) return fresh ? std::optional(OpenProblem{"the file is read-only", false}) : std::nullopt;
  if (!single_text("PRAGMA journal_mode=WAL", answer)) return ProblemOf(raw);
  if (answer != "wal") return OpenProblem{"journal mode stays " + answer + " instead of wal", false};
  // WAL mode is recorded in the file, but this setting belongs to the connection and has to be
  // made at every open.
  if (!single_text("PRAGMA synchronous=FULL", answer)) return ProblemOf(raw);
  if (fresh && !single_text(createTable, answer)) return ProblemOf(raw);
  return std::nullopt;
}

// A null pointer would bind NULL, which a NOT NULL column refuses, so an empty view binds ""
// instead. SQLITE_STATIC means no copy: the text must live until the statement has run and its
// bindings are cleared or replaced.
void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  sqlite3_bind_text(stmt, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// The view points into SQLite's own memory and ends with the next step, reset or finalize, so
// callers copy what they keep. NULL gives an empty view.
std::string_view ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string_view();
}

fs::path AsideName(const fs::path& file) {
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  const std::string stem = fmt::format("{}.corrupt-{:%Y%m%dT%H%M%SZ}", file.filename().string(), fmt::gmtime(now));
  fs::path aside = file.parent_path() / stem;
  // Tries the plain name, then -2, -3 and so on, because a rename can replace an existing file.
  // symlink_status does not follow links, so even a dangling link counts as taken.
  for (int n = 2; fs::exists(fs::symlink_status(aside)); ++n) aside = file.parent_path() / fmt::format("{}-{}", stem, n);
  return aside;
}

// Returns nothing on success, else why it stopped. The main file goes first, so if it cannot be
// moved its journal files stay beside it.
std::optional<std::string> MoveAside(const fs::path& file, const fs::path& aside) {
  std::error_code ec;
  fs::rename(file, aside, ec);
  if (ec) return fmt::format("cannot move {} to {}: {}", file.string(), aside.string(), ec.message());
  for (const char* suffix : {"-wal", "-shm"}) {
    fs::path from = file, to = aside;
    // Appends to the file name itself, so the moved files keep the names SQLite would look for
    // beside the moved database.
    from += suffix;
    to += suffix;
    if (!fs::exists(fs::symlink_status(from))) continue;
    fs::rename(from, to, ec);
    if (ec) return fmt::format("cannot move {} to {}: {}", from.string(), to.string(), ec.message());
  }
  return std::nullopt;
}

}  // namespace engine::sqlite_files
