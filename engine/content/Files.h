#pragma once
// Whole-file reads through SDL's file layer: on Android a relative path opens inside the package's
// assets, on a desktop it is an ordinary file. Content and fonts are read through here.
#include <string>

#include "engine/core/Result.h"

namespace engine {

// The file's bytes, or why they cannot be had.
Result<std::string> ReadWholeFile(const std::string& path);

}  // namespace engine
