/*
 * Makes ObjectPool known to content: which fields it may set, which method it may call by name,
 * and how the settings are checked. RegisterPoolTypes hands CheckPool to the registry as the
 * pool's validator. Its three tests are independent, so one pool can report several errors.
 */
#include "engine/pool/PoolTypes.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/content/TypeRegistry.h"
#include "engine/pool/ObjectPool.h"

namespace engine {
namespace {
// Settings that give a pool that cannot serve (none of them is fixed up quietly in content).
void CheckPool(ObjectPool& pool, DecodeContext& ctx) {
  if (!pool.objectTemplate) {
    auto at = ctx.Push("objectTemplate");
    ctx.Error("a pool needs an objectTemplate: without one it gives no clones");
  }
  if (pool.capacity < 0 || pool.capacity > ObjectPool::kMaxClones) {
    auto at = ctx.Push("capacity");
    ctx.Error(fmt::format("capacity is {}; it is 0 (no limit) to {}", pool.capacity, ObjectPool::kMaxClones));
  }
  // With capacity 20 a preload of 21 is an error; with capacity 0 the bound is kMaxClones. A
  // capacity that was itself rejected above is still turned into a usable bound, so preload is
  // judged too.
  const int most = pool.capacity > 0 ? std::min(pool.capacity, ObjectPool::kMaxClones) : ObjectPool::kMaxClones;
  if (pool.preload < 0 || pool.preload > most) {
    auto at = ctx.Push("preload");
    ctx.Error(fmt::format("preload is {}; it is 0 to {}{}", pool.preload, most,
                          pool.capacity > 0 ? " (the capacity)" : ""));
  }
}
}  // namespace

void RegisterPoolTypes(TypeRegistry& r) {
  r.Component<ObjectPool>("ObjectPool")
      .Field("objectTemplate", &ObjectPool::objectTemplate)
      .Instantiates()
      .Field("preload", &ObjectPool::preload)
      .Field("capacity", &ObjectPool::capacity)
      .Field("reuseOldest", &ObjectPool::reuseOldest)
      .Method("DespawnAll", &ObjectPool::DespawnAll)
      .Validate(CheckPool);
}

}  // namespace engine
