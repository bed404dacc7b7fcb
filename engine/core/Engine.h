#pragma once
// The engine root: scenes, data assets, clocks, input, random, services, systems and the frame
// loop. Nothing here is global: a test builds an Engine, runs frames, and throws it away. The
// standard engine, with every system in its place, is built by engine/runtime (CreateEngine).
//
// One frame (Tick); systems run in the phases they were added to, by their order in the phase:
//   1. input poll
//   2. clocks, then FramePhase::FrameStart systems (interface pointer events)
//   3. physics steps: OnFixedUpdate, then FramePhase::PhysicsStep systems, per step
//   4. OnStart of newly enabled components      5. OnUpdate            6. routines resume
//   7. FramePhase::Tweens systems (tweens, then clips and controllers)
//   8. OnLateUpdate, then FramePhase::LateFrame systems (virtual cameras)
//   9. FramePhase::Render systems
//  10. end of frame: pending destructions, FramePhase::EndOfFrame systems, then a pending scene load
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Signal.h"
#include "engine/core/StableList.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {

// The frame phases a system can run in (see the frame above).
enum class FramePhase : std::uint8_t { FrameStart, PhysicsStep, Tweens, LateFrame, Render, EndOfFrame };
inline constexpr int kFramePhaseCount = 6;
const char* FramePhaseName(FramePhase phase);

// A system's place in the frame: its phase, and its order inside the phase (lower runs first).
struct SchedulePlace {
  FramePhase phase;
  int order;
};

// A module of the engine with a part in the frame (physics world, tweens, renderer, cameras).
// Each hook is called only in the phases the system was added to.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // After input and clocks, before physics and every-frame calls: the interface routes pointer
  // events here, so game code already knows in OnUpdate whether a press was taken.
  virtual void OnFrameStart() {}
  virtual void OnPhysicsStep(float /*fixedDeltaTime*/) {}
  virtual void OnTweens() {}
  virtual void OnLateFrame() {}
  virtual void OnRender() {}
  virtual void OnEndOfFrame() {}
};

// Thrown by Engine::Get for a service the engine does not have, and by Provide and AddSystem for
// a second one of a type: both are mistakes in how the engine was put together.
class EngineSetupError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

struct SceneEntry {
  std::string name;
  std::function<void(Scene&)> build;  // fills a new scene (content or code)
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine this thread is in: the one running a frame, or else the newest one alive (any
  // engine destroyed, in whatever order, is never returned). For static accessors such as a
  // singleton's Instance.
  static Engine* Current();

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Input& input() { return input_; }
  Random& random() { return random_; }
  DataAssets& assets() { return assets_; }
  Templates& templates() { return templates_; }

  // Services and systems, one per type, owned by the engine and torn down after the scenes, in
  // reverse order of adding. A second one of a type is refused with EngineSetupError.
  template <typename T>
  T& Provide(std::unique_ptr<T> service) {
    static_assert(!std::is_base_of_v<EngineSystem, T>, "a system has a place in the frame: use AddSystem");
    return Adopt(std::move(service));
  }
  template <typename T, typename... Args>
  T& Emplace(Args&&... args) { return Provide(std::make_unique<T>(std::forward<Args>(args)...)); }
  // A system, run in each of `places` (one place per phase it has a part in).
  template <typename T>
  T& AddSystem(std::unique_ptr<T> system, std::initializer_list<SchedulePlace> places) {
    static_assert(std::is_base_of_v<EngineSystem, T>);
    T& added = Adopt(std::move(system));
    for (const SchedulePlace& p : places) Schedule(added, typeid(T), p);
    return added;
  }

  // The service or system of type T; EngineSetupError when there is none. Lookups never create.
  template <typename T>
  T& Get() const {
    auto it = services_.find(std::type_index(typeid(T)));
    if (it == services_.end()) MissingService(typeid(T));
    return *static_cast<T*>(it->second);
  }
  template <typename T>
  bool Has() const { return services_.count(std::type_index(typeid(T))) != 0; }

  // The systems of a phase in the order they run, by type name (for tests and the docs).
  std::vector<std::string> ScheduleOf(FramePhase phase) const;

  // Scenes.
  void SetBuildList(std::vector<SceneEntry> scenes) { buildList_ = std::move(scenes); }
  int sceneCount() const { return static_cast<int>(buildList_.size()); }
  // The build index of a scene by name, or -1.
  int FindScene(std::string_view name) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
      if (buildList_[i].name == name) return static_cast<int>(i);
    return -1;
  }
  Scene& activeScene() { return *activeScene_; }
  Scene& persistentScene() { return *persistentScene_; }
  // Loads a scene by build index at the end of this frame (now, when no frame is running). An
  // index out of range logs an error and does nothing.
  void LoadScene(int buildIndex);
  void ReloadActiveScene() { LoadScene(activeScene_->buildIndex()); }
  Sink<Scene&> sceneLoaded() { return sceneLoaded_; }
  // Moves a root object to the persistent scene, which survives loads.
  void DontDestroyOnLoad(SceneObject& object);

  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr) {
    return activeScene_->CreateObject(std::move(name), parent);
  }
  // Releases a tree built with `constructing` into the lifecycle (OnCreate/OnEnable run now).
  void FinishConstruction(SceneObject& root);
  // Releases several trees together (a scene's roots): all of them join the hierarchy before the
  // first creation call runs, so a lookup from an earlier root's OnCreate (a singleton's
  // Instance) finds the components of a later one instead of making a second.
  void FinishConstruction(const std::vector<SceneObject*>& roots);

  // Destroys at the end of the frame. The object stays usable until then.
  void Destroy(SceneObject* object);
  void Destroy(Component* component);
  // Scene objects doomed so far: while it stands still, no object anyone refers to has gone, so
  // a holder of many references need not look for dead ones.
  std::uint64_t objectsDoomed() const { return objectsDoomed_; }

  // First component of type T on an active, unhidden object: active scene, then persistent.
  template <typename T>
  T* FindFirstActive() const {
    T* found = nullptr;
    VisitActive([&](Component& c) {
      found = ComponentAs<T>(&c);
      return found != nullptr;
    });
    return found;
  }
  // First active, unhidden object with this tag.
  SceneObject* FindWithTag(std::string_view tag) const;

  // Runs one frame of `realDeltaSeconds` (clamped to time.maximumDeltaTime).
  void Tick(float realDeltaSeconds);
  bool inFrame() const { return inFrame_; }
  bool quitRequested() const { return quitRequested_ || input_.quitRequested(); }
  void RequestQuit() { quitRequested_ = true; }

  // --- for the lifecycle (SceneObject, Component, routines) ---
  void Register(Component& c, HookList list);
  void Unregister(Component& c, HookList list);
  void QueueStart(Component& c);
  RoutineId StartRoutine(Component& owner, Routine routine);
  void StopRoutine(Component& owner, RoutineId id);
  void StopRoutines(Component& owner);
  size_t liveRoutines() const;
  size_t componentsIn(HookList list) const;

 private:
  struct OwnedService {
    void* ptr;
    void (*destroy)(void*);
  };
  struct ScheduledSystem {
    EngineSystem* system;
    int order;
    std::string name;
  };

  template <typename T>
  T& Adopt(std::unique_ptr<T> service) {
    const std::type_index type(typeid(T));
    if (services_.count(type)) RefuseSecond(typeid(T));
    T* raw = service.release();
    services_[type] = raw;
    owned_.push_back(OwnedService{raw, [](void* p) { delete static_cast<T*>(p); }});
    return *raw;
  }
  void Schedule(EngineSystem& system, const std::type_info& type, SchedulePlace place);
  [[noreturn]] static void MissingService(const std::type_info& type);
  [[noreturn]] static void RefuseSecond(const std::type_info& type);
  void RunPhase(FramePhase phase, float fixedDeltaTime = 0);

  // A frame-call list; each component keeps its place in each list it is on.
  struct HookSlot {
    int list = 0;
    int& operator()(Component* c) const { return c->slots_[list]; }
  };
  using FrameList = StableList<Component*, HookSlot>;

  void VisitActive(const std::function<bool(Component&)>& visit) const;
  void RunList(HookList list);
  void RunStarts();
  void RunRoutines();
  void ResumeRoutine(Routine::Handle h);
  void SweepRoutines();
  void ProcessDestructions();
  void DestroyNow(SceneObject& object);
  void DestroyNow(Component& component);
  void SweepRoutinesOf(const std::vector<SceneObject*>& objects);
  void LoadSceneNow(int buildIndex);
  void TearDown(Scene& scene);

  Time time_;
  Input input_;
  Random random_;
  DataAssets assets_;
  Templates templates_;
  std::unordered_map<std::type_index, void*> services_;
  std::vector<OwnedService> owned_;
  std::vector<ScheduledSystem> phases_[kFramePhaseCount];

  std::vector<SceneEntry> buildList_;
  std::unique_ptr<Scene> activeScene_;
  std::unique_ptr<Scene> persistentScene_;
  int pendingLoad_ = -1;
  Signal<Scene&> sceneLoaded_;

  static_assert(static_cast<int>(HookList::Count) == 3);
  FrameList lists_[3] = {FrameList(HookSlot{0}), FrameList(HookSlot{1}), FrameList(HookSlot{2})};
  std::vector<Ref<Component>> pendingStarts_;
  std::vector<Routine::Handle> routines_;
  RoutineId nextRoutineId_ = 1;
  bool routinesDirty_ = false;
  std::vector<Ref<Object>> pendingDestroy_;
  std::uint64_t objectsDoomed_ = 0;
  double physicsAccumulator_ = 0;
  bool inFrame_ = false;
  bool quitRequested_ = false;
};

}  // namespace engine
