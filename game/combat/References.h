#pragma once
// Reference data assets: one run-time link each, written by the object when it is created and
// read by anything that is given the asset, so no component needs a direct link to an object that
// comes and goes with each level. A link to a removed object reads as empty.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Signal.h"
#include "engine/pool/ObjectPool.h"

namespace engine {
class TypeRegistry;
}

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

class Crowd;

class CrowdReference : public engine::DataAsset {
 public:
  engine::Ref<Crowd> crowd;
  // Writes the link and tells the listeners (the follow cameras aim at the new crowd).
  void Set(Crowd* c) {
    crowd.Reset(c);
    crowdSet_.Emit();
  }
  engine::Sink<> crowdSet() { return crowdSet_; }

 private:
  engine::Signal<> crowdSet_;
};

class PoolRef : public engine::DataAsset {
 public:
  engine::Ref<engine::ObjectPool> pool;
};

// Links of other kinds, of the same shape, for content that wants them; nothing in the game reads
// or writes them yet.
class TextReference : public engine::DataAsset {
 public:
  engine::Ref<engine::ui::Text> text;
};
// A transform is its scene object's: these hold the objects whose transforms they mean.
class TransformReference : public engine::DataAsset {
 public:
  engine::Ref<engine::SceneObject> transform;
};
class TransformListReference : public engine::DataAsset {
 public:
  std::vector<engine::Ref<engine::SceneObject>> transforms;
};
class SceneObjectReference : public engine::DataAsset {
 public:
  engine::Ref<engine::SceneObject> sceneObject;
};
class SceneObjectListReference : public engine::DataAsset {
 public:
  std::vector<engine::Ref<engine::SceneObject>> sceneObjects;
};
class ImageReference : public engine::DataAsset {
 public:
  engine::Ref<engine::ui::Image> image;
};

// Publishes its own object in a SceneObjectReference at creation (the level's end line, which
// the run's progress bar measures against).
class SceneObjectReferenceSubscriber : public engine::Component {
 public:
  SceneObjectReference* reference = nullptr;

  void OnCreate();
};

// Publishes a pool in a PoolRef at creation.
class PoolRefSubscriber : public engine::Component {
 public:
  engine::Ref<engine::ObjectPool> pool;
  PoolRef* poolRef = nullptr;

  void OnCreate();
};

