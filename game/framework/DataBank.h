#pragma once
// The data bank's registries: current values per value type (DataProvider<T>) and named events
// with and without a payload (EventProvider<T>, EventProvider<>). Everything that uses the same
// key meets here: two assets with one name share a value, and the state machine's named events
// share one name space with the event assets.
//
// Keys are texts compared by content or objects compared by identity (DataKey). Untyped values
// ("object" values) are BoxedValue, compared by value: same kind and equal contents.
//
// The registries belong to the running engine (one DataBank per Engine, made on first use), so a
// test that builds a new engine starts from empty registries and nothing leaks between engines.
// Code that runs with no engine at all shares one detached bank.
//
// Sections: keys · boxed values and equality · the bank · DataProvider · EventProvider.
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "engine/content/Value.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/framework/Handler.h"

// ---------------------------------------------------------------------------------------------
// Keys

// A registry key as the caller holds it: a text (by content) or an object (by identity). A view:
// it does not own the text.
class DataKey {
 public:
  DataKey(std::string_view text) : text_(text) {}
  DataKey(const char* text) : text_(text) {}
  DataKey(const std::string& text) : text_(text) {}
  DataKey(const engine::Object* object) : object_(object) {}

  bool isObject() const { return object_ != nullptr; }
  std::string_view text() const { return text_; }
  const engine::Object* object() const { return object_; }
  // For messages: the text, or the object's name in angle brackets.
  std::string Describe() const;

 private:
  std::string_view text_;
  const engine::Object* object_ = nullptr;
};

// A key as a registry stores it.
struct StoredKey {
  std::string text;
  const engine::Object* object = nullptr;
  explicit StoredKey(DataKey k) : text(k.isObject() ? std::string_view() : k.text()), object(k.object()) {}
};

struct DataKeyHash {
  using is_transparent = void;
  size_t operator()(DataKey k) const {
    return k.isObject() ? std::hash<const void*>{}(k.object()) : std::hash<std::string_view>{}(k.text());
  }
  size_t operator()(const StoredKey& k) const {
    return k.object ? std::hash<const void*>{}(k.object) : std::hash<std::string_view>{}(k.text);
  }
};

struct DataKeyEqual {
  using is_transparent = void;
  static DataKey View(const StoredKey& k) { return k.object ? DataKey(k.object) : DataKey(std::string_view(k.text)); }
  static DataKey View(DataKey k) { return k; }
  template <typename A, typename B>
  bool operator()(const A& a, const B& b) const {
    const DataKey x = View(a), y = View(b);
    if (x.isObject() || y.isObject()) return x.object() == y.object();
    return x.text() == y.text();
  }
};

template <typename V>
using KeyedMap = std::unordered_map<StoredKey, V, DataKeyHash, DataKeyEqual>;

// ---------------------------------------------------------------------------------------------
// Boxed values and equality

// An untyped value: what "object" values and payloads are boxed into.
using BoxedValue = engine::Value;

// The equality of value changes: a float equals itself even when it is not a number (so setting
// NaN twice announces it once), vectors and rotations compare component by component, texts by
// content, objects by identity, and boxed values only when they hold the same kind.
inline bool BankEquals(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
inline bool BankEquals(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
inline bool BankEquals(const engine::Vector2& a, const engine::Vector2& b) {
  return BankEquals(a.x, b.x) && BankEquals(a.y, b.y);
}
inline bool BankEquals(const engine::Vector3& a, const engine::Vector3& b) {
  return BankEquals(a.x, b.x) && BankEquals(a.y, b.y) && BankEquals(a.z, b.z);
}
inline bool BankEquals(const engine::Quaternion& a, const engine::Quaternion& b) {
  return BankEquals(a.x, b.x) && BankEquals(a.y, b.y) && BankEquals(a.z, b.z) && BankEquals(a.w, b.w);
}
inline bool BankEquals(const engine::Color& a, const engine::Color& b) {
  return BankEquals(a.r, b.r) && BankEquals(a.g, b.g) && BankEquals(a.b, b.b) && BankEquals(a.a, b.a);
}
template <typename T>
bool BankEquals(const T& a, const T& b) {
  return a == b;
}
bool BankEquals(const BoxedValue& a, const BoxedValue& b);

// The text form of a boxed value ("True"/"False", shortest numbers, "(x, y)" vectors, names of
// objects); empty for an empty value.
std::string ToText(const BoxedValue& v);

// The name of a value type in messages.
template <typename T>
const char* BankTypeName() {
  if constexpr (std::is_same_v<T, bool>) return "bool";
  else if constexpr (std::is_same_v<T, int>) return "int";
  else if constexpr (std::is_same_v<T, float>) return "float";
  else if constexpr (std::is_same_v<T, double>) return "double";
  else if constexpr (std::is_same_v<T, std::string>) return "string";
  else if constexpr (std::is_same_v<T, engine::Vector2>) return "Vector2";
  else if constexpr (std::is_same_v<T, engine::Vector3>) return "Vector3";
  else if constexpr (std::is_same_v<T, engine::Quaternion>) return "Quaternion";
  else if constexpr (std::is_same_v<T, BoxedValue>) return "object";
  else return typeid(T).name();
}

// ---------------------------------------------------------------------------------------------
// The bank

class DataBank {
 public:
  DataBank() = default;
  DataBank(const DataBank&) = delete;
  DataBank& operator=(const DataBank&) = delete;

  // The running engine's bank (InstallGame adds it to an engine).
  static DataBank& Current();
  // The running engine's bank if it still has one: removals during teardown use it.
  static DataBank* Existing();

  template <typename T>
  KeyedMap<T>& Values() {
    return Table<ValueTable<T>>().map;
  }
  template <typename... A>
  KeyedMap<HandlerSet<A...>>& Events() {
    return Table<EventTable<A...>>().map;
  }
  template <typename... A>
  KeyedMap<HandlerSet<A...>>* FindEvents() {
    auto it = tables_.find(typeid(EventTable<A...>));
    return it == tables_.end() ? nullptr : &static_cast<EventTable<A...>*>(it->second.get())->map;
  }
  // Empties every registry (the detached bank between tests).
  void Clear() { tables_.clear(); }

 private:
  struct TableBase {
    virtual ~TableBase() = default;
  };
  template <typename T>
  struct ValueTable : TableBase {
    KeyedMap<T> map;
  };
  template <typename... A>
  struct EventTable : TableBase {
    KeyedMap<HandlerSet<A...>> map;
  };
  template <typename Tb>
  Tb& Table() {
    auto& slot = tables_[typeid(Tb)];
    if (!slot) slot = std::make_unique<Tb>();
    return *static_cast<Tb*>(slot.get());
  }

  std::unordered_map<std::type_index, std::unique_ptr<TableBase>> tables_;
};

// Reading a key that never had a value: an error that aborts the operation that read it (the
// engine logs it where it stops: the hook, the listener or the routine), so nothing goes on with
// a made-up value.
class MissingValueError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

namespace databank_detail {
[[noreturn]] void ThrowMissing(const char* typeName, DataKey key);
}

// ---------------------------------------------------------------------------------------------
// EventProvider: named events. EventProvider<> has no payload; EventProvider<T> carries a T.

template <typename... T>
class EventProvider;

template <>
class EventProvider<> {
 public:
  using Handler = ::Handler<>;
  // Creates the name's handler set if missing and adds the handler unless the set holds it.
  static void RegisterEvent(DataKey name, const Handler& handler) {
    auto& events = DataBank::Current().Events<>();
    auto it = events.find(name);
    if (it == events.end()) it = events.emplace(StoredKey(name), HandlerSet<>()).first;
    it->second.Add(handler);
  }
  static void RegisterEvent_NoDebug(DataKey name, const Handler& handler) { RegisterEvent(name, handler); }
  // Removes the handler if the name's set holds it; otherwise does nothing.
  static void UnregisterEvent(DataKey name, const Handler& handler) {
    DataBank* bank = DataBank::Existing();
    auto* events = bank ? bank->FindEvents<>() : nullptr;
    if (!events) return;
    if (auto it = events->find(name); it != events->end()) it->second.Remove(handler);
  }
  // Calls every handler of a copy of the name's set once; nothing when nobody listens.
  static void Invoke(DataKey name) {
    auto* events = DataBank::Current().FindEvents<>();
    if (!events) return;
    auto it = events->find(name);
    if (it == events->end()) return;
    const auto snapshot = it->second.Snapshot();  // the map may change under the handlers
    if (!snapshot) return;
    for (const Handler& h : *snapshot) h();
  }
  static size_t HandlerCount(DataKey name) {
    auto* events = DataBank::Current().FindEvents<>();
    if (!events) return 0;
    auto it = events->find(name);
    return it == events->end() ? 0 : it->second.size();
  }
};

template <typename T>
class EventProvider<T> {
 public:
  using Handler = ::Handler<const T&>;
  static void RegisterEvent(DataKey name, const Handler& handler) {
    auto& events = DataBank::Current().Events<const T&>();
    auto it = events.find(name);
    if (it == events.end()) it = events.emplace(StoredKey(name), HandlerSet<const T&>()).first;
    it->second.Add(handler);
  }
  static void RegisterEvent_NoDebug(DataKey name, const Handler& handler) { RegisterEvent(name, handler); }
  static void UnregisterEvent(DataKey name, const Handler& handler) {
    DataBank* bank = DataBank::Existing();
    auto* events = bank ? bank->FindEvents<const T&>() : nullptr;
    if (!events) return;
    if (auto it = events->find(name); it != events->end()) it->second.Remove(handler);
  }
  // Every handler of a copy of the set receives `value`, even if a handler changes the source
  // the value came from.
  static void Invoke(DataKey name, const T& value) {
    auto* events = DataBank::Current().FindEvents<const T&>();
    if (!events) return;
    auto it = events->find(name);
    if (it == events->end()) return;
    const auto snapshot = it->second.Snapshot();
    if (!snapshot) return;
    for (const Handler& h : *snapshot) h(value);
  }
  static size_t HandlerCount(DataKey name) {
    auto* events = DataBank::Current().FindEvents<const T&>();
    if (!events) return 0;
    auto it = events->find(name);
    return it == events->end() ? 0 : it->second.size();
  }
};

// ---------------------------------------------------------------------------------------------
// DataProvider: the current value of each key, per value type. Change handlers live in
// EventProvider<T> under the same key.

template <typename T>
class DataProvider {
 public:
  using Handler = ::Handler<const T&>;

  // The stored value. A key that never had a value throws MissingValueError (TryGetValue is the
  // quiet form).
  static T GetValue(DataKey key) {
    T value{};
    if (!TryGetValue(key, value)) databank_detail::ThrowMissing(BankTypeName<T>(), key);
    return value;
  }
  static bool TryGetValue(DataKey key, T& value) {
    auto& values = DataBank::Current().Values<T>();
    auto it = values.find(key);
    if (it == values.end()) {
      value = T{};
      return false;
    }
    value = it->second;
    return true;
  }
  // Stores and announces `newValue`, unless the key holds an equal value already: the first
  // value stored under a key is always announced, a repeated equal one never is.
  static void SetValue(DataKey key, T newValue) {
    auto& values = DataBank::Current().Values<T>();
    auto it = values.find(key);
    if (it != values.end()) {
      if (BankEquals(it->second, newValue)) return;
      it->second = newValue;
    } else {
      values.emplace(StoredKey(key), newValue);
    }
    EventProvider<T>::Invoke(key, newValue);
  }
  static void RegisterOnValueChange(DataKey key, const Handler& handler) { EventProvider<T>::RegisterEvent(key, handler); }
  static void RegisterOnValueChange_NoDebug(DataKey key, const Handler& handler) { RegisterOnValueChange(key, handler); }
  static void UnregisterOnValueChange(DataKey key, const Handler& handler) {
    EventProvider<T>::UnregisterEvent(key, handler);
  }
};

// Add and remove for the handlers of one keyed event, as `x.OnValueChange().Add(h)`. Use it at
// once: it views the key of its source.
template <typename Provider, typename H>
class KeyedEvent {
 public:
  explicit KeyedEvent(DataKey key) : key_(key) {}
  void Add(const H& h) const { Provider::RegisterEvent(key_, h); }
  void Remove(const H& h) const { Provider::UnregisterEvent(key_, h); }

 private:
  DataKey key_;
};

template <typename T>
using ValueChangeEvent = KeyedEvent<EventProvider<T>, Handler<const T&>>;
using PlainEvent = KeyedEvent<EventProvider<>, Handler<>>;
