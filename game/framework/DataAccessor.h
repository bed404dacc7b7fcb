#pragma once
// Reaching bank values and events by a key text instead of an asset, and the listener components
// built on that. An accessor is a plain object, usually a field of a component:
//
//   IntDataAccessor money{"Money"};        // the value of the asset named Money, or of any key
//   money.SetValue(money.Value() + 5);
//
// Sections: accessors · typed accessors · key-based listener components.
#include <string>

#include "engine/content/WiredEvent.h"
#include "engine/core/Component.h"
#include "game/framework/DataBank.h"

// ---------------------------------------------------------------------------------------------
// Accessors

template <typename... T>
class DataAccessor;

template <>
class DataAccessor<> {
 public:
  std::string dataKey;

  DataAccessor() = default;
  explicit DataAccessor(std::string key) : dataKey(std::move(key)) {}
  DataKey Key() const { return DataKey(dataKey); }
  const std::string& KeyName() const { return dataKey; }
};

template <typename T>
class DataAccessor<T> : public DataAccessor<> {
 public:
  using DataAccessor<>::DataAccessor;

  // Reading a key that has no value is a logged error; TryGetValue is the quiet form.
  T Value() const { return DataProvider<T>::GetValue(Key()); }
  void SetValue(const T& value) const { DataProvider<T>::SetValue(Key(), value); }
  ValueChangeEvent<T> OnValueChange() const { return ValueChangeEvent<T>(Key()); }
  bool TryGetValue(T& value) const { return DataProvider<T>::TryGetValue(Key(), value); }
  // The value's text; empty when the key has no value.
  std::string ToString() const {
    T v{};
    return TryGetValue(v) ? ToText(engine::ToValue(v)) : std::string();
  }
  operator T() const { return Value(); }
};

class EventAccessorBase {
 public:
  std::string eventKey;

  EventAccessorBase() = default;
  explicit EventAccessorBase(std::string key) : eventKey(std::move(key)) {}
  virtual ~EventAccessorBase() = default;
  DataKey Key() const { return DataKey(eventKey); }
  const std::string& KeyName() const { return eventKey; }
  virtual void Invoke() = 0;
};

template <typename... T>
class EventAccessor;

template <>
class EventAccessor<> : public EventAccessorBase {
 public:
  using EventAccessorBase::EventAccessorBase;
  PlainEvent OnInvoked() const { return PlainEvent(Key()); }
  void Invoke() override { EventProvider<>::Invoke(Key()); }
};

template <typename T>
class EventAccessor<T> : public EventAccessorBase {
 public:
  using EventAccessorBase::EventAccessorBase;
  ValueChangeEvent<T> OnInvoked() const { return ValueChangeEvent<T>(Key()); }
  void Invoke(const T& value) { EventProvider<T>::Invoke(Key(), value); }
  // A payload event has nothing to send without a value.
  void Invoke() override {}
};

// ---------------------------------------------------------------------------------------------
// Typed accessors: a constructor taking the key, nothing more.

#define THRONG_TYPED_ACCESSORS(Prefix, Type)                  \
  class Prefix##DataAccessor : public DataAccessor<Type> {    \
   public:                                                     \
    using DataAccessor<Type>::DataAccessor;                    \
  };                                                           \
  class Prefix##EventAccessor : public EventAccessor<Type> {  \
   public:                                                     \
    using EventAccessor<Type>::EventAccessor;                  \
  };

THRONG_TYPED_ACCESSORS(Bool, bool)
THRONG_TYPED_ACCESSORS(Float, float)
THRONG_TYPED_ACCESSORS(Int, int)
THRONG_TYPED_ACCESSORS(Double, double)
THRONG_TYPED_ACCESSORS(Quaternion, engine::Quaternion)
THRONG_TYPED_ACCESSORS(String, std::string)
THRONG_TYPED_ACCESSORS(Vector2, engine::Vector2)
THRONG_TYPED_ACCESSORS(Vector3, engine::Vector3)
#undef THRONG_TYPED_ACCESSORS

// ---------------------------------------------------------------------------------------------
// Key-based listener components: forward the keyed value's changes or the keyed event to a
// wired event. The handler is added when enabled and removed when disabled and when destroyed.

template <typename T, typename S, typename D>
class DataListenerBase : public engine::Component {
 public:
  D dataName;
  S OnValueChange;

  T Value() const { return dataName.Value(); }
  bool TryGetValue(T& value) const { return dataName.TryGetValue(value); }

  void OnEnable() { dataName.OnValueChange().Add(Forwarder()); }
  void OnDisable() { dataName.OnValueChange().Remove(Forwarder()); }
  void OnDestroy() { OnDisable(); }

 private:
  Handler<const T&> Forwarder() { return {this, &DataListenerBase::Forward}; }
  void Forward(const T& v) { OnValueChange.Invoke(v); }
};

template <typename T, typename S, typename D>
class EventListenerBase : public engine::Component {
 public:
  D eventName;
  S OnInvoked;

  void Invoke(const T& value) { eventName.Invoke(value); }
  void Invoke() { eventName.Invoke(); }

  void OnEnable() { eventName.OnInvoked().Add(Forwarder()); }
  void OnDisable() { eventName.OnInvoked().Remove(Forwarder()); }
  void OnDestroy() { OnDisable(); }

 private:
  Handler<const T&> Forwarder() { return {this, &EventListenerBase::Forward}; }
  void Forward(const T& v) { OnInvoked.Invoke(v); }
};

class EventListener : public engine::Component {
 public:
  EventAccessor<> eventName;
  engine::WiredEvent<> OnInvoked;

  // Raises the keyed event.
  void Invoke() { eventName.Invoke(); }

  void OnEnable() { eventName.OnInvoked().Add(Forwarder()); }
  void OnDisable() { eventName.OnInvoked().Remove(Forwarder()); }
  void OnDestroy() { OnDisable(); }

 private:
  Handler<> Forwarder() { return {this, &EventListener::Forward}; }
  void Forward() { OnInvoked.Invoke(); }
};

#define THRONG_KEY_LISTENERS(Prefix, Type)                                                              \
  class Prefix##EventListenerBase                                                                       \
      : public EventListenerBase<Type, engine::WiredEvent<Type>, Prefix##EventAccessor> {};

THRONG_KEY_LISTENERS(Bool, bool)
THRONG_KEY_LISTENERS(Double, double)
THRONG_KEY_LISTENERS(Float, float)
THRONG_KEY_LISTENERS(Int, int)
THRONG_KEY_LISTENERS(Quaternion, engine::Quaternion)
THRONG_KEY_LISTENERS(String, std::string)
THRONG_KEY_LISTENERS(Vector2, engine::Vector2)
THRONG_KEY_LISTENERS(Vector3, engine::Vector3)
#undef THRONG_KEY_LISTENERS

class BoolDataListener : public DataListenerBase<bool, engine::WiredEvent<bool>, BoolDataAccessor> {
 public:
  // Sets the keyed value to the negation of its current value, a key without a value counting as
  // false (so it becomes true).
  void Toggle() {
    bool current = false;
    dataName.TryGetValue(current);
    dataName.SetValue(!current);
  }
};
class DoubleDataListener : public DataListenerBase<double, engine::WiredEvent<double>, DoubleDataAccessor> {};
class FloatDataListener : public DataListenerBase<float, engine::WiredEvent<float>, FloatDataAccessor> {};
class IntDataListener : public DataListenerBase<int, engine::WiredEvent<int>, IntDataAccessor> {};
class QuaternionDataListener
    : public DataListenerBase<engine::Quaternion, engine::WiredEvent<engine::Quaternion>, QuaternionDataAccessor> {};
class StringDataListener
    : public DataListenerBase<std::string, engine::WiredEvent<std::string>, StringDataAccessor> {};
class Vector2DataListener
    : public DataListenerBase<engine::Vector2, engine::WiredEvent<engine::Vector2>, Vector2DataAccessor> {};
class Vector3DataListener
    : public DataListenerBase<engine::Vector3, engine::WiredEvent<engine::Vector3>, Vector3DataAccessor> {};
