// libFuzzer target over the content loader: the input is read as an asset file, a template and a
// scene at once, beside a small valid set, and must never crash or leak, only report problems.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/content/Content.h"
#include "engine/runtime/Runtime.h"
#include "engine/core/Log.h"
#include "tests/engine/content/ContentTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetEchoToStderr(false), true);
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::TypeRegistry types;
  content_test::Register(types);
  std::vector<engine::ContentFile> files = {
      {"assets/Fuzz.json", text},
      {"templates/Fuzz.json", text},
      {"scenes/Fuzz.json", text},
      {"templates/Unit.json", R"({"root": {"components": [{"type": "Probe"}], "children": [{"name": "Muzzle"}]}})"},
      {"assets/Stats.json", R"({"type": "Stats"})"},
  };
  const auto running = engine::CreateEngine();
  engine::Engine& engine = *running;
  if (engine::Content::LoadFiles(engine, types, files)) {
    // Loaded: the scenes and templates it made must build and run a frame.
    engine.assets().EnableAll();
    for (auto& t : engine.templates().all()) t->Instantiate(engine);
    engine.Tick(0.02f);
  }
  return 0;
}
