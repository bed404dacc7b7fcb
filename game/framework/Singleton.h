#pragma once
// Singleton<T>: the base of a scene component with one globally reachable instance.
//
//   class WalletManager : public Singleton<WalletManager> { ... };
//   WalletManager::Instance().Add(10);
//
// Instance() returns the cached component while it lives. Otherwise it takes the first active
// component of type T in the loaded scenes (components on inactive objects are not found), and
// when there is none it creates an object named exactly like the class carrying a new T, whose
// creation calls run as usual. Nothing is marked as surviving scene loads here: components that
// must survive do that themselves.
//
// Also here: TypeNameOf, the demangled full name of a C++ type.
#include <string>
#include <typeinfo>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

// The namespace-qualified name of a type ("AdsScreen", "engine::Transform").
std::string TypeNameOf(const std::type_info& type);

template <typename T>
class Singleton : public engine::Component {
 public:
  // Never empty. Needs a running engine. The first search is a walk over the scenes; later calls
  // read the cache, so calling this every frame is fine.
  static T& Instance() {
    engine::Engine* e = engine::Engine::Current();
    T* cached = m_instance.get();
    if (cached && &cached->engine() == e) return *cached;  // a cache from an engine gone by is stale
    cached = e->FindFirstActive<T>();
    if (!cached) {
      engine::SceneObject* object = e->CreateObject(TypeNameOf(typeid(T)));
      object->AddComponent<T>();
      cached = object->GetComponent<T>();
    }
    m_instance.Reset(cached);
    return *cached;
  }

 private:
  // Weak: a destroyed instance reads as empty, and the cache never keeps anything alive.
  static inline engine::Ref<T> m_instance;
};
