// store_crash_writer DIR: writes ever higher values to the store in DIR and prints each number
// on its own line once both of its writes have returned, until it is killed.
#include <cstdio>

#include <fmt/format.h>

#include "engine/store/SettingsStore.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: store_crash_writer DIR\n");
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
