// Object pools: preloading, exhaustion, reuse of the oldest clone, the order of callbacks, the
// restored placement, and what despawning leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/pool/ObjectPool.h"
#include "engine/tween/TweenManager.h"
#include "tests/support/TestWorld.h"

using engine::ObjectPool;
using engine::SceneObject;
using engine::Vector3;
using testing_support::Recorder;
using testing_support::TestWorld;

namespace {

using Entries = std::vector<std::string>;

class Probe : public engine::Component, public engine::IPoolable {
 public:
  Recorder* rec = nullptr;
  std::string tagName;
  void Log(const char* what) { rec->Add(tagName + ":" + what); }
  void OnCreate() { Log("Create"); }
  void OnEnable() { Log("Enable"); }
  void OnDisable() { Log("Disable"); }
  void OnSpawn() override { Log("Spawn"); }
  void OnDespawn() override { Log("Despawn"); }
};

// Not poolable: must be left alone by the pool's callbacks.
struct Plain : engine::Component {};

// The recorder outlives the engine, whose teardown still disables the clones.
struct RecorderFirst {
  Recorder rec;
};

struct PoolWorld : RecorderFirst, TestWorld {
  int built = 0;
  // A bullet-like template: scaled, offset and turned at its root, with an active and an inactive child.
  engine::CodeTemplate bullet{"Bullet", [this](SceneObject& root) {
                                ++built;
                                root.transform().SetLocalScale({2, 2, 2});
                                root.transform().SetLocalPosition({0, 1, 0});
                                root.transform().SetLocalEulerAngles({0, 90, 0});
                                AddProbe(root, "root");
                                root.AddComponent<Plain>();
                                SceneObject* trail = root.scene().CreateObject("Trail", &root);
                                AddProbe(*trail, "trail");
                                SceneObject* spark = root.scene().CreateObject("Spark", &root);
                                spark->SetActive(false);
                                AddProbe(*spark, "spark");
                              }};

  void AddProbe(SceneObject& o, const char* tag) {
    auto* p = o.AddComponent<Probe>();
    p->rec = &rec;
    p->tagName = tag;
  }
  ObjectPool* MakePool(int preload, int capacity, bool reuseOldest = false) {
    return Create("Pool")->AddComponent<ObjectPool>(&bullet, preload, capacity, reuseOldest);
  }
  SceneObject* Spawn(ObjectPool* pool, SceneObject* parent = nullptr) {
    return pool->Spawn({0, 0, 0}, engine::math::Identity(), parent);
  }
};

const Entries kSpawnCalls{"root:Enable", "trail:Enable", "root:Spawn", "trail:Spawn", "spark:Spawn"};
const Entries kDespawnCalls{"root:Despawn", "trail:Despawn", "spark:Despawn", "root:Disable", "trail:Disable"};

Entries Concat(Entries a, const Entries& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST(ObjectPool, PreloadsAtCreationSoSpawningBuildsNothing) {
  PoolWorld w;
  ObjectPool* pool = w.MakePool(3, 3);
  EXPECT_EQ(w.built, 3);
  EXPECT_EQ(pool->parkedCount(), 3);
  EXPECT_EQ(pool->gameObject().children().size(), 3u);
  for (auto& clone : pool->gameObject().children()) EXPECT_FALSE(clone->activeSelf());
  // Each clone was created and enabled, then parked (the inactive child never woke).
  EXPECT_EQ(w.rec.With("root:").size(), 9u);
  EXPECT_EQ(w.rec.Count("spark:Create"), 0u);

  for (int i = 0; i < 3; ++i) EXPECT_NE(w.Spawn(pool), nullptr);
  EXPECT_EQ(w.built, 3);
  EXPECT_EQ(w.Spawn(pool), nullptr);  // exhausted, quietly
  EXPECT_EQ(pool->spawnedCount(), 3);
}

TEST(ObjectPool, GrowsUpToItsCapacityThenGivesNothingUntilADespawn) {
  PoolWorld w;
  engine::LogCapture log;
  ObjectPool* pool = w.MakePool(0, 2);
  SceneObject* a = w.Spawn(pool);
  SceneObject* b = w.Spawn(pool);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(w.Spawn(pool), nullptr);
  EXPECT_TRUE(pool->Despawn(*a));
  EXPECT_EQ(w.Spawn(pool), a);
  EXPECT_EQ(w.built, 2);
  EXPECT_TRUE(log.Errors().empty());
}

TEST(ObjectPool, CallbacksComeInOrderAndReachEveryPoolableComponent) {
  PoolWorld w;
  ObjectPool* pool = w.MakePool(1, 1);
  EXPECT_EQ(w.rec.entries(), (Entries{"root:Create", "root:Enable", "trail:Create", "trail:Enable", "root:Disable",
                                      "trail:Disable"}));
  w.rec.Clear();
  SceneObject* clone = w.Spawn(pool);
  EXPECT_EQ(w.rec.entries(), kSpawnCalls);
  w.rec.Clear();
  pool->Despawn(*clone);
  EXPECT_EQ(w.rec.entries(), kDespawnCalls);
}

TEST(ObjectPool, ReuseOldestTakesBackTheCloneSpawnedLongestAgo) {
  PoolWorld w;
  ObjectPool* pool = w.MakePool(2, 2, /*reuseOldest=*/true);
  SceneObject* first = pool->Spawn({1, 0, 0}, engine::math::Identity());
  SceneObject* second = pool->Spawn({2, 0, 0}, engine::math::Identity());
  w.rec.Clear();
  SceneObject* third = pool->Spawn({3, 0, 0}, engine::math::Identity());
  EXPECT_EQ(third, first);
  EXPECT_EQ(w.rec.entries(), Concat(kDespawnCalls, kSpawnCalls));  // parked, then handed out again
  EXPECT_EQ(third->transform().position(), Vector3(3, 0, 0));
  EXPECT_EQ(second->transform().position(), Vector3(2, 0, 0));
  EXPECT_EQ(pool->spawnedCount(), 2);
  EXPECT_EQ(pool->Spawn({4, 0, 0}, engine::math::Identity()), second);  // now the oldest
  // A despawned clone leaves the order: the next reuse skips it.
  pool->Despawn(*first);
  EXPECT_EQ(pool->Spawn({5, 0, 0}, engine::math::Identity()), first);
  EXPECT_EQ(pool->Spawn({6, 0, 0}, engine::math::Identity()), second);
}

TEST(ObjectPool, SpawnRestoresTheTemplatePlacementThenPlacesTheCloneInTheWorld) {
  PoolWorld w;
  ObjectPool* pool = w.MakePool(1, 1);
  SceneObject* parent = w.Create("Crowd");
  parent->transform().SetPosition({10, 0, 0});
  parent->transform().SetLocalScale({3, 3, 3});
  parent->transform().SetEulerAngles({0, 30, 0});
  const Vector3 where{1, 2, 3};
  const engine::Quaternion facing = engine::math::FromEuler({0, 0, 45});

  SceneObject* clone = pool->Spawn(where, facing, parent);
  // Shrunk and moved while out, as a bounced bullet would be.
  clone->transform().SetLocalScale({0, 0, 0});
  clone->transform().SetLocalPosition({50, 50, 50});
  pool->Despawn(*clone);
  EXPECT_EQ(clone->parent(), &pool->gameObject());
  EXPECT_FALSE(clone->activeSelf());

  ASSERT_EQ(pool->Spawn(where, facing, parent), clone);
  EXPECT_EQ(clone->parent(), parent);
  EXPECT_TRUE(clone->activeInHierarchy());
  EXPECT_EQ(clone->transform().localScale(), Vector3(2, 2, 2));
  const Vector3 p = clone->transform().position();
  EXPECT_NEAR(glm::distance(p, where), 0, 1e-4);
  EXPECT_NEAR(std::abs(glm::dot(clone->transform().rotation(), facing)), 1, 1e-5);

  // No parent: the clone goes to the root of the scene.
  pool->Despawn(*clone);
  ASSERT_EQ(pool->Spawn(where, facing), clone);
  EXPECT_EQ(clone->parent(), nullptr);
  EXPECT_NEAR(glm::distance(clone->transform().position(), where), 0, 1e-5);
}

TEST(ObjectPool, DespawnRefusesWhatIsNotOutOfThisPool) {
  PoolWorld w;
  ObjectPool* pool = w.MakePool(1, 1);
  ObjectPool* other = w.MakePool(1, 1);
  SceneObject* clone = w.Spawn(pool);
  engine::LogCapture log;
  EXPECT_TRUE(pool->Despawn(*clone));
  EXPECT_FALSE(pool->Despawn(*clone));  // parked already: quiet
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_FALSE(other->Despawn(*w.Spawn(pool)));
  EXPECT_TRUE(log.Contains("is not one of its clones"));
  EXPECT_FALSE(pool->Despawn(*w.Create("stranger")));
}

TEST(ObjectPool, DespawnStopsTheTweensOfTheCloneTree) {
  PoolWorld w;
  ObjectPool* pool = w.MakePool(1, 1);
  SceneObject* clone = w.Spawn(pool);
  engine::TweenManager& tweens = w.engine().Get<engine::TweenManager>();
  engine::Tween shrink = tweens.ScaleTo(clone->transform(), 0.f, 1.f).SetDelay(0.5f);
  engine::Tween trail = tweens.ScaleTo(clone->FindChild("Trail")->transform(), 0.f, 1.f);
  SceneObject* bystander = w.Create("bystander");
  engine::Tween unrelated = tweens.ScaleTo(bystander->transform(), 0.f, 1.f);
  pool->Despawn(*clone);
  EXPECT_FALSE(shrink.IsActive());
  EXPECT_FALSE(trail.IsActive());
  EXPECT_TRUE(unrelated.IsActive());
  // Reused, the clone keeps the template's scale: no leftover shrink reaches it.
  w.Spawn(pool);
  w.Step(90);
  EXPECT_EQ(clone->transform().localScale(), Vector3(2, 2, 2));
}

TEST(ObjectPool, DestroyedClonesGiveUpTheirPlace) {
  PoolWorld w;
  ObjectPool* pool = w.MakePool(1, 1);
  SceneObject* clone = w.Spawn(pool);
  w.engine().Destroy(clone);  // e.g. with the object it was spawned under
  w.Step();
  SceneObject* fresh = w.Spawn(pool);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(w.built, 2);
  EXPECT_EQ(pool->cloneCount(), 1);

  // A parked clone doomed in this frame is not handed out; a new clone takes its place.
  ObjectPool* two = w.MakePool(2, 2);
  SceneObject* doomed = two->gameObject().children()[1].get();
  w.engine().Destroy(doomed);
  const int builtBefore = w.built;
  SceneObject* first = w.Spawn(two);
  SceneObject* second = w.Spawn(two);
  EXPECT_TRUE(first && second);
  EXPECT_NE(first, doomed);
  EXPECT_NE(second, doomed);
  EXPECT_EQ(w.built, builtBefore + 1);
  EXPECT_EQ(w.Spawn(two), nullptr);

  // A clone destroyed while out in the middle of the spawn order is forgotten at once: a full pool
  // that reuses makes a new clone in its place instead of taking back the oldest.
  w.Step();
  ObjectPool* three = w.MakePool(3, 3, /*reuseOldest=*/true);
  SceneObject* a = three->Spawn({1, 0, 0}, engine::math::Identity());
  SceneObject* b = three->Spawn({2, 0, 0}, engine::math::Identity());
  SceneObject* c = three->Spawn({3, 0, 0}, engine::math::Identity());
  EXPECT_EQ(three->Spawn({4, 0, 0}, engine::math::Identity()), a);  // order now b, c, a
  w.Step();
  w.engine().Destroy(c);
  EXPECT_NE(three->Spawn({5, 0, 0}, engine::math::Identity()), b);
  EXPECT_EQ(b->transform().position(), Vector3(2, 0, 0));
  EXPECT_EQ(three->spawnedCount(), 3);
}

TEST(ObjectPool, SpawningBeforeThePoolIsCreatedPreloadsFirst) {
  // A crowd on the same object may spawn in its own creation, before the pool's.
  PoolWorld w;
  SceneObject* o = w.Create("Crowd");
  o->SetActive(false);
  ObjectPool* pool = o->AddComponent<ObjectPool>(&w.bullet, 4, 4);
  SceneObject* parent = w.Create("Parent");
  SceneObject* clone = w.Spawn(pool, parent);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(w.built, 4);
  EXPECT_EQ(w.rec.entries(),
            (Entries{"root:Create", "root:Enable", "trail:Create", "trail:Enable", "root:Spawn", "trail:Spawn",
                     "spark:Spawn"}));
  o->SetActive(true);  // the pool's own creation preloads nothing more
  EXPECT_EQ(w.built, 4);
  EXPECT_EQ(pool->parkedCount(), 3);
}

TEST(ObjectPool, BadSettingsAreReportedByName) {
  struct Case {
    bool withTemplate;
    int preload, capacity;
    const char* message;
    int clones;
    bool spawns;
  };
  const Case cases[] = {
      {false, 2, 2, "Object pool \"Pool\" has no template", 0, false},
      {true, 0, -1, "Object pool \"Pool\": capacity is -1", 0, false},
      {true, -3, 2, "Object pool \"Pool\": preload is -3", 0, true},
      {true, 5, 2, "Object pool \"Pool\": preload 5 is more than the capacity 2; 2 are preloaded.", 2, true},
  };
  for (const Case& c : cases) {
    PoolWorld w;
    engine::LogCapture log;
    SceneObject* o = w.Create("Pool");
    ObjectPool* pool = o->AddComponent<ObjectPool>(c.withTemplate ? &w.bullet : nullptr, c.preload, c.capacity);
    EXPECT_TRUE(log.Contains(c.message)) << c.message;
    EXPECT_EQ(pool->cloneCount(), c.clones) << c.message;
    EXPECT_EQ(w.Spawn(pool) != nullptr, c.spawns) << c.message;
  }
}
