#pragma once
// Object pools: a component that makes clones of a template once and hands them out again.
//
//   Spawn(position, rotation, parent)  takes a parked clone (or makes one while under capacity, or
//                       with reuseOldest takes back the clone spawned longest ago), moves it under
//                       `parent`, restores the template's local scale, position and rotation, puts
//                       it at the world position and rotation, activates it (OnEnable; OnCreate the
//                       first time), then calls OnSpawn. Returns nullptr when exhausted.
//   Despawn(clone)      calls OnDespawn, stops the tweens bound to the clone's tree, deactivates
//                       it (OnDisable) and parks it under the pool's object.
//   Hold(clone, true)   keeps a clone that is out from being taken back by reuseOldest (a shot
//                       that must arrive); despawning it ends the hold.
//
// OnSpawn and OnDespawn reach every component of the clone and of its descendants (active or not)
// that implements IPoolable, parents before children, in component order. Preloading at the
// pool's creation makes `preload` clones at once (their OnCreate, OnEnable and OnDisable run
// then), so spawning them later creates no objects and allocates nothing.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class SceneObject;
class Template;
class TypeRegistry;


// Implemented by components of pooled objects that reset or park themselves.
class IPoolable {
 public:
  virtual void OnSpawn() {}
  virtual void OnDespawn() {}

 protected:
  ~IPoolable() = default;
};

class ObjectPool : public Component {
 public:
  // The most clones content may ask a pool to hold or preload.
  static constexpr int kMaxClones = 100000;

  ObjectPool() = default;
  ObjectPool(Template* objectTemplate, int preload, int capacity, bool reuseOldest = false)
      : objectTemplate(objectTemplate), preload(preload), capacity(capacity), reuseOldest(reuseOldest) {}

  // Tuning (read at creation).
  Template* objectTemplate = nullptr;  // what the clones are copies of
  int preload = 0;                     // clones made at creation (at most capacity)
  int capacity = 0;                    // most clones the pool ever holds at once; 0 for no limit
  bool reuseOldest = false;            // when full, take back the clone spawned longest ago

  void OnCreate();

  SceneObject* Spawn(const Vector3& position, const Quaternion& rotation, SceneObject* parent = nullptr);
  // False when `clone` is not out of this pool (parked already, or not one of its clones).
  bool Despawn(SceneObject& clone);
  // A held clone is skipped when reuseOldest takes one back; false when `clone` is not out.
  bool Hold(SceneObject& clone, bool held);
  void DespawnAll();
  // Makes clones until `preload` exist (done at creation; also on the first spawn if that comes
  // first).
  void Preload();

  // Clones out of the pool (one destroyed while out is counted until the pool next needs room).
  int spawnedCount() const { return spawned_; }
  int parkedCount() const { return static_cast<int>(parked_.size()); }
  // Clones alive, out or parked.
  int cloneCount() const { return clones_; }

 private:
  struct Record {
    Ref<SceneObject> object;
    const SceneObject* raw = nullptr;  // its key in byObject_, also once it is gone
    Vector3 localPosition{0};
    Quaternion localRotation{1, 0, 0, 0};
    Vector3 localScale{1};
    int prev = -1, next = -1;  // in the spawn-order list while out
    bool out = false;
    bool held = false;  // not to be taken back while out
  };

  bool CheckSettings();
  int MakeClone();
  int TakeParked();
  int TakeOldest();
  void FreeRecord(int index);
  // Forgets clones destroyed while out (by their parent's or their own destruction).
  void PurgeDestroyed(bool wholeList = false);
  void Link(int index);
  void Unlink(int index);
  void DespawnRecord(int index);
  bool Full() const { return capacity > 0 && clones_ >= capacity; }

  std::vector<Record> records_;
  std::vector<int> freeRecords_;
  std::vector<int> parked_;
  std::unordered_map<const SceneObject*, int> byObject_;
  int oldest_ = -1, newest_ = -1;
  int spawned_ = 0;
  int clones_ = 0;
  bool settingsChecked_ = false;
  std::uint64_t purgedFrame_ = ~std::uint64_t{0};
  std::uint64_t purgedDoomed_ = ~std::uint64_t{0};
  bool settingsOk_ = false;
  bool preloaded_ = false;
};

}  // namespace engine
