#include "game/ui/TextBindings.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Graphic.h"

std::string FormatGeneralFloat(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  // %G with 7 digits is exactly that format: exponent form when the exponent is below -4 or at
  // least the precision, trailing zeros dropped, and at least two exponent digits.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(value));
  return buffer;
}

namespace {
// A float for TextHelper's formats: "{0}" writes the general format, while "{0:.2f}" and the
// like write it as they say.
struct GeneralFloat {
  float value;
};
}  // namespace

template <>
struct fmt::formatter<GeneralFloat> : fmt::formatter<float> {
  bool plain = true;
  constexpr auto parse(fmt::format_parse_context& ctx) {
    plain = ctx.begin() == ctx.end() || *ctx.begin() == '}';
    return fmt::formatter<float>::parse(ctx);
  }
  template <typename Context>
  auto format(const GeneralFloat& f, Context& ctx) const {
    if (plain) return fmt::format_to(ctx.out(), "{}", FormatGeneralFloat(f.value));
    return fmt::formatter<float>::format(f.value, ctx);
  }
};

namespace Vorlance::Scripts::UI_Scripts {

void LinkTextWithStoredValue::OnCreate() { _gui = gameObject().GetComponent<engine::ui::Text>(); }

void LinkTextWithStoredValue::UpdateText() {
  const engine::SettingsStore& store = engine().Get<engine::SettingsStore>();
  std::string value;
  switch (type) {
    case Type::Int: {
      int v = store.GetInt(storedValueName, 0);
      // Wraps like the stored counter's own arithmetic instead of overflowing.
      if (plusOne) v = v == INT_MAX ? INT_MIN : v + 1;
      value = std::to_string(v);
      break;
    }
    case Type::Float: value = FormatGeneralFloat(store.GetFloat(storedValueName, 0.f)); break;
    case Type::String: value = store.GetString(storedValueName, ""); break;
    default: return;
  }
  if (engine::ui::Text* label = _gui.get()) label->SetText(before + value + after);
}

}  // namespace Vorlance::Scripts::UI_Scripts

template <typename T>
void TextHelper::Write(const T& o) {
  auto* label = gameObject().GetComponent<engine::ui::Text>();
  if (!label) return;
  try {
    label->SetText(fmt::format(fmt::runtime(format), o));
  } catch (const fmt::format_error& e) {
    engine::Log::ErrorF("TextHelper on \"{}\": the format \"{}\" cannot place a value: {}", gameObject().name(),
                        format, e.what());
  }
}

void TextHelper::SetText(bool o) { Write(o ? "True" : "False"); }
void TextHelper::SetText(int o) { Write(o); }
void TextHelper::SetText(float o) { Write(GeneralFloat{o}); }
void TextHelper::SetText(const std::string& o) { Write(o); }

