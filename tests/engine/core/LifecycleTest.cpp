// Lifecycle order, hooks called only where declared, and structural changes from inside calls.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/TestWorld.h"

using engine::Component;
using engine::SceneObject;
using testing_support::Recorder;
using testing_support::TestWorld;

namespace {

// Records every lifecycle call as "<tag>:<Hook>"; optional actions run inside chosen hooks.
class Probe : public Component {
 public:
  Recorder* rec = nullptr;
  std::string tagName;
  // Each action runs after its hook is logged, so the hook's own entry comes before any entries
  // the action causes.
  std::function<void(Probe&)> onUpdate, onFixed, onCreate, onEnable, onStart, onDisable, onDestroy;

  void Log(const char* hook) {
    if (rec) rec->Add(tagName + ":" + hook);
  }
  void OnCreate() { Log("Create"); if (onCreate) onCreate(*this); }
  void OnEnable() { Log("Enable"); if (onEnable) onEnable(*this); }
  void OnStart() { Log("Start"); if (onStart) onStart(*this); }
  void OnUpdate() { Log("Update"); if (onUpdate) onUpdate(*this); }
  void OnFixedUpdate() { Log("Fixed"); if (onFixed) onFixed(*this); }
  void OnLateUpdate() { Log("Late"); }
  void OnDisable() { Log("Disable"); if (onDisable) onDisable(*this); }
  void OnDestroy() { Log("Destroy"); if (onDestroy) onDestroy(*this); }
};

// Declares only OnUpdate.
class UpdateOnly : public Component {
 public:
  int updates = 0;
  void OnUpdate() { ++updates; }
};

// On an active object Create and Enable have already run unrecorded when this returns; Start and
// later hooks are recorded. On an inactive object nothing has run yet, so the whole life is
// recorded.
Probe* AddProbe(SceneObject* o, Recorder& rec, std::string tag) {
  auto* p = o->AddComponent<Probe>();
  p->rec = &rec;
  p->tagName = std::move(tag);
  return p;
}

// Probe's OnCreate runs inside AddComponent, before the recorder is set; this one is wired first.
template <typename F>
Probe* AddProbeInactive(TestWorld& w, Recorder& rec, std::string tag, F&& configure, SceneObject* parent = nullptr) {
  // The object comes back inactive, and the caller must activate it to release Create and Enable.
  // configure runs after the recorder and tag are set and before any hook.
  SceneObject* o = w.Create(tag, parent);
  o->SetActive(false);
  Probe* p = AddProbe(o, rec, tag);
  configure(*p);
  return p;
}

}  // namespace

TEST(Lifecycle, OrderOverAWholeLife) {
  Recorder rec;
  TestWorld w(0.02f);  // one physics step per frame
  Probe* p = AddProbeInactive(w, rec, "a", [](Probe&) {});
  p->gameObject().SetActive(true);
  EXPECT_EQ(rec.entries(), (std::vector<std::string>{"a:Create", "a:Enable"}));
  w.Step();
  // Start waits for the first frame. It comes after that frame's physics steps, so there is no
  // "a:Fixed" until the second frame.
  EXPECT_EQ(rec.entries(), (std::vector<std::string>{"a:Create", "a:Enable", "a:Start", "a:Update", "a:Late"}));
  rec.Clear();
  w.Step();
  EXPECT_EQ(rec.entries(), (std::vector<std::string>{"a:Fixed", "a:Update", "a:Late"}));
  rec.Clear();
  w.engine().Destroy(&p->gameObject());
  EXPECT_TRUE(rec.entries().empty()) << "destruction waits for the end of the frame";
  w.Step();
  EXPECT_EQ(rec.entries(), (std::vector<std::string>{"a:Disable", "a:Destroy"})) << "and it acts no more";
}

TEST(Lifecycle, ParentsBeforeChildrenAndInactiveWaits) {
  Recorder rec;
  TestWorld w;
  SceneObject* root = w.Create("root");
  // Deactivated before any probe is added, so the hooks of the whole tree are held back until
  // activation.
  root->SetActive(false);
  AddProbe(root, rec, "root");
  SceneObject* child = w.Create("child", root);
  AddProbe(child, rec, "child");
  SceneObject* off = w.Create("off", root);
  off->SetActive(false);
  AddProbe(off, rec, "off");
  EXPECT_TRUE(rec.entries().empty());
  root->SetActive(true);
  // "off" is inactive itself, so activating its parent does not even create it.
  EXPECT_EQ(rec.entries(), (std::vector<std::string>{"root:Create", "root:Enable", "child:Create", "child:Enable"}));
  rec.Clear();
  root->SetActive(false);
  // Disabling also goes from parent to child, not in reverse.
  EXPECT_EQ(rec.entries(), (std::vector<std::string>{"root:Disable", "child:Disable"}));
  rec.Clear();
  off->SetActive(true);  // its parent is still inactive
  EXPECT_TRUE(rec.entries().empty());
  // root and child were created earlier and get only Enable; "off" becomes active for the first
  // time and gets Create as well.
  root->SetActive(true);
  EXPECT_EQ(rec.entries(),
            (std::vector<std::string>{"root:Enable", "child:Enable", "off:Create", "off:Enable"}));
}

TEST(Lifecycle, DisabledComponentGetsNoFrameCallsAndStartsOnlyOnce) {
  Recorder rec;
  TestWorld w;
  Probe* p = AddProbeInactive(w, rec, "p", [](Probe&) {});
  p->gameObject().SetActive(true);
  w.Step();
  p->SetEnabled(false);
  w.Step(3);
  EXPECT_EQ(rec.Count("p:Update"), 1u);
  p->SetEnabled(true);
  w.Step();
  EXPECT_EQ(rec.Count("p:Start"), 1u);
  // One update before the disable, none in the three disabled frames and one after enabling again
  // make 2. Enable and Disable run on each switch, Start does not.
  EXPECT_EQ(rec.Count("p:Update"), 2u);
  EXPECT_EQ(rec.Count("p:Enable"), 2u);
  EXPECT_EQ(rec.Count("p:Disable"), 1u);
}

TEST(Lifecycle, EnabledThenDisabledBeforeItsFirstFrameNeverStarts) {
  Recorder rec;
  TestWorld w;
  Probe* p = AddProbeInactive(w, rec, "p", [](Probe&) {});
  p->gameObject().SetActive(true);
  // Create and Enable have run by now, but Start is still pending; disabling here cancels it.
  p->SetEnabled(false);
  w.Step(2);
  EXPECT_EQ(rec.Count("p:Start"), 0u);
  EXPECT_EQ(rec.Count("p:Update"), 0u);
}

TEST(Lifecycle, OnlyDeclaredHooksAreListed) {
  TestWorld w;
  SceneObject* o = w.Create("o");
  auto* u = o->AddComponent<UpdateOnly>();
  // Declares no hook, so the five copies must add nothing to the frame lists: of six components on
  // the object just one is in the Update list.
  struct Plain : Component {};
  for (int i = 0; i < 5; ++i) o->AddComponent<Plain>();
  w.Step(2);
  EXPECT_EQ(u->updates, 2);
  EXPECT_EQ(w.engine().componentsIn(engine::HookList::Update), 1u);
  EXPECT_EQ(w.engine().componentsIn(engine::HookList::FixedUpdate), 0u);
  EXPECT_EQ(u->hooks().mask, engine::kHookUpdate);
}

TEST(Lifecycle, ChangesFromInsideCallsAreSafe) {
  Recorder rec;
  TestWorld w;
  // Each of "a"'s updates, in turn: spawns a probe, destroys "b", disables "c", reparents "d".
  Probe* b = AddProbeInactive(w, rec, "b", [](Probe&) {});
  Probe* c = AddProbeInactive(w, rec, "c", [](Probe&) {});
  Probe* d = AddProbeInactive(w, rec, "d", [](Probe&) {});
  // Counts the updates of "a" from 0, so case 1 happens in frame 2 and case 3 in frame 4.
  int frame = 0;
  Probe* spawned = nullptr;
  Probe* a = AddProbeInactive(w, rec, "a", [&](Probe& p) {
    // This function is kept after the configure call returns. It captures test locals by reference
    // and takes the probe as self, so it does not rely on the parameter p.
    p.onUpdate = [&](Probe& self) {
      switch (frame++) {
        case 0: spawned = AddProbe(self.engine().CreateObject("new"), rec, "new"); break;
        case 1: self.engine().Destroy(&b->gameObject()); break;
        case 2: c->SetEnabled(false); break;
        case 3: d->transform().SetParent(&self.transform()); break;
        default: break;
      }
    };
  });
  // "a" is activated first so that it updates first, and its changes apply before the others have
  // their turn in the same frame.
  for (Probe* p : {a, b, c, d}) p->gameObject().SetActive(true);
  w.Step(5);
  ASSERT_NE(spawned, nullptr);
  EXPECT_EQ(rec.Count("new:Start"), 1u);
  EXPECT_EQ(rec.Count("new:Update"), 4u) << "created in frame 1: updates from frame 2 on";
  EXPECT_EQ(rec.Count("b:Update"), 1u) << "no frame calls once destroyed, not even later in that frame";
  EXPECT_EQ(rec.Count("b:Late"), 1u);
  EXPECT_EQ(rec.Count("b:Destroy"), 1u);
  // Disabled in frame 3 ahead of its own update, so only frames 1 and 2 count.
  EXPECT_EQ(rec.Count("c:Update"), 2u);
  // Moving to a new parent during frame 4 neither skips nor repeats an update: five frames, five
  // updates.
  EXPECT_EQ(rec.Count("d:Update"), 5u);
  EXPECT_EQ(d->transform().parent(), &a->transform());
}

// A component added in a physics step to an object destroyed in it starts in that frame (its
// starts come after the steps) but gets no frame calls, like the object's own components.
TEST(Lifecycle, AComponentAddedToADestroyedObjectGetsNoFrameCalls) {
  Recorder rec;
  TestWorld w(0.02f);
  Probe* doomed = AddProbeInactive(w, rec, "doomed", [](Probe&) {});
  Probe* a = AddProbeInactive(w, rec, "a", [&](Probe& p) {
    p.onFixed = [&](Probe&) {
      // The hook is logged before this action runs, so the count includes the current call. It
      // equals 2 during one call only, which makes the change happen once.
      if (rec.Count("a:Fixed") != 2) return;
      w.engine().Destroy(&doomed->gameObject());
      // The recorder is wired after AddComponent returns, so Start is the first hook of "late"
      // that can be recorded.
      AddProbe(&doomed->gameObject(), rec, "late");
    };
  });
  for (Probe* p : {doomed, a}) p->gameObject().SetActive(true);
  w.Step(4);
  EXPECT_EQ(rec.Count("late:Start"), 1u);
  EXPECT_EQ(rec.Count("late:Update") + rec.Count("late:Late"), 0u);
}

TEST(Lifecycle, DestroyFromOnDestroyAndDisableFromOnEnable) {
  Recorder rec;
  TestWorld w;
  Probe* second = AddProbeInactive(w, rec, "second", [](Probe&) {});
  second->gameObject().SetActive(true);
  Probe* first = AddProbeInactive(w, rec, "first", [&](Probe& p) {
    // Asks for another destruction while the end of the frame is already working through its own.
    p.onDestroy = [&](Probe& self) { self.engine().Destroy(&second->gameObject()); };
  });
  first->gameObject().SetActive(true);
  // A Ref tests false once its target is destroyed, where the raw pointer would dangle.
  engine::Ref<Probe> secondRef(second);
  w.engine().Destroy(&first->gameObject());
  w.Step();
  EXPECT_FALSE(secondRef) << "destroyed in the same end of frame";
  EXPECT_EQ(rec.Count("second:Destroy"), 1u);

  // Disables itself from inside its own OnEnable, so Disable runs once and no update follows.
  Probe* shy = AddProbeInactive(w, rec, "shy", [](Probe& p) { p.onEnable = [](Probe& self) { self.SetEnabled(false); }; });
  shy->gameObject().SetActive(true);
  w.Step(2);
  EXPECT_EQ(rec.Count("shy:Disable"), 1u);
  EXPECT_EQ(rec.Count("shy:Update"), 0u);
}

TEST(Lifecycle, ComponentDestroyedAloneLeavesItsObject) {
  Recorder rec;
  TestWorld w;
  Probe* p = AddProbeInactive(w, rec, "p", [](Probe&) {});
  p->gameObject().SetActive(true);
  // Taken before the component is destroyed, since p must not be used after the Step.
  SceneObject& o = p->gameObject();
  w.engine().Destroy(p);
  w.Step();
  EXPECT_EQ(o.GetComponent<Probe>(), nullptr);
  EXPECT_EQ(rec.Count("p:Destroy"), 1u);
  // Destruction was requested before the first frame, so the component never gets a frame call.
  EXPECT_EQ(rec.Count("p:Update"), 0u);
}

TEST(Lifecycle, ConstructionHoldsCallsUntilFinished) {
  Recorder rec;
  TestWorld w;
  SceneObject* root = w.scene().CreateObject("tpl", nullptr, /*constructing=*/true);
  AddProbe(root, rec, "root");
  // The child is created without the flag; being under a root in construction is enough to hold
  // its calls.
  AddProbe(w.scene().CreateObject("kid", root), rec, "kid");
  EXPECT_TRUE(rec.entries().empty());
  // Called on the root alone, this releases the whole tree, parent before child. The recorders are
  // wired by then, so even Create is recorded.
  w.engine().FinishConstruction(*root);
  EXPECT_EQ(rec.entries(), (std::vector<std::string>{"root:Create", "root:Enable", "kid:Create", "kid:Enable"}));
}

TEST(Lifecycle, AThrowingHookAbortsOnlyThatCall) {
  TestWorld w;
  engine::LogCapture log;
  struct Faulty : Component {
    int updates = 0;
    void OnUpdate() {
      // Counted before the throw, so the total shows attempts: the component is called again in
      // the second frame although the first one failed.
      ++updates;
      std::vector<int> empty;
      (void)empty.at(3);  // a checked access out of range
    }
  };
  struct Healthy : Component {
    int updates = 0;
    void OnUpdate() { ++updates; }
  };
  auto* f = w.Create("faulty")->AddComponent<Faulty>();
  auto* h = w.Create("healthy")->AddComponent<Healthy>();
  w.Step(2);
  EXPECT_EQ(f->updates, 2);
  EXPECT_EQ(h->updates, 2);
  // One error for each of the two frames, each naming the hook and the object.
  ASSERT_EQ(log.Errors().size(), 2u);
  EXPECT_NE(log.Errors()[0].find("(in OnUpdate of \"faulty\")"), std::string::npos) << log.Errors()[0];
}
