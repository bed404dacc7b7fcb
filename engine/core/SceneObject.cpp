/*
 * Maintains the object tree and runs component hooks as activity changes. SetActive and
 * reparenting both go through RefreshActivity, which first recomputes the flags of the whole
 * subtree and then runs hooks wherever activeInHierarchy_ and wasActive_ disagree. Attach does the
 * same work for one new component on an object that is already active. Enabling and disabling a
 * component also keeps the engine's start queue and update lists in step.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {
SceneObject::SceneObject(std::string name, Scene& scene) : Object(std::move(name)), transform_(*this), scene_(&scene) {}

SceneObject::~SceneObject() = default;

Engine& SceneObject::engine() const { return scene_->engine(); }

// Goes down one level per path part, taking the first child of that name without trying later
// namesakes if the rest fails. Empty parts are skipped, so "a//b" equals "a/b", and an empty path
// returns this object.
SceneObject* SceneObject::FindChild(std::string_view path) const {
  const SceneObject* node = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const SceneObject* next = nullptr;
    for (auto& ch : node->children_)
      if (ch->name() == part) {
        next = ch.get();
        break;
      }
    if (!next) return nullptr;
    node = next;
  }
  return const_cast<SceneObject*>(node);
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActivity();
}

void SceneObject::RefreshActivity() {
  // The flags of the whole subtree settle before the first hook runs, so hooks don't see a
  // half-updated tree.
  UpdateActiveFlags(parent_ ? parent_->activeInHierarchy_ : true);
  if (activeInHierarchy_)
    RunActivationHooks();
  else
    RunDeactivationHooks();
}

void SceneObject::UpdateActiveFlags(bool parentActive) {
  activeInHierarchy_ = parentActive && activeSelf_ && !constructing_ && !doomedInactive_;
  for (auto& ch : children_) ch->UpdateActiveFlags(activeInHierarchy_);
}

void SceneObject::RunActivationHooks() {
  if (!activeInHierarchy_) return;
  if (!wasActive_) {
    // Set before the hooks run, so that if one deactivates the object, RunDeactivationHooks sees
    // it as active and undoes what was done so far.
    wasActive_ = true;
    // Indexed, with the size read each time, because a hook may attach components and reallocate
    // the vector.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component& c = *components_[i];
      // created_ survives deactivation: the create hook runs once per component, the enable hook
      // on each activation.
      if (!c.created_) {
        c.created_ = true;
        if (c.hooks_->create) c.hooks_->create(&c);
      }
      if (!activeInHierarchy_) return;  // a hook deactivated us: the rest waits for reactivation
      if (c.enabled_ && !c.enabledState_) EnableComponentNow(c);
      if (!activeInHierarchy_) return;
    }
  }
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->RunActivationHooks();
}

void SceneObject::RunDeactivationHooks() {
  if (activeInHierarchy_) return;
  Engine& e = engine();
  if (wasActive_) {
    wasActive_ = false;
    for (size_t i = 0; i < components_.size(); ++i) {
      Component& c = *components_[i];
      // Routines stop before the disable hook, and also for components that were not enabled.
      e.StopRoutines(c);
      DisableComponentNow(c);
    }
  }
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->RunDeactivationHooks();
}

Component* SceneObject::Attach(std::unique_ptr<Component> component, const ComponentHooks& hooks) {
  Component* c = component.get();
  c->owner_ = this;
  c->hooks_ = &hooks;
  c->callsOff_ = doomed();  // it may still start this frame
  components_.push_back(std::move(component));
  // If wasActive_ is still false, the activation pass has not reached this object yet and will
  // handle the new component itself.
  if (activeInHierarchy_ && wasActive_) {
    c->created_ = true;
    if (hooks.create) hooks.create(c);
    // Everything is tested again because the create hook may have disabled, enabled or doomed the
    // component, or deactivated the object.
    if (c->enabled_ && !c->enabledState_ && activeInHierarchy_ && !c->doomed()) EnableComponentNow(*c);
  }
  return c;
}

void SceneObject::SetParentInternal(SceneObject* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // The walk starts at newParent itself, so parenting an object to itself is refused too.
  for (SceneObject* p = newParent; p; p = p->parent_)
    if (p == this) {
      Log::ErrorF("Cannot parent \"{}\" under its own descendant \"{}\".", name(), newParent->name());
      return;
    }
  // The world placement is needed only to keep it.
  Vector3 worldPos(0), worldScale(1);
  Quaternion worldRot(1, 0, 0, 0);
  if (worldPositionStays) {
    worldPos = transform_.position();
    worldRot = transform_.rotation();
    worldScale = transform_.lossyScale();
  }

  std::unique_ptr<SceneObject> self;
  if (parent_) {
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& p) { return p.get() == this; });
    // This object's own pointer is held locally between the two lists; erasing it in place would
    // delete the object during the call.
    self = std::move(*it);
    siblings.erase(it);
  } else {
    self = scene_->DetachRoot(this);
  }
  parent_ = newParent;
  // An object that loses its parent becomes a root of the scene it is already in.
  Scene* newScene = newParent ? newParent->scene_ : scene_;
  if (newParent) {
    newParent->children_.push_back(std::move(self));
  } else {
    newScene->AdoptRoot(std::move(self));
  }
  if (newScene != scene_) {
    // The whole subtree moves scene.
    std::vector<SceneObject*> stack{this};
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      o->scene_ = newScene;
      for (auto& ch : o->children_) stack.push_back(ch.get());
    }
  }
  transform_.MarkDirty();
  if (worldPositionStays) {
    Vector3 parentScale = newParent ? newParent->transform_.lossyScale() : Vector3(1);
    // Keeps the division below finite when a parent is scaled to nothing. Normally a world scale
    // of 2 under a parent scale of 4 gives a local 0.5.
    for (int i = 0; i < 3; ++i)
      if (std::abs(parentScale[i]) < 1e-6f) parentScale[i] = 1e-6f;
    transform_.SetLocalScale(worldScale / parentScale);
    transform_.SetRotation(worldRot);
    transform_.SetPosition(worldPos);
  }
  // Comes last, so hooks triggered by the new parent's activity see the final tree and placement.
  RefreshActivity();
}

void SceneObject::EnableComponentNow(Component& c) {
  Engine& e = engine();
  // Set before the enable hook, since DisableComponentNow ignores a component without it and a
  // hook may disable its own component.
  c.enabledState_ = true;
  // A component that has started goes straight back on the lists its mask names; otherwise it is
  // only queued for its start.
  if (c.started_) {
    const auto mask = c.hooks_->mask;
    if (mask & kHookUpdate) e.Register(c, HookList::Update);
    if (mask & kHookFixedUpdate) e.Register(c, HookList::FixedUpdate);
    if (mask & kHookLateUpdate) e.Register(c, HookList::LateUpdate);
  } else {
    e.QueueStart(c);
  }
  if (c.hooks_->enable) c.hooks_->enable(&c);
}

void SceneObject::DisableComponentNow(Component& c) {
  // A repeated call does not run the disable hook again.
  if (!c.enabledState_) return;
  Engine& e = engine();
  c.enabledState_ = false;
  // Goes through every list without consulting the mask, so Unregister is also called for lists
  // the component never joined.
  for (int l = 0; l < static_cast<int>(HookList::Count); ++l) e.Unregister(c, static_cast<HookList>(l));
  // A component disabled before its start is queued again by the next enable, as started_ is still
  // false.
  c.pendingStart_ = false;
  if (c.hooks_->disable) c.hooks_->disable(&c);
}

}  // namespace engine
