#pragma once
// The debug log: two levels, plain texts, to stderr and to any open LogCapture.
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace engine {

enum class LogLevel { Info, Error };

struct LogEntry {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Info(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  template <typename... Args>
  static void InfoF(fmt::format_string<Args...> f, Args&&... args) {
    Info(fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void ErrorF(fmt::format_string<Args...> f, Args&&... args) {
    Error(fmt::format(f, std::forward<Args>(args)...));
  }

  // Silences stderr (captures still receive everything). Benchmarks and noisy tests use it.
  static void SetEchoToStderr(bool echo);
  // Whether information lines reach stderr too (errors do whenever echo is on). The game prints
  // them only with --verbose; captures receive them either way.
  static void SetEchoInfo(bool echo);
};

// Collects every log entry written while it exists; tests read it.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Texts of one level, in order.
  std::vector<std::string> Texts(LogLevel level) const;
  std::vector<std::string> Errors() const { return Texts(LogLevel::Error); }
  bool Contains(std::string_view fragment) const;
  size_t Count(std::string_view exact) const;
  void Clear() { entries_.clear(); }

 private:
  friend class Log;
  std::vector<LogEntry> entries_;
};

}  // namespace engine
