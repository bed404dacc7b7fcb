// store_crash_writer DIR [events]: writes ever higher values to the store in DIR (or, with
// "events", appends ever higher events to its event log) and prints each number on its own line
// once its writes have returned, until it is killed.
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

#include "engine/store/EventLog.h"
#include "engine/store/SettingsStore.h"

namespace {

int WriteEvents(const char* dir) {
  auto opened = engine::EventLog::Open(dir);
  if (!opened) {
    std::fprintf(stderr, "%s\n", opened.error().c_str());
    return 1;
  }
  engine::EventLog& log = *opened.value();
  const auto last = log.Latest(1);
  for (int i = last.empty() ? 1 : static_cast<int>(last[0].value) + 1; i < 1'000'000; ++i) {
    engine::LoggedEvent e{0, "crash", 1000LL * i, "design", fmt::format("step {}", i), static_cast<double>(i)};
    if (!log.Append(e)) return 1;
    std::printf("%d\n", i);
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[2], "events") == 0) return WriteEvents(argv[1]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: store_crash_writer DIR [events]\n");
    return 2;
  }
  auto opened = engine::SettingsStore::Open(argv[1]);
  if (!opened) {
    std::fprintf(stderr, "%s\n", opened.error().c_str());
    return 1;
  }
  engine::SettingsStore& store = *opened.value();
  // The label goes first, so on disk it is the counter's value or one ahead, never behind.
  for (int i = store.GetInt("counter") + 1; i < 1'000'000; ++i) {
    if (!store.SetString("label", fmt::format("step {}", i)) || !store.SetInt("counter", i)) return 1;
    std::printf("%d\n", i);
    std::fflush(stdout);
  }
  return 0;
}
