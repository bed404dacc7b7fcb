/*
 * Registers the input configuration and its buttons with the type registry, and checks the decoded
 * asset. The check asks SdlInput's own name lookups, so a name accepted here is one that
 * SetConfiguration can bind; that method skips unknown names silently, which leaves the reporting
 * to this check.
 */
#include "engine/input/InputTypes.h"

#include <fmt/format.h>

#include <set>

#include "engine/content/TypeRegistry.h"
#include "engine/input/InputConfiguration.h"
#include "engine/input/SdlInput.h"

namespace engine {
namespace {

// Reports problems and carries on, so one pass can name several mistakes in the same asset.
void ValidateConfiguration(InputConfiguration& config, DecodeContext& ctx) {
  std::set<std::string> seen;
  auto list = ctx.Push("buttons");
  for (size_t i = 0; i < config.buttons.size(); ++i) {
    const VirtualButton& b = config.buttons[i];
    auto at = ctx.Push(std::to_string(i));
    // Nameless entries never enter `seen`, so two of them give two missing-name errors and no
    // duplicate error.
    if (b.name.empty()) {
      auto field = ctx.Push("name");
      ctx.Error("a virtual button needs a name, like \"Fire1\"");
    } else if (!seen.insert(b.name).second) {
      auto field = ctx.Push("name");
      ctx.Error(fmt::format("the virtual button \"{}\" is configured twice; list all its keys in one entry", b.name));
    }
    // Reported on the entry rather than on a field, since filling either list would do.
    if (b.keys.empty() && b.mouseButtons.empty()) ctx.Error(fmt::format("\"{}\" has neither keys nor mouse buttons", b.name));
    for (size_t k = 0; k < b.keys.size(); ++k)
      if (!SdlInput::KeyFromName(b.keys[k])) {
        auto field = ctx.Push("keys");
        auto item = ctx.Push(std::to_string(k));
        ctx.Error(fmt::format("no key named \"{}\" (names as SDL gives them: \"Left Ctrl\", \"Escape\", \"A\", \"F1\")",
                              b.keys[k]));
      }
    for (size_t m = 0; m < b.mouseButtons.size(); ++m)
      if (!SdlInput::MouseButtonFromName(b.mouseButtons[m])) {
        auto field = ctx.Push("mouseButtons");
        auto item = ctx.Push(std::to_string(m));
        ctx.Error(fmt::format("no mouse button named \"{}\" (Left, Middle, Right, X1, X2)", b.mouseButtons[m]));
      }
  }
}

}  // namespace

void RegisterInputTypes(TypeRegistry& r) {
  r.Struct<VirtualButton>("VirtualButton")
      .Field("name", &VirtualButton::name)
      .Field("keys", &VirtualButton::keys)
      .Field("mouseButtons", &VirtualButton::mouseButtons);
  // The validator is attached to the asset and not to VirtualButton, because finding duplicates
  // takes the whole list.
  r.Asset<InputConfiguration>("InputConfiguration").Field("buttons", &InputConfiguration::buttons).Validate(ValidateConfiguration);
}

}  // namespace engine
