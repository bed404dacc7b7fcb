/*
 * Creates and finds objects in a scene's tree and passes ownership of its roots in and out. A new
 * object is owned by its parent's child list or, without a parent, by the root list. Reparenting
 * uses DetachRoot and AdoptRoot to move an object between these.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() = default;

SceneObject* Scene::CreateObject(std::string name, SceneObject* parent, bool constructing) {
  // A child joins its parent's scene, even if this was called on a different one.
  Scene& home = parent ? parent->scene() : *this;
  auto obj = std::make_unique<SceneObject>(std::move(name), home);
  SceneObject* raw = obj.get();
  raw->constructing_ = constructing;
  raw->parent_ = parent;
  if (parent) {
    parent->children_.push_back(std::move(obj));
  } else {
    home.roots_.push_back(std::move(obj));
  }
  // While constructing, the object counts as inactive, so attaching components runs no hooks.
  raw->activeInHierarchy_ = (parent ? parent->activeInHierarchy_ : true) && !constructing;
  raw->wasActive_ = raw->activeInHierarchy_;  // nothing to call yet: no components
  return raw;
}

SceneObject* Scene::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view rootName = path.substr(0, slash);
  for (auto& r : roots_) {
    if (r->name() != rootName) continue;
    if (slash == std::string_view::npos) return r.get();
    // Roots may share a name, so a failed descent goes on to the next match.
    if (SceneObject* o = r->FindChild(path.substr(slash + 1))) return o;
  }
  return nullptr;
}

std::unique_ptr<SceneObject> Scene::DetachRoot(SceneObject* object) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == object; });
  if (it == roots_.end()) return nullptr;
  // Ownership has to leave the slot before the erase, which would otherwise delete the object.
  auto owned = std::move(*it);
  roots_.erase(it);
  return owned;
}

void Scene::AdoptRoot(std::unique_ptr<SceneObject> object) { roots_.push_back(std::move(object)); }

}  // namespace engine
