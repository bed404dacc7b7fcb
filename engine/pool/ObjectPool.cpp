// Sections: settings and preloading · spawning · despawning · the spawn-order list
#include "engine/pool/ObjectPool.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace {

// Destroyed, or to be destroyed at the end of this frame: no use to hand out.
bool Gone(const Ref<SceneObject>& o) { return !o || o->doomed(); }

// Components may be added or destroyed by the callbacks: walk by index, skip the doomed.
void ForEachPoolable(SceneObject& o, void (IPoolable::*call)()) {
  for (size_t i = 0; i < o.components().size(); ++i) {
    Component* c = o.components()[i].get();
    if (c->doomed()) continue;
    if (auto* p = dynamic_cast<IPoolable*>(c)) (p->*call)();
  }
  // An object's own components are called before those of its children.
  for (size_t i = 0; i < o.children().size(); ++i) ForEachPoolable(*o.children()[i], call);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Settings and preloading

void ObjectPool::OnCreate() { Preload(); }

// Runs its checks once and keeps the answer, so a bad pool logs its error a single time and later
// changes to the settings are not looked at. A missing template or negative capacity stops the
// pool from giving clones; a bad preload is only corrected, e.g. preload 25 with capacity 10
// becomes 10.
bool ObjectPool::CheckSettings() {
  if (settingsChecked_) return settingsOk_;
  settingsChecked_ = true;
  const std::string& name = gameObject().name();
  if (!objectTemplate) {
    Log::ErrorF("Object pool \"{}\" has no template: it gives no clones.", name);
    return settingsOk_ = false;
  }
  if (capacity < 0) {
    Log::ErrorF("Object pool \"{}\": capacity is {}; it must be 0 (no limit) or more. The pool gives no clones.", name,
                capacity);
    return settingsOk_ = false;
  }
  if (preload < 0) {
    Log::ErrorF("Object pool \"{}\": preload is {}; it must be 0 or more. Nothing is preloaded.", name, preload);
    preload = 0;
  }
  if (capacity > 0 && preload > capacity) {
    Log::ErrorF("Object pool \"{}\": preload {} is more than the capacity {}; {} are preloaded.", name, preload,
                capacity, capacity);
    preload = capacity;
  }
  // The limit if there is one, otherwise the preload count: capacity 0 with preload 20 reserves
  // 20.
  const size_t expected = static_cast<size_t>(capacity > 0 ? capacity : preload);
  records_.reserve(expected);
  parked_.reserve(expected);
  byObject_.reserve(expected);
  return settingsOk_ = true;
}

void ObjectPool::Preload() {
  if (!CheckSettings()) return;
  // Set before the loop, so that a Spawn made while clones are being created does not start
  // preloading again.
  preloaded_ = true;
  // clones_ counts parked and spawned clones alike, so a second call makes only those still
  // lacking.
  while (clones_ < preload) {
    const int index = MakeClone();
    // A template that cannot be instantiated would otherwise keep the loop going forever.
    if (index < 0) break;
    parked_.push_back(index);
  }
}

// Makes an inactive clone under the pool's object and returns its record index, or -1. The index
// is in neither parked_ nor the spawn list yet: the caller must put it in one.
int ObjectPool::MakeClone() {
  SceneObject* o = objectTemplate->Instantiate(engine(), &gameObject());
  if (!o) return -1;
  int index;
  // Records are reused but never erased from the vector, so the indices held in parked_, byObject_
  // and the list links stay valid.
  if (!freeRecords_.empty()) {
    index = freeRecords_.back();
    freeRecords_.pop_back();
  } else {
    index = static_cast<int>(records_.size());
    records_.emplace_back();
  }
  Record& r = records_[static_cast<size_t>(index)];
  r = Record{};
  r.object.Reset(o);
  // The plain pointer remains the key into byObject_ once the object is destroyed and the Ref is
  // empty.
  r.raw = o;
  // The placement the template gave, put back on every spawn.
  r.localPosition = o->transform().localPosition();
  r.localRotation = o->transform().localRotation();
  r.localScale = o->transform().localScale();
  byObject_[o] = index;
  ++clones_;
  o->SetActive(false);
  return index;
}

// The index must already be out of parked_ and the spawn list, as the next MakeClone may reuse it.
void ObjectPool::FreeRecord(int index) {
  Record& r = records_[static_cast<size_t>(index)];
  // Erased first: resetting the record clears the key.
  byObject_.erase(r.raw);
  r = Record{};
  freeRecords_.push_back(index);
  --clones_;
}

// A full pool asks on every spawn: the whole list is walked at most once a frame, and otherwise
// only its oldest end, so that the oldest clone taken back is never a destroyed one.
void ObjectPool::PurgeDestroyed(bool wholeList) {
  // The whole list at most once a frame, and only when an object was doomed since the last time.
  const std::uint64_t frame = engine().time().frameCount, doomed = engine().objectsDoomed();
  if (frame != purgedFrame_ && doomed != purgedDoomed_) wholeList = true;
  if (wholeList) {
    purgedFrame_ = frame;
    purgedDoomed_ = doomed;
  }
  for (int i = oldest_; i >= 0;) {
    // Read now, because Unlink and FreeRecord reset the links.
    const int next = records_[static_cast<size_t>(i)].next;
    if (Gone(records_[static_cast<size_t>(i)].object)) {
      Unlink(i);
      --spawned_;
      FreeRecord(i);
    } else if (!wholeList) {
      // With A destroyed, B alive and C destroyed, the short walk frees A and stops at B; C waits
      // for a whole walk.
      break;
    }
    i = next;
  }
}

// ---------------------------------------------------------------------------------------------
// Spawning

int ObjectPool::TakeParked() {
  // Takes the clone parked last, dropping dead records on the way.
  while (!parked_.empty()) {
    const int index = parked_.back();
    parked_.pop_back();
    if (!Gone(records_[static_cast<size_t>(index)].object)) return index;
    FreeRecord(index);  // destroyed while parked
  }
  return -1;
}

int ObjectPool::TakeOldest() {
  PurgeDestroyed();
  // Held clones are passed over; if every clone out is held, nothing is taken.
  int index = oldest_;
  while (index >= 0 && records_[static_cast<size_t>(index)].held) index = records_[static_cast<size_t>(index)].next;
  if (index < 0) return -1;
  DespawnRecord(index);
  // Park it and take it straight back (its despawn callbacks may have spawned from this pool).
  auto it = std::find(parked_.rbegin(), parked_.rend(), index);
  // A despawn callback has already spawned this clone again, so it is no longer free to take.
  if (it == parked_.rend()) return -1;
  // A reverse iterator's base() is one element further on, so step once more. In [4, 7, 2] with
  // `it` at 7, it.base() is at 2 and next(it).base() is at 7.
  parked_.erase(std::next(it).base());
  return index;
}

// Tries a parked clone, then a new one if there is room, then the oldest one out if reuseOldest is
// set. Null when all fail, so callers must check.
SceneObject* ObjectPool::Spawn(const Vector3& position, const Quaternion& rotation, SceneObject* parent) {
  if (!CheckSettings()) return nullptr;
  if (!preloaded_) Preload();
  int index = TakeParked();
  // Clones destroyed while out still count; freeing their records may make room for a new one.
  if (index < 0 && Full()) PurgeDestroyed();
  if (index < 0 && !Full()) index = MakeClone();
  if (index < 0 && reuseOldest) index = TakeOldest();
  if (index < 0) return nullptr;

  Record& r = records_[static_cast<size_t>(index)];
  SceneObject* o = r.object.get();
  Transform& t = o->transform();
  t.SetParent(parent ? &parent->transform() : nullptr, /*worldPositionStays=*/false);
  // Undoes what the last use left. The scale stays the template's, relative to the new parent;
  // position and rotation are then replaced by those asked for.
  t.SetLocalScale(r.localScale);
  t.SetLocalRotation(r.localRotation);
  t.SetLocalPosition(r.localPosition);
  t.SetPositionAndRotation(position, rotation);
  // Marked, linked and counted before activation, so that callbacks already find the clone among
  // those out.
  r.out = true;
  Link(index);
  ++spawned_;
  o->SetActive(true);
  // Looked up afresh: activation may have spawned from this pool and grown records_, which
  // invalidates r.
  if (records_[static_cast<size_t>(index)].object) ForEachPoolable(*o, &IPoolable::OnSpawn);
  // Null if a callback destroyed the clone.
  return records_[static_cast<size_t>(index)].object.get();
}

// ---------------------------------------------------------------------------------------------
// Despawning

bool ObjectPool::Despawn(SceneObject& clone) {
  auto it = byObject_.find(&clone);
  // The address alone is not proof: a destroyed clone's memory may now hold another object, so the
  // record's live reference must match too.
  if (it == byObject_.end() || records_[static_cast<size_t>(it->second)].object.get() != &clone) {
    Log::ErrorF("Object pool \"{}\": \"{}\" is not one of its clones.", gameObject().name(), clone.name());
    return false;
  }
  // Already parked: a second entry in parked_ would hand the same clone out twice.
  if (!records_[static_cast<size_t>(it->second)].out) return false;
  DespawnRecord(it->second);
  return true;
}

// A held clone is not taken by TakeOldest. The hold ends when the clone is despawned, and Despawn
// and DespawnAll ignore it.
bool ObjectPool::Hold(SceneObject& clone, bool held) {
  auto it = byObject_.find(&clone);
  if (it == byObject_.end()) return false;
  Record& r = records_[static_cast<size_t>(it->second)];
  if (r.object.get() != &clone || !r.out) return false;
  r.held = held;
  return true;
}

void ObjectPool::DespawnAll() {
  // DespawnRecord uses the object without a test, so destroyed clones must leave the list first.
  PurgeDestroyed(/*wholeList=*/true);
  while (oldest_ >= 0) DespawnRecord(oldest_);
}

// Needs a clone that is out and alive. The bookkeeping is finished before the callbacks run, so
// they may use the pool.
void ObjectPool::DespawnRecord(int index) {
  Record& r = records_[static_cast<size_t>(index)];
  SceneObject* o = r.object.get();
  Unlink(index);
  r.out = false;
  r.held = false;
  --spawned_;
  parked_.push_back(index);
  // Callbacks may grow records_, so r is not used from here on, only o.
  ForEachPoolable(*o, &IPoolable::OnDespawn);
  engine().Get<TweenManager>().KillTree(*o);  // a parked clone does not move
  o->SetActive(false);
  o->transform().SetParent(&transform(), /*worldPositionStays=*/false);
}

// ---------------------------------------------------------------------------------------------
// The spawn-order list (clones out of the pool, oldest first)

void ObjectPool::Link(int index) {
  // Appends at the newest end; -1 means no neighbour. With 3, 5 in the list, linking 1 sets 5's
  // next to 1 and newest_ to 1.
  Record& r = records_[static_cast<size_t>(index)];
  r.prev = newest_;
  r.next = -1;
  if (newest_ >= 0)
    records_[static_cast<size_t>(newest_)].next = index;
  else
    oldest_ = index;
  newest_ = index;
}

// Joins the two neighbours, or moves oldest_ or newest_ where there is none. Taking 5 out of 3, 5,
// 1 links 3 and 1; taking out 3 makes 5 the oldest. The record must be in the list.
void ObjectPool::Unlink(int index) {
  Record& r = records_[static_cast<size_t>(index)];
  if (r.prev >= 0)
    records_[static_cast<size_t>(r.prev)].next = r.next;
  else
    oldest_ = r.next;
  if (r.next >= 0)
    records_[static_cast<size_t>(r.next)].prev = r.prev;
  else
    newest_ = r.prev;
  r.prev = r.next = -1;
}

}  // namespace engine
