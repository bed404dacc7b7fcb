// The transition screen: cover with the "In" clip, change while covered, uncover with "Out",
// hide; the canvas switch; the four forms of the change.
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/ui/Canvas.h"
#include "game/flow/TransitionScreen.h"
#include "game/framework/StateMachineRunner.h"
#include "tests/support/GameWorld.h"

using engine::AnimationClip;
using engine::Interpolation;
using testing_support::Recorder;
using testing_support::GameWorld;

namespace {

// A manager object with the canvas, an overlay child with the clip player ("In" 0.5 s, "Out"
// 0.4 s), and a machine Menu -> InGame (manual) running.
struct Screen {
  GameWorld world{1.f / 16};  // exact in binary, so clip ends land on frames
  Recorder rec;
  engine::SceneObject* root = nullptr;
  engine::SceneObject* overlay = nullptr;
  TransitionScreenManager* manager = nullptr;
  engine::ui::Canvas* canvas = nullptr;
  StateMachineDescription* flow = nullptr;
  State *menu = nullptr, *inGame = nullptr;

  explicit Screen(float inLength = 0.5f) {
    auto& assets = world.engine().assets();
    AnimationClip* in = assets.Create<AnimationClip>("In");
    if (inLength > 0)
      in->AddTrack("Panel", "localPosition", {{0, 0, 0, 0}, {inLength, 10, 0, 0}}, Interpolation::Linear);
    else
      in->AddTrack("Panel", "localPosition", {{0, 10, 0, 0}}, Interpolation::Linear);
    AnimationClip* out = assets.Create<AnimationClip>("Out");
    out->AddTrack("Panel", "localPosition", {{0, 10, 0, 0}, {0.4f, 0, 0, 0}}, Interpolation::Linear);

    menu = assets.Create<State>("Menu");
    inGame = assets.Create<State>("InGame");
    menu->stateBehaviours.push_back(std::make_unique<BasicStateBehaviour>());
    inGame->stateBehaviours.push_back(std::make_unique<BasicStateBehaviour>());
    flow = assets.Create<StateMachineDescription>("Flow");
    flow->_startingState = menu;
    StateTransition t;
    t.startState = menu;
    t.endState = inGame;
    t.transitionMode = TransitionMode::Manual;
    flow->_stateTransitions.push_back(std::move(t));
    EventProvider<>::RegisterEvent("OnInGameEnter", Handler<>::Bound(&rec, 0, [this] { rec.Add("InGame"); }));

    root = world.Create("Transition");
    root->SetActive(false);
    root->AddComponent<StateMachineManager>()->description = flow;
    canvas = root->AddComponent<engine::ui::Canvas>();
    manager = root->AddComponent<TransitionScreenManager>();
    manager->stateMachine = flow;
    overlay = world.Create("Overlay", root);
    world.Create("Panel", overlay);
    auto* player = overlay->AddComponent<engine::ClipPlayer>();
    player->clips = {in, out};
    auto* screen = overlay->AddComponent<TransitionScreen>();
    screen->inAnimClip = "In";
    screen->outAnimClip = "Out";
    root->SetActive(true);
    world.Step();
  }
  bool covered() const { return overlay->activeSelf(); }
  std::string current() const { return flow->Runner()->CurrentState()->Name(); }
};

}  // namespace

TEST(TransitionScreen, TheRequestLandsAtTheEndOfTheCoveringClip) {
  Screen s;
  EXPECT_FALSE(s.covered()) << "hidden at creation";
  EXPECT_FALSE(s.canvas->enabled());
  ASSERT_NE(s.manager->transitionScreen.get(), nullptr) << "found below the manager";

  s.manager->TriggerTransition(s.inGame);
  EXPECT_TRUE(s.canvas->enabled());
  EXPECT_TRUE(s.covered());
  EXPECT_TRUE(s.overlay->GetComponent<engine::ClipPlayer>()->IsPlaying("In")) << "covering starts at once";
  s.world.Step(7);  // 0.4375 s
  EXPECT_EQ(s.current(), "Menu");
  s.world.Step();  // 0.5 s: covered; the change, and the uncovering starts
  EXPECT_EQ(s.current(), "InGame");
  EXPECT_TRUE(s.overlay->GetComponent<engine::ClipPlayer>()->IsPlaying("Out"));
  s.world.Step(6);  // 0.875 s
  EXPECT_TRUE(s.covered());
  s.world.Step();  // 0.9375 s: the first frame at or after 0.9 s
  EXPECT_FALSE(s.covered());
  EXPECT_TRUE(s.canvas->enabled()) << "the canvas stays on";
  EXPECT_EQ(s.rec.entries(), (std::vector<std::string>{"InGame"}));
}

TEST(TransitionScreen, OtherFormsOfTheChange) {
  Screen s;
  int called = 0;
  s.manager->TriggerTransition([&called] { ++called; });
  s.world.StepSeconds(0.5);
  EXPECT_EQ(called, 1);

  auto* ev = s.world.engine().assets().Create<ScriptableEvent>("Swap");
  ev->OnInvoked().Add(Handler<>::Bound(&s, 1, [&called] { called += 10; }));
  s.world.StepSeconds(1);
  s.manager->TriggerTransitionWith(ev);  // the content form dispatches on the asset's type
  s.world.StepSeconds(0.5);
  EXPECT_EQ(called, 11);

  s.manager->TriggerTransition(static_cast<ScriptableEvent*>(nullptr));  // unset: covers only
  s.world.StepSeconds(1);
  EXPECT_FALSE(s.covered());
  EXPECT_EQ(called, 11);
  s.manager->TriggerTransition();
  s.world.StepSeconds(1);
  EXPECT_EQ(s.current(), "Menu");
  EXPECT_FALSE(s.covered());
}

TEST(TransitionScreen, ZeroLengthClipsAndFrozenTime) {
  Screen s(0.f);
  s.manager->TriggerTransition(s.inGame);
  EXPECT_EQ(s.current(), "Menu");
  s.world.Step();
  EXPECT_EQ(s.current(), "InGame") << "a wait of 0 ends in the next frame";

  Screen frozen;
  frozen.manager->TriggerTransition(frozen.inGame);
  frozen.world.engine().time().timeScale = 0;
  frozen.world.Step(50);
  EXPECT_EQ(frozen.current(), "Menu");
  EXPECT_TRUE(frozen.covered());
}

// Two triggers, at once or a quarter of a second apart: each runs its own sequence and makes its
// own change while covered; the first to finish hides the overlay, and the second does not bring
// it back.
TEST(TransitionScreen, TwoTriggersEachMakeTheirChange) {
  for (double gap : {0.0, 0.25}) {
    Screen s;
    std::vector<std::pair<std::string, double>> changes;
    const double start = s.world.engine().time().time;
    auto at = [&] { return s.world.engine().time().time - start; };
    s.manager->TriggerTransition([&] { changes.emplace_back("first", at()); });
    s.world.StepSeconds(gap);
    s.manager->TriggerTransition([&] { changes.emplace_back("second", at()); });
    s.world.StepSeconds(0.9 - gap + 1.0 / 16);
    ASSERT_EQ(changes.size(), 2u) << "gap " << gap;
    EXPECT_EQ(changes[0].first, "first");
    EXPECT_NEAR(changes[0].second, 0.5, 1.0 / 16 + 1e-6);
    EXPECT_NEAR(changes[1].second, gap + 0.5, 1.0 / 16 + 1e-6);
    EXPECT_FALSE(s.covered()) << "the first sequence is over: gap " << gap;
    s.world.StepSeconds(1);
    EXPECT_FALSE(s.covered());
    EXPECT_EQ(changes.size(), 2u);
  }
}
