#pragma once
// Scene components and the calls the engine makes into them.
//
// A component receives a call only if its class declares the matching public hook; AddComponent<T>
// detects the hooks at compile time, so nothing is called on components that do not need it:
//
//   OnCreate()           once, when its object is first active in the hierarchy (synchronously at
//                        creation or instantiation; parents before children)
//   OnEnable()           each time it becomes enabled on an active object (right after OnCreate)
//   OnDisable()          each time it stops being so (disabled, object deactivated, destroyed)
//   OnStart()            once, before its first OnUpdate, in the frame after it was first enabled
//   OnUpdate()           every frame
//   OnFixedUpdate()      every physics step, before the physics world steps
//   OnLateUpdate()       every frame after the routines and tweens (cameras)
//   OnTriggerEnter(Collider&)        a trigger pair with this object's collider started touching
//   OnCollisionEnter(const Collision&) a solid contact with this object's collider started
//   OnDestroy()          once, when it is deleted at the end of the frame (only if OnCreate ran)
//
// Structural changes from inside any hook are safe: the frame-call lists are StableLists (one
// enabled during a phase's loop is first called in the next one; one disabled or destroyed before
// its turn is skipped), and destruction waits for the end of the frame.
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class Engine;
class SceneObject;
class Transform;
class Collider;
struct Collision;

enum HookBit : std::uint16_t {
  kHookCreate = 1 << 0,
  kHookEnable = 1 << 1,
  kHookDisable = 1 << 2,
  kHookStart = 1 << 3,
  kHookUpdate = 1 << 4,
  kHookFixedUpdate = 1 << 5,
  kHookLateUpdate = 1 << 6,
  kHookTriggerEnter = 1 << 7,
  kHookCollisionEnter = 1 << 8,
  kHookDestroy = 1 << 9,
};

// Per-type table of hook trampolines, built once per component class.
struct ComponentHooks {
  std::uint16_t mask = 0;
  void (*create)(class Component*) = nullptr;
  void (*enable)(class Component*) = nullptr;
  void (*disable)(class Component*) = nullptr;
  void (*start)(class Component*) = nullptr;
  void (*update)(class Component*) = nullptr;
  void (*fixedUpdate)(class Component*) = nullptr;
  void (*lateUpdate)(class Component*) = nullptr;
  void (*triggerEnter)(class Component*, Collider&) = nullptr;
  void (*collisionEnter)(class Component*, const Collision&) = nullptr;
  void (*destroy)(class Component*) = nullptr;
};

// Frame lists the engine iterates: every-frame, physics-step and late-frame calls.
enum class HookList : int { Update = 0, FixedUpdate = 1, LateUpdate = 2, Count = 3 };

class Component : public Object {
 public:
  Component();
  ~Component() override;

  SceneObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object active in the hierarchy: the state in which it receives calls.
  bool isActiveAndEnabled() const { return enabledState_; }

  // Deferred routines (C++20 coroutines returning Routine). Runs synchronously until its first
  // wait. Refused with an error when the object is inactive.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  const ComponentHooks& hooks() const { return *hooks_; }
  bool created() const { return created_; }

 private:
  friend class SceneObject;
  friend class Engine;
  template <typename T>
  friend const ComponentHooks& HooksFor();

  SceneObject* owner_ = nullptr;
  const ComponentHooks* hooks_ = nullptr;
  // Destroyed, or on a destroyed object: no more frame calls. Beside the hooks, so a walk of the
  // frame lists reads one line of each component, not its object too.
  bool callsOff_ = false;
  bool enabled_ = true;
  bool enabledState_ = false;  // OnEnable delivered and not yet undone by OnDisable
  bool created_ = false;
  bool started_ = false;
  bool pendingStart_ = false;
  int routineCount_ = 0;
  int slots_[static_cast<int>(HookList::Count)] = {-1, -1, -1};
};

// The component as a T, or null. A dynamic_cast that fails walks the component's whole class chain
// comparing type names, and the collision handlers ask each partner for several kinds it is not (a
// crowd bursting from one spot made 750,000 such casts in one frame); a final T can only be the
// component's exact type, which one comparison tells.
template <typename T>
T* ComponentAs(Component* c) {
  if constexpr (std::is_final_v<T>)
    return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
  else
    return dynamic_cast<T*>(c);
}

namespace detail {
// A hook that throws (a checked access out of range, say) aborts that call only: the error is
// logged and the game carries on with the next call and the next frame.
void ReportHookError(Component* c, const char* hook);
template <typename F>
inline void Guard(Component* c, const char* hook, F&& call) {
  try {
    call();
  } catch (...) {
    ReportHookError(c, hook);
  }
}
}  // namespace detail

template <typename T>
const ComponentHooks& HooksFor() {
  static const ComponentHooks table = [] {
    ComponentHooks h;
    if constexpr (requires(T& t) { t.OnCreate(); }) {
      h.mask |= kHookCreate;
      h.create = [](Component* c) { detail::Guard(c, "OnCreate", [c] { static_cast<T*>(c)->OnCreate(); }); };
    }
    if constexpr (requires(T& t) { t.OnEnable(); }) {
      h.mask |= kHookEnable;
      h.enable = [](Component* c) { detail::Guard(c, "OnEnable", [c] { static_cast<T*>(c)->OnEnable(); }); };
    }
    if constexpr (requires(T& t) { t.OnDisable(); }) {
      h.mask |= kHookDisable;
      h.disable = [](Component* c) { detail::Guard(c, "OnDisable", [c] { static_cast<T*>(c)->OnDisable(); }); };
    }
    if constexpr (requires(T& t) { t.OnStart(); }) {
      h.mask |= kHookStart;
      h.start = [](Component* c) { detail::Guard(c, "OnStart", [c] { static_cast<T*>(c)->OnStart(); }); };
    }
    if constexpr (requires(T& t) { t.OnUpdate(); }) {
      h.mask |= kHookUpdate;
      h.update = [](Component* c) { detail::Guard(c, "OnUpdate", [c] { static_cast<T*>(c)->OnUpdate(); }); };
    }
    if constexpr (requires(T& t) { t.OnFixedUpdate(); }) {
      h.mask |= kHookFixedUpdate;
      h.fixedUpdate = [](Component* c) { detail::Guard(c, "OnFixedUpdate", [c] { static_cast<T*>(c)->OnFixedUpdate(); }); };
    }
    if constexpr (requires(T& t) { t.OnLateUpdate(); }) {
      h.mask |= kHookLateUpdate;
      h.lateUpdate = [](Component* c) { detail::Guard(c, "OnLateUpdate", [c] { static_cast<T*>(c)->OnLateUpdate(); }); };
    }
    if constexpr (requires(T& t, Collider& other) { t.OnTriggerEnter(other); }) {
      h.mask |= kHookTriggerEnter;
      h.triggerEnter = [](Component* c, Collider& other) {
        detail::Guard(c, "OnTriggerEnter", [&] { static_cast<T*>(c)->OnTriggerEnter(other); });
      };
    }
    if constexpr (requires(T& t, const Collision& col) { t.OnCollisionEnter(col); }) {
      h.mask |= kHookCollisionEnter;
      h.collisionEnter = [](Component* c, const Collision& col) {
        detail::Guard(c, "OnCollisionEnter", [&] { static_cast<T*>(c)->OnCollisionEnter(col); });
      };
    }
    if constexpr (requires(T& t) { t.OnDestroy(); }) {
      h.mask |= kHookDestroy;
      h.destroy = [](Component* c) { detail::Guard(c, "OnDestroy", [c] { static_cast<T*>(c)->OnDestroy(); }); };
    }
    return h;
  }();
  return table;
}

}  // namespace engine
