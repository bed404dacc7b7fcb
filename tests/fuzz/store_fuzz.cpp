// libFuzzer target over the settings store's file: a valid store file (a few keys of each type) is
// damaged by the input, a list of (offset, byte) patches, or replaced by it outright, and opened.
// Opening must never crash or leak: a damaged file either loads or is moved aside, and the store
// then reads and writes as usual.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

fs::path Dir(const char* name) { return fs::temp_directory_path() / ("throng-store-fuzz-" + std::to_string(getpid())) / name; }

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A store file with keys of every type, made once.
const std::string& ValidFile() {
  static const std::string bytes = [] {
    const fs::path dir = Dir("valid");
    fs::remove_all(dir);
    {
      auto opened = engine::SettingsStore::Open(dir);
      engine::SettingsStore& s = *opened.value();
      s.SetInt("CurrentLevelID", 7);
      s.SetFloat("Volume", 0.5f);
      s.SetString("Name", "crowd");
      s.SetInt("Money", 120);
    }
    return ReadAll(dir / engine::SettingsStore::kFileName);
  }();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetEchoToStderr(false), true);
  (void)quiet;
  std::string file = ValidFile();
  if (size > 0 && data[0] == 0) {
    file.assign(reinterpret_cast<const char*>(data + 1), size - 1);  // a file of the fuzzer's own
  } else {
    for (size_t i = 1; i + 2 < size; i += 3) {
      const size_t offset = (static_cast<size_t>(data[i]) << 8 | data[i + 1]) % (file.size() + 1);
      if (offset == file.size())
        file.push_back(static_cast<char>(data[i + 2]));
      else
        file[offset] = static_cast<char>(data[i + 2]);
    }
  }
  const fs::path dir = Dir("case");
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    std::ofstream out(dir / engine::SettingsStore::kFileName, std::ios::binary);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
  }
  auto opened = engine::SettingsStore::Open(dir);
  if (engine::SettingsStore* s = opened ? opened.value().get() : nullptr) {
    (void)s->GetInt("CurrentLevelID", -1);
    (void)s->GetFloat("Volume", 1.f);
    (void)s->GetString("Name", "");
    s->SetInt("CurrentLevelID", 8);
    s->DeleteKey("Money");
  }
  return 0;
}
