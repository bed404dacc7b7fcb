/*
 * Turns a template into live objects: Instantiate picks the scene, has the virtual Build make the
 * tree, then lets the engine finish construction, while Templates owns the templates under unique
 * names.
 */
#include "engine/core/Template.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

SceneObject* Template::Instantiate(Engine& engine, SceneObject* parent) {
  Scene& scene = parent ? parent->scene() : engine.activeScene();
  SceneObject* root = Build(scene, parent);
  if (root) engine.FinishConstruction(*root);
  return root;
}

SceneObject* Template::Instantiate(Engine& engine, SceneObject* parent, const Vector3& position,
                                   const Quaternion& rotation) {
  Scene& scene = parent ? parent->scene() : engine.activeScene();
  SceneObject* root = Build(scene, parent);
  if (!root) return nullptr;
  // Must come before FinishConstruction, so that OnCreate and OnEnable already see the requested
  // world placement.
  root->transform().SetPositionAndRotation(position, rotation);
  engine.FinishConstruction(*root);
  return root;
}

SceneObject* CodeTemplate::Build(Scene& scene, SceneObject* parent) {
  SceneObject* root = scene.CreateObject(name(), parent, /*constructing=*/true);
  // An empty function is allowed and leaves a bare root.
  if (fill_) fill_(*root);
  return root;
}

Template* Templates::Add(std::unique_ptr<Template> t) {
  // t must not be null; a refused duplicate is destroyed on return.
  if (Find(t->name())) {
    Log::ErrorF("A template named \"{}\" exists already.", t->name());
    return nullptr;
  }
  items_.push_back(std::move(t));
  // Stays valid as items_ grows, since only the owning pointers move; Clear() ends it.
  return items_.back().get();
}

Template* Templates::Find(std::string_view name) const {
  for (auto& t : items_)
    if (t->name() == name) return t.get();
  return nullptr;
}

}  // namespace engine
