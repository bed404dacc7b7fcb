#include "game/combat/References.h"

#include "engine/content/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "game/combat/Crowd.h"

void PoolRefSubscriber::OnCreate() {
  if (poolRef) poolRef->pool = pool;
}

void RegisterReferenceTypes(engine::TypeRegistry& r) {
  r.Asset<CrowdReference>("CrowdReference").Field("crowd", &CrowdReference::crowd);
  r.Asset<PoolRef>("PoolRef").Field("pool", &PoolRef::pool);
  r.Asset<TextReference>("TextReference").Field("text", &TextReference::text);
  r.Asset<TransformReference>("TransformReference").Field("transform", &TransformReference::transform);
  r.Asset<TransformListReference>("TransformListReference").Field("transforms", &TransformListReference::transforms);
  r.Asset<SceneObjectReference>("SceneObjectReference").Field("sceneObject", &SceneObjectReference::sceneObject);
  r.Asset<SceneObjectListReference>("SceneObjectListReference")
      .Field("sceneObjects", &SceneObjectListReference::sceneObjects);
  r.Asset<ImageReference>("ImageReference").Field("image", &ImageReference::image);
  r.Component<PoolRefSubscriber>("PoolRefSubscriber")
      .Field("pool", &PoolRefSubscriber::pool)
      .Field("poolRef", &PoolRefSubscriber::poolRef);
}
