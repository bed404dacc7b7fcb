// screenshots [--every-frame] [OUT_DIR] [CONTENT_DIR]: draws the README's pictures (see
// Screenshots.h) into OUT_DIR (default docs/screenshots of the source tree); --every-frame draws
// every frame on the way, as a window would. scripts/screenshots builds and runs it.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/screenshots/Screenshots.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool everyFrame = !args.empty() && args[0] == "--every-frame";
  if (everyFrame) args.erase(args.begin());
  const std::string out = args.size() > 0 ? args[0] : THRONG_SOURCE_DIR "/docs/screenshots";
  const std::string content = args.size() > 1 ? args[1] : THRONG_SOURCE_DIR "/content";
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  engine::Log::SetEchoInfo(false);
  if (auto taken = screenshots::Take(content, out, everyFrame); !taken) {
    std::fprintf(stderr, "screenshots: %s\n", taken.error().c_str());
    return 1;
  }
  for (const std::string& name : screenshots::Names()) std::printf("%s/%s.png\n", out.c_str(), name.c_str());
  return 0;
}
