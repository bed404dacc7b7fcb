#pragma once
// Named events held in data assets. An event asset is raised and listened to under its name
// (always its name, whatever UseNameAsKey says), in the same registries as the state machine's
// named events: an asset named OnMenuEnter is raised whenever a Menu state with a
// BasicStateBehaviour is entered, and raising it by hand looks like an entry to its listeners.
//
//   ScriptableEvent        no payload: handlers in EventProvider<>
//   ScriptableEventOf<T>   payload T: typed handlers in EventProvider<T>, then untyped handlers
//                          (OnRawInvoked) in EventProvider<BoxedValue>
//
// The payload-less event is a plain class (code may forward-declare it); the payload form is a
// template of its own name because C++ cannot give a class and a template one name.
//
//   ScriptableEvent* onLastWallDestroyed = ...;
//   onLastWallDestroyed->Raise();            // the same as Invoke()
#include <string>
#include <type_traits>

#include "engine/content/Value.h"
#include "engine/core/SceneObject.h"
#include "game/framework/DataBank.h"
#include "game/framework/ReferenceBase.h"

class BaseScriptableEvent : public ReferenceBase {
 public:
  virtual void Invoke() = 0;
  // Untyped handlers; a payload-less event never calls them.
  ValueChangeEvent<BoxedValue> OnRawInvoked() const { return ValueChangeEvent<BoxedValue>(name()); }
};

class ScriptableEvent : public BaseScriptableEvent {
 public:
  void Invoke() override { EventProvider<>::Invoke(name()); }
  // What game code calls; the same as Invoke().
  void Raise() { Invoke(); }
  virtual PlainEvent OnInvoked() const { return PlainEvent(name()); }
};

template <typename T>
class ScriptableEventOf : public BaseScriptableEvent {
 public:
  // The payload Invoke() sends.
  T m_eventValue{};

  // Raises with m_eventValue.
  void Invoke() override { Raise(T(m_eventValue)); }
  virtual ValueChangeEvent<T> OnInvoked() const { return ValueChangeEvent<T>(name()); }
  // Raises with `value`; m_eventValue stays as it was.
  virtual void Invoke(const T& value) { Raise(value); }

  // Raises with the object's component of type T, if T is a component type and it has one.
  void Invoke(engine::SceneObject* object) {
    if constexpr (std::is_base_of_v<engine::Component, T>) {
      if (object)
        if (T* c = object->GetComponent<T>()) Invoke(*c);
    } else {
      (void)object;
    }
  }
  // Raises with the object, if it is a T.
  void Invoke(engine::Object* object) {
    if constexpr (std::is_base_of_v<engine::Object, T>) {
      if (auto* t = dynamic_cast<T*>(object)) Invoke(*t);
    } else {
      (void)object;
    }
  }

 private:
  void Raise(const T& value) {
    EventProvider<T>::Invoke(name(), value);
    EventProvider<BoxedValue>::Invoke(name(), engine::ToValue(value));
  }
};

class BoolScriptableEvent : public ScriptableEventOf<bool> {};
class FloatScriptableEvent : public ScriptableEventOf<float> {};
class IntScriptableEvent : public ScriptableEventOf<int> {};
class QuaternionScriptableEvent : public ScriptableEventOf<engine::Quaternion> {
 public:
  QuaternionScriptableEvent() { m_eventValue = engine::math::Identity(); }
};
class StringScriptableEvent : public ScriptableEventOf<std::string> {};
class Vector2ScriptableEvent : public ScriptableEventOf<engine::Vector2> {};
class Vector3ScriptableEvent : public ScriptableEventOf<engine::Vector3> {};
