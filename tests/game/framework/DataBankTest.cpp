// The data bank: announced value changes, keys shared by name, the untyped value shared across
// types, raises over a snapshot of the handler set, event assets and listener components.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/framework/DataAccessor.h"
#include "game/framework/DataListeners.h"
#include "game/framework/ScriptableData.h"
#include "tests/support/GameWorld.h"

using testing_support::Recorder;
using testing_support::GameWorld;

namespace {

// Exercises the named registries that data assets, event assets, key accessors and listener
// components all share. Values and handlers live in static providers looked up by type and name,
// so two objects with one name meet in the same entry. Each test first makes a Bank, whose engine
// gives it fresh registries, then registers recording handlers, changes values or raises events,
// and compares the recorded lines. The order of those lines matters as much as their content,
// since handlers run in the order they were registered.
template <typename T>
Handler<const T&> Record(Recorder& r, const std::string& who, std::uintptr_t tag = 0) {
  // The recorder's address plus the hashed name and tag identify the handler, not the lambda. Two
  // calls with the same arguments therefore give equal handlers, while a different tag keeps
  // handlers on one recorder further apart.
  return Handler<const T&>::Bound(&r, tag + std::hash<std::string>{}(who), [&r, who](const T& v) {
    r.Add(who + "=" + ToText(engine::ToValue(v)));
  });
}
// Same identity scheme without a payload. A handler built again from the same name can stand in
// for the original, for instance to unregister it.
Handler<> RecordPlain(Recorder& r, const std::string& who) {
  return Handler<>::Bound(&r, std::hash<std::string>{}(who), [&r, who] { r.Add(who); });
}

// Make one before touching any provider: the registries belong to the current engine, and what an
// earlier engine held is gone.
struct Bank {
  GameWorld world;
  Recorder rec;
  template <typename A>
  A* Asset(const std::string& name) {
    return world.engine().assets().Create<A>(name);
  }
};

}  // namespace

TEST(DataBank, OnlyChangedValuesAreAnnounced) {
  Bank b;
  DataProvider<int>::RegisterOnValueChange("Score", Record<int>(b.rec, "score"));
  // 0 is also what an int starts as, so this shows that a first value is announced because the key
  // is new, not because it differs from a default.
  DataProvider<int>::SetValue("Score", 0);
  DataProvider<int>::SetValue("Score", 0);
  DataProvider<int>::SetValue("Score", 3);
  DataProvider<int>::SetValue("Score", 3);
  EXPECT_EQ(b.rec.entries(), (std::vector<std::string>{"score=0", "score=3"}))
      << "the first value is always announced, an equal one never";

  DataProvider<float>::RegisterOnValueChange("Speed", Record<float>(b.rec, "speed"));
  DataProvider<float>::SetValue("Speed", NAN);
  // NaN never equals itself under ==, so a plain comparison would announce this as a change; the
  // bank has to treat two NaNs as the same value.
  DataProvider<float>::SetValue("Speed", NAN);
  DataProvider<std::string>::RegisterOnValueChange("Name", Record<std::string>(b.rec, "name"));
  std::string a = "Bo", c = "B";
  c += "o";  // equal content, other storage
  DataProvider<std::string>::SetValue("Name", a);
  DataProvider<std::string>::SetValue("Name", c);
  EXPECT_EQ(b.rec.Count("speed=nan"), 1u);
  EXPECT_EQ(b.rec.Count("name=Bo"), 1u) << "texts compare by content";
}

TEST(DataBank, MissingKeysAndAFreshEngine) {
  {
    Bank b;
    // Starts at 7 to show that a failed read overwrites the output with 0 instead of leaving it
    // alone.
    int v = 7;
    EXPECT_FALSE(DataProvider<int>::TryGetValue("Nobody", v));
    EXPECT_EQ(v, 0);
    // An error that aborts the reader, not a 0 it would go on with.
    try {
      DataProvider<int>::GetValue("Nobody");
      ADD_FAILURE() << "a missing key read as a value";
    } catch (const MissingValueError& e) {
      EXPECT_STREQ(e.what(), "There is no int value under the key \"Nobody\".");
    }
    // The value and the handler are left in place on purpose; the second Bank below checks that
    // neither outlives this engine.
    DataProvider<int>::SetValue("Left", 1);
    EventProvider<>::RegisterEvent("Ping", RecordPlain(b.rec, "ping"));
  }
  Bank fresh;
  int v = 0;
  EXPECT_FALSE(DataProvider<int>::TryGetValue("Left", v)) << "a new engine starts from empty registries";
  EXPECT_EQ(EventProvider<>::HandlerCount("Ping"), 0u);
}

TEST(DataBank, HandlerSetsHoldEachHandlerOnceAndRaiseASnapshot) {
  Bank b;
  EventProvider<>::RegisterEvent("Go", RecordPlain(b.rec, "a"));
  EventProvider<>::RegisterEvent("Go", RecordPlain(b.rec, "a"));
  EventProvider<>::Invoke("Go");
  EXPECT_EQ(b.rec.Count("a"), 1u) << "a handler registered twice is called once";

  // "remover" takes "victim" out and adds "late" during the raise: victim is still called in
  // it, late waits for the next raise.
  b.rec.Clear();
  // Passes a newly built handler, which matches the registered "a" by identity.
  EventProvider<>::UnregisterEvent("Go", RecordPlain(b.rec, "a"));
  EventProvider<>::RegisterEvent("Go", Handler<>::Bound(&b, 1, [&b] {
                                   b.rec.Add("remover");
                                   EventProvider<>::UnregisterEvent("Go", RecordPlain(b.rec, "victim"));
                                   EventProvider<>::RegisterEvent("Go", RecordPlain(b.rec, "late"));
                                 }));
  EventProvider<>::RegisterEvent("Go", RecordPlain(b.rec, "victim"));
  EventProvider<>::Invoke("Go");
  EXPECT_EQ(b.rec.entries(), (std::vector<std::string>{"remover", "victim"}));
  b.rec.Clear();
  // By now the set is remover and late. Remover runs its body again, but victim is already gone
  // and late already registered, so neither step changes anything.
  EventProvider<>::Invoke("Go");
  EXPECT_EQ(b.rec.entries(), (std::vector<std::string>{"remover", "late"}));

  EventProvider<>::UnregisterEvent("Nobody", RecordPlain(b.rec, "x"));  // nothing to remove: fine
  EventProvider<>::Invoke("Nobody");
}

TEST(DataBank, ChangeInsideAChangeHandlerIsAnnouncedAtOnce) {
  Bank b;
  // Sets a value before anyone listens, so the announcement of the first value stays out of the
  // record.
  DataProvider<int>::SetValue("N", 0);
  DataProvider<int>::RegisterOnValueChange("N", Handler<const int&>::Bound(&b, 1, [&b](const int& v) {
                                             b.rec.Add("first=" + std::to_string(v));
                                             if (v == 1) DataProvider<int>::SetValue("N", 2);
                                           }));
  DataProvider<int>::RegisterOnValueChange("N", Record<int>(b.rec, "second"));
  DataProvider<int>::SetValue("N", 1);
  // Setting 1 calls first, which sets 2 from inside. That nested raise runs to its end, giving
  // first=2 and second=2, before the outer one goes on to second with the 1 it carries. A handler
  // may thus hear an older value last, although the bank holds 2.
  EXPECT_EQ(b.rec.entries(), (std::vector<std::string>{"first=1", "first=2", "second=2", "second=1"}));
  EXPECT_EQ(DataProvider<int>::GetValue("N"), 2);
}

TEST(ScriptableData, AssetsWithOneNameShareTheirValue) {
  Bank b;
  IntScriptableData* money = b.Asset<IntScriptableData>("Money");
  money->m_editorValue = 5;
  b.world.engine().assets().EnableAll();
  // Asset names are unique in one engine; a second asset of that name is made by hand.
  IntScriptableData twin;
  twin.SetName("Money");
  // The same authored value as money's, because enabling writes it into the shared entry and
  // another number would change what money reads.
  twin.m_editorValue = 5;
  // Called by hand, since the twin is not among the engine's assets and EnableAll does not reach
  // it.
  twin.OnEnable();

  money->OnValueChange().Add(Record<int>(b.rec, "money"));
  // Both assets lead to one handler set, so a single change through the twin calls both handlers,
  // money's first because it was added first.
  twin.OnValueChange().Add(Record<int>(b.rec, "twin", 1));
  twin.SetValue(9);
  EXPECT_EQ(money->Value(), 9);
  EXPECT_EQ(b.rec.entries(), (std::vector<std::string>{"money=9", "twin=9"}));

  IntDataAccessor byKey("Money");
  EXPECT_EQ(byKey.Value(), 9);
  EXPECT_EQ(static_cast<int>(byKey), 9);
  byKey.SetValue(11);
  EXPECT_EQ(money->Value(), 11) << "an accessor with the asset's name reaches its value";
  b.rec.Clear();
  byKey.OnValueChange().Add(Record<int>(b.rec, "key", 2));
  money->SetValue(12);
  EXPECT_EQ(b.rec.Count("key=12"), 1u);
  EXPECT_EQ(money->ToString(), "12");
}

TEST(ScriptableData, IntAndFloatWithOneNameShareOnlyTheUntypedValue) {
  Bank b;
  IntScriptableData* i = b.Asset<IntScriptableData>("Level");
  b.world.engine().assets().EnableAll();
  // Made by hand like the twin above, as the engine already has an asset named "Level".
  FloatScriptableData f;
  f.SetName("Level");
  f.m_editorValue = 0.5f;
  f.OnEnable();

  // Setting the int writes two entries: its own typed one and the untyped one shared by name. Both
  // raw handlers hear the 4, while the float keeps its typed 0.5.
  i->OnRawValueChange().Add(Record<BoxedValue>(b.rec, "raw-int"));
  f.OnRawValueChange().Add(Record<BoxedValue>(b.rec, "raw-float", 1));
  i->SetValue(4);
  EXPECT_FLOAT_EQ(f.Value(), 0.5f) << "typed values stay apart";
  EXPECT_EQ(b.rec.entries(), (std::vector<std::string>{"raw-int=4", "raw-float=4"}));
  f.SetValue(2.5f);
  EXPECT_EQ(i->Value(), 4);
  EXPECT_EQ(b.rec.Count("raw-int=2.5"), 1u);
  // The last untyped value written was the float's 2.5, yet the int asset answers 4.
  EXPECT_TRUE(BankEquals(i->RawValue(), BoxedValue(4))) << "RawValue reads the asset's own typed value";
}

TEST(ScriptableData, EnablingResetsToTheAuthoredValue) {
  Bank b;
  auto* flag = b.Asset<BoolScriptableData>("Sound");
  flag->m_editorValue = true;
  b.world.engine().assets().EnableAll();
  flag->SetValue(false);
  // Added after the change to false, so the record holds nothing but the reset to true.
  flag->OnValueChange().Add(Record<bool>(b.rec, "sound"));
  flag->OnEnable();  // what a restart does
  EXPECT_TRUE(flag->Value());
  EXPECT_EQ(b.rec.entries(), (std::vector<std::string>{"sound=True"}));

  auto* title = b.Asset<StringScriptableData>("Title");
  // A value of a foreign type is turned into its text form when handed to a string asset.
  title->FromObject(BoxedValue(engine::Vector2(1, 2)));
  EXPECT_EQ(title->Value(), "(1, 2)");
}

TEST(ScriptableEvent, TypedThenUntypedWithThePayloadGiven) {
  Bank b;
  auto* hit = b.Asset<IntScriptableEvent>("Hit");
  hit->m_eventValue = 1;
  hit->OnInvoked().Add(Record<int>(b.rec, "typed"));
  hit->OnRawInvoked().Add(Record<BoxedValue>(b.rec, "raw"));
  // The payload given is used for this raise alone: m_eventValue stays 1, and the Invoke without
  // an argument then sends that 1. In each raise the typed handlers come before the untyped ones.
  hit->Invoke(7);
  EXPECT_EQ(hit->m_eventValue, 1);
  hit->Invoke();
  EXPECT_EQ(b.rec.entries(), (std::vector<std::string>{"typed=7", "raw=7", "typed=1", "raw=1"}));

  b.rec.Clear();
  auto* done = b.Asset<ScriptableEvent>("Done");
  done->OnInvoked().Add(RecordPlain(b.rec, "done"));
  done->OnRawInvoked().Add(Record<BoxedValue>(b.rec, "raw-done"));
  done->Raise();
  EventProvider<>::Invoke("Done");  // the same name space as the asset
  EXPECT_EQ(b.rec.entries(), (std::vector<std::string>{"done", "done"})) << "a payload-less event has no raw raise";
}

TEST(DataListeners, ForwardLaterChangesOnlyAndLetGoWhenDisabled) {
  Bank b;
  auto* flag = b.Asset<BoolScriptableData>("Haptic");
  b.world.engine().assets().EnableAll();
  engine::SceneObject* o = b.world.Create("Toggle");
  // Kept inactive until m_data is set, because the listener subscribes to its data when it is
  // enabled.
  o->SetActive(false);
  auto* l = o->AddComponent<BoolScriptableDataListener>();
  l->m_data = flag;
  l->OnChanged.AddListener([&b](bool v) { b.rec.Add(v ? "changed=true" : "changed=false"); });
  l->OnTrue.AddListener([&b] { b.rec.Add("true"); });
  l->OnFalse.AddListener([&b] { b.rec.Add("false"); });
  o->SetActive(true);
  EXPECT_TRUE(b.rec.entries().empty()) << "nothing is raised at enabling";
  flag->SetValue(true);
  flag->SetValue(true);
  flag->SetValue(false);
  EXPECT_EQ(b.rec.entries(), (std::vector<std::string>{"changed=true", "true", "changed=false", "false"}));

  b.rec.Clear();
  o->SetActive(false);
  // The flag was false, so this is a real change that would be announced; the silence comes from
  // the disabled listener.
  flag->SetValue(true);
  EXPECT_TRUE(b.rec.entries().empty());

  engine::SceneObject* k = b.world.Create("Key");
  k->SetActive(false);
  auto* key = k->AddComponent<BoolDataListener>();
  // This listener finds its value by key, with no asset involved, and the key too is set before
  // the object becomes active.
  key->dataName.dataKey = "Fresh";
  k->SetActive(true);
  key->OnValueChange.AddListener([&b](bool v) { b.rec.Add(v ? "fresh=true" : "fresh=false"); });
  // With nothing stored under "Fresh", the toggle stores true, which is announced as a first
  // value; the next toggle reads that true and stores false.
  key->Toggle();  // no value yet counts as false
  key->Toggle();
  EXPECT_EQ(b.rec.entries(), (std::vector<std::string>{"fresh=true", "fresh=false"}));
}
