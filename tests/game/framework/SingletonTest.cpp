// Singletons (find the first active component, else create one named like the class, cache it
// while it lives) and services (registered when enabled, a hidden persistent proxy at the first
// scene load that forwards frames and physics steps).
#include <gtest/gtest.h>

#include "engine/content/Content.h"
#include "game/framework/Service.h"
#include "game/framework/Singleton.h"
#include "tests/support/GameWorld.h"

using testing_support::GameWorld;

class Probe : public Singleton<Probe> {
 public:
  int created = 0;
  void OnCreate() { ++created; }
};

namespace flowtest {
class Spaced : public Singleton<Spaced> {};
}  // namespace flowtest

class Ticker : public Service<Ticker> {
 public:
  int starts = 0, updates = 0, fixedUpdates = 0;

 protected:
  void OnStart() override { ++starts; }
  void OnUpdate() override { ++updates; }
  void OnFixedUpdate() override { ++fixedUpdates; }
};

namespace {
size_t Named(engine::Scene& s, const std::string& name) {
  size_t n = 0;
  for (auto& r : s.roots()) n += r->name() == name;
  return n;
}
}  // namespace

TEST(Singleton, CreatesOneNamedLikeTheClassWhenNoneIsFound) {
  GameWorld w;
  Probe& first = Probe::Instance();
  EXPECT_EQ(first.gameObject().name(), "Probe");
  EXPECT_EQ(first.created, 1) << "the new component goes through its creation calls";
  EXPECT_EQ(&Probe::Instance(), &first);
  EXPECT_EQ(Named(w.scene(), "Probe"), 1u);
  EXPECT_EQ(flowtest::Spaced::Instance().gameObject().name(), "flowtest::Spaced") << "the full type name";
}

TEST(Singleton, SkipsInactiveObjectsAndKeepsItsChoiceWhileItLives) {
  GameWorld w;
  engine::SceneObject* asleep = w.Create("Asleep");
  asleep->AddComponent<Probe>();
  asleep->SetActive(false);
  Probe& made = Probe::Instance();
  EXPECT_NE(&made.gameObject(), asleep) << "a component on an inactive object is not found";

  GameWorld other;  // a second engine: the cache from the first is not used in it
  engine::SceneObject* a = other.Create("A");
  Probe* pa = a->AddComponent<Probe>();
  other.Create("B")->AddComponent<Probe>();
  EXPECT_EQ(&Probe::Instance(), pa);
  EXPECT_EQ(&Probe::Instance(), pa);
  EXPECT_EQ(Named(other.scene(), "Probe"), 0u) << "nothing is created while one exists";

  const engine::ObjectId gone = pa->id();
  other.engine().LoadScene(1);  // the cached component goes with its scene
  Probe& again = Probe::Instance();
  EXPECT_NE(again.id(), gone);
  EXPECT_EQ(again.gameObject().name(), "Probe");
  EXPECT_EQ(&again.gameObject().scene(), &other.scene());
}

TEST(Service, ProxyAndStartAtTheFirstSceneLoadOnly) {
  GameWorld w;
  Ticker* found = nullptr;
  EXPECT_FALSE(ServiceProvider<Ticker>::TryGetValue(found));
  Ticker* t = w.engine().assets().Create<Ticker>("Ticker");
  w.engine().assets().EnableAll();
  ASSERT_TRUE(ServiceProvider<Ticker>::TryGetValue(found));
  EXPECT_EQ(found, t);
  EXPECT_EQ(ServiceProvider<Ticker>::Value(), t);
  w.Step();
  EXPECT_EQ(t->starts, 0) << "it waits for a scene load";
  EXPECT_FALSE(t->anySceneLoaded);

  w.engine().LoadScene(1);
  EXPECT_EQ(t->starts, 1);
  EXPECT_TRUE(t->anySceneLoaded);
  EXPECT_EQ(t->updates, 0) << "OnStart comes before the first update";
  w.Step(3);
  EXPECT_EQ(t->updates, 3);
  EXPECT_GT(t->fixedUpdates, 0) << "physics steps reach the service too";

  w.engine().LoadScene(0);
  w.Step();
  EXPECT_EQ(t->starts, 1) << "later loads make no second proxy";
  EXPECT_EQ(t->updates, 4);
  size_t proxies = 0;
  for (auto& r : w.engine().persistentScene().roots()) proxies += r->GetComponent<MonoProxy>() != nullptr;
  EXPECT_EQ(proxies, 1u);
  EXPECT_EQ(w.engine().FindFirstActive<MonoProxy>(), nullptr) << "the proxy is hidden from searches";
}

namespace {
// Asks for the singleton while it is being created, as the wallet or the camera mixer do.
class Asker : public engine::Component {
 public:
  Probe* found = nullptr;
  void OnCreate() { found = &Probe::Instance(); }
};
}  // namespace

// A scene is built whole before any creation call: a root that asks during its creation finds
// the singleton authored on a later root instead of making a second one.
TEST(Singleton, ARootCreatedEarlierInASceneFindsTheOneAuthoredOnALaterRoot) {
  engine::TypeRegistry types;
  types.Component<Asker>("Asker");
  types.Component<Probe>("Probe");
  GameWorld w;
  auto content = engine::Content::LoadFiles(
      w.engine(), types,
      {{"build.json", R"({"scenes": ["S"]})"},
       {"scenes/S.json", R"({"objects": [{"name": "First", "components": [{"type": "Asker"}]},
                                         {"name": "Authored", "components": [{"type": "Probe"}]}]})"}});
  ASSERT_TRUE(content) << content.error().ToString();
  w.engine().LoadScene(0);
  Asker* asker = w.scene().Find("First")->GetComponent<Asker>();
  ASSERT_NE(asker->found, nullptr);
  EXPECT_EQ(&asker->found->gameObject(), w.scene().Find("Authored"));
  EXPECT_EQ(Named(w.scene(), "Probe"), 0u) << "no second one made";
  EXPECT_EQ(asker->found->created, 1) << "the authored one still gets its own creation call";
}
