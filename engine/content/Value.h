/*
 * Turns C++ values into a tagged variant and back, and names their kinds at compile time.
 * ArgKindOf gives the tag used to match overloads, ToValue boxes a value, and FromValue unboxes it
 * into the type the receiver wants, converting between numbers and down-casting pointers. Enums
 * and pointers are first reduced to one common form each, so the variant needs no alternative per
 * concrete type.
 */
#pragma once
// A boxed value of any kind a field, operation argument or wired event carries. Operations
// registered for content receive their argument through it.
#include <string>
#include <type_traits>
#include <variant>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

// Only declared here, so code that instantiates FromValue for a Template pointer needs its full
// definition for the dynamic_cast.
class Template;

// An enum carried by its underlying integer.
struct EnumValue {
  int value = 0;
  friend bool operator==(const EnumValue&, const EnumValue&) = default;
};

using Value = std::variant<std::monostate, bool, int, float, double, std::string, Vector2, Vector3, Quaternion,
                           Color, EnumValue, Ref<Object>, Template*>;

// What an operation's argument (or an event's) is, for picking overloads and checking content.
enum class ArgKind { None, Bool, Int, Float, Double, String, Vector2, Vector3, Quaternion, Color, Enum, Object, Template };

const char* ArgKindName(ArgKind k);

// The size test in the last branch depends on T, so an unsupported type fails to compile only when
// that branch is instantiated.
template <typename T>
constexpr ArgKind ArgKindOf() {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, bool>) return ArgKind::Bool;
  else if constexpr (std::is_same_v<U, int>) return ArgKind::Int;
  else if constexpr (std::is_same_v<U, float>) return ArgKind::Float;
  else if constexpr (std::is_same_v<U, double>) return ArgKind::Double;
  else if constexpr (std::is_same_v<U, std::string>) return ArgKind::String;
  else if constexpr (std::is_same_v<U, Vector2>) return ArgKind::Vector2;
  else if constexpr (std::is_same_v<U, Vector3>) return ArgKind::Vector3;
  else if constexpr (std::is_same_v<U, Quaternion>) return ArgKind::Quaternion;
  else if constexpr (std::is_same_v<U, Color>) return ArgKind::Color;
  else if constexpr (std::is_enum_v<U>) return ArgKind::Enum;
  else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<Template, std::remove_pointer_t<U>>) return ArgKind::Template;
  else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<Object, std::remove_pointer_t<U>>) return ArgKind::Object;
  else static_assert(sizeof(U) == 0, "not a kind content can carry");
}

template <typename T>
Value ToValue(const T& v) {
  using U = std::remove_cvref_t<T>;
  // Enums become a plain int and pointers become their base class; const is cast away because the
  // variant holds only non-const pointers.
  if constexpr (std::is_enum_v<U>) return EnumValue{static_cast<int>(v)};
  else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<Template, std::remove_pointer_t<U>>) return const_cast<Template*>(static_cast<const Template*>(v));
  else if constexpr (std::is_pointer_v<U>) return Ref<Object>(const_cast<Object*>(static_cast<const Object*>(v)));
  else return Value(v);
}

// Reads a Value as T, converting between numeric kinds. Returns false when it cannot.
template <typename T>
bool FromValue(const Value& v, T& out) {
  using U = std::remove_cvref_t<T>;
  // A bool is read only from a bool: an int 1 is refused, and the numeric branch below likewise
  // refuses a bool.
  if constexpr (std::is_same_v<U, bool>) {
    if (auto* b = std::get_if<bool>(&v)) return out = *b, true;
    return false;
  } else if constexpr (std::is_enum_v<U>) {
    if (auto* e = std::get_if<EnumValue>(&v)) return out = static_cast<U>(e->value), true;
    // A plain int is accepted too, with no check that it names an enumerator.
    if (auto* i = std::get_if<int>(&v)) return out = static_cast<U>(*i), true;
    return false;
  } else if constexpr (std::is_arithmetic_v<U>) {
    if (auto* i = std::get_if<int>(&v)) return out = static_cast<U>(*i), true;
    if (auto* f = std::get_if<float>(&v)) return out = static_cast<U>(*f), true;
    // Conversion is a static_cast, so a double 2.9 read as int gives 2.
    if (auto* d = std::get_if<double>(&v)) return out = static_cast<U>(*d), true;
    if (auto* e = std::get_if<EnumValue>(&v)) return out = static_cast<U>(e->value), true;
    return false;
  } else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<Template, std::remove_pointer_t<U>>) {
    // A stored null succeeds as null, while a template of another type fails and leaves out null.
    if (auto* t = std::get_if<Template*>(&v)) return out = dynamic_cast<U>(*t), out != nullptr || *t == nullptr;
    if (std::holds_alternative<std::monostate>(v)) return out = nullptr, true;
    return false;
  } else if constexpr (std::is_pointer_v<U>) {
    if (auto* r = std::get_if<Ref<Object>>(&v)) {
      Object* o = r->get();
      out = o ? dynamic_cast<U>(o) : nullptr;
      // An empty reference counts as a successful null; only a live object of the wrong type
      // fails.
      return o == nullptr || out != nullptr;
    }
    if (std::holds_alternative<std::monostate>(v)) return out = nullptr, true;
    return false;
  } else {
    // Strings, vectors and colors must match exactly; on failure out keeps its old value.
    if (auto* x = std::get_if<U>(&v)) return out = *x, true;
    return false;
  }
}

}  // namespace engine
