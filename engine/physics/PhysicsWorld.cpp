// The physics world on Bullet.
//
// Sections:
//   1. Impl: the Bullet world, the pair filter, the objects' physics state
//   2. Settings, layers, stats
//   3. Components joining and leaving
//   4. Building an object's Bullet objects (Flush) and its body settings
//   5. The step: push code-moved transforms, simulate, write back
//   6. Touching pairs, their diff with the last step, and event dispatch
//   7. Free flight: bodies flying clear of everything solid, moved outside Bullet
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BulletExtensions.h"
#include "engine/physics/BulletMemory.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WorkerThreads.h"

namespace engine {
using physics_detail::Actor;
using physics_detail::CrowdBroadphase;
using physics_detail::DynamicsWorld;
using physics_detail::LayeredPairCache;
using physics_detail::FromBt;
using physics_detail::Motion;
using physics_detail::ToBt;
using physics_detail::WorkerThreads;

// ---------------------------------------------------------------------------------------------
// 1. Impl

namespace {

struct ObjectInfo {
  const Actor* actor;
  Motion motion;
  bool trigger;
  bool solid;
  int layer;
};

// A collider pair touching after this step; `a` has the lower serial. Trigger pairs have no
// manifold (they are tested for overlap only).
struct PairRecord {
  std::uint64_t key;
  Collider* a;
  Collider* b;
  const btPersistentManifold* manifold;
  const physics_detail::CrowdPairAlgorithm* crowd;  // a pair of members touching (no manifold)
  int point;
  bool aIsBody0;
};

// Whether two convex shapes overlap (or touch): closed forms for spheres against spheres and
// boxes, else the distance between the shapes' cores (GJK, no penetration depth) against their
// margins.
bool Overlap(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b, const btTransform& tb) {
  if (a->getShapeType() == BOX_SHAPE_PROXYTYPE && b->getShapeType() == SPHERE_SHAPE_PROXYTYPE)
    return Overlap(b, tb, a, ta);
  if (a->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    const btScalar r = static_cast<const btSphereShape*>(a)->getRadius();
    if (b->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
      const btScalar sum = r + static_cast<const btSphereShape*>(b)->getRadius();
      return ta.getOrigin().distance2(tb.getOrigin()) <= sum * sum;
    }
    if (b->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      const btVector3 half = static_cast<const btBoxShape*>(b)->getHalfExtentsWithMargin();
      const btVector3 local = tb.invXform(ta.getOrigin());
      const btVector3 nearest(btClamped(local.x(), -half.x(), half.x()), btClamped(local.y(), -half.y(), half.y()),
                              btClamped(local.z(), -half.z(), half.z()));
      return local.distance2(nearest) <= r * r;
    }
  }
  if (!a->isConvex() || !b->isConvex()) return false;
  const auto* ca = static_cast<const btConvexShape*>(a);
  const auto* cb = static_cast<const btConvexShape*>(b);
  btGjkEpaSolver2::sResults result;
  if (!btGjkEpaSolver2::Distance(ca, ta, cb, tb, tb.getOrigin() - ta.getOrigin(), result)) return true;  // cores overlap
  return result.distance <= ca->getMargin() + cb->getMargin();
}

// A pair that started touching, with what its handlers receive, taken before any handler runs.
struct PendingEvent {
  Collider* a;
  Collider* b;
  std::uint32_t serialA, serialB;
  bool trigger;
  Vector3 point;
  Vector3 normalOnA;  // from b towards a
};

btTransform Placement(const Vector3& position, const Quaternion& rotation) {
  return btTransform(ToBt(rotation), ToBt(position));
}

// How many parts a shared job of `items` uneven items is cut into: several per thread, so a thread
// whose items were cheap (trigger pairs, bodies far from anything) takes more parts while another
// is on costly ones (a crowd's contacts), but not parts so small that taking one costs more.
int PartsFor(int items, int threads) {
  constexpr int kPerThread = 8, kSmallest = 32;
  return std::clamp(items / kSmallest, threads, threads * kPerThread);
}

}  // namespace

struct PhysicsWorld::Impl : physics_detail::StepListener {
  // Decides which Bullet objects may touch: never two of one scene object, only layers the
  // matrix lets touch, and only where something can move: a dynamic body, or a trigger with a
  // moving (kinematic or code-moved) collider.
  struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      // Proxies carry their layer bit (group) and the layers it touches (mask): the cheap test first.
      if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
          !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
      const ObjectInfo a = Info(static_cast<const btCollisionObject*>(p0->m_clientObject));
      const ObjectInfo b = Info(static_cast<const btCollisionObject*>(p1->m_clientObject));
      if (a.actor == b.actor || !a.solid || !b.solid) return false;
      if (a.motion == Motion::Dynamic || b.motion == Motion::Dynamic) return true;
      return (a.trigger || b.trigger) && (a.motion != Motion::Static || b.motion != Motion::Static);
    }
  };

  // Trigger pairs skip Bullet's contact generation: the near callback tests them for overlap and
  // records them; every other pair goes the default way (contact manifolds).
  //
  // With worker threads the pairs are shared out in contiguous parts. Bullet's pools and its list
  // of manifolds are not thread-safe in this build (its own multithreaded dispatcher relies on
  // locks compiled out here), so allocations take a lock, and each part notes the manifolds it
  // made and released; the notes are replayed part by part afterwards, which lists the manifolds
  // in the very order one thread would have: the solver then meets them in the same order.
  struct Dispatcher : btCollisionDispatcher {
    explicit Dispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) { setNearCallback(&Near); }
    Impl* impl = nullptr;

    struct Part {
      std::vector<std::pair<bool, btPersistentManifold*>> manifolds;  // made (true) or released, in order
      std::vector<PairRecord> triggerPairs;
      std::vector<physics_detail::CrowdContact> crowd;
    };
    static inline thread_local Part* current = nullptr;  // the part this thread works on, if any
    std::vector<Part> parts;
    std::mutex pools;

    static void Near(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
      if (pair.m_internalTmpValue == LayeredPairCache::kWaiting) return;
      const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
      const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
      if (o0->getUserIndex() == physics_detail::kRoleTrigger || o1->getUserIndex() == physics_detail::kRoleTrigger) {
        TouchTrigger(o0, o1, current ? current->triggerPairs : static_cast<Dispatcher&>(d).impl->pairs);
        return;
      }
      // Two capsules' algorithm is the crowd's when the world has crowd contacts.
      if (pair.m_algorithm && static_cast<Dispatcher&>(d).impl->settings.crowdContacts &&
          o0->getCollisionShape()->getShapeType() == CAPSULE_SHAPE_PROXYTYPE &&
          o1->getCollisionShape()->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        if (!d.needsCollision(o0, o1)) return;
        if (static_cast<physics_detail::CrowdPairAlgorithm*>(pair.m_algorithm)->Touch(o0, o1)) return;
      }
      defaultNearCallback(pair, d, info);
    }

    // Gives the pairs not yet tested between dynamic bodies of one layer a place in both bodies'
    // budgets, in the pairs' order, or keeps them waiting; done before the tests are shared out,
    // so which pairs wait is the same for any thread count.
    void Budget(btBroadphasePairArray& all) {
      const int limit = impl->settings.sameLayerPartners;
      waiting = 0;
      for (int i = 0; i < all.size(); ++i) {
        btBroadphasePair& pair = all[i];
        int& mark = pair.m_internalTmpValue;
        if (mark == LayeredPairCache::kCounted || mark == LayeredPairCache::kExempt) continue;
        Actor* a = BodyOf(pair.m_pProxy0);
        Actor* b = BodyOf(pair.m_pProxy1);
        if (mark == LayeredPairCache::kUnmarked &&
            (pair.m_algorithm || pair.m_pProxy0->m_collisionFilterGroup != pair.m_pProxy1->m_collisionFilterGroup ||
             !a || !b || a->motion != Motion::Dynamic || b->motion != Motion::Dynamic)) {
          mark = LayeredPairCache::kExempt;
          continue;
        }
        if (a->partners < limit && b->partners < limit) {
          ++a->partners;
          ++b->partners;
          mark = LayeredPairCache::kCounted;
        } else {
          mark = LayeredPairCache::kWaiting;
          ++waiting;
        }
      }
    }
    // The actor behind a body's box; null for a trigger's.
    static Actor* BodyOf(const btBroadphaseProxy* p) {
      const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
      return o->getUserIndex() == physics_detail::kRoleMain ? static_cast<Actor*>(o->getUserPointer()) : nullptr;
    }
    static void CountedEnd(const btBroadphasePair& pair) {
      --BodyOf(pair.m_pProxy0)->partners;
      --BodyOf(pair.m_pProxy1)->partners;
    }
    int waiting = 0;  // pairs kept waiting at the last step

    void dispatchAllCollisionPairs(btOverlappingPairCache* cache, const btDispatcherInfo& info, btDispatcher* d) override {
      WorkerThreads* workers = impl->workers.get();
      btBroadphasePairArray& all = cache->getOverlappingPairArray();
      if (impl->settings.sameLayerPartners > 0 && impl->pairCache) Budget(all);
      impl->crowd.step.clear();
      if (!workers || all.size() < 64 || info.m_deterministicOverlappingPairs) {
        btCollisionDispatcher::dispatchAllCollisionPairs(cache, info, d);
        impl->crowd.Settle();
        return;
      }
      const int count = PartsFor(all.size(), workers->threads());
      parts.resize(static_cast<size_t>(count));
      auto job = [&](int part, int begin, int end) {
        Part& p = parts[static_cast<size_t>(part)];
        p.manifolds.clear();
        p.triggerPairs.clear();
        p.crowd.clear();
        current = &p;
        physics_detail::CrowdContacts::partSink = &p.crowd;
        for (int i = begin; i < end; ++i) m_nearCallback(all[i], *this, info);
        physics_detail::CrowdContacts::partSink = nullptr;
        current = nullptr;
      };
      workers->Run(all.size(), job, count);
      for (Part& p : parts) {
        for (const auto& [made, m] : p.manifolds) {
          if (made) {
            m->m_index1a = m_manifoldsPtr.size();
            m_manifoldsPtr.push_back(m);
          } else {
            btCollisionDispatcher::releaseManifold(m);
          }
        }
        impl->pairs.insert(impl->pairs.end(), p.triggerPairs.begin(), p.triggerPairs.end());
        impl->crowd.step.insert(impl->crowd.step.end(), p.crowd.begin(), p.crowd.end());
      }
      impl->crowd.Settle();
    }
    btPersistentManifold* getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) override {
      if (!current) return btCollisionDispatcher::getNewManifold(b0, b1);
      std::lock_guard lock(pools);
      btPersistentManifold* m = btCollisionDispatcher::getNewManifold(b0, b1);
      m_manifoldsPtr.pop_back();  // listed when the parts are replayed
      current->manifolds.push_back({true, m});
      return m;
    }
    void releaseManifold(btPersistentManifold* m) override {
      if (!current) return btCollisionDispatcher::releaseManifold(m);
      current->manifolds.push_back({false, m});  // nothing reads it after this; freed at the replay
    }
    void* allocateCollisionAlgorithm(int size) override {
      if (!current) return btCollisionDispatcher::allocateCollisionAlgorithm(size);
      std::lock_guard lock(pools);
      return btCollisionDispatcher::allocateCollisionAlgorithm(size);
    }
    void freeCollisionAlgorithm(void* p) override {
      if (!current) return btCollisionDispatcher::freeCollisionAlgorithm(p);
      std::lock_guard lock(pools);
      btCollisionDispatcher::freeCollisionAlgorithm(p);
    }
  };

  static ObjectInfo Info(const btCollisionObject* o) {
    if (o->getUserIndex() == physics_detail::kRoleTrigger) {
      const auto* c = static_cast<const Collider*>(o->getUserPointer());
      const Actor* a = c->home_;
      return {a, a->triggerMotion, true, true, a->layer};
    }
    const auto* a = static_cast<const Actor*>(o->getUserPointer());
    return {a, a->motion, false, !a->solids.empty(), a->layer};
  }

  // The collider behind a Bullet object's contact point (child index for compound bodies).
  static Collider* ColliderOf(const btCollisionObject* o, int childIndex) {
    if (o->getUserIndex() == physics_detail::kRoleTrigger)
      return static_cast<Collider*>(o->getUserPointer());
    const auto* a = static_cast<const Actor*>(o->getUserPointer());
    if (a->solids.empty()) return nullptr;
    if (a->solids.size() == 1 || childIndex < 0 || childIndex >= static_cast<int>(a->solids.size()))
      return a->solids.front();
    return a->solids[static_cast<size_t>(childIndex)];
  }
  static bool IsCompound(const btCollisionObject* o) {
    return o->getUserIndex() == physics_detail::kRoleMain &&
           static_cast<const Actor*>(o->getUserPointer())->solids.size() > 1;
  }

  static btDefaultCollisionConstructionInfo Pools(const PhysicsSettings& s) {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = std::max(s.contactPool, 16);
    info.m_defaultMaxCollisionAlgorithmPoolSize = std::max(s.contactPool, 16);
    info.m_customCollisionAlgorithmMaxElementSize = sizeof(physics_detail::CrowdPairAlgorithm);
    return info;
  }

  explicit Impl(const PhysicsSettings& s) : settings(s), config(Pools(s)) {
    if (s.threads > 1) workers = std::make_unique<WorkerThreads>(std::min(s.threads, 64));
    if (s.broadphase == Broadphase::AxisSweep) {
      const btVector3 half(s.worldBounds, s.worldBounds, s.worldBounds);
      broadphase = std::make_unique<bt32BitAxisSweep3>(-half, half, static_cast<unsigned>(std::max(s.maxObjects, 16)),
                                                       nullptr, /*disableRaycastAccelerator=*/true);
    } else {
      pairCache = std::make_unique<LayeredPairCache>();
      pairCache->onCountedEnd = &Dispatcher::CountedEnd;
      auto dbvt = std::make_unique<CrowdBroadphase>(s.velocityPrediction, pairCache.get());
      dbvt->m_deferedcollide = s.deferredCollide;
      tree = dbvt.get();
      broadphase = std::move(dbvt);
    }
    dispatcher.impl = this;
    // Bullet ships a closed-form sphere-box test but leaves it off by default (its old version was
    // wrong deep inside the box; the fixed one differs from GJK only in the last digits of depth
    // and normal). Bullets meet walls, gates and posts all the time: GJK was a fifth of their cost.
    sphereBoxSwapped.m_swapped = true;
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &sphereBoxSwapped);
    if (s.crowdContacts) {
      crowdPairs.owner = &crowd;
      crowdPairs.bullets = config.getCollisionAlgorithmCreateFunc(CAPSULE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE);
      dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &crowdPairs);
      solver.crowd = &crowd;
    }
    world = std::make_unique<DynamicsWorld>(&dispatcher, broadphase.get(), &solver, &config);
    if (tree && s.freeFlight) world->listener = this;
    world->setGravity(ToBt(s.gravity));
    world->getSolverInfo().m_numIterations = std::max(1, s.solverIterations);
    world->setForceUpdateAllAabbs(false);  // static shapes keep their bounds until moved
    world->getPairCache()->setOverlapFilterCallback(&filter);
    std::fill(std::begin(layerMasks), std::end(layerMasks), ~0u);
  }

  PhysicsSettings settings;
  std::unique_ptr<WorkerThreads> workers;  // none with one thread
  btDefaultCollisionConfiguration config;
  btSphereBoxCollisionAlgorithm::CreateFunc sphereBox, sphereBoxSwapped;  // before the dispatcher that points at them
  physics_detail::CrowdContacts crowd;  // outlives the pairs (in the world) that name it
  physics_detail::CrowdPairCreateFunc crowdPairs;
  Dispatcher dispatcher{&config};
  std::unique_ptr<LayeredPairCache> pairCache;  // the tree's; outlives it
  std::unique_ptr<btBroadphaseInterface> broadphase;
  CrowdBroadphase* tree = nullptr;  // the broadphase, when it is the tree
  physics_detail::ContactSolver solver;
  std::unique_ptr<DynamicsWorld> world;
  PairFilter filter;
  btEmptyShape emptyShape;
  std::uint32_t layerMasks[kLayerCount];

  std::unordered_map<const SceneObject*, std::unique_ptr<Actor>> actors;
  std::vector<Actor*> live;  // actors with something enabled, or waiting for a rebuild
  std::uint32_t nextSerial = 1;
  int allocated = 0;

  std::vector<PairRecord> pairs;
  std::vector<std::uint64_t> previous, current;  // sorted pair keys
  std::vector<PendingEvent> events;

  float stepDt = 0;
  int flyingCount = 0;
  std::vector<Actor*> flightCandidates;  // this step's, in the order of `live`
  std::vector<std::uint8_t> clearToFly;  // for each candidate
  std::vector<std::vector<PairRecord>> flightPairs;  // per part: trigger pairs of candidates that fly
  std::vector<Actor*> flyers;            // flying through this step, unpacked
  std::uint32_t flyerLayers = 0;         // the layers of this step's candidates
  // Of those layers, the broadphase's ChangesOf their masks (a new matrix gives a new sum too).
  std::uint32_t layerChanges[kLayerCount] = {};

  // A body flying packed: what its flight reads and writes each step, in one cache line, in place
  // of its Bullet body (twelve lines). The body keeps what it had when it was packed,
  // which is what every packed step would have left in it but for these fields; `Unpack` writes
  // them back before anything else reads or changes the body.
  struct alignas(64) FlightState {
    btVector3 origin;    // of its world transform
    btVector3 velocity;  // its linear velocity, as code last set it
    btVector3 flown;     // the velocity it last moved by (Bullet's interpolation velocity)
    Actor* actor;
    btScalar extent;       // its sphere's bounds are origin +- extent
    btScalar awakeSpeed2;  // at a squared speed under this, Bullet would start it towards sleep
  };
  std::vector<FlightState> flights;

  // -- bookkeeping --

  Actor& ActorFor(SceneObject& object) {
    auto& slot = actors[&object];
    if (!slot) {
      slot = std::make_unique<Actor>();
      slot->object = &object;
      btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &emptyShape);
      slot->main = std::make_unique<btRigidBody>(info);
      slot->main->setUserPointer(slot.get());
      slot->main->setUserIndex(physics_detail::kRoleMain);
      slot->main->setUserIndex2(-1);
      slot->main->setUserIndex3(-1);
      ++allocated;
    }
    return *slot;
  }

  void MakeLive(Actor& a) {
    if (a.liveIndex >= 0) return;
    a.liveIndex = static_cast<int>(live.size());
    live.push_back(&a);
  }
  void MakeNotLive(Actor& a) {
    if (a.liveIndex < 0) return;
    Actor* last = live.back();
    live[static_cast<size_t>(a.liveIndex)] = last;
    last->liveIndex = a.liveIndex;
    live.pop_back();
    a.liveIndex = -1;
  }

  void RemoveFromWorld(Actor& a) {
    Unpack(a);
    if (a.mainInWorld) {
      world->removeRigidBody(a.main.get());
      a.mainInWorld = false;
    }
    if (a.flying) {
      a.flying = false;
      --flyingCount;
    }
    for (Collider* c : a.colliders)
      if (c->triggerInWorld_) {
        world->removeRigidBody(c->triggerObject_.get());
        c->triggerInWorld_ = false;
      }
  }

  void DestroyActor(Actor& a) {
    RemoveFromWorld(a);
    MakeNotLive(a);
    --allocated;
    actors.erase(a.object);  // deletes `a`
  }

  // Calls `visit(collider, shape, world transform)` for each collider behind a Bullet object.
  template <typename F>
  static void ForEachCollider(const btCollisionObject* o, F&& visit) {
    if (o->getUserIndex() == physics_detail::kRoleTrigger) {
      visit(static_cast<Collider*>(o->getUserPointer()), o->getCollisionShape(), o->getWorldTransform());
      return;
    }
    const auto* a = static_cast<const Actor*>(o->getUserPointer());
    if (a->solids.size() == 1) {
      visit(a->solids.front(), o->getCollisionShape(), o->getWorldTransform());
      return;
    }
    for (size_t i = 0; i < a->solids.size(); ++i)
      visit(a->solids[i], a->compound->getChildShape(static_cast<int>(i)),
            o->getWorldTransform() * a->compound->getChildTransform(static_cast<int>(i)));
  }

  static void AddPair(std::vector<PairRecord>& out, Collider* c0, Collider* c1, const btPersistentManifold* m,
                      int point, const physics_detail::CrowdPairAlgorithm* crowd = nullptr) {
    const bool zeroFirst = c0->serial_ < c1->serial_;
    Collider* a = zeroFirst ? c0 : c1;
    Collider* b = zeroFirst ? c1 : c0;
    out.push_back({(std::uint64_t(a->serial_) << 32) | b->serial_, a, b, m, crowd, point, zeroFirst});
  }
  void AddPair(Collider* c0, Collider* c1, const btPersistentManifold* m, int point,
               const physics_detail::CrowdPairAlgorithm* crowd = nullptr) {
    AddPair(pairs, c0, c1, m, point, crowd);
  }

  static void TouchTrigger(const btCollisionObject* o0, const btCollisionObject* o1, std::vector<PairRecord>& out) {
    ForEachCollider(o0, [&](Collider* c0, const btCollisionShape* s0, const btTransform& t0) {
      ForEachCollider(o1, [&](Collider* c1, const btCollisionShape* s1, const btTransform& t1) {
        if (Overlap(s0, t0, s1, t1)) AddPair(out, c0, c1, nullptr, 0);
      });
    });
  }
  void TouchTrigger(const btCollisionObject* o0, const btCollisionObject* o1) { TouchTrigger(o0, o1, pairs); }

  bool Live(const Collider* c, std::uint32_t serial) const {
    return c->serial_ == serial && !c->gameObject().doomed();
  }

  void BuildShape(Collider& c, const Vector3& scale, bool inPlace);
  bool Rescale(Actor& a, const Vector3& scale);
  static bool SameShapeKind(const Collider& c);
  void Flush(Actor& a);
  void ApplyBodySettings(Actor& a);
  void Wake(Actor& a);
  void ApplyInertia(Actor& a);  // the body's mass and inertia at its size
  void PushMoved(Actor& a);
  void WriteBack(Actor& a);
  void PlaceTriggers(Actor& a, const btTransform& pose, const Vector3& scale, bool teleport);
  void CollectPairs();
  void Dispatch();
  void Deliver(const PendingEvent& e, bool toA);

  bool CanFly(const Actor& a) const;
  bool ClearToFly(Actor& a, std::vector<PairRecord>& found) const;
  bool MayPack(const Actor& a) const;
  void Pack(Actor& a);
  void Unpack(Actor& a);
  bool SetFlightVelocity(Actor& a, const btVector3& v);
  void WriteBackPacked(Actor& a);
  void BoundsUpdated() override;
  void Land(Actor& a);
  void TakeOff(Actor& a);
  void FlyOn(float dt);
};

// ---------------------------------------------------------------------------------------------
// 2. Settings, layers, stats

// Bullet's allocator is routed to the recycled blocks before its first allocation (start-up does it
// already; the call keeps the allocator linked in).
PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings)
    : impl_((physics_detail::UseRecycledBulletMemory(), std::make_unique<Impl>(settings))) {}

PhysicsWorld::~PhysicsWorld() {
  // Components normally leave before the world (scenes are torn down first); any still here
  // lose their link so their own destruction does not reach back.
  for (auto& [object, actor] : impl_->actors) {
    impl_->RemoveFromWorld(*actor);
    for (Collider* c : actor->colliders) c->actor_ = nullptr;
    if (actor->body) actor->body->actor_ = nullptr;
  }
  for (auto& [object, actor] : impl_->actors) {
    for (auto& comp : object->components()) {
      if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->world_ == this) {
        c->world_ = nullptr;
        c->home_ = nullptr;
        c->actor_ = nullptr;
      }
      if (auto* b = dynamic_cast<Rigidbody*>(comp.get()); b && b->world_ == this) {
        b->world_ = nullptr;
        b->home_ = nullptr;
        b->actor_ = nullptr;
      }
    }
  }
  impl_->actors.clear();
}

void PhysicsWorld::SetGravity(const Vector3& g) {
  impl_->settings.gravity = g;
  impl_->world->setGravity(ToBt(g));
  for (Actor* a : impl_->live)
    if (a->body && a->body->useGravity_) {
      a->main->setGravity(ToBt(g));
      a->main->activate(true);
    }
}

void PhysicsWorld::SetLayersTouch(int layerA, int layerB, bool touch) {
  if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) {
    Log::ErrorF("Physics layers {} and {}: layers are 0 to {}.", layerA, layerB, kLayerCount - 1);
    return;
  }
  auto set = [&](int row, int bit) {
    if (touch)
      impl_->layerMasks[row] |= 1u << bit;
    else
      impl_->layerMasks[row] &= ~(1u << bit);
  };
  set(layerA, layerB);
  set(layerB, layerA);
  // Pairs already found were filtered with the old matrix.
  for (size_t i = 0; i < impl_->live.size(); ++i) Invalidate(*impl_->live[i]);
}

bool PhysicsWorld::LayersTouch(int layerA, int layerB) const {
  if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) return false;
  return (impl_->layerMasks[layerA] >> layerB) & 1u;
}

PhysicsStats PhysicsWorld::stats() const {
  return {impl_->world->getNumCollisionObjects() + impl_->flyingCount, impl_->allocated,
          static_cast<int>(impl_->previous.size()), impl_->flyingCount,
          impl_->world->getPairCache()->getNumOverlappingPairs(), impl_->dispatcher.getNumManifolds(),
          impl_->dispatcher.waiting};
}

// ---------------------------------------------------------------------------------------------
// 3. Components joining and leaving. Changes take the object out of Bullet at once (so nothing
// touches a disabled collider) and rebuild it at the start of the next step.

void PhysicsWorld::Invalidate(Actor& a) {
  impl_->RemoveFromWorld(a);
  a.dirty = true;
  impl_->MakeLive(a);
}

void PhysicsWorld::Attach(Collider& c) {
  Actor& a = impl_->ActorFor(c.gameObject());
  if (!c.home_) {
    c.home_ = &a;
    c.world_ = this;
    ++a.refs;
  }
  c.actor_ = &a;
  c.serial_ = impl_->nextSerial++;
  if (impl_->nextSerial == 0) impl_->nextSerial = 1;
  Invalidate(a);
  a.colliders.push_back(&c);
}

void PhysicsWorld::Detach(Collider& c) {
  Actor& a = *c.actor_;
  Invalidate(a);
  a.colliders.erase(std::find(a.colliders.begin(), a.colliders.end(), &c));
  c.actor_ = nullptr;
  c.serial_ = 0;
}

void PhysicsWorld::Release(Collider& c) {
  if (c.actor_) Detach(c);
  Actor* home = std::exchange(c.home_, nullptr);
  if (c.triggerObject_) --impl_->allocated;
  if (home && --home->refs == 0) impl_->DestroyActor(*home);
}

void PhysicsWorld::Attach(Rigidbody& b) {
  Actor& a = impl_->ActorFor(b.gameObject());
  if (a.body && a.body != &b) {
    Log::ErrorF("\"{}\" has two enabled Rigidbody components; the second one is ignored.", b.gameObject().name());
    return;
  }
  if (!b.home_) {
    b.home_ = &a;
    b.world_ = this;
    ++a.refs;
  }
  b.actor_ = &a;
  a.body = &b;
  Invalidate(a);
  a.main->setLinearVelocity(ToBt(b.pendingVelocity_));
  a.main->setAngularVelocity(ToBt(b.pendingAngularVelocity_));
  ApplyBodySettings(a);
}

void PhysicsWorld::Detach(Rigidbody& b) {
  Actor& a = *b.actor_;
  Invalidate(a);
  // A body that comes back (a pooled object reused) starts at rest.
  a.main->setLinearVelocity(btVector3(0, 0, 0));
  a.main->setAngularVelocity(btVector3(0, 0, 0));
  a.main->clearForces();
  b.pendingVelocity_ = Vector3(0);
  b.pendingAngularVelocity_ = Vector3(0);
  a.body = nullptr;
  b.actor_ = nullptr;
  ApplyBodySettings(a);
}

void PhysicsWorld::Release(Rigidbody& b) {
  if (b.actor_) Detach(b);
  Actor* home = std::exchange(b.home_, nullptr);
  if (home && --home->refs == 0) impl_->DestroyActor(*home);
}

void PhysicsWorld::ApplyBodySettings(Actor& a) { impl_->ApplyBodySettings(a); }

// ---------------------------------------------------------------------------------------------
// 4. Building an object's Bullet objects

namespace {
// Puts a shape of type S into `slot`: a new one, or, when `inPlace`, the same object given the new
// sizes (every pointer to it stays good: bodies, compounds and Bullet's pairs keep using it).
template <typename S, typename... Args>
S& PutShape(std::unique_ptr<btCollisionShape>& slot, bool inPlace, Args... args) {
  if (!inPlace) {
    slot = std::make_unique<S>(args...);
  } else {
    *static_cast<S*>(slot.get()) = S(args...);
  }
  return *static_cast<S*>(slot.get());
}
}  // namespace

void PhysicsWorld::Impl::BuildShape(Collider& c, const Vector3& scale, bool inPlace) {
  const Vector3 s = glm::max(glm::abs(scale), Vector3(1e-4f));
  std::unique_ptr<btCollisionShape>& slot = c.bulletShape_;
  switch (c.kind_) {
    case ColliderShape::Box: {
      const Vector3 half = glm::max(c.size_ * s * 0.5f, Vector3(1e-4f));
      btBoxShape& box = PutShape<btBoxShape>(slot, inPlace, ToBt(half));
      const float smallest = std::min({half.x, half.y, half.z});
      if (smallest < 2 * box.getMargin()) box.setMargin(smallest * 0.5f);  // thin boxes keep their size
      break;
    }
    case ColliderShape::Sphere:
      PutShape<btSphereShape>(slot, inPlace, std::max(c.radius_ * std::max({s.x, s.y, s.z}), 1e-4f));
      break;
    case ColliderShape::Capsule: {
      const int axis = c.direction_;
      const float cross = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
      const float r = std::max(c.radius_ * cross, 1e-4f);
      const float cylinder = std::max(c.height_ * s[axis] - 2 * r, 0.f);
      if (axis == 0)
        PutShape<btCapsuleShapeX>(slot, inPlace, r, cylinder);
      else if (axis == 2)
        PutShape<btCapsuleShapeZ>(slot, inPlace, r, cylinder);
      else
        PutShape<btCapsuleShape>(slot, inPlace, r, cylinder);
      break;
    }
  }
  c.builtScale_ = scale;
  c.shapeDirty_ = false;
  if (c.triggerObject_) c.triggerObject_->setCollisionShape(c.bulletShape_.get());
}

// Whether the collider's Bullet shape exists and is of the kind its settings call for, so it can
// take new sizes in place (a pooled clone enabled at another scale reuses its shape). The object is
// out of the world while this is asked.
bool PhysicsWorld::Impl::SameShapeKind(const Collider& c) {
  const btCollisionShape* shape = c.bulletShape_.get();
  if (!shape) return false;
  switch (c.kind_) {
    case ColliderShape::Box: return shape->getShapeType() == BOX_SHAPE_PROXYTYPE;
    case ColliderShape::Sphere: return shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    case ColliderShape::Capsule:
      return shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE &&
             static_cast<const btCapsuleShape*>(shape)->getUpAxis() == c.direction_;
  }
  return false;
}

// A new scale on a body or a moving collider (a tweened size): the shapes take their new sizes in
// place and the object stays in the world with its proxies, pairs and contacts, so scaling
// allocates nothing. Returns false when a rebuild is needed instead (a changed shape setting, or a
// compound body, whose child tree is laid out anew).
bool PhysicsWorld::Impl::Rescale(Actor& a, const Vector3& scale) {
  if (a.solids.size() > 1) return false;
  for (const Collider* c : a.colliders)
    if (!SameShapeKind(*c)) return false;
  for (Collider* c : a.colliders) BuildShape(*c, scale, /*inPlace=*/true);
  if (a.solids.size() == 1) {
    a.offset.setOrigin(ToBt(a.solids.front()->center_ * scale));
    a.main->getCollisionShape()->calculateLocalInertia(1, a.unitInertia);
  }
  // The new size changes the inertia only: the body's other settings stand as they were applied
  // (a body that is not dynamic has none that depend on it).
  if (a.motion == Motion::Dynamic) {
    // A packed body flies without turning, so nothing reads its inertia until it is unpacked: it
    // takes the new one then (a copied bullet's size tween resizes it every step).
    if (a.flight >= 0)
      a.inertiaDue = true;
    else
      ApplyInertia(a);
    Wake(a);
  }
  a.seenScale = scale;
  a.teleport = true;  // placed at its new size as a rebuild places it, not swept from the old one
  return true;
}

void PhysicsWorld::Impl::ApplyInertia(Actor& a) {
  a.inertiaDue = false;
  if (!a.body) return;  // its body is going: the rebuild sets what it needs
  btRigidBody& m = *a.main;
  m.setMassProps(a.body->mass_, a.unitInertia * a.body->mass_);
  m.updateInertiaTensor();
}

void PhysicsWorld::Impl::Flush(Actor& a) {
  RemoveFromWorld(a);
  a.dirty = false;
  if (a.colliders.empty() && !a.body) {
    MakeNotLive(a);
    return;
  }
  SceneObject& object = *a.object;
  Transform& t = object.transform();
  const Vector3 position = t.position();
  const Quaternion rotation = t.rotation();
  const Vector3 scale = t.lossyScale();
  a.layer = a.seenLayer = object.layer();
  if (a.layer < 0 || a.layer >= kLayerCount) {
    Log::ErrorF("\"{}\" is on layer {}; physics layers are 0 to {}, so it uses layer 0.", object.name(), a.layer,
                kLayerCount - 1);
    a.layer = 0;
  }

  // Shapes: one solid collider is the body's shape itself (offset by its centre); several make a
  // compound around the object's origin.
  a.solids.clear();
  for (Collider* c : a.colliders) {
    if (c->shapeDirty_ || c->builtScale_ != scale) BuildShape(*c, scale, SameShapeKind(*c));
    c->childIndex_ = -1;
    if (!c->isTrigger_) {
      c->childIndex_ = static_cast<int>(a.solids.size());
      a.solids.push_back(c);
    }
  }
  btCollisionShape* shape = &emptyShape;
  a.offset.setIdentity();
  a.compound.reset();
  if (a.solids.size() == 1) {
    shape = a.solids.front()->bulletShape_.get();
    a.offset.setOrigin(ToBt(a.solids.front()->center_ * scale));
  } else if (a.solids.size() > 1) {
    a.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(a.solids.size()));
    for (Collider* c : a.solids)
      a.compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(c->center_ * scale)),
                                c->bulletShape_.get());
    shape = a.compound.get();
  }
  a.main->setCollisionShape(shape);
  if (a.solids.empty())
    a.unitInertia = btVector3(0.1f, 0.1f, 0.1f);  // a shapeless body turns like a unit sphere
  else
    shape->calculateLocalInertia(1, a.unitInertia);

  ApplyBodySettings(a);

  const btTransform pose = Placement(position, rotation);
  a.main->setWorldTransform(pose * a.offset);
  a.main->setInterpolationWorldTransform(pose * a.offset);
  if (a.body || !a.solids.empty()) {
    world->addRigidBody(a.main.get(), int(1u << a.layer), int(layerMasks[a.layer]));
    a.mainInWorld = true;
    ApplyBodySettings(a);  // adding resets gravity and activation
  }
  PlaceTriggers(a, pose, scale, /*teleport=*/true);
  for (Collider* c : a.colliders) {
    if (!c->isTrigger_) continue;
    btRigidBody& trig = *c->triggerObject_;
    world->addRigidBody(&trig, int(1u << a.layer), int(layerMasks[a.layer]));
    c->triggerInWorld_ = true;
    if (a.triggerMotion == Motion::Kinematic) trig.forceActivationState(DISABLE_DEACTIVATION);
  }

  a.teleport = false;
  a.seenScale = scale;
  a.lastPosition = position;
  a.lastRotation = rotation;
  a.seenChange = t.changeCount();
}

void PhysicsWorld::Impl::PlaceTriggers(Actor& a, const btTransform& pose, const Vector3& scale, bool teleport) {
  for (Collider* c : a.colliders) {
    if (!c->isTrigger_) continue;
    if (!c->triggerObject_) {
      btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c->bulletShape_.get());
      c->triggerObject_ = std::make_unique<btRigidBody>(info);
      c->triggerObject_->setUserPointer(c);
      c->triggerObject_->setUserIndex(physics_detail::kRoleTrigger);
      c->triggerObject_->setUserIndex2(-1);
      c->triggerObject_->setUserIndex3(-1);
      ++allocated;
    }
    btRigidBody& trig = *c->triggerObject_;
    if (!c->triggerInWorld_) {
      int flags = btCollisionObject::CF_NO_CONTACT_RESPONSE;
      flags |= a.triggerMotion == Motion::Static ? btCollisionObject::CF_STATIC_OBJECT
                                                 : btCollisionObject::CF_KINEMATIC_OBJECT;
      trig.setCollisionFlags(flags);
    }
    const btTransform placed = pose * btTransform(btQuaternion::getIdentity(), ToBt(c->center_ * scale));
    trig.setWorldTransform(placed);
    if (teleport) trig.setInterpolationWorldTransform(placed);
  }
}

void PhysicsWorld::Impl::ApplyBodySettings(Actor& a) {
  Unpack(a);
  Rigidbody* b = a.body;
  a.motion = b ? (b->isKinematic_ ? Motion::Kinematic : Motion::Dynamic)
               : (a.movedByCode ? Motion::Kinematic : Motion::Static);
  a.triggerMotion = (b || a.movedByCode) ? Motion::Kinematic : Motion::Static;
  btRigidBody& m = *a.main;

  // setMassProps rewrites the static flag, so the motion flags come after it.
  if (a.motion == Motion::Dynamic)
    m.setMassProps(b->mass_, a.unitInertia * b->mass_);
  else
    m.setMassProps(0, btVector3(0, 0, 0));
  int flags = m.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (a.motion == Motion::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
  if (a.motion == Motion::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  m.setCollisionFlags(flags);
  m.updateInertiaTensor();
  m.setFlags(m.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);  // no gyroscopic effects

  if (b) {
    m.setDamping(1 - std::exp(-b->drag_), 1 - std::exp(-b->angularDrag_));
    const auto c = b->constraints_;
    using RC = RigidbodyConstraints;
    m.setLinearFactor(btVector3(Has(c, RC::FreezePositionX) ? 0 : 1, Has(c, RC::FreezePositionY) ? 0 : 1,
                                Has(c, RC::FreezePositionZ) ? 0 : 1));
    m.setAngularFactor(btVector3(Has(c, RC::FreezeRotationX) ? 0 : 1, Has(c, RC::FreezeRotationY) ? 0 : 1,
                                 Has(c, RC::FreezeRotationZ) ? 0 : 1));
    if (b->useGravity_) {
      m.setFlags(m.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      m.setGravity(ToBt(settings.gravity));
    } else {
      m.setFlags(m.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      m.setGravity(btVector3(0, 0, 0));
    }
  } else {
    m.setDamping(0, 0);
    m.setLinearFactor(btVector3(1, 1, 1));
    m.setAngularFactor(btVector3(1, 1, 1));
  }

  Wake(a);
}

void PhysicsWorld::Impl::Wake(Actor& a) {
  btRigidBody& m = *a.main;
  if (a.motion == Motion::Kinematic || (a.motion == Motion::Dynamic && !settings.allowSleeping)) {
    m.forceActivationState(DISABLE_DEACTIVATION);
  } else if (a.motion == Motion::Dynamic) {
    if (m.getActivationState() == DISABLE_DEACTIVATION || m.getActivationState() == ISLAND_SLEEPING)
      m.forceActivationState(ACTIVE_TAG);
    m.activate(true);
  }
}

// ---------------------------------------------------------------------------------------------
// 5. The step

void PhysicsWorld::OnPhysicsStep(float dt) {
  Impl& w = *impl_;
  // Rebuilds first: a rebuild of an object with nothing enabled drops it from the list.
  for (size_t i = 0; i < w.live.size();) {
    Actor* a = w.live[i];
    if (a->dirty) w.Flush(*a);
    if (i < w.live.size() && w.live[i] == a) ++i;
  }
  w.flightCandidates.clear();
  w.flyerLayers = 0;
  for (Actor* a : w.live) {
    w.PushMoved(*a);
    // A body that may no longer fly free (it turned, felt a force, wants to sleep...) rejoins
    // Bullet before the step, so Bullet moves it as it always would. A packed body has been
    // left alone since it last qualified (anything else unpacks it).
    a->mayFly = a->flight >= 0 || ((a->mainInWorld || a->flying) && w.CanFly(*a));
    if (a->flying && !a->mayFly) w.Land(*a);
    if (a->mayFly) {
      w.flightCandidates.push_back(a);
      w.flyerLayers |= 1u << a->layer;
    }
  }

  if (w.tree) w.tree->NoteMovingLayers();
  w.pairs.clear();  // the step records trigger pairs here
  if (dt != w.stepDt && w.tree) w.tree->NoteEverythingChanged();  // the look aheads went by the old step
  w.stepDt = dt;
  w.world->stepSimulation(dt, 0, dt);
  if (!w.flyers.empty() || !w.flights.empty()) w.FlyOn(dt);
  w.flyers.clear();

  for (Actor* a : w.live) {
    if (a->motion != Motion::Dynamic || !(a->mainInWorld || a->flying)) continue;
    if (a->flight >= 0) {
      w.WriteBackPacked(*a);
      continue;
    }
    w.WriteBack(*a);
    if (a->flying && w.MayPack(*a)) w.Pack(*a);
  }

  w.CollectPairs();
  if (w.pairCache) w.pairCache->ShrinkIfSparse();
  w.Dispatch();
}

namespace {
// Equal to the bit: a -0 is not a 0 here, as Bullet's later sums can tell them apart.
bool SameBits(const btMatrix3x3& a, const btMatrix3x3& b) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (std::bit_cast<std::uint32_t>(a[r][c]) != std::bit_cast<std::uint32_t>(b[r][c])) return false;
  return true;
}

// The squared speed under which Bullet would start a body that does not turn towards sleep; -1
// for one that never sleeps.
btScalar AwakeSpeed2(const btRigidBody& m) {
  const btScalar linear = m.getLinearSleepingThreshold(), angular = m.getAngularSleepingThreshold();
  // Bullet counts towards sleep only while both speeds are under their thresholds; a packed body
  // does not turn, so its angular speed is under any threshold above zero.
  if (m.getActivationState() == DISABLE_DEACTIVATION || !(angular * angular > 0)) return -1;
  return linear * linear;
}
}  // namespace

// Pushes a transform that code changed since the last sync into Bullet.
void PhysicsWorld::Impl::PushMoved(Actor& a) {
  Transform& t = a.object->transform();
  if (t.changeCount() == a.seenChange && a.object->layer() == a.seenLayer) return;
  const Vector3 scale = t.lossyScale();
  const bool moving = a.body || a.movedByCode;
  const bool sameLayer = a.object->layer() == a.seenLayer;
  const bool resized = scale != a.seenScale;
  // (Rescale gives a packed body its new size and inertia and leaves its record alone.)
  if (!sameLayer || !moving || (resized && !Rescale(a, scale))) {
    // A new layer, a static collider that starts moving, or new sizes that need new shapes: rebuild.
    if (!a.body) a.movedByCode = true;
    RemoveFromWorld(a);
    Flush(a);
    return;
  }
  const Vector3 position = t.position();
  const Quaternion rotation = t.rotation();
  const btTransform pose = Placement(position, rotation);
  // A packed body that code moved or resized without turning it (a copied bullet's size tween, a
  // wrap to the start) stays packed: its record takes the new origin and size.
  if (a.flight >= 0 && !SameBits(pose.getBasis(), a.main->getWorldTransform().getBasis())) Unpack(a);
  if (a.mainInWorld || a.flying) {
    btRigidBody& m = *a.main;
    const btTransform placed = pose * a.offset;
    if (a.flight >= 0) {
      FlightState& f = flights[static_cast<size_t>(a.flight)];
      f.origin = placed.getOrigin();  // the interpolation placement follows at the unpacking
      f.extent = m.getCollisionShape()->getMargin();
      a.clearSteps = 0;
    } else {
      m.setWorldTransform(placed);
      // A kinematic body's velocity comes from its last and new placement, unless it teleports.
      if (a.motion == Motion::Dynamic || a.teleport) m.setInterpolationWorldTransform(placed);
    }
    if (a.motion == Motion::Dynamic) m.activate(true);
    if (a.flight >= 0) {
      // Its wake-up may have made it one that would start towards sleep at its speed.
      FlightState& f = flights[static_cast<size_t>(a.flight)];
      f.awakeSpeed2 = AwakeSpeed2(m);
      if (f.velocity.length2() < f.awakeSpeed2) Unpack(a);
    }
  }
  PlaceTriggers(a, pose, scale, a.teleport);
  a.teleport = false;
  a.lastPosition = position;
  a.lastRotation = rotation;
  a.seenChange = t.changeCount();
}

// Writes a simulated body's placement back to its transform.
void PhysicsWorld::Impl::WriteBack(Actor& a) {
  btRigidBody& m = *a.main;
  if (!m.isActive()) return;
  const btTransform pose = m.getWorldTransform() * a.offset.inverse();
  const Vector3 position = FromBt(pose.getOrigin());
  const Quaternion rotation = FromBt(pose.getRotation());
  Transform& t = a.object->transform();
  const bool moved = position != a.lastPosition;
  const bool turned = std::abs(glm::dot(rotation, a.lastRotation)) < 1.f - 1e-7f;
  if (!moved && !turned) return;
  if (turned) t.SetRotation(rotation);
  if (moved) t.SetPosition(position);
  // A clean transform hears its ancestors' later moves (a dirty one does not count them).
  if (a.object->parent()) t.localToWorld();
  a.lastPosition = position;
  a.lastRotation = rotation;
  a.seenChange = t.changeCount();
  if (a.colliders.size() > a.solids.size()) PlaceTriggers(a, pose, a.seenScale, false);
}

// ---------------------------------------------------------------------------------------------
// 6. Touching pairs and events

// Adds the solid pairs with contact points to the trigger pairs the step recorded.
void PhysicsWorld::Impl::CollectPairs() {
  const int count = dispatcher.getNumManifolds();
  btPersistentManifold** manifolds = dispatcher.getInternalManifoldPointer();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = manifolds[i];
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const int scan = (IsCompound(o0) || IsCompound(o1)) ? points : 1;
    for (int j = 0; j < scan; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      Collider* c0 = ColliderOf(o0, p.m_index0);
      Collider* c1 = ColliderOf(o1, p.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      AddPair(c0, c1, m, j);
    }
  }
  for (physics_detail::CrowdPairAlgorithm* p : crowd.touching) {
    physics_detail::CrowdPairAlgorithm::Colliders& c = p->colliders;
    if (!c.key) {
      Collider* c0 = ColliderOf(p->body0(), -1);
      Collider* c1 = ColliderOf(p->body1(), -1);
      if (!c0 || !c1 || c0 == c1) continue;
      AddPair(c0, c1, nullptr, 0, p);
      c = {pairs.back().key, pairs.back().a, pairs.back().b, pairs.back().aIsBody0};
      continue;
    }
    pairs.push_back({c.key, c.a, c.b, nullptr, p, 0, c.aIsBody0});
  }
  std::sort(pairs.begin(), pairs.end(), [](const PairRecord& x, const PairRecord& y) { return x.key < y.key; });

  // New pairs: touching now and not after the last step.
  current.clear();
  events.clear();
  size_t old = 0;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const PairRecord& r = pairs[i];
    if (!current.empty() && current.back() == r.key) continue;
    current.push_back(r.key);
    while (old < previous.size() && previous[old] < r.key) ++old;
    if (old < previous.size() && previous[old] == r.key) continue;
    PendingEvent e{r.a, r.b, r.a->serial_, r.b->serial_, !r.manifold && !r.crowd, Vector3(0), Vector3(0)};
    if (r.manifold || r.crowd) {
      const btManifoldPoint* p = r.manifold ? &r.manifold->getContactPoint(r.point) : nullptr;
      const Vector3 normal = FromBt(p ? p->m_normalWorldOnB : r.crowd->normalOnB());  // from body 1 towards body 0
      e.point = FromBt(p ? p->getPositionWorldOnB() : r.crowd->pointOnB());
      e.normalOnA = r.aIsBody0 ? normal : -normal;
    }
    events.push_back(e);
  }
  previous.swap(current);
}

void PhysicsWorld::Impl::Dispatch() {
  // Handlers may add pairs' objects, so the list is walked by index; it is not touched by them.
  for (size_t i = 0; i < events.size(); ++i) {
    const PendingEvent e = events[i];
    Deliver(e, true);
    Deliver(e, false);
  }
  events.clear();
}

void PhysicsWorld::Impl::Deliver(const PendingEvent& e, bool toA) {
  Collider* self = toA ? e.a : e.b;
  Collider* other = toA ? e.b : e.a;
  const std::uint32_t selfSerial = toA ? e.serialA : e.serialB;
  const std::uint32_t otherSerial = toA ? e.serialB : e.serialA;
  auto stillOn = [&] { return Live(self, selfSerial) && Live(other, otherSerial); };
  if (!stillOn()) return;
  const auto& components = self->gameObject().components();
  const size_t n = components.size();  // components added by a handler hear the next pair
  Collision collision;
  if (!e.trigger) {
    collision.thisCollider = self;
    collision.collider = other;
    collision.rigidbody = other->attachedRigidbody();
    collision.point = e.point;
    collision.normal = toA ? e.normalOnA : -e.normalOnA;
  }
  for (size_t i = 0; i < n; ++i) {
    Component* c = components[i].get();
    if (!c->isActiveAndEnabled() || c->doomed()) continue;
    const ComponentHooks& hooks = c->hooks();
    if (e.trigger) {
      if (!(hooks.mask & kHookTriggerEnter)) continue;
      hooks.triggerEnter(c, *other);
    } else {
      if (!(hooks.mask & kHookCollisionEnter)) continue;
      hooks.collisionEnter(c, collision);
    }
    if (!stillOn()) return;  // a handler switched one of the two off: the rest hears nothing
  }
}

}  // namespace engine

namespace engine {

// ---------------------------------------------------------------------------------------------
// 7. Free flight. Most bullets spend their life flying straight through open air, and Bullet's
// work for each (bounds, tree updates, islands, the solver's bookkeeping) then changes nothing
// but the position. Such a body leaves Bullet while nothing solid it may touch is within contact
// distance at the start of a step; the world then does what Bullet would have: tests it against
// the triggers near it (the same overlap test as the near callback) and moves it on by the same
// integration. The moment anything solid comes near, or it stops qualifying, it rejoins Bullet,
// before Bullet looks at its contacts, so contact and collision events come from Bullet as before.
// From its second step out a flying body flies packed (see FlightState): the passes over thousands
// of bullets then read one cache line each, not a Bullet body's twelve.

namespace {
// Beyond Bullet's own contact margin on each box, so nothing that could make a contact point
// this step is missed.
constexpr btScalar kFlightClearance = 0.05f;

// How far ahead a packed body's test looks along its velocity, in steps: one walk of the tree
// then answers for the steps after it until the body comes near a box of a layer it may touch.
constexpr int kClearLookAhead = 16;

// The first step (from 0, in fractions) at which [boxLo, boxHi], moved by `step` each step,
// overlaps [lo, hi]; a large number when it never does going forwards.
btScalar FirstOverlap(const btVector3& boxLo, const btVector3& boxHi, const btVector3& step, const btVector3& lo,
                      const btVector3& hi) {
  btScalar enter = 0, leave = BT_LARGE_FLOAT;
  for (int axis = 0; axis < 3; ++axis) {
    const btScalar d = step[axis];
    if (d == 0) {
      if (boxLo[axis] > hi[axis] || boxHi[axis] < lo[axis]) return BT_LARGE_FLOAT;
      continue;
    }
    btScalar from = (lo[axis] - boxHi[axis]) / d, to = (hi[axis] - boxLo[axis]) / d;
    if (d < 0) std::swap(from, to);
    enter = std::max(enter, from);
    leave = std::min(leave, to);
  }
  return enter <= leave ? enter : BT_LARGE_FLOAT;
}

template <typename Visit>
bool WalkTree(const btDbvtNode* node, const btDbvtVolume& box, Visit& visit) {
  if (!node || !Intersect(node->volume, box)) return true;
  if (node->isleaf()) return visit(node);
  return WalkTree(node->childs[0], box, visit) && WalkTree(node->childs[1], box, visit);
}
}  // namespace

// What a body needs to fly free: one sphere, dynamic, awake, nothing acting on it but its own
// velocity (no gravity, forces, drag or spin), so Bullet's step would move it in a straight line.
bool PhysicsWorld::Impl::CanFly(const Actor& a) const {
  if (!world->listener || !a.body || a.motion != Motion::Dynamic) return false;
  if (a.colliders.size() != 1 || a.solids.size() != 1 || a.solids.front()->kind_ != ColliderShape::Sphere) return false;
  const btRigidBody& m = *a.main;
  const int state = m.getActivationState();
  if (state != ACTIVE_TAG && state != DISABLE_DEACTIVATION) return false;
  if (!(m.getFlags() & BT_DISABLE_WORLD_GRAVITY) || !m.getGravity().isZero()) return false;
  if (m.getLinearDamping() != 0 || !m.getAngularVelocity().isZero()) return false;
  if (!m.getTotalForce().isZero() || !m.getTotalTorque().isZero()) return false;
  return m.getCcdMotionThreshold() == 0 && m.getNumConstraintRefs() == 0;
}

// Whether nothing solid the body may touch is near it; the triggers it overlaps go to `found`.
// Reads the broadphase only (its boxes are up to date for the step).
bool PhysicsWorld::Impl::ClearToFly(Actor& a, std::vector<PairRecord>& found) const {
  // Flying bodies are not in the broadphase: one that may touch another flying body's layer
  // stays in Bullet.
  if (layerMasks[a.layer] & flyerLayers) return false;
  const int group = int(1u << a.layer);
  const int mask = int(layerMasks[a.layer]);
  const FlightState* packed = a.flight >= 0 ? &flights[static_cast<size_t>(a.flight)] : nullptr;
  // A packed body moves by its velocity each step, so an earlier look ahead may still answer.
  const std::uint32_t changes = layerChanges[static_cast<size_t>(a.layer)];
  if (packed && a.clearSteps > 0 && a.clearChanges == changes) {
    --a.clearSteps;
    return true;
  }
  a.clearSteps = 0;
  btVector3 lo, hi;
  if (packed) {
    // A sphere's bounds, as Bullet's sphere gives them.
    const btVector3 extent(packed->extent, packed->extent, packed->extent);
    lo = packed->origin - extent;
    hi = packed->origin + extent;
  } else {
    a.main->getCollisionShape()->getAabb(a.main->getWorldTransform(), lo, hi);
  }
  const btScalar pad = gContactBreakingThreshold + kFlightClearance;
  lo -= btVector3(pad, pad, pad);
  hi += btVector3(pad, pad, pad);
  // A packed body's walk also covers its boxes over the next steps, each a little larger for the
  // rounding of the positions the steps will add up; this step's answer comes from its own box.
  btVector3 step(0, 0, 0), nearLo = lo, nearHi = hi, aheadLo = lo, aheadHi = hi;
  if (packed) {
    step = packed->velocity * stepDt;
    const btVector3 far = step * btScalar(kClearLookAhead);
    const btScalar slack = btScalar(1e-3) + btScalar(1e-5) * (packed->origin.absolute() + far.absolute()).maxAxis();
    nearLo -= btVector3(slack, slack, slack);
    nearHi += btVector3(slack, slack, slack);
    aheadLo = nearLo;
    aheadHi = nearHi;
    aheadLo.setMin(nearLo + far);
    aheadHi.setMax(nearHi + far);
  }
  bool clear = true, near = false;
  int clearAhead = kClearLookAhead;  // steps after this one known clear
  auto visit = [&](const btDbvtNode* leaf) {
    const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
    if (!(proxy->m_collisionFilterGroup & mask) || !(group & proxy->m_collisionFilterMask)) return true;
    if (!TestAabbAgainstAabb2(aheadLo, aheadHi, proxy->m_aabbMin, proxy->m_aabbMax)) return true;
    if (!TestAabbAgainstAabb2(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax)) {
      // Ahead: the steps before the first that may reach it stay clear (one less for rounding).
      const btScalar first = FirstOverlap(nearLo, nearHi, step, proxy->m_aabbMin, proxy->m_aabbMax);
      clearAhead = std::min(clearAhead, static_cast<int>(std::ceil(std::min(first, btScalar(kClearLookAhead + 2)))) - 2);
      return true;
    }
    near = true;
    const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const ObjectInfo info = Info(other);
    if (info.actor == &a || !info.solid) return true;
    if (!info.trigger) {
      clear = false;
      return false;
    }
    // The overlap test reads the body's placement: a packed body's is brought up to date first
    // (only this thread touches this body).
    if (packed) a.main->getWorldTransform().setOrigin(packed->origin);
    TouchTrigger(other, a.main.get(), found);  // the pair's order in Bullet: the older object first
    return true;
  };
  // The moving set is walked only when it holds a layer the body touches (bullets that touch only
  // walls and triggers skip the crowd and the bullets resting against walls).
  const btDbvtVolume box = btDbvtVolume::FromMM(aheadLo, aheadHi);
  if (WalkTree(tree->m_sets[1].m_root, box, visit) && (mask & tree->movingGroups()))
    WalkTree(tree->m_sets[0].m_root, box, visit);
  if (packed && !near && clearAhead > 0) {
    a.clearSteps = static_cast<std::uint8_t>(clearAhead);
    a.clearChanges = changes;
  }
  return clear;
}

// Called by Bullet between its start-of-step bounds update and its pair search: bodies clear of
// everything solid leave Bullet (their trigger pairs recorded here instead of by the near
// callback), flying bodies that something solid came near rejoin it. The tests only read the
// broadphase and the candidates' own state, so they are shared out between threads; the changes
// follow in the candidates' order.
void PhysicsWorld::Impl::BoundsUpdated() {
  // The candidates were listed before the step, in the order of `live`.
  const int count = static_cast<int>(flightCandidates.size());
  clearToFly.assign(flightCandidates.size(), 0);
  for (auto bits = flyerLayers; bits; bits &= bits - 1) {
    const int layer = std::countr_zero(bits);
    layerChanges[static_cast<size_t>(layer)] = tree->ChangesOf(int(layerMasks[layer]));
  }
  const bool shared = workers && count >= 256;
  const int parts = shared ? PartsFor(count, workers->threads()) : 1;
  flightPairs.resize(static_cast<size_t>(parts));
  auto test = [&](int part, int begin, int end) {
    std::vector<PairRecord>& found = flightPairs[static_cast<size_t>(part)];
    found.clear();
    for (int i = begin; i < end; ++i) {
      const size_t before = found.size();
      clearToFly[static_cast<size_t>(i)] = ClearToFly(*flightCandidates[static_cast<size_t>(i)], found);
      if (!clearToFly[static_cast<size_t>(i)]) found.resize(before);  // Bullet tests its triggers
    }
  };
  if (shared)
    workers->Run(count, test, parts);
  else
    test(0, 0, count);

  flyers.clear();
  for (int i = 0; i < count; ++i) {
    Actor* a = flightCandidates[static_cast<size_t>(i)];
    if (clearToFly[static_cast<size_t>(i)]) {
      if (a->mainInWorld) TakeOff(*a);
      if (a->flight < 0) flyers.push_back(a);  // packed ones fly on from their slots
    } else if (a->flying) {
      Land(*a);
      // Bullet predicted every body's motion and bounds before this call: the same for this one.
      btRigidBody& m = *a->main;
      m.applyDamping(stepDt);
      physics_detail::PredictMotion(m, stepDt, m.getInterpolationWorldTransform());
      world->updateSingleAabb(&m);
    }
  }
  for (const std::vector<PairRecord>& found : flightPairs) pairs.insert(pairs.end(), found.begin(), found.end());
}

void PhysicsWorld::Impl::Land(Actor& a) {
  Unpack(a);
  a.flying = false;
  --flyingCount;
  tree->keepId = a.flightId;
  world->addRigidBody(a.main.get(), int(1u << a.layer), int(layerMasks[a.layer]));
  a.mainInWorld = true;
}

void PhysicsWorld::Impl::TakeOff(Actor& a) {
  a.flightId = a.main->getBroadphaseHandle()->m_uniqueId;
  world->removeRigidBody(a.main.get());
  a.mainInWorld = false;
  a.flying = true;
  ++flyingCount;
}

// After Bullet's step: flying bodies move as Bullet's integration and activation update would
// have moved them. Each touches only its own body.
void PhysicsWorld::Impl::FlyOn(float dt) {
  auto fly = [&](int, int begin, int end) {
    btTransform next;
    for (int i = begin; i < end; ++i) {
      btRigidBody& m = *flyers[static_cast<size_t>(i)]->main;
      m.setHitFraction(1.f);
      physics_detail::PredictMotion(m, dt, next);
      m.proceedToTransform(next);
      m.updateDeactivation(dt);
      if (m.wantsSleeping()) {
        if (m.getActivationState() == ACTIVE_TAG) m.setActivationState(WANTS_DEACTIVATION);
      } else if (m.getActivationState() != DISABLE_DEACTIVATION) {
        m.setActivationState(ACTIVE_TAG);
      }
    }
  };
  const int count = static_cast<int>(flyers.size());
  if (workers && count >= 256)
    workers->Run(count, fly);
  else
    fly(0, 0, count);
  // Packed bodies: the same move (PredictMotion's for a body that does not turn). Their activation
  // needs nothing: awake and fast, each step would leave it as it is.
  for (FlightState& f : flights) {
    f.origin = f.origin + f.velocity * dt;
    f.flown = f.velocity;
  }
}

// Packing: a body that flew this step through its Bullet body flies on packed from the next,
// while it qualifies as it did and nothing reaches for its body. It must not be offset from its
// object (its placement is then its body's origin) and must stay awake whatever the step: already
// at no time towards sleep, and fast enough (or never sleeping) that Bullet would keep it so.
bool PhysicsWorld::Impl::MayPack(const Actor& a) const {
  const btRigidBody& m = *a.main;
  if (!a.offset.getOrigin().isZero() || m.getDeactivationTime() != 0) return false;
  return m.getLinearVelocity().length2() >= AwakeSpeed2(m);
}

void PhysicsWorld::Impl::Pack(Actor& a) {
  const btRigidBody& m = *a.main;
  a.flight = static_cast<int>(flights.size());
  flights.push_back({m.getWorldTransform().getOrigin(), m.getLinearVelocity(), m.getInterpolationLinearVelocity(), &a,
                     m.getCollisionShape()->getMargin(), AwakeSpeed2(m)});
}

// Writes a packed body's state back into its Bullet body, which then flies unpacked.
void PhysicsWorld::Impl::Unpack(Actor& a) {
  if (a.flight < 0) return;
  FlightState& f = flights[static_cast<size_t>(a.flight)];
  btRigidBody& m = *a.main;
  btTransform pose = m.getWorldTransform();
  pose.setOrigin(f.origin);
  m.setWorldTransform(pose);
  m.setInterpolationWorldTransform(pose);
  m.setLinearVelocity(f.velocity);
  m.setInterpolationLinearVelocity(f.flown);
  if (a.inertiaDue) ApplyInertia(a);
  FlightState& last = flights.back();
  last.actor->flight = a.flight;
  f = last;
  flights.pop_back();
  a.flight = -1;
  a.clearSteps = 0;
}

// Code sets a packed body's velocity: kept packed while the body stays awake at it (its wake-up
// would change nothing), else unpacked for Bullet's own handling.
bool PhysicsWorld::Impl::SetFlightVelocity(Actor& a, const btVector3& v) {
  FlightState& f = flights[static_cast<size_t>(a.flight)];
  if (v.length2() < f.awakeSpeed2) {
    Unpack(a);
    return false;
  }
  if (v != f.velocity) a.clearSteps = 0;
  f.velocity = v;
  return true;
}

// WriteBack for a packed body: it moves without turning and has no triggers (it has one collider).
void PhysicsWorld::Impl::WriteBackPacked(Actor& a) {
  const Vector3 position = FromBt(flights[static_cast<size_t>(a.flight)].origin);
  if (position == a.lastPosition) return;
  Transform& t = a.object->transform();
  t.SetPosition(position);
  if (a.object->parent()) t.localToWorld();
  a.lastPosition = position;
  a.seenChange = t.changeCount();
}

void PhysicsWorld::Unpack(Actor& a) { impl_->Unpack(a); }

Vector3 PhysicsWorld::VelocityOf(const Actor& a) const {
  if (a.flight >= 0) return FromBt(impl_->flights[static_cast<size_t>(a.flight)].velocity);
  return FromBt(a.main->getLinearVelocity());
}

bool PhysicsWorld::SetFlightVelocity(Actor& a, const Vector3& v) {
  return a.flight >= 0 && impl_->SetFlightVelocity(a, ToBt(v));
}

}  // namespace engine
