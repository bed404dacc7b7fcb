#pragma once
// Parts of the game's own content folder, for tests and benchmarks that load a few of its files
// with only the types they need: the files whose paths (relative to content/) start with one of
// `prefixes`, e.g. {"assets/anim/", "templates/MemberRig.json"}. Read the way the game reads them.
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Content.h"

namespace testing_support {

inline std::vector<engine::ContentFile> GameContentFiles(const std::vector<std::string_view>& prefixes) {
  auto all = engine::Content::ReadFolder(THRONG_SOURCE_DIR "/content");
  std::vector<engine::ContentFile> picked;
  if (!all) return picked;
  for (auto& f : all.value())
    for (std::string_view p : prefixes)
      if (f.path.rfind(p, 0) == 0) {
        picked.push_back(std::move(f));
        break;
      }
  return picked;
}

}  // namespace testing_support
