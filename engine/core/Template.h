#pragma once
// Templates: object trees kept outside scenes that can be instantiated into a scene (a level, a
// crowd member, a bullet). Content files give one kind (engine/content); code gives another
// (CodeTemplate), used by tests and benchmarks.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Engine;
class Scene;
class SceneObject;

class Template : public Object {
 public:
  using Object::Object;

  // Builds a copy under `parent` (or at the root of the active scene) with the template root's
  // own local placement; OnCreate/OnEnable of an active copy run before this returns.
  SceneObject* Instantiate(Engine& engine, SceneObject* parent = nullptr);
  // The same, placed at a world position and rotation.
  SceneObject* Instantiate(Engine& engine, SceneObject* parent, const Vector3& position, const Quaternion& rotation);

 protected:
  // Builds the copy in construction mode (no lifecycle calls yet) and returns its root.
  virtual SceneObject* Build(Scene& scene, SceneObject* parent) = 0;
};

// A template whose tree is made by a function (tests, benchmarks, generated content).
class CodeTemplate : public Template {
 public:
  CodeTemplate(std::string name, std::function<void(SceneObject& root)> fill)
      : Template(std::move(name)), fill_(std::move(fill)) {}

 protected:
  SceneObject* Build(Scene& scene, SceneObject* parent) override;

 private:
  std::function<void(SceneObject&)> fill_;
};

// The engine's templates, by name.
class Templates {
 public:
  Template* Add(std::unique_ptr<Template> t);
  Template* Find(std::string_view name) const;
  const std::vector<std::unique_ptr<Template>>& all() const { return items_; }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<Template>> items_;
};

}  // namespace engine
