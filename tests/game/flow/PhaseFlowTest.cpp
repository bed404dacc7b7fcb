// The game's phase machine loaded from content, switched through the StateTransitionManager at
// once and after delays of scaled time.
#include <gtest/gtest.h>

#include "engine/content/Content.h"
#include "engine/content/TypeRegistry.h"
#include "game/flow/FlowTypes.h"
#include "game/flow/StateTransitionManager.h"
#include "game/framework/DataListeners.h"
#include "game/framework/FrameworkTypes.h"
#include "game/framework/ScriptableEvent.h"
#include "game/framework/StateMachineRunner.h"
#include "tests/support/GameContent.h"
#include "tests/support/GameWorld.h"

using States = StateTransitionManager::States;
using testing_support::Recorder;
using testing_support::GameWorld;

namespace {

std::vector<engine::ContentFile> FlowFiles() { return testing_support::GameContentFiles({"assets/flow/"}); }

// The scene's flow objects over the content's machine: a manager running GameFlow and the
// transition manager with the four phases; every phase's enter event is recorded.
struct Phases {
  GameWorld world{1.f / 16};  // exact in binary: delays land on frames
  engine::TypeRegistry types;
  Recorder rec;
  StateMachineDescription* flow = nullptr;
  StateTransitionManager* transitions = nullptr;

  Phases() {
    RegisterFrameworkTypes(types);
    RegisterFlowTypes(types);
    const auto loaded = engine::Content::LoadFiles(world.engine(), types, FlowFiles());
    EXPECT_TRUE(loaded) << loaded.error().ToString();
    world.engine().assets().EnableAll();
    flow = world.engine().assets().Find<StateMachineDescription>("GameFlow");
    for (const char* phase : {"Menu", "InGame", "Win", "Fail"})
      EventProvider<>::RegisterEvent(std::string("On") + phase + "Enter",
                                     Handler<>::Bound(&rec, std::hash<std::string>{}(phase),
                                                      [this, p = std::string(phase)] { rec.Add(p); }));
    engine::SceneObject* o = world.Create("Flow");
    auto* manager = o->AddComponent<StateMachineManager>();
    manager->description = flow;
    transitions = o->AddComponent<StateTransitionManager>();
    transitions->stateMachineManager = manager;
    transitions->statesBank = {Asset("Menu"), Asset("InGame"), Asset("Win"), Asset("Fail")};
    world.Step();
  }
  State* Asset(const char* name) { return world.engine().assets().Find<State>(name); }
  std::string current() const { return flow && flow->Runner() ? flow->Runner()->CurrentState()->Name() : ""; }
};

}  // namespace

TEST(PhaseFlow, TheContentMachineSwitchesPhasesOnRequest) {
  Phases p;
  ASSERT_NE(p.flow, nullptr);
  EXPECT_EQ(p.current(), "Menu");
  EXPECT_EQ(&StateTransitionManager::Instance(), p.transitions);

  struct Step {
    States request;
    const char* after;
  };
  const Step steps[] = {
      {States::Win, "Menu"},  // no transition from the menu to a win
      {States::InGame, "InGame"}, {States::Menu, "InGame"}, {States::Fail, "Fail"},
      {States::InGame, "InGame"},  // retry
      {States::Win, "Win"},        {States::Fail, "Win"},   {States::Menu, "Menu"},
      {static_cast<States>(4), "Menu"},
  };
  for (const Step& s : steps) {
    p.transitions->SetState(s.request);
    EXPECT_EQ(p.current(), s.after) << "after a request for " << static_cast<int>(s.request);
  }
  EXPECT_EQ(p.rec.entries(), (std::vector<std::string>{"Menu", "InGame", "Fail", "InGame", "Win", "Menu"}));

  p.transitions->SetState(p.Asset("InGame"), 0.f);
  EXPECT_EQ(p.current(), "InGame") << "a delay of 0 is at once";
  p.transitions->SetState(States::Win, -1.f);
  EXPECT_EQ(p.current(), "Win");
  p.transitions->SetState(States::Menu, NAN);
  EXPECT_EQ(p.current(), "Menu");
}

TEST(PhaseFlow, DelayedRequestsWaitScaledTimeAndAreJudgedWhenTheyEnd) {
  Phases p;
  p.transitions->SetState(States::InGame);
  p.transitions->SetState(States::Fail, 1.5f);
  p.world.StepSeconds(1.5 - 1.0 / 16);
  EXPECT_EQ(p.current(), "InGame");
  p.world.Step();
  EXPECT_EQ(p.current(), "Fail") << "in the first frame 1.5 s have passed";

  // Two pending requests: Menu after 1 s is taken; InGame after 2 s then still applies from Menu,
  // while Win after 2 s does not.
  p.transitions->SetState(States::Menu, 1.f);
  p.transitions->SetState(p.Asset("Win"), 2.f);
  p.transitions->SetState(States::InGame, 2.f);
  p.world.StepSeconds(1);
  EXPECT_EQ(p.current(), "Menu");
  p.world.StepSeconds(1);
  EXPECT_EQ(p.current(), "InGame");

  p.transitions->SetState(States::Win, 0.5f);
  p.world.engine().time().timeScale = 0;
  p.world.Step(100);
  EXPECT_EQ(p.current(), "InGame") << "under time scale 0 the wait never ends";
  p.world.engine().time().timeScale = 1;
  p.world.StepSeconds(0.5);
  EXPECT_EQ(p.current(), "Win");
}

TEST(PhaseFlow, AStateRequestComponentAsksTheSingleton) {
  Phases p;
  auto* request = p.world.Create("Play")->AddComponent<StateRequest>();
  request->phase = States::InGame;
  request->delay = 0.25f;
  request->Request();
  EXPECT_EQ(p.current(), "Menu");
  p.world.StepSeconds(0.25);
  EXPECT_EQ(p.current(), "InGame");
  request->state = p.Asset("Fail");
  request->delay = 0;
  request->Request();
  EXPECT_EQ(p.current(), "Fail");
}

// A crowd's loss reaches the phases through an event asset and a ScriptableEventListener: the
// enemy's loss requests the win, the player's the fail, each a second later. A listener hears
// raises only while enabled, once however often it is enabled, and nothing once destroyed; one
// without its event says so.
TEST(PhaseFlow, TheCrowdsLossRequestsTheWinOrTheFailThroughItsListener) {
  struct Case {
    const char* lost;
    const char* phase;
  };
  for (const Case c : {Case{"EnemyCrowdLost", "Win"}, Case{"PlayerCrowdLost", "Fail"}}) {
    Phases p;
    auto& assets = p.world.engine().assets();
    auto* playerLost = assets.Create<ScriptableEvent>("PlayerCrowdLost");
    auto* enemyLost = assets.Create<ScriptableEvent>("EnemyCrowdLost");
    engine::SceneObject* o = p.world.Create("Listeners");
    o->SetActive(false);
    int heard = 0;
    for (auto [event, phase] : {std::pair{enemyLost, "Win"}, std::pair{playerLost, "Fail"}}) {
      auto* request = p.world.Create(std::string(phase) + "Request", o)->AddComponent<StateRequest>();
      request->state = p.Asset(phase);
      request->delay = 1;
      auto* listener = o->AddComponent<ScriptableEventListener>();
      listener->m_event = event;
      listener->OnInvoked.AddListener([request, &heard] {
        ++heard;
        request->Request();
      });
    }
    o->SetActive(true);
    p.transitions->SetState(States::InGame);
    assets.Find<ScriptableEvent>(c.lost)->Raise();
    p.world.StepSeconds(1 - 1.0 / 16);
    EXPECT_EQ(p.current(), "InGame") << c.lost;
    p.world.Step();
    EXPECT_EQ(p.current(), c.phase) << c.lost;
    EXPECT_EQ(heard, 1);

    o->SetActive(false);
    assets.Find<ScriptableEvent>(c.lost)->Raise();
    EXPECT_EQ(heard, 1) << "disabled";
    o->SetActive(true);
    assets.Find<ScriptableEvent>(c.lost)->Raise();
    EXPECT_EQ(heard, 2) << "enabled again: heard once";
    std::vector<ScriptableEventListener*> listeners;
    o->GetComponents(listeners);
    for (auto* l : listeners) p.world.engine().Destroy(l);
    p.world.Step();
    assets.Find<ScriptableEvent>(c.lost)->Raise();
    EXPECT_EQ(heard, 2) << "destroyed";
  }

  GameWorld w;
  engine::LogCapture log;
  w.Create("Deaf")->AddComponent<ScriptableEventListener>();
  EXPECT_TRUE(log.Contains("The ScriptableEventListener on \"Deaf\" has no m_event."));
}
