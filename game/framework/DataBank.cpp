/*
 * Holds the parts of the data bank that need no template parameter: finding the running engine's
 * bank, describing keys for messages, and comparing and printing boxed values. Current throws when
 * no engine runs, while Existing answers null so that handler removal can simply stop. BankEquals
 * and ToText both visit the boxed value and choose a branch by its held type at compile time.
 */
#include "game/framework/DataBank.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Template.h"

DataBank& DataBank::Current() {
  engine::Engine* e = engine::Engine::Current();
  if (!e) throw engine::EngineSetupError("the data bank needs a running engine");
  return e->Get<DataBank>();
}

DataBank* DataBank::Existing() {
  engine::Engine* e = engine::Engine::Current();
  // Has is asked before Get, so null is returned when the engine holds no bank.
  return e && e->Has<DataBank>() ? &e->Get<DataBank>() : nullptr;
}

std::string DataKey::Describe() const {
  if (isObject()) return "<" + object_->name() + ">";
  return std::string(text_);
}

void databank_detail::ThrowMissing(const char* typeName, DataKey key) {
  throw MissingValueError(fmt::format("There is no {} value under the key \"{}\".", typeName, key.Describe()));
}

bool BankEquals(const BoxedValue& a, const BoxedValue& b) {
  // Different kinds are never equal, so an int 1 differs from a float 1. This check also
  // guarantees that std::get below finds the same type in b.
  if (a.index() != b.index()) return false;
  return std::visit(
      [&b](const auto& x) {
        using X = std::decay_t<decltype(x)>;
        const X& y = std::get<X>(b);
        // Two empty values are equal, and references match only when they point to the same
        // object. Other kinds go to the typed overloads, so a boxed float NaN equals another one.
        if constexpr (std::is_same_v<X, std::monostate>) return true;
        else if constexpr (std::is_same_v<X, engine::Ref<engine::Object>>) return x.get() == y.get();
        else return BankEquals(x, y);
      },
      a);
}

namespace {
// Taking a float keeps the text short: 0.1f prints as 0.1, whereas widening it to double first
// would expose extra digits.
std::string Number(float v) { return fmt::format("{}", v); }
}  // namespace

std::string ToText(const BoxedValue& v) {
  return std::visit(
      [](const auto& x) -> std::string {
        using X = std::decay_t<decltype(x)>;
        // A Vector2 of 1.5 and 0.25 becomes (1.5, 0.25). Enum values print their number, and a
        // null object or template gives empty text, as does a kind without a branch.
        if constexpr (std::is_same_v<X, std::monostate>) return {};
        else if constexpr (std::is_same_v<X, bool>) return x ? "True" : "False";
        else if constexpr (std::is_same_v<X, int> || std::is_same_v<X, float> || std::is_same_v<X, double>)
          return fmt::format("{}", x);
        else if constexpr (std::is_same_v<X, std::string>) return x;
        else if constexpr (std::is_same_v<X, engine::Vector2>) return "(" + Number(x.x) + ", " + Number(x.y) + ")";
        else if constexpr (std::is_same_v<X, engine::Vector3>)
          return "(" + Number(x.x) + ", " + Number(x.y) + ", " + Number(x.z) + ")";
        else if constexpr (std::is_same_v<X, engine::Quaternion>)
          return "(" + Number(x.x) + ", " + Number(x.y) + ", " + Number(x.z) + ", " + Number(x.w) + ")";
        else if constexpr (std::is_same_v<X, engine::Color>)
          return "RGBA(" + Number(x.r) + ", " + Number(x.g) + ", " + Number(x.b) + ", " + Number(x.a) + ")";
        else if constexpr (std::is_same_v<X, engine::EnumValue>) return fmt::format("{}", x.value);
        else if constexpr (std::is_same_v<X, engine::Ref<engine::Object>>) return x ? x->name() : std::string();
        else if constexpr (std::is_same_v<X, engine::Template*>) return x ? x->name() : std::string();
        else return {};
      },
      v);
}
