// The state machine: start-up, the order of transition events, exit and enter, one automatic
// transition per frame, modes and conditions, queued requests from inside a change, and the
// listener components.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/TypeRegistry.h"
#include "game/framework/FrameworkTypes.h"
#include "game/framework/StateMachineRunner.h"
#include "tests/support/GameWorld.h"

using testing_support::Recorder;
using testing_support::GameWorld;
using Comparison = ConditionData<>::Comparison;

namespace {

// A machine of states A, B, C (each with a BasicStateBehaviour) named "M", whose named events
// are all recorded: "AEnter", "BExit", "AUpdate", "A>B" for a transition...
struct Machine {
  GameWorld world;
  Recorder rec;
  StateMachineDescription* desc = nullptr;
  State *a = nullptr, *b = nullptr, *c = nullptr;
  // Null until Start() has run, and current() reads through it, so a test calls Start() before
  // asking for the current state.
  StateMachineManager* manager = nullptr;

  // Update and FixedUpdate events are recorded only on request. Left out, the recorded list holds
  // just enters, exits and transitions, and does not depend on how many frames a test steps.
  explicit Machine(bool recordUpdates = false) {
    auto& assets = world.engine().assets();
    desc = assets.Create<StateMachineDescription>("M");
    for (State** s : {&a, &b, &c}) {
      const std::string name(1, static_cast<char>('A' + (s - &a)));
      *s = assets.Create<State>(name);
      (*s)->stateBehaviours.push_back(std::make_unique<BasicStateBehaviour>());
      for (const char* what : {"Enter", "Exit", "Update", "FixedUpdate"}) {
        if (!recordUpdates && (std::string(what) == "Update" || std::string(what) == "FixedUpdate")) continue;
        const std::string entry = name + what;
        // The event name is "On" plus the recorded entry: state A and "Enter" give the entry
        // "AEnter" under the event "OnAEnter". The lambda copies the entry because it runs long
        // after this loop pass has ended. The hash gives each entry its own number beside the
        // shared recorder pointer.
        EventProvider<>::RegisterEvent("On" + entry,
                                       Handler<>::Bound(&rec, std::hash<std::string>{}(entry), [this, entry] { rec.Add(entry); }));
      }
    }
    desc->_startingState = a;
    // The event is named after the description "M", not after a state, so this one handler hears
    // every transition of the machine. The text "A>B" is what tells them apart in the list.
    EventProvider<StateTransition>::RegisterEvent(
        "OnMTransition", Handler<const StateTransition&>::Bound(&rec, 0, [this](const StateTransition& t) {
          rec.Add(t.startState->name() + ">" + t.endState->name());
        }));
  }
  // Returns the element stored in the description, so callers can still add conditions to it. They
  // finish with it before the next Add, since a growing list may move its elements. The order of
  // Add calls matters: the tests rely on earlier transitions being preferred.
  StateTransition& Add(State* from, State* to, TransitionMode mode) {
    StateTransition t;
    t.startState = from;
    t.endState = to;
    t.transitionMode = mode;
    // Moved because a transition owns its conditions through unique pointers and so cannot be
    // copied.
    desc->_stateTransitions.push_back(std::move(t));
    return desc->_stateTransitions.back();
  }
  // A condition that always holds (a Less test with no data reads -1).
  static void Holds(StateTransition& t) {
    auto cond = std::make_unique<IntConditionData>();
    cond->m_comparison = Comparison::Less;
    t.transitionConditions.push_back(std::move(cond));
  }
  // The description can be set after AddComponent because the manager starts up during the step.
  // That step is also a complete first frame: an automatic transition whose conditions hold has
  // already been taken when this returns.
  void Start() {
    manager = world.Create("Flow")->AddComponent<StateMachineManager>();
    manager->description = desc;
    world.Step();
  }
  IStateBehaviour* current() const { return manager->Runner()->CurrentState(); }
};

}  // namespace

TEST(StateMachine, StartUpEntersTheStartingStateOrLogsWhyNot) {
  Machine m(true);
  m.Start();
  EXPECT_EQ(m.current(), m.a);
  EXPECT_EQ(m.desc->Runner(), m.manager->Runner());
  EXPECT_EQ(m.rec.entries(), (std::vector<std::string>{"AEnter", "AUpdate"}))
      << "entered before the first frame's update, without a transition event";
  m.rec.Clear();
  // Makes the next frame exactly one physics step long, so the list below gets one AFixedUpdate,
  // placed before the frame's update. The first frame, stepped in Start(), had none.
  m.world.SetDt(m.world.engine().time().fixedDeltaTime);
  m.world.Step();
  EXPECT_EQ(m.rec.entries(), (std::vector<std::string>{"AFixedUpdate", "AUpdate"}));
  m.desc->StartTransition(m.b);  // no transitions at all: ignored
  EXPECT_EQ(m.current(), m.a);

  engine::LogCapture log;
  auto* idle = m.world.Create("Idle")->AddComponent<StateMachineManager>();
  m.world.Step();
  EXPECT_EQ(idle->Runner(), nullptr) << "no description: idle, silently";
  auto* empty = m.world.engine().assets().Create<StateMachineDescription>("Empty");
  idle = m.world.Create("Idle2")->AddComponent<StateMachineManager>();
  idle->description = empty;
  // Two frames but one expected error: a start-up that fails for want of a starting state is
  // reported once, not again in each frame.
  m.world.Step(2);
  EXPECT_EQ(idle->Runner(), nullptr);
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"The State Machine \"Empty\" needs a starting state."}));
}

TEST(StateMachine, TransitionEventThenExitThenEnterAndOldStateCurrentMeanwhile) {
  Machine m;
  m.Add(m.a, m.b, TransitionMode::Manual);
  m.Start();
  m.rec.Clear();
  // A list rather than a single pointer, so the comparison also shows that the enter event was
  // raised exactly once.
  std::vector<IStateBehaviour*> seen;
  EventProvider<>::RegisterEvent("OnBEnter", Handler<>::Bound(&seen, 0, [&] { seen.push_back(m.current()); }));
  m.desc->StartTransition(m.b);
  EXPECT_EQ(m.rec.entries(), (std::vector<std::string>{"A>B", "AExit", "BEnter"}));
  EXPECT_EQ(seen, std::vector<IStateBehaviour*>{m.a}) << "during enter the old state is still current";
  EXPECT_EQ(m.current(), m.b);
}

TEST(StateMachine, AtMostOneAutomaticTransitionPerFrame) {
  Machine m(true);
  Machine::Holds(m.Add(m.a, m.b, TransitionMode::Automatic));
  Machine::Holds(m.Add(m.a, m.c, TransitionMode::Automatic));  // holds too, but comes second
  Machine::Holds(m.Add(m.b, m.c, TransitionMode::Automatic));
  m.Start();
  // All of this happens in the single frame stepped by Start(). The automatic check comes after
  // the state's update, so A is updated once before it is left, and B is entered without a
  // BUpdate.
  EXPECT_EQ(m.rec.entries(), (std::vector<std::string>{"AEnter", "AUpdate", "A>B", "AExit", "BEnter"}));
  EXPECT_EQ(m.current(), m.b);
  m.rec.Clear();
  m.world.Step();
  // Physics steps are left out, because how many fall into this frame depends on timing, which is
  // not what is tested here.
  std::vector<std::string> frame;
  for (const std::string& e : m.rec.entries())
    if (e.find("Fixed") == std::string::npos) frame.push_back(e);
  EXPECT_EQ(frame, (std::vector<std::string>{"BUpdate", "B>C", "BExit", "CEnter"}))
      << "the entered state gets its first update in the next frame";
  EXPECT_EQ(m.current(), m.c);
}

TEST(StateMachine, ModesDecideWhichPathTakesATransition) {
  struct Case {
    TransitionMode mode;
    bool withCondition;
    bool automatic;  // taken in a frame
    bool onRequest;  // taken when requested
  };
  const Case cases[] = {
      {TransitionMode::Automatic, true, true, false},
      {TransitionMode::Manual, true, false, true},
      {TransitionMode::AutomaticAndManual, true, true, true},
      {TransitionMode::AutomaticAndManual, false, false, true},  // requests ignore conditions
      {TransitionMode::Automatic, false, false, false},         // no condition: never automatic
  };
  // Each case runs on two fresh machines. The first makes no request, so a move to B within
  // Start()'s one frame must be automatic. The second makes the request with the automatic path
  // shut, so a move to B must come from the request.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    SCOPED_TRACE(c.withCondition);
    {
      Machine m;
      StateTransition& t = m.Add(m.a, m.b, c.mode);
      if (c.withCondition) Machine::Holds(t);
      m.Start();
      EXPECT_EQ(m.current() == m.b, c.automatic);
    }
    {
      Machine m;
      auto& t = m.Add(m.a, m.b, c.mode);
      if (c.withCondition) {  // a condition that fails, so only the request can move it
        auto cond = std::make_unique<IntConditionData>();
        // With no data the comparison reads -1, which is not greater, so this condition fails. For
        // a Manual transition the request still succeeds, which shows that requests do not look at
        // conditions.
        cond->m_comparison = Comparison::Greater;
        t.transitionConditions.push_back(std::move(cond));
      }
      m.Start();
      m.desc->StartTransition(m.b);
      EXPECT_EQ(m.current() == m.b, c.onRequest);
    }
  }
}

TEST(StateMachine, RequestsPickTheFirstMatchingTransitionAndSelfTransitionsReenter) {
  Machine m;
  m.Add(m.a, m.b, TransitionMode::Manual);
  m.Add(m.a, m.b, TransitionMode::Manual);
  m.Add(m.b, m.b, TransitionMode::Manual);
  // The two A to B transitions have equal contents, so only the address tells which one was taken.
  // This works because the event passes the stored transition by reference, and no transition is
  // added after this point.
  const StateTransition* taken = nullptr;
  EventProvider<StateTransition>::RegisterEvent(
      "OnMTransition", Handler<const StateTransition&>::Bound(&taken, 0, [&](const StateTransition& t) { taken = &t; }));
  m.Start();
  m.desc->StartTransition(m.a);
  EXPECT_EQ(m.current(), m.a) << "no transition from A to A";
  m.desc->StartTransition(m.b);
  EXPECT_EQ(taken, &m.desc->_stateTransitions[0]) << "the first of two matching transitions";
  m.rec.Clear();
  // B is already current, yet the request is performed because a B to B transition is listed. The
  // request for A above had no such entry and was ignored. A null request, below, changes nothing
  // either.
  m.desc->StartTransition(m.b);
  EXPECT_EQ(m.rec.entries(), (std::vector<std::string>{"B>B", "BExit", "BEnter"}));
  m.desc->StartTransition(nullptr);
  EXPECT_EQ(m.current(), m.b);
}

TEST(StateMachine, RequestsFromInsideAChangeWaitUntilItCompletes) {
  Machine m;
  m.Add(m.a, m.b, TransitionMode::Manual);
  m.Add(m.b, m.c, TransitionMode::Manual);
  // A decoy: A is still current while B is being entered, so a request matched at once would take
  // this transition and record "A>C". The expected "B>C" shows that matching waits for the change
  // to finish.
  m.Add(m.a, m.c, TransitionMode::Manual);
  m.Start();
  m.rec.Clear();
  // B's enter asks for C: queued, then matched against B (the state current once A>B is done).
  EventProvider<>::RegisterEvent("OnBEnter", Handler<>::Bound(&m, 1, [&m] { m.desc->StartTransition(m.c); }));
  m.desc->StartTransition(m.b);
  EXPECT_EQ(m.rec.entries(), (std::vector<std::string>{"A>B", "AExit", "BEnter", "B>C", "BExit", "CEnter"}));
  EXPECT_EQ(m.current(), m.c);

  // A request made in an exit that no longer applies once the change is done is dropped.
  Machine n;
  n.Add(n.a, n.b, TransitionMode::Manual);
  n.Add(n.a, n.c, TransitionMode::Manual);
  n.Start();
  // By the time this request is looked at, B is current and has no transition to C, so the machine
  // stays in B. The A to C transition above would have served it had it been matched during the
  // exit.
  EventProvider<>::RegisterEvent("OnAExit", Handler<>::Bound(&n, 1, [&n] { n.desc->StartTransition(n.c); }));
  n.desc->StartTransition(n.b);
  EXPECT_EQ(n.current(), n.b);
}

TEST(StateMachine, ConditionsCompareDataWithAValueOrWithOtherData) {
  GameWorld w;
  auto& assets = w.engine().assets();
  auto* hp = assets.Create<IntScriptableData>("Hp");
  auto* cap = assets.Create<IntScriptableData>("Cap");
  auto* ratio = assets.Create<FloatScriptableData>("Ratio");
  auto* word = assets.Create<StringScriptableData>("Word");
  auto* flag = assets.Create<BoolScriptableData>("Flag");
  hp->m_editorValue = 5;
  cap->m_editorValue = 9;
  ratio->m_editorValue = NAN;
  word->m_editorValue = "apple";
  // Enabling is what gives the data assets their values, so the editor values have to be set
  // first. Flag keeps its default, false.
  assets.EnableAll();

  // Builds a new condition for every row, so no operand carries over from one to the next. With
  // local set, value is the right operand and other is ignored; otherwise other is read.
  auto intCond = [&](IntScriptableData* data, bool local, int value, IntScriptableData* other, Comparison c) {
    IntConditionData d;
    d.m_Data = data;
    d.m_compareLocal = local;
    d.m_ComparedLocal = value;
    d.m_ComparedData = other;
    d.m_comparison = c;
    return d.Value();
  };
  struct Case {
    const char* what;
    bool holds;
  };
  // Rows expected to fail are already negated, so each must come out true. In "local value wins
  // over set data", hp is 5, the local value 4 and cap 9: 5 > 4 holds, while 5 > 9 would not. A
  // missing operand on either side gives "less" whatever the other side holds.
  const Case cases[] = {
      {"no data reads as less", intCond(nullptr, true, 0, nullptr, Comparison::Less)},
      {"no data is not greater", !intCond(nullptr, true, 0, nullptr, Comparison::Greater)},
      {"no data is not equal to anything", !intCond(nullptr, true, 0, nullptr, Comparison::Equals)},
      {"no right operand reads as less", intCond(hp, false, 0, nullptr, Comparison::Less)},
      {"local value", intCond(hp, true, 5, nullptr, Comparison::Equals)},
      {"local value wins over set data", intCond(hp, true, 4, cap, Comparison::Greater)},
      {"other data", intCond(hp, false, 0, cap, Comparison::Less)},
      {"not equal", intCond(hp, false, 0, cap, Comparison::NotEqual)},
      {"unknown comparison", !intCond(hp, true, 5, nullptr, static_cast<Comparison>(7))},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.holds) << c.what;

  FloatConditionData f;
  f.m_Data = ratio;
  f.m_compareLocal = true;
  f.m_ComparedLocal = -1e30f;
  // Every ordinary comparison with not-a-number is false in C++, so less-than and greater-than
  // alone could not place it. Compare gives it a fixed place at the bottom, and two of them count
  // as equal.
  EXPECT_LT(f.Compare(), 0) << "not-a-number sorts below every number";
  f.m_ComparedLocal = NAN;
  EXPECT_EQ(f.Compare(), 0);

  StringConditionData s;
  s.m_Data = word;
  s.m_compareLocal = true;
  // By bytes, "B" (0x42) comes before "a" (0x61), which would put Banana first.
  s.m_ComparedLocal = "Banana";
  EXPECT_LT(s.Compare(), 0) << "dictionary order, not byte order";
  s.m_ComparedLocal = "apple";
  EXPECT_EQ(s.Compare(), 0);

  BoolConditionData bc;
  bc.m_Data = flag;
  bc.m_compareLocal = true;
  bc.m_ComparedLocal = true;
  EXPECT_LT(bc.Compare(), 0) << "false before true";
}

TEST(StateMachine, NestedStatesRaiseUnderTheNestedName) {
  Machine m;
  auto* outer = m.world.engine().assets().Create<State>("Outer");
  auto nested = std::make_unique<NestedState>();
  nested->state = m.b;
  EXPECT_EQ(nested->Name(), "NestedB");
  outer->stateBehaviours.push_back(std::move(nested));
  // Replaces the A set by the constructor, and must do so before Start(), which enters whatever is
  // set here. B is then reached only through the nested behaviour: its own enter event fires,
  // while the runner's current state stays Outer.
  m.desc->_startingState = outer;
  m.Start();
  EXPECT_EQ(m.rec.entries(), (std::vector<std::string>{"BEnter"}));
  EXPECT_EQ(m.current(), outer);

  auto* ev = m.world.engine().assets().Create<ScriptableEvent>("Bang");
  EventStateBehaviour e;
  e.onEnter = ev;
  ev->OnInvoked().Add(Handler<>::Bound(&m, 9, [&m] { m.rec.Add("bang"); }));
  e.OnEnterState(nullptr);
  e.OnExitState(nullptr);  // unset: nothing
  EXPECT_EQ(m.rec.Count("bang"), 1u);

  const auto states = m.desc->States();
  // The list covers transition ends and the starting state. B is absent although Outer runs it,
  // because nested states are not looked into.
  EXPECT_EQ(states, std::vector<IStateBehaviour*>{outer});
}

TEST(StateMachine, DescriptionListsEachStateOnceInTransitionOrder) {
  Machine m;
  m.Add(m.b, m.c, TransitionMode::Manual);
  m.Add(m.c, m.b, TransitionMode::Manual);
  // The first transition gives B and C, the second repeats both and adds nothing, and the starting
  // state A, which no transition mentions, comes last.
  EXPECT_EQ(m.desc->States(), (std::vector<IStateBehaviour*>{m.b, m.c, m.a}));
}

namespace {
class Counter : public engine::Component {
 public:
  int hits = 0;
  void Hit() { ++hits; }
};

// Types for listeners chosen "in content": a wired event listener calling Counter.Hit.
struct Wiring {
  engine::TypeRegistry types;
  Wiring() {
    RegisterFrameworkTypes(types);
    types.Component<Counter>("Counter").Method("Hit", &Counter::Hit);
  }
  // Builds by hand the kind of listener that content would supply: a target plus a method looked
  // up by name. The lookup returns a list, and the one Hit registered above is its front. Counter
  // must be registered before this is called.
  void Wire(engine::WiredEventBase& event, Counter& target) {
    engine::PersistentListener l;
    l.target.Reset(&target);
    l.method = types.Find<Counter>()->FindMethods("Hit").front();
    l.methodName = "Hit";
    event.AddPersistentListener(std::move(l));
  }
};
}  // namespace

TEST(StateListeners, StateEventListenerConnectsOnlyWiredEvents) {
  Machine m;
  m.Add(m.a, m.b, TransitionMode::Manual);
  Wiring wiring;
  engine::SceneObject* o = m.world.Create("Listener");
  // Listeners connect when they are enabled, so the object stays inactive until the state and the
  // wired event are set. Enabled earlier, the listener would find nothing to connect.
  o->SetActive(false);
  auto* counter = o->AddComponent<Counter>();
  auto* l = o->AddComponent<StateEventListener>();
  l->state = m.b;
  wiring.Wire(l->onEnterState, *counter);
  int codeOnly = 0;
  l->onUpdateState.AddListener([&codeOnly] { ++codeOnly; });  // no content listener: never connected
  o->SetActive(true);
  EXPECT_EQ(EventProvider<>::HandlerCount("OnBEnter"), 2u);  // the machine's recorder and this one
  // Zero also because this machine was built without update recording, so no recorder handler is
  // counted here.
  EXPECT_EQ(EventProvider<>::HandlerCount("OnBUpdate"), 0u);

  m.Start();
  m.desc->StartTransition(m.b);
  // Two frames with B current give an update listener the chance to fire, so the zero below means
  // something.
  m.world.Step(2);
  EXPECT_EQ(counter->hits, 1);
  EXPECT_EQ(codeOnly, 0);

  // An event asset named like the state's event is the same event.
  auto* enterAsset = m.world.engine().assets().Create<ScriptableEvent>("OnBEnter");
  enterAsset->Invoke();
  EXPECT_EQ(counter->hits, 2);
  o->SetActive(false);
  enterAsset->Invoke();
  EXPECT_EQ(counter->hits, 2) << "disabled: unregistered";
}

TEST(StateListeners, TransitionListenerNeedsARunnerWhenEnabled) {
  Machine m;
  m.Add(m.a, m.b, TransitionMode::Manual);
  m.Add(m.b, m.a, TransitionMode::Manual);
  Wiring wiring;
  engine::SceneObject* o = m.world.Create("Listener");
  o->SetActive(false);
  auto* counter = o->AddComponent<Counter>();
  auto* l = o->AddComponent<StateTransitionListener>();
  l->stateMachine = m.desc;
  l->startState = m.a;
  l->endState = m.b;
  wiring.Wire(l->onTransition, *counter);
  o->SetActive(true);  // before the manager's start-up: stays unregistered
  m.Start();
  m.desc->StartTransition(m.b);
  EXPECT_EQ(counter->hits, 0);

  // Registration is tried on enabling, so switching the object off and on repeats it, this time
  // with a runner present. The earlier A to B change went uncounted, and B is now current.
  o->SetActive(false);
  o->SetActive(true);
  m.desc->StartTransition(m.a);  // B>A: not the transition listened to
  EXPECT_EQ(counter->hits, 0);
  m.desc->StartTransition(m.b);
  EXPECT_EQ(counter->hits, 1);
}

TEST(StateMachine, TheDescriptionKeepsItsRunnerAfterTheManagerIsGone) {
  Machine m;
  m.Add(m.a, m.b, TransitionMode::Manual);
  m.Start();
  m.world.engine().Destroy(&m.manager->gameObject());
  // Lets the destruction take effect. From here on the manager pointer must not be used, so the
  // checks go through the description's runner instead of current().
  m.world.Step();
  ASSERT_NE(m.desc->Runner(), nullptr);
  m.desc->StartTransition(m.b);
  EXPECT_EQ(m.desc->Runner()->CurrentState(), m.b);
}

// A handler that throws aborts the change it is in (the engine logs it where it stops); the
// machine must still take later requests, and nested states must still run.
TEST(StateMachine, AThrowingHandlerAbortsOneChangeAndLeavesTheMachineWorking) {
  Machine m;
  m.Add(m.a, m.b, TransitionMode::Manual);
  m.Add(m.a, m.c, TransitionMode::Manual);
  m.Add(m.b, m.c, TransitionMode::Manual);
  m.Start();
  // Captured by reference, so the handler can stay registered and simply stop throwing later.
  bool fail = true;
  EventProvider<>::RegisterEvent("OnBEnter", Handler<>::Bound(&m, 1, [&] {
                                   if (fail) throw std::runtime_error("broken handler");
                                 }));
  // The exception passes through StartTransition to the caller. The current state changes only
  // after enter has returned, so A remains current although B's enter event was already raised.
  EXPECT_THROW(m.desc->StartTransition(m.b), std::runtime_error);
  EXPECT_EQ(m.current(), m.a) << "the aborted change did not complete";
  fail = false;
  m.desc->StartTransition(m.c);
  EXPECT_EQ(m.current(), m.c) << "a later request is performed, not queued for ever";

  // NestedState's guard against nesting cycles counts down when a nested call throws.
  Machine n;
  auto* outer = n.world.engine().assets().Create<State>("Outer");
  auto nested = std::make_unique<NestedState>();
  nested->state = n.b;
  outer->stateBehaviours.push_back(std::move(nested));
  bool nestedFails = true;
  EventProvider<>::RegisterEvent("OnBExit", Handler<>::Bound(&n, 2, [&] {
                                   if (nestedFails) throw std::runtime_error("broken exit");
                                 }));
  // Repeated so that any count left behind by a throwing call would add up. The enter below must
  // then still reach B without an error being logged.
  for (int i = 0; i < 40; ++i) EXPECT_THROW(outer->OnExitState(nullptr), std::runtime_error);
  nestedFails = false;
  engine::LogCapture log;
  n.rec.Clear();
  outer->OnEnterState(nullptr);
  EXPECT_EQ(n.rec.entries(), std::vector<std::string>{"BEnter"});
  EXPECT_TRUE(log.Errors().empty()) << ::testing::PrintToString(log.Errors());
}

// A condition over a key that never had a value aborts the frame's automatic check: it does not
// compare a made-up 0 and take the transition.
TEST(StateMachine, AConditionOverAMissingValueIsAnErrorNotAZero) {
  Machine m;
  auto* score = m.world.engine().assets().Create<IntScriptableData>("Score");  // never enabled: no value
  StateTransition& t = m.Add(m.a, m.b, TransitionMode::Automatic);
  auto cond = std::make_unique<IntConditionData>();
  cond->m_Data = score;
  cond->m_compareLocal = true;
  // Compared for equality with 0 on purpose: if the missing value were read as 0, the condition
  // would hold and the machine would move to B.
  cond->m_ComparedLocal = 0;
  cond->m_comparison = Comparison::Equals;
  t.transitionConditions.push_back(std::move(cond));
  // Capturing begins before Start(), because the first automatic check already runs in the frame
  // stepped there.
  engine::LogCapture log;
  m.Start();
  m.world.Step(2);
  EXPECT_EQ(m.current(), m.a);
  EXPECT_TRUE(log.Contains("There is no int value under the key \"Score\"")) << ::testing::PrintToString(log.Errors());
}
