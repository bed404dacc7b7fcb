#pragma once
// What the save folder's SQLite files (settings.db, events.db) share: reading and binding text,
// telling a damaged file from a failing disk, and moving a damaged file aside with its journals.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace engine::sqlite_files {

// Results that say the file itself is unusable, as opposed to the disk, a lock or memory.
bool IsBadFile(int rc);

// A string_view may have a null data(), which SQLite would bind as NULL rather than "".
void BindText(sqlite3_stmt* stmt, int index, std::string_view text);
std::string_view ColumnText(sqlite3_stmt* stmt, int column);

// True for a file that has bytes but not SQLite's header. Caught before SQLite opens it, as
// closing a connection to it would delete the journal files that are to be moved with it.
bool IsNotDatabase(const std::filesystem::path& file);

// A free name next to the file for it to be moved to: settings.db.corrupt-20250102T030405Z.
std::filesystem::path AsideName(const std::filesystem::path& file);

// Moves the file and its journal files aside; says why it could not. A -wal left behind would be
// replayed into the fresh file, so failing to move it is an error too.
std::optional<std::string> MoveAside(const std::filesystem::path& file, const std::filesystem::path& aside);

}  // namespace engine::sqlite_files
