/*
 * Sends each log text to stderr, subject to two process-wide switches, and copies it into every
 * open LogCapture. Captures put themselves on a shared list when constructed and leave it when
 * destroyed, so a text reaches the captures alive at the moment it is written.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {
// Captures open at the moment; a stack because tests may nest them.
std::vector<LogCapture*>& Captures() {
  // Built on first use, so logging during another file's static initialization still finds a
  // constructed list.
  static std::vector<LogCapture*> captures;
  return captures;
}
bool g_echo = true;
bool g_echoInfo = true;
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  if (g_echo && (level == LogLevel::Error || g_echoInfo)) {
    // A string_view need not end in a null, so the length goes along as the int that %.*s expects.
    std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "error: " : "", static_cast<int>(text.size()),
                 text.data());
  }
  for (LogCapture* c : Captures()) c->entries_.push_back({level, std::string(text)});
}

void Log::SetEchoToStderr(bool echo) { g_echo = echo; }
void Log::SetEchoInfo(bool echo) { g_echoInfo = echo; }

LogCapture::LogCapture() { Captures().push_back(this); }
// Erasing by pointer instead of popping the last entry lets captures close in any order.
LogCapture::~LogCapture() { std::erase(Captures(), this); }

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
  std::vector<std::string> out;
  for (const auto& e : entries_)
    if (e.level == level) out.push_back(e.text);
  return out;
}

bool LogCapture::Contains(std::string_view fragment) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return e.text.find(fragment) != std::string::npos; });
}

size_t LogCapture::Count(std::string_view exact) const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.text == exact; }));
}

}  // namespace engine
