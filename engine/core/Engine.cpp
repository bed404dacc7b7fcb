/*
 * Runs the frame loop and owns what lives through it: scenes, services, scheduled systems,
 * routines and the queue of destructions. Tick drives the work in a fixed order. Components enter
 * through QueueStart, RunStarts moves them onto the per-frame lists, and RunList calls them.
 * Destroy only marks and queues, and ProcessDestructions deletes later, so pointers held by code
 * in the frame stay readable. Stopping a routine likewise just flags it, and SweepRoutines frees
 * its coroutine frame. A scene load asked for inside a frame waits in pendingLoad_ until that
 * frame has ended.
 */
#include "engine/core/Engine.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/Log.h"

namespace engine {
namespace {
// Engines alive on this thread, oldest first, and the one running a frame (innermost).
thread_local std::vector<Engine*> t_alive;
thread_local Engine* t_ticking = nullptr;

std::string TypeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer, so the text is copied and the buffer given to free.
  // On failure it returns null, which free ignores, and the raw name is used.
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  return name;
}

// Makes an engine the current one while it runs a frame, loads a scene or tears down.
class CurrentScope {
 public:
  // The engine that was current is kept and put back, so scopes nest: if a frame of engine A ticks
  // engine B, Current() is B inside and A again afterwards.
  explicit CurrentScope(Engine* e) : previous_(std::exchange(t_ticking, e)) {}
  ~CurrentScope() { t_ticking = previous_; }
  CurrentScope(const CurrentScope&) = delete;
  CurrentScope& operator=(const CurrentScope&) = delete;

 private:
  Engine* previous_;
};
}  // namespace

const char* FramePhaseName(FramePhase phase) {
  switch (phase) {
    case FramePhase::FrameStart: return "frame start";
    case FramePhase::PhysicsStep: return "physics step";
    case FramePhase::Tweens: return "tweens";
    case FramePhase::LateFrame: return "late frame";
    case FramePhase::Render: return "render";
    case FramePhase::EndOfFrame: return "end of frame";
  }
  return "?";
}

Engine::Engine() : assets_(*this) {
  t_alive.push_back(this);
  // Build index -1 is outside the build list, so ReloadActiveScene before the first load is
  // refused by LoadScene.
  activeScene_ = std::make_unique<Scene>(*this, "Untitled", -1);
  persistentScene_ = std::make_unique<Scene>(*this, "Persistent", -1);
}

Engine::~Engine() {
  CurrentScope current(this);
  // Scenes go first, while services, assets and templates still exist for the destroy hooks to
  // use.
  TearDown(*activeScene_);
  TearDown(*persistentScene_);
  ProcessDestructions();
  for (auto& h : routines_) h.destroy();
  routines_.clear();
  // Newest first, so a service can still reach the ones added before it while it is being deleted.
  for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) it->destroy(it->ptr);
  owned_.clear();
  services_.clear();
  for (auto& phase : phases_) phase.clear();
  assets_.Clear();
  templates_.Clear();
  std::erase(t_alive, this);
  if (t_ticking == this) t_ticking = nullptr;
}

Engine* Engine::Current() {
  if (t_ticking) return t_ticking;
  return t_alive.empty() ? nullptr : t_alive.back();
}

// ---------------------------------------------------------------------------------------------
// Services and the schedule

void Engine::MissingService(const std::type_info& type) {
  const std::string message = "the engine has no " + TypeName(type) + " (the runtime builds the standard ones)";
  Log::Error(message);
  throw EngineSetupError(message);
}

void Engine::RefuseSecond(const std::type_info& type) {
  const std::string message = "a second " + TypeName(type) + " was refused: the engine already has one";
  Log::Error(message);
  throw EngineSetupError(message);
}

void Engine::Schedule(EngineSystem& system, const std::type_info& type, SchedulePlace place) {
  auto& list = phases_[static_cast<int>(place.phase)];
  // Stable: systems of equal order keep the order they were added in.
  auto at = std::upper_bound(list.begin(), list.end(), place.order,
                             [](int order, const ScheduledSystem& s) { return order < s.order; });
  // With orders 0, 10, 10, 20 in the list, a new 10 lands at index 3, just before the 20.
  list.insert(at, ScheduledSystem{&system, place.order, TypeName(type)});
}

std::vector<std::string> Engine::ScheduleOf(FramePhase phase) const {
  std::vector<std::string> names;
  for (const ScheduledSystem& s : phases_[static_cast<int>(phase)]) names.push_back(s.name);
  return names;
}

void Engine::RunPhase(FramePhase phase, float fixedDeltaTime) {
  const auto& list = phases_[static_cast<int>(phase)];
  for (size_t i = 0; i < list.size(); ++i) {
    EngineSystem& s = *list[i].system;
    switch (phase) {
      case FramePhase::FrameStart: s.OnFrameStart(); break;
      case FramePhase::PhysicsStep: s.OnPhysicsStep(fixedDeltaTime); break;
      case FramePhase::Tweens: s.OnTweens(); break;
      case FramePhase::LateFrame: s.OnLateFrame(); break;
      case FramePhase::Render: s.OnRender(); break;
      case FramePhase::EndOfFrame: s.OnEndOfFrame(); break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Frame

void Engine::Tick(float realDeltaSeconds) {
  CurrentScope current(this);
  // While this is set, LoadScene only records the index, so the active scene is not replaced under
  // the walks below.
  inFrame_ = true;
  // 1. input
  input_.Poll();

  // 2. clocks
  const float real = std::clamp(realDeltaSeconds, 0.f, time_.maximumDeltaTime);
  // Unscaled clocks run on while paused, but they are clamped too: with a maximumDeltaTime of 0.1,
  // a stall of 2 seconds counts as 0.1.
  time_.unscaledDeltaTime = real;
  time_.unscaledTime += real;
  time_.deltaTime = time_.paused ? 0.f : real * time_.timeScale;
  time_.time += time_.deltaTime;
  ++time_.frameCount;
  RunPhase(FramePhase::FrameStart);

  // 3. physics steps
  physicsAccumulator_ += time_.deltaTime;
  const double step = time_.fixedDeltaTime;
  int steps = 0;
  const float frameDelta = time_.deltaTime;
  // The 1e-9 lets a remainder that rounding left a hair short still count as a step. With a step
  // of 0.02 and 0.05 accumulated, two steps run and about 0.01 stays for the next frame. A step of
  // zero or less runs none, which keeps the loop finite.
  while (step > 0 && physicsAccumulator_ + 1e-9 >= step) {
    if (steps == time_.maxPhysicsStepsPerFrame) {  // fall behind rather than spiral
      physicsAccumulator_ = 0;
      break;
    }
    time_.inFixedStep = true;
    // During a step deltaTime reads as the fixed step, so code shared by FixedUpdate and Update
    // hooks gets the right length. The frame's own value is restored after the loop.
    time_.deltaTime = time_.fixedDeltaTime;
    RunList(HookList::FixedUpdate);
    RunPhase(FramePhase::PhysicsStep, time_.fixedDeltaTime);
    time_.fixedTime += step;
    physicsAccumulator_ -= step;
    ++steps;
  }
  time_.inFixedStep = false;
  time_.deltaTime = frameDelta;

  // 4-6. starts, every-frame calls, routines
  RunStarts();
  // Components started just above get their first update in this same frame, since RunStarts lists
  // them before this walk begins.
  RunList(HookList::Update);
  RunRoutines();

  // 7. tweens
  RunPhase(FramePhase::Tweens);

  // 8. late frame
  RunList(HookList::LateUpdate);
  RunPhase(FramePhase::LateFrame);

  // 9. render
  RunPhase(FramePhase::Render);

  // 10. end of frame
  ProcessDestructions();
  RunPhase(FramePhase::EndOfFrame);
  SweepRoutines();
  inFrame_ = false;
  // Only one index is kept, so of several valid LoadScene calls in a frame the last one wins.
  if (pendingLoad_ >= 0) {
    const int index = std::exchange(pendingLoad_, -1);
    LoadSceneNow(index);
  }
}

void Engine::Register(Component& c, HookList list) { lists_[static_cast<int>(list)].Add(&c); }

void Engine::Unregister(Component& c, HookList list) { lists_[static_cast<int>(list)].Remove(&c); }

void Engine::RunList(HookList list) {
  // Components registered during the walk wait for the next one (StableList's rules).
  for (Component* c : lists_[static_cast<int>(list)].Walk()) {
    // A component destroyed earlier in the frame, or on a destroyed object, gets no more frame
    // calls: it stays readable until the end of the frame, but acts no more.
    if (c->callsOff_) continue;
    switch (list) {
      case HookList::Update: c->hooks_->update(c); break;
      case HookList::FixedUpdate: c->hooks_->fixedUpdate(c); break;
      case HookList::LateUpdate: c->hooks_->lateUpdate(c); break;
      case HookList::Count: break;
    }
  }
}

size_t Engine::componentsIn(HookList list) const { return lists_[static_cast<int>(list)].size(); }

void Engine::QueueStart(Component& c) {
  constexpr std::uint16_t frameHooks = kHookStart | kHookUpdate | kHookFixedUpdate | kHookLateUpdate;
  // A component with neither a start nor a frame hook has nothing to wait for, so it counts as
  // started at once and skips the queue.
  if (!(c.hooks_->mask & frameHooks)) {
    c.started_ = true;
    return;
  }
  c.pendingStart_ = true;
  pendingStarts_.emplace_back(&c);
}

void Engine::RunStarts() {
  for (size_t i = 0; i < pendingStarts_.size(); ++i) {  // starts may enable more components
    Component* c = pendingStarts_[i].get();
    // Null means the component was deleted while it waited. A lowered pendingStart_ means an
    // earlier entry for the same component was handled already.
    if (!c || !c->pendingStart_) continue;
    c->pendingStart_ = false;
    // A component whose enabledState_ went off while it waited is dropped here unstarted, and
    // needs a new QueueStart to get its start call.
    if (!c->enabledState_ || c->started_) continue;
    c->started_ = true;
    const auto mask = c->hooks_->mask;
    // Listing comes before the start hook. Done after it, a component that start had just disabled
    // would be put on the lists regardless.
    if (mask & kHookUpdate) Register(*c, HookList::Update);
    if (mask & kHookFixedUpdate) Register(*c, HookList::FixedUpdate);
    if (mask & kHookLateUpdate) Register(*c, HookList::LateUpdate);
    if (c->hooks_->start) c->hooks_->start(c);
  }
  pendingStarts_.clear();
}

// ---------------------------------------------------------------------------------------------
// Routines

void Routine::promise_type::unhandled_exception() {
  // Rethrowing is how the exception's type is found. Nothing leaves this function, so the
  // coroutine moves on to its final suspend point and counts as done, and the frame carries on.
  try {
    throw;
  } catch (const std::exception& e) {
    Log::ErrorF("{} (in a routine of \"{}\")", e.what(), owner ? owner->gameObject().name() : "?");
  } catch (...) {
    Log::Error("an unknown error in a routine");
  }
}

namespace detail {
void ArmWait(Routine::promise_type& p, Routine::Wait kind, double seconds) {
  const Time& t = p.engine->time();
  p.wait = kind;
  // Even a wait of 0 seconds lasts until the next frame: armed in frame 10, the routine is passed
  // over by RunRoutines until frameCount is 11.
  p.afterFrame = t.frameCount;
  switch (kind) {
    // A scaled wait stands still while the game is paused, because time does; an unscaled one
    // keeps running out.
    case Routine::Wait::Scaled: p.wakeTime = t.time + seconds; break;
    case Routine::Wait::Unscaled: p.wakeTime = t.unscaledTime + seconds; break;
    default: p.wakeTime = 0; break;
  }
}
}  // namespace detail

RoutineId Engine::StartRoutine(Component& owner, Routine routine) {
  if (!owner.gameObject().activeInHierarchy() || owner.doomed()) {
    Log::ErrorF("A routine could not be started on \"{}\": its object is inactive.", owner.gameObject().name());
    return 0;
  }
  Routine::Handle h = routine.Release();
  if (!h) return 0;
  auto& p = h.promise();
  // The promise is filled and the routine listed before the first resume, because the body may arm
  // a wait right away, and ArmWait reads the clocks through p.engine.
  p.engine = this;
  p.owner = &owner;
  p.id = nextRoutineId_++;
  ++owner.routineCount_;
  routines_.push_back(h);
  // Runs the body up to its first wait. A routine that ends right here is only flagged, so its id
  // can still be read below.
  ResumeRoutine(h);
  return p.id;
}

void Engine::ResumeRoutine(Routine::Handle h) {
  auto& p = h.promise();
  // Cleared before resuming, because the body arms its next wait during resume. Clearing
  // afterwards would wipe that wait, and the routine would never come due.
  p.wait = Routine::Wait::None;
  h.resume();
  if (h.done()) {
    p.stopped = true;
    routinesDirty_ = true;
  }
}

void Engine::RunRoutines() {
  // The count is fixed up front: routines started during the walk are appended and have already
  // run to their first wait. Indexing also stays valid when the vector grows.
  const size_t n = routines_.size();
  const std::uint64_t frame = time_.frameCount;
  for (size_t i = 0; i < n; ++i) {
    Routine::Handle h = routines_[i];
    auto& p = h.promise();
    if (p.stopped || frame <= p.afterFrame) continue;
    bool due = false;
    switch (p.wait) {
      case Routine::Wait::NextFrame: due = true; break;
      case Routine::Wait::Scaled: due = time_.time >= p.wakeTime; break;
      case Routine::Wait::Unscaled: due = time_.unscaledTime >= p.wakeTime; break;
      case Routine::Wait::None: break;
    }
    if (due) ResumeRoutine(h);
  }
  SweepRoutines();
}

void Engine::StopRoutine(Component& owner, RoutineId id) {
  for (auto h : routines_) {
    auto& p = h.promise();
    if (p.owner == &owner && p.id == id && !p.stopped) {
      // Flagged, not destroyed: a routine may stop itself, and its coroutine frame has to outlive
      // the code still running in it.
      p.stopped = true;
      routinesDirty_ = true;
    }
  }
}

void Engine::StopRoutines(Component& owner) {
  // The count goes down in SweepRoutines, not on stopping, so it may include stopped routines.
  // Zero still proves there is nothing to look for.
  if (owner.routineCount_ == 0) return;
  for (auto h : routines_) {
    auto& p = h.promise();
    if (p.owner == &owner && !p.stopped) {
      p.stopped = true;
      routinesDirty_ = true;
    }
  }
}

void Engine::SweepRoutines() {
  if (!routinesDirty_) return;
  routinesDirty_ = false;
  // Stable, so the live routines go on resuming in the order they were started.
  auto keep = std::stable_partition(routines_.begin(), routines_.end(),
                                    [](Routine::Handle h) { return !h.promise().stopped; });
  // The dead handles leave routines_ before any is destroyed, so destructors of a routine's locals
  // that call back into the engine do not meet them in the list.
  std::vector<Routine::Handle> dead(keep, routines_.end());
  routines_.erase(keep, routines_.end());
  for (auto h : dead) {
    // The owner is null when its component was deleted before this sweep; then there is no count
    // left to lower.
    if (Component* owner = h.promise().owner) --owner->routineCount_;
    h.destroy();
  }
}

size_t Engine::liveRoutines() const {
  return static_cast<size_t>(
      std::count_if(routines_.begin(), routines_.end(), [](Routine::Handle h) { return !h.promise().stopped; }));
}

// ---------------------------------------------------------------------------------------------
// Destruction

void Engine::Destroy(SceneObject* object) {
  if (!object || object->doomed()) return;
  // Raised once per call, not per object, and again in DestroyNow: a tree of five objects
  // destroyed this way adds 2. Holders need only compare it for change.
  ++objectsDoomed_;
  // The whole subtree is marked now, so RunList skips its components from here on, but only the
  // top object is queued, as the rest is deleted with it.
  std::vector<SceneObject*> stack{object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->doomed_ = true;
    for (auto& c : o->components_) c->callsOff_ = true;
    for (auto& ch : o->children_) stack.push_back(ch.get());
  }
  pendingDestroy_.emplace_back(object);
}

void Engine::Destroy(Component* component) {
  if (!component || component->doomed()) return;
  component->doomed_ = true;
  component->callsOff_ = true;
  pendingDestroy_.emplace_back(component);
}

void Engine::ProcessDestructions() {
  for (size_t i = 0; i < pendingDestroy_.size(); ++i) {  // OnDestroy may destroy more
    Object* o = pendingDestroy_[i].get();
    // Already gone, for example when TearDown deleted the object with its scene while it was still
    // queued.
    if (!o) continue;
    if (auto* so = dynamic_cast<SceneObject*>(o))
      DestroyNow(*so);
    else if (auto* c = dynamic_cast<Component*>(o))
      DestroyNow(*c);
  }
  pendingDestroy_.clear();
}

void Engine::DestroyNow(SceneObject& object) {
  // Leave the hierarchy for good: OnDisable and routine stops for the whole subtree.
  object.doomedInactive_ = true;
  object.doomed_ = true;
  ++objectsDoomed_;
  object.RefreshActivity();
  // Breadth first, so destroy hooks run on parents before children, while the whole subtree is
  // still in memory.
  std::vector<SceneObject*> order{&object};
  for (size_t i = 0; i < order.size(); ++i)
    for (auto& ch : order[i]->children_) {
      ch->doomed_ = true;
      order.push_back(ch.get());
    }
  for (SceneObject* o : order)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      c.doomed_ = true;
      c.callsOff_ = true;
      StopRoutines(c);
      if (c.created_ && c.hooks_->destroy) c.hooks_->destroy(&c);
    }
  // Ownership is taken from the parent or the scene first and released last, so routines can be
  // detached in between while the components still exist.
  std::unique_ptr<SceneObject> owned;
  if (SceneObject* parent = object.parent_) {
    auto& siblings = parent->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& p) { return p.get() == &object; });
    if (it != siblings.end()) {
      owned = std::move(*it);
      siblings.erase(it);
    }
  } else {
    owned = object.scene_->DetachRoot(&object);
  }
  // Has to come before the reset, because it reads the gameObject() of each routine's owner.
  SweepRoutinesOf(order);
  owned.reset();
}

void Engine::DestroyNow(Component& component) {
  SceneObject& owner = component.gameObject();
  // Disabling comes first, then the routines, then the destroy hook, the same order as for a whole
  // object.
  owner.DisableComponentNow(component);
  StopRoutines(component);
  if (component.created_ && component.hooks_->destroy) component.hooks_->destroy(&component);
  auto& list = owner.components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &component; });
  if (it == list.end()) return;
  std::unique_ptr<Component> owned = std::move(*it);
  list.erase(it);
  // Stopped routines stay in routines_ until the next sweep, which would otherwise lower the count
  // of a deleted component.
  for (auto h : routines_)
    if (h.promise().owner == owned.get()) h.promise().owner = nullptr;
  owned.reset();
}

void Engine::SweepRoutinesOf(const std::vector<SceneObject*>& objects) {
  // Routines of components about to be deleted no longer point at them.
  bool any = false;
  for (SceneObject* o : objects)
    for (auto& c : o->components_) any |= c->routineCount_ > 0;
  // Skips comparing every routine with every object when none of these components has a routine
  // left.
  if (!any) return;
  for (auto h : routines_) {
    auto& p = h.promise();
    if (!p.owner) continue;
    for (SceneObject* o : objects)
      if (&p.owner->gameObject() == o) {
        p.owner = nullptr;
        break;
      }
  }
}

// ---------------------------------------------------------------------------------------------
// Scenes and searches

void Engine::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount()) {
    Log::ErrorF("Scene with build index {} is not in the build list ({} scenes).", buildIndex, sceneCount());
    return;
  }
  if (inFrame_)
    pendingLoad_ = buildIndex;
  else
    LoadSceneNow(buildIndex);
}

void Engine::TearDown(Scene& scene) {
  while (!scene.roots_.empty()) {
    // Taken from the back and read afresh each round, since destroy hooks may change the list. The
    // loop ends because DestroyNow detaches the root.
    SceneObject* root = scene.roots_.back().get();
    root->doomed_ = true;
    DestroyNow(*root);
  }
}

void Engine::LoadSceneNow(int buildIndex) {
  CurrentScope current(this);
  // The old scene is emptied while activeScene_ still points at it, so hooks that ask for the
  // active scene get a valid one. Destructions those hooks queue and the stopped routines are
  // cleared before the Scene itself is replaced.
  TearDown(*activeScene_);
  ProcessDestructions();
  SweepRoutines();
  activeScene_ = std::make_unique<Scene>(*this, buildList_[static_cast<size_t>(buildIndex)].name, buildIndex);
  if (buildList_[static_cast<size_t>(buildIndex)].build) buildList_[static_cast<size_t>(buildIndex)].build(*activeScene_);
  // Emitted after build, so listeners meet the filled scene.
  sceneLoaded_.Emit(*activeScene_);
}

void Engine::DontDestroyOnLoad(SceneObject& object) {
  if (object.parent_) {
    Log::ErrorF("DontDestroyOnLoad works on root objects only; \"{}\" has a parent.", object.name());
    return;
  }
  if (&object.scene() == persistentScene_.get()) return;
  auto owned = object.scene_->DetachRoot(&object);
  std::vector<SceneObject*> stack{&object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // Each object holds its own scene pointer, so the whole subtree is switched. DestroyNow asks a
    // root's scene_ to detach it, and a stale pointer would send it to the wrong scene.
    o->scene_ = persistentScene_.get();
    for (auto& ch : o->children_) stack.push_back(ch.get());
  }
  persistentScene_->AdoptRoot(std::move(owned));
}

void Engine::FinishConstruction(SceneObject& root) {
  // A repeated call does nothing, because the flag is down by then.
  if (!root.constructing_) return;
  root.constructing_ = false;
  root.RefreshActivity();
}

void Engine::FinishConstruction(const std::vector<SceneObject*>& roots) {
  std::vector<Ref<SceneObject>> released;
  released.reserve(roots.size());
  for (SceneObject* root : roots) {
    if (!root || !root->constructing_) continue;
    root->constructing_ = false;
    // Only the flags change in this pass; the creation calls wait for RefreshActivity below. A
    // root without a parent is treated as if under an active one.
    root->UpdateActiveFlags(root->parent_ ? root->parent_->activeInHierarchy_ : true);
    released.emplace_back(root);
  }
  // A creation call may destroy a root that has not had its own yet.
  for (auto& root : released)
    if (SceneObject* o = root.get(); o && !o->doomed()) o->RefreshActivity();
}

void Engine::VisitActive(const std::function<bool(Component&)>& visit) const {
  std::vector<const SceneObject*> stack;
  for (const Scene* scene : {activeScene_.get(), persistentScene_.get()}) {
    // Pushed in reverse so the stack hands out the first root first: roots A and B, with A1 under
    // A, are visited as A, A1, B.
    for (auto it = scene->roots_.rbegin(); it != scene->roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
      const SceneObject* o = stack.back();
      stack.pop_back();
      // Skipping an object skips its whole subtree too, since its children are not pushed.
      if (!o->activeInHierarchy() || o->hidden() || o->doomed()) continue;
      // A visit that returns true ends the entire search, the persistent scene included.
      for (auto& c : o->components_)
        if (!c->doomed() && visit(*c)) return;
      for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
  }
}

// Walks and skips as VisitActive does, but tests objects instead of components, so an object
// without components can be found too.
SceneObject* Engine::FindWithTag(std::string_view tag) const {
  std::vector<SceneObject*> stack;
  for (const Scene* scene : {activeScene_.get(), persistentScene_.get()}) {
    for (auto it = scene->roots_.rbegin(); it != scene->roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      if (!o->activeInHierarchy() || o->hidden() || o->doomed()) continue;
      if (o->tag() == tag) return o;
      for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
  }
  return nullptr;
}

}  // namespace engine
