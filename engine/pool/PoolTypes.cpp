#include "engine/pool/PoolTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/pool/ObjectPool.h"

namespace engine {

void RegisterPoolTypes(TypeRegistry& r) {
  r.Component<ObjectPool>("ObjectPool")
      .Field("objectTemplate", &ObjectPool::objectTemplate)
      .Field("preload", &ObjectPool::preload)
      .Field("capacity", &ObjectPool::capacity)
      .Field("reuseOldest", &ObjectPool::reuseOldest)
      .Method("DespawnAll", &ObjectPool::DespawnAll);
}

}  // namespace engine
