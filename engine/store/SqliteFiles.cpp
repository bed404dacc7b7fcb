#include "engine/store/SqliteFiles.h"

#include <sqlite3.h>

#include <chrono>
#include <fstream>

#include <fmt/chrono.h>
#include <fmt/format.h>

namespace engine::sqlite_files {
namespace fs = std::filesystem;

bool IsBadFile(int rc) {
  rc &= 0xff;
  return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB || rc == SQLITE_CANTOPEN || rc == SQLITE_PERM;
}

void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  sqlite3_bind_text(stmt, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

std::string_view ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string_view();
}

bool IsNotDatabase(const fs::path& file) {
  static constexpr std::string_view kHeader("SQLite format 3\0", 16);
  char head[kHeader.size()] = {};
  std::ifstream in(file, std::ios::binary);
  in.read(head, sizeof head);
  const auto got = static_cast<size_t>(in.gcount());
  return got > 0 && std::string_view(head, got) != kHeader;
}

fs::path AsideName(const fs::path& file) {
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  const std::string stem = fmt::format("{}.corrupt-{:%Y%m%dT%H%M%SZ}", file.filename().string(), fmt::gmtime(now));
  fs::path aside = file.parent_path() / stem;
  for (int n = 2; fs::exists(fs::symlink_status(aside)); ++n) aside = file.parent_path() / fmt::format("{}-{}", stem, n);
  return aside;
}

std::optional<std::string> MoveAside(const fs::path& file, const fs::path& aside) {
  std::error_code ec;
  fs::rename(file, aside, ec);
  if (ec) return fmt::format("cannot move {} to {}: {}", file.string(), aside.string(), ec.message());
  for (const char* suffix : {"-wal", "-shm"}) {
    fs::path from = file, to = aside;
    from += suffix;
    to += suffix;
    if (!fs::exists(fs::symlink_status(from))) continue;
    fs::rename(from, to, ec);
    if (ec) return fmt::format("cannot move {} to {}: {}", from.string(), to.string(), ec.message());
  }
  return std::nullopt;
}

}  // namespace engine::sqlite_files
