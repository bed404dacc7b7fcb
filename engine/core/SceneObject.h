#pragma once
// Scene objects: named nodes of a scene's tree, each with a transform and components.
// An object owns its children and its components; scenes own their root objects.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;
class Engine;

class SceneObject : public Object {
 public:
  SceneObject(std::string name, Scene& scene);
  ~SceneObject() override;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }
  Engine& engine() const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Runs OnDisable / OnCreate / OnEnable on the subtree at once, as its activity changes.
  void SetActive(bool active);

  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  // Hidden objects are left out of searches and tooling.
  bool hidden() const { return hidden_; }
  void SetHidden(bool hidden) { hidden_ = hidden; }

  SceneObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  SceneObject* FindChild(std::string_view path) const;

  // Adds a component; on an active object its OnCreate and OnEnable run before this returns.
  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c), HooksFor<T>());
    return raw;
  }
  template <typename T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = ComponentAs<T>(c.get()); t && !c->doomed()) return t;
    return nullptr;
  }
  template <typename T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto* t = ComponentAs<T>(c.get()); t && !c->doomed()) out.push_back(t);
  }
  // Depth-first over this object and its descendants.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents(out);
    for (auto& ch : children_) ch->GetComponentsInChildren(out, includeInactive);
  }
  template <typename T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Attaches an already built component (the content loader uses this with the type's hooks).
  Component* Attach(std::unique_ptr<Component> component, const ComponentHooks& hooks);

 private:
  friend class Transform;
  friend class Scene;
  friend class Engine;
  friend class Component;

  void SetParentInternal(SceneObject* parent, bool worldPositionStays);
  void RefreshActivity();  // recompute activeInHierarchy for the subtree, then run the hooks
  void UpdateActiveFlags(bool parentActive);
  void RunActivationHooks();
  void RunDeactivationHooks();
  void EnableComponentNow(Component& c);
  void DisableComponentNow(Component& c);

  // The parent and the layer beside the transform's first line: the physics step reads all three
  // of every moving object each step.
  SceneObject* parent_ = nullptr;
  int layer_ = 0;
  Transform transform_;
  Scene* scene_;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::string tag_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool wasActive_ = false;   // activity the hooks have been run for
  bool constructing_ = false;  // built but not yet released to the lifecycle (content loading)
  bool hidden_ = false;
  bool doomedInactive_ = false;  // being deleted: out of the hierarchy for good
};

}  // namespace engine
