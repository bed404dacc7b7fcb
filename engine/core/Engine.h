#pragma once
// The engine root: scenes, data assets, clocks, input, random, services, and the frame loop.
// Nothing here is global: a test builds an Engine, runs frames, and throws it away.
//
// One frame (Tick):
//   1. input poll          2. clocks, then systems' frame start (interface pointer events)
//   3. physics steps (OnFixedUpdate, systems' step)
//   4. OnStart of newly enabled components      5. OnUpdate            6. routines resume
//   7. tweens (systems)    8. OnLateUpdate, then systems' late frame   9. render (systems)
//  10. end of frame: pending destructions, then a pending scene load
#include <functional>
#include <memory>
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
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {

// A module of the engine with a part in the frame (physics world, tweens, renderer, cameras).
// Systems run in the order they were provided.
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

  // The engine being run on this thread (the newest one alive); for static accessors such as a
  // singleton's Instance.
  static Engine* Current();

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Input& input() { return input_; }
  Random& random() { return random_; }
  DataAssets& assets() { return assets_; }
  Templates& templates() { return templates_; }

  // Services and systems, one per type, owned by the engine and torn down after the scenes.
  template <typename T>
  T* Provide(std::unique_ptr<T> service) {
    T* raw = service.release();
    if constexpr (std::is_base_of_v<EngineSystem, T>) systems_.push_back(raw);
    services_[std::type_index(typeid(T))] = raw;
    owned_.push_back(OwnedService{raw, [](void* p) { delete static_cast<T*>(p); }});
    return raw;
  }
  template <typename T, typename... Args>
  T& Emplace(Args&&... args) { return *Provide(std::make_unique<T>(std::forward<Args>(args)...)); }
  // The service of type T, made with its default constructor the first time it is asked for.
  template <typename T>
  T& GetOrEmplace() {
    if (T* t = Get<T>()) return *t;
    return Emplace<T>();
  }
  template <typename T>
  T* Get() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }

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
  Signal<Scene&>& sceneLoaded() { return sceneLoaded_; }
  // Moves a root object to the persistent scene, which survives loads.
  void DontDestroyOnLoad(SceneObject& object);

  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr) {
    return activeScene_->CreateObject(std::move(name), parent);
  }
  // Releases a tree built with `constructing` into the lifecycle (OnCreate/OnEnable run now).
  void FinishConstruction(SceneObject& root);

  // Destroys at the end of the frame. The object stays usable until then.
  void Destroy(SceneObject* object);
  void Destroy(Component* component);

  // First component of type T on an active, unhidden object: active scene, then persistent.
  template <typename T>
  T* FindFirstActive() const {
    T* found = nullptr;
    VisitActive([&](Component& c) {
      found = dynamic_cast<T*>(&c);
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
  struct FrameList {
    std::vector<Component*> items;
    int iterating = 0;
    bool holes = false;
  };

  void VisitActive(const std::function<bool(Component&)>& visit) const;
  void RunList(HookList list);
  void Compact(FrameList& l);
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
  std::vector<EngineSystem*> systems_;

  std::vector<SceneEntry> buildList_;
  std::unique_ptr<Scene> activeScene_;
  std::unique_ptr<Scene> persistentScene_;
  int pendingLoad_ = -1;
  Signal<Scene&> sceneLoaded_;

  FrameList lists_[static_cast<int>(HookList::Count)];
  std::vector<Ref<Component>> pendingStarts_;
  std::vector<Routine::Handle> routines_;
  RoutineId nextRoutineId_ = 1;
  bool routinesDirty_ = false;
  std::vector<Ref<Object>> pendingDestroy_;
  double physicsAccumulator_ = 0;
  bool inFrame_ = false;
  bool quitRequested_ = false;
  Engine* previousCurrent_ = nullptr;
};

}  // namespace engine
