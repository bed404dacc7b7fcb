#include "game/combat/References.h"

#include "engine/content/TypeRegistry.h"
#include "game/combat/Crowd.h"

void PoolRefSubscriber::OnCreate() {
  if (poolRef) poolRef->pool = pool;
}

void RegisterReferenceTypes(engine::TypeRegistry& r) {
  r.Asset<CrowdReference>("CrowdReference").Field("crowd", &CrowdReference::crowd);
  r.Asset<PoolRef>("PoolRef").Field("pool", &PoolRef::pool);
  r.Component<PoolRefSubscriber>("PoolRefSubscriber")
      .Field("pool", &PoolRefSubscriber::pool)
      .Field("poolRef", &PoolRefSubscriber::poolRef);
}
