#pragma once
// Reference data assets: one run-time link each, written by the object when it is created and
// read by anything that is given the asset, so no component needs a direct link to an object that
// comes and goes with each level. A link to a removed object reads as empty.
#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/pool/ObjectPool.h"

namespace engine {
class TypeRegistry;
}

class Crowd;

class CrowdReference : public engine::DataAsset {
 public:
  engine::Ref<Crowd> crowd;
};

class PoolRef : public engine::DataAsset {
 public:
  engine::Ref<engine::ObjectPool> pool;
};

// Publishes a pool in a PoolRef at creation.
class PoolRefSubscriber : public engine::Component {
 public:
  engine::Ref<engine::ObjectPool> pool;
  PoolRef* poolRef = nullptr;

  void OnCreate();
};

void RegisterReferenceTypes(engine::TypeRegistry& r);
