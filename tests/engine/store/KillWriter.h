#pragma once
// Runs tests/engine/store/CrashWriter.cpp's program and kills it in the middle of its writes.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/KilledProcess.h"

namespace engine {

// Starts the writer on dir (with `mode`, e.g. "events", when given), kills it once it has reported
// `reports` commits, and returns the last number it reported.
inline int RunWriterAndKill(const std::filesystem::path& dir, int reports, const char* mode) {
  std::vector<std::string> arguments{dir.string()};
  if (mode) arguments.emplace_back(mode);
  const std::vector<std::string> lines =
      testing_support::RunAndKillAfter(THRONG_CRASH_WRITER, arguments, static_cast<size_t>(reports));
  return lines.empty() ? -1 : std::atoi(lines.back().c_str());
}

}  // namespace engine
