// References, scenes, persistent objects, searches, data assets.
#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"

using engine::Component;
using engine::Ref;
using engine::SceneObject;
using testing_support::TestWorld;

namespace {
struct Marker : Component {
  int value = 0;
};
struct Counter : Component {
  // Points at a tally owned by the test, so the count can still be read once the component is
  // gone. Left null, the destruction goes uncounted.
  int* destroyed = nullptr;
  void OnDestroy() {
    if (destroyed) ++*destroyed;
  }
};
struct Settings : engine::DataAsset {
  int enables = 0;
  // A count rather than a flag, so a test can tell one enable from two.
  void OnEnable() override { ++enables; }
};
}  // namespace

TEST(Ref, ReadsEmptyOnlyAfterTheEndOfTheFrame) {
  TestWorld w;
  SceneObject* o = w.Create("o");
  Ref<Marker> m(o->AddComponent<Marker>());
  Ref<SceneObject> obj(o);
  // A reference to the derived type converts to one to its base. It watches the same component, so
  // it has to go empty together with m and obj.
  Ref<Component> base = m;
  w.engine().Destroy(o);
  EXPECT_TRUE(m) << "a doomed object is still there until the end of the frame";
  EXPECT_TRUE(o->doomed());
  w.Step();
  EXPECT_FALSE(m);
  EXPECT_FALSE(obj);
  EXPECT_FALSE(base);
  EXPECT_TRUE(m.expired());
  EXPECT_EQ(m.get(), nullptr);
  // Empty and expired are different answers: m once pointed at something that has since died,
  // while a reference that was never set is empty but not expired.
  EXPECT_FALSE(Ref<Marker>().expired());
}

TEST(SceneLoad, ReloadReplacesSceneAndKeepsPersistentObjects) {
  TestWorld w;
  int destroyed = 0;
  SceneObject* keep = w.Create("Keep");
  keep->AddComponent<Counter>()->destroyed = &destroyed;
  // Both objects carry a counter on the same tally, and only this one is exempted from the reload,
  // so the tally must end at 1 and not 2.
  w.engine().DontDestroyOnLoad(*keep);
  SceneObject* gone = w.Create("Gone");
  gone->AddComponent<Counter>()->destroyed = &destroyed;
  Ref<SceneObject> keepRef(keep), goneRef(gone);
  int loads = 0;
  // The connection has to stay in scope across the reload, because dropping it would disconnect
  // the handler. Finding "Fresh" through w.scene() afterwards shows that the handler was given the
  // new scene, not the one being replaced.
  auto conn = w.engine().sceneLoaded().Connect([&](engine::Scene& s) {
    ++loads;
    s.CreateObject("Fresh");
  });
  w.engine().ReloadActiveScene();  // outside a frame: now
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(keepRef);
  EXPECT_FALSE(goneRef);
  EXPECT_EQ(destroyed, 1);
  EXPECT_NE(w.scene().Find("Fresh"), nullptr);
  EXPECT_EQ(w.engine().FindFirstActive<Counter>(), keep->GetComponent<Counter>()) << "persistent scene is searched";
}

TEST(SceneLoad, RequestDuringAFrameWaitsForItsEnd) {
  TestWorld w;
  struct Loader : Component {
    bool fired = false;
    // The request comes first and the index is read after it in the same update, so reading 0
    // proves the scene was not swapped under the running component. The flag keeps the load from
    // being requested again.
    void OnUpdate() {
      if (!fired) engine().LoadScene(1);
      fired = true;
      EXPECT_EQ(engine().activeScene().buildIndex(), 0);
    }
  };
  w.Create("l")->AddComponent<Loader>();
  w.Step();
  EXPECT_EQ(w.engine().activeScene().buildIndex(), 1);
  EXPECT_EQ(w.engine().activeScene().name(), "Other");
  engine::LogCapture log;
  // No scene has index 7. The call is made outside a frame, where a valid load would happen at
  // once, so the unchanged index below shows a refusal and not a delay.
  w.engine().LoadScene(7);
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(w.engine().activeScene().buildIndex(), 1);
}

TEST(Search, FindsFirstActiveUnhiddenInStableOrder) {
  TestWorld w;
  // The values tell the markers apart. 1 and 2 are created first and would win if inactive or
  // hidden objects were not passed over; 3 comes before 4 by creation order, even though it sits
  // on a child.
  SceneObject* off = w.Create("off");
  off->AddComponent<Marker>()->value = 1;
  off->SetActive(false);
  SceneObject* hidden = w.Create("hidden");
  hidden->AddComponent<Marker>()->value = 2;
  hidden->SetHidden(true);
  SceneObject* parent = w.Create("parent");
  w.Create("child", parent)->AddComponent<Marker>()->value = 3;
  w.Create("later")->AddComponent<Marker>()->value = 4;
  ASSERT_NE(w.engine().FindFirstActive<Marker>(), nullptr);
  EXPECT_EQ(w.engine().FindFirstActive<Marker>()->value, 3);
  parent->SetTag("MainCamera");
  EXPECT_EQ(w.engine().FindWithTag("MainCamera"), parent);
  // Find takes a path of names separated by slashes. When the last step has no match the result is
  // null, not the parent reached so far.
  EXPECT_EQ(w.scene().Find("parent/child")->GetComponent<Marker>()->value, 3);
  EXPECT_EQ(w.scene().Find("parent/nope"), nullptr);
}

TEST(DataAssets, EnabledOnceAndNamesUnique) {
  TestWorld w;
  engine::LogCapture log;
  auto* s = w.engine().assets().Create<Settings>("Settings");
  // Created before the first EnableAll, the asset stays at 0. The first call takes it to 1 and the
  // second passes it over as already enabled.
  EXPECT_EQ(s->enables, 0);
  w.engine().assets().EnableAll();
  w.engine().assets().EnableAll();
  EXPECT_EQ(s->enables, 1);
  auto* late = w.engine().assets().Create<Settings>("Late");
  EXPECT_EQ(late->enables, 1) << "added after the load: enabled at once";
  // A taken name gives null and one logged error, and the asset that already holds the name is
  // still the one found.
  EXPECT_EQ(w.engine().assets().Create<Settings>("Settings"), nullptr);
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(w.engine().assets().Find<Settings>("Settings"), s);
  w.engine().ReloadActiveScene();
  EXPECT_EQ(w.engine().assets().Find<Settings>("Settings"), s) << "assets outlive scene loads";
}

TEST(Engine, CurrentIsTheNewestAliveWhateverOrderEnginesDie) {
  // Holds only if no engine from another test is still alive at this point.
  EXPECT_EQ(engine::Engine::Current(), nullptr);
  auto a = std::make_unique<engine::Engine>();
  auto b = std::make_unique<engine::Engine>();
  auto c = std::make_unique<engine::Engine>();
  EXPECT_EQ(engine::Engine::Current(), c.get());
  b.reset();  // out of order: the middle one first
  EXPECT_EQ(engine::Engine::Current(), c.get());
  c.reset();
  EXPECT_EQ(engine::Engine::Current(), a.get()) << "never the dead b";
  // Made after b and c are gone, while a still lives. The oldest engine then dies first, which
  // must leave d current, and only the death of d brings back null.
  auto d = std::make_unique<engine::Engine>();
  a.reset();
  EXPECT_EQ(engine::Engine::Current(), d.get());
  d.reset();
  EXPECT_EQ(engine::Engine::Current(), nullptr);
}

TEST(Engine, CurrentIsTheOneRunningAFrame) {
  struct Probe : engine::Component {
    engine::Engine* seen = nullptr;
    void OnUpdate() { seen = engine::Engine::Current(); }
  };
  engine::Engine older;
  // The list must be set before the load, since index 0 refers to its only entry. The load runs
  // outside a frame, so it is finished when the probe is created.
  older.SetBuildList({{"S", nullptr}});
  older.LoadScene(0);
  Probe* probe = older.CreateObject("probe")->AddComponent<Probe>();
  // Being the newest, this engine is current whenever no frame runs. The probe must see older
  // during its tick, and newer must be current again once the ticks return.
  engine::Engine newer;
  older.Tick(0.02f);
  older.Tick(0.02f);
  EXPECT_EQ(probe->seen, &older);
  EXPECT_EQ(engine::Engine::Current(), &newer);
}

TEST(Engine, LookupsNeverCreateAndASecondServiceIsRefused) {
  struct Thing {
    int value = 0;
  };
  engine::Engine e;
  EXPECT_FALSE(e.Has<Thing>());
  engine::LogCapture log;
  // The failed lookup logs an error as well as throwing. The refused second Emplace does the same,
  // which makes two errors in all, with the Emplace one at index 1.
  EXPECT_THROW(e.Get<Thing>(), engine::EngineSetupError);
  EXPECT_FALSE(e.Has<Thing>()) << "a failed lookup made nothing";
  e.Emplace<Thing>().value = 1;
  EXPECT_THROW(e.Emplace<Thing>(), engine::EngineSetupError);
  EXPECT_EQ(e.Get<Thing>().value, 1) << "the first one stays";
  ASSERT_EQ(log.Errors().size(), 2u);
  EXPECT_NE(log.Errors()[1].find("a second"), std::string::npos) << log.Errors()[1];
}

TEST(Template, InstantiatesAPlacedCopyWhoseHooksRunAtOnce) {
  TestWorld w;
  int created = 0;
  struct Hello : Component {
    int* created = nullptr;
    // Dereferences the pointer without a check, so the hook may run only after the builder has
    // assigned it. That is why hooks wait until the whole tree is built.
    void OnEnable() { ++*created; }
  };
  engine::CodeTemplate tpl("Member", [&](SceneObject& root) {
    root.transform().SetLocalScale({2, 2, 2});
    SceneObject* arm = root.scene().CreateObject("Arm", &root, false);
    arm->AddComponent<Hello>()->created = &created;  // no hooks yet: the tree is under construction
  });
  // Making the template enables nothing; the count moves only with Instantiate.
  EXPECT_EQ(created, 0);
  SceneObject* parent = w.Create("Crowd");
  parent->transform().SetPosition({0, 0, 5});
  // The position is in world space: {1, 0, 5} under a parent at {0, 0, 5} gives the local position
  // (1, 0, 0). The scale of 2 set by the builder must survive this placement.
  SceneObject* copy = tpl.Instantiate(w.engine(), parent, {1, 0, 5}, engine::math::Identity());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(copy->parent(), parent);
  EXPECT_EQ(copy->transform().localPosition(), engine::Vector3(1, 0, 0));
  EXPECT_EQ(copy->transform().localScale(), engine::Vector3(2, 2, 2));
  EXPECT_NE(copy->FindChild("Arm"), nullptr);
}
