#pragma once
// Services: data assets that run code every frame and every physics step without being placed in
// a scene.
//
//   class Spawner : public Service<Spawner> {
//    protected:
//     void OnStart() override; void OnUpdate() override; void OnFixedUpdate() override;
//   };
//
// Enabling the asset registers it in ServiceProvider<T>. At the first scene load after that it
// creates a hidden object that survives scene loads, carrying a MonoProxy that forwards the frame
// and physics-step calls to it, and calls OnStart once, before the first OnUpdate.
#include <string>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Signal.h"
#include "game/framework/Handler.h"
#include "game/framework/ReferenceBase.h"
#include "game/framework/Singleton.h"

// The one registered service of type T. Weak: a destroyed service reads as empty.
template <typename T>
class ServiceProvider {
 public:
  // Empty until a service of type T has been enabled.
  static T* Value() { return m_value.get(); }
  static void Set(T* value) { m_value.Reset(value); }
  static bool TryGetValue(T*& value) {
    value = m_value.get();
    return value != nullptr;
  }

 private:
  static inline engine::Ref<T> m_value;
};

// A callback set without arguments that is also the component hook of the same name: the engine's
// per-frame call of MonoProxy::OnUpdate() calls its handlers.
class ProxyCallback {
 public:
  void Add(const Handler<>& h) { handlers_.Add(h); }
  void Remove(const Handler<>& h) { handlers_.Remove(h); }
  bool empty() const { return handlers_.empty(); }
  void operator()() const {
    if (!handlers_.empty()) handlers_.Raise();
  }

 private:
  HandlerSet<> handlers_;
};

// Forwards the engine's calls to whoever added handlers: OnUpdate every frame, OnFixedUpdate every
// physics step.
class MonoProxy : public engine::Component {
 public:
  ProxyCallback OnUpdate;
  ProxyCallback OnFixedUpdate;
};

class ServiceBase : public ReferenceBase {};

template <typename T>
class Service : public ServiceBase {
 public:
  // True once the proxy exists and OnStart has run.
  bool anySceneLoaded = false;

  // Enabling hook: wait for the next scene load and register the service.
  void OnEnable() override {
    anySceneLoaded = false;
    engine::Engine* e = engine() ? engine() : engine::Engine::Current();
    // Kept for the asset's whole life (and dropped with it).
    sceneLoaded_ = e->sceneLoaded().Connect([this](engine::Scene& scene) { OnSceneLoaded(scene); });
    ServiceProvider<T>::Set(static_cast<T*>(this));
  }

 protected:
  virtual void OnStart() = 0;
  virtual void OnUpdate() = 0;
  virtual void OnFixedUpdate() = 0;

 private:
  void OnSceneLoaded(engine::Scene& scene) {
    if (anySceneLoaded) return;
    engine::Engine& e = scene.engine();
    engine::SceneObject* object = e.CreateObject(TypeNameOf(typeid(*this)));
    object->SetHidden(true);  // out of searches and tooling
    e.DontDestroyOnLoad(*object);
    MonoProxy* proxy = object->AddComponent<MonoProxy>();
    proxy->OnUpdate.Add(Handler<>(this, &Service::OnUpdate));
    proxy->OnFixedUpdate.Add(Handler<>(this, &Service::OnFixedUpdate));
    anySceneLoaded = true;
    OnStart();
  }

  engine::Connection sceneLoaded_;
};
