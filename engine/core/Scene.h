#pragma once
// A scene: a named tree of scene objects with its build index. The engine holds the active scene
// and one scene of persistent objects that survive loads.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/SceneObject.h"

namespace engine {

class Engine;

class Scene {
 public:
  Scene(Engine& engine, std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return engine_; }
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

  // Creates an object under `parent` (or at the root). Lifecycle runs as components are added,
  // unless `constructing` is set: then the tree stays out of the lifecycle until
  // Engine::FinishConstruction (the content loader resolves references in between).
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr, bool constructing = false);
  // Finds a root by name, then descends a "root/child/grandchild" path.
  SceneObject* Find(std::string_view path) const;

 private:
  friend class SceneObject;
  friend class Engine;
  std::unique_ptr<SceneObject> DetachRoot(SceneObject* object);
  void AdoptRoot(std::unique_ptr<SceneObject> object);

  Engine& engine_;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace engine
