#pragma once
// Listener components that connect a value or event asset to wired events chosen in content.
//
// Each adds its handler when enabled (only if its asset is set) and removes it when disabled and
// again when destroyed: the bank never drops handlers by itself. Nothing is raised at enabling;
// the wired events fire on later changes and raises only.
//
// Sections: payload-less and untyped listeners · typed bases · typed value listeners · typed event
// listeners.
#include <string>

#include "engine/content/WiredEvent.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/framework/OpaqueWiredEvent.h"
#include "game/framework/ScriptableData.h"

// ---------------------------------------------------------------------------------------------
// Payload-less and untyped listeners

// Connects a payload-less event asset to OnInvoked. Needs its m_event.
class ScriptableEventListener : public engine::Component {
 public:
  ScriptableEvent* m_event = nullptr;
  engine::WiredEvent<> OnInvoked;

  void OnEnable() {
    if (!m_event) {
      engine::Log::ErrorF("The ScriptableEventListener on \"{}\" has no m_event.", gameObject().name());
      return;
    }
    m_event->OnInvoked().Add(Forwarder());
  }
  void OnDisable() {
    if (m_event) m_event->OnInvoked().Remove(Forwarder());
  }
  void OnDestroy() { OnDisable(); }

 private:
  Handler<> Forwarder() { return Handler<>(this, &ScriptableEventListener::Forward); }
  void Forward() {
    if (m_event) OnInvoked.Invoke();
  }
};

// Connects a value asset's untyped changes to m_event.
class RawScriptableDataListener : public engine::Component {
 public:
  ScriptableData<>* m_data = nullptr;
  OpaqueWiredEvent<BoxedValue> m_event;

  void OnEnable() {
    if (m_data) m_data->OnRawValueChange().Add(Forwarder());
  }
  void OnDisable() {
    if (m_data) m_data->OnRawValueChange().Remove(Forwarder());
  }
  void OnDestroy() { OnDisable(); }

 private:
  Handler<const BoxedValue&> Forwarder() { return {this, &RawScriptableDataListener::Forward}; }
  void Forward(const BoxedValue& v) { m_event.Invoke(v); }
};

// Connects an event asset's untyped raises to OnInvoked.
class RawScriptableEventListener : public engine::Component {
 public:
  BaseScriptableEvent* m_event = nullptr;
  OpaqueWiredEvent<BoxedValue> OnInvoked;

  void OnEnable() {
    if (m_event) m_event->OnRawInvoked().Add(Forwarder());
  }
  void OnDisable() {
    if (m_event) m_event->OnRawInvoked().Remove(Forwarder());
  }
  void OnDestroy() { OnDisable(); }

 private:
  Handler<const BoxedValue&> Forwarder() { return {this, &RawScriptableEventListener::Forward}; }
  void Forward(const BoxedValue& v) { OnInvoked.Invoke(v); }
};

// ---------------------------------------------------------------------------------------------
// Typed bases: the asset's changes or raises go to OnRaiseEvents.

template <typename T, typename D>
class ScriptableDataListener : public engine::Component {
 public:
  D* m_data = nullptr;

  void OnEnable() {
    if (m_data) m_data->OnValueChange().Add(Forwarder());
  }
  void OnDisable() {
    if (m_data) m_data->OnValueChange().Remove(Forwarder());
  }
  void OnDestroy() { OnDisable(); }

 protected:
  virtual void OnRaiseEvents(const T& /*value*/) {}

 private:
  Handler<const T&> Forwarder() { return {this, &ScriptableDataListener::OnRaiseEvents}; }
};

template <typename T, typename D>
class ScriptableEventListenerBase : public engine::Component {
 public:
  D* m_event = nullptr;

  void OnEnable() {
    if (m_event) m_event->OnInvoked().Add(Forwarder());
  }
  void OnDisable() {
    if (m_event) m_event->OnInvoked().Remove(Forwarder());
  }
  void OnDestroy() { OnDisable(); }

 protected:
  virtual void OnRaiseEvents(const T& /*value*/) {}

 private:
  Handler<const T&> Forwarder() { return {this, &ScriptableEventListenerBase::OnRaiseEvents}; }
};

// ---------------------------------------------------------------------------------------------
// Typed value listeners

class BoolScriptableDataListener : public ScriptableDataListener<bool, BoolScriptableData> {
 public:
  engine::WiredEvent<bool> OnChanged;
  engine::WiredEvent<> OnTrue;
  engine::WiredEvent<> OnFalse;

 protected:
  void OnRaiseEvents(const bool& v) override {
    OnChanged.Invoke(v);
    if (v)
      OnTrue.Invoke();
    else
      OnFalse.Invoke();
  }
};

// A value listener whose one wired event carries the new value.
template <typename T, typename D>
class ChangedDataListener : public ScriptableDataListener<T, D> {
 public:
  engine::WiredEvent<T> OnChanged;

 protected:
  void OnRaiseEvents(const T& v) override { OnChanged.Invoke(v); }
};

class IntScriptableDataListener : public ChangedDataListener<int, IntScriptableData> {};
class FloatScriptableDataListener : public ChangedDataListener<float, FloatScriptableData> {};
class StringScriptableDataListener : public ChangedDataListener<std::string, StringScriptableData> {};
class QuaternionScriptableDataListener : public ChangedDataListener<engine::Quaternion, QuaternionScriptableData> {};

class Vector2ScriptableDataListener : public ScriptableDataListener<engine::Vector2, Vector2ScriptableData> {
 public:
  engine::WiredEvent<engine::Vector2> OnChanged;
  engine::WiredEvent<float> OnXChanged;
  engine::WiredEvent<float> OnYChanged;

 protected:
  void OnRaiseEvents(const engine::Vector2& v) override {
    OnChanged.Invoke(v);
    OnXChanged.Invoke(v.x);
    OnYChanged.Invoke(v.y);
  }
};

class Vector3ScriptableDataListener : public ScriptableDataListener<engine::Vector3, Vector3ScriptableData> {
 public:
  engine::WiredEvent<engine::Vector3> OnChanged;
  engine::WiredEvent<float> OnXChanged;
  engine::WiredEvent<float> OnYChanged;
  engine::WiredEvent<float> OnZChanged;

 protected:
  void OnRaiseEvents(const engine::Vector3& v) override {
    OnChanged.Invoke(v);
    OnXChanged.Invoke(v.x);
    OnYChanged.Invoke(v.y);
    OnZChanged.Invoke(v.z);
  }
};

// ---------------------------------------------------------------------------------------------
// Typed event listeners

// An event listener whose one wired event carries the payload.
template <typename T, typename D>
class InvokedEventListener : public ScriptableEventListenerBase<T, D> {
 public:
  engine::WiredEvent<T> OnInvoked;

 protected:
  void OnRaiseEvents(const T& v) override { OnInvoked.Invoke(v); }
};

class BoolScriptableEventListener : public InvokedEventListener<bool, BoolScriptableEvent> {};
class IntScriptableEventListener : public InvokedEventListener<int, IntScriptableEvent> {};
class FloatScriptableEventListener : public InvokedEventListener<float, FloatScriptableEvent> {};
class StringScriptableEventListener : public InvokedEventListener<std::string, StringScriptableEvent> {};
class QuaternionScriptableEventListener
    : public InvokedEventListener<engine::Quaternion, QuaternionScriptableEvent> {};

class Vector2ScriptableEventListener : public ScriptableEventListenerBase<engine::Vector2, Vector2ScriptableEvent> {
 public:
  engine::WiredEvent<engine::Vector2> OnInvoked;
  engine::WiredEvent<float> OnInvokedWithX;
  engine::WiredEvent<float> OnInvokedWithY;

 protected:
  void OnRaiseEvents(const engine::Vector2& v) override {
    OnInvoked.Invoke(v);
    OnInvokedWithX.Invoke(v.x);
    OnInvokedWithY.Invoke(v.y);
  }
};

class Vector3ScriptableEventListener : public ScriptableEventListenerBase<engine::Vector3, Vector3ScriptableEvent> {
 public:
  engine::WiredEvent<engine::Vector3> OnInvoked;
  engine::WiredEvent<float> OnInvokedWithX;
  engine::WiredEvent<float> OnInvokedWithY;
  engine::WiredEvent<float> OnInvokedWithZ;

 protected:
  void OnRaiseEvents(const engine::Vector3& v) override {
    OnInvoked.Invoke(v);
    OnInvokedWithX.Invoke(v.x);
    OnInvokedWithY.Invoke(v.y);
    OnInvokedWithZ.Invoke(v.z);
  }
};
