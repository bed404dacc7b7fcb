// Money pop-ups: built hidden at creation and used in turn, written with CashUnit, attached or
// released into the world and hidden a second later, the coin burst, and the error without any.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/content/Content.h"
#include "engine/content/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel.h"
#include "game/Game.h"
#include "game/economy/MoneyFeedBack.h"
#include "tests/support/GameContent.h"
#include "tests/support/GameWorld.h"

using engine::Vector3;

namespace {

// A feedback object with `poolCount` pop-ups of a code template (a clip player whose default clip
// lifts "Body", which carries the label) and a coin effect on a child whose particles live
// `coinLife` seconds.
struct Popups {
  testing_support::GameWorld world{1.f / 20};  // exact in binary: the one-second hide lands on a frame
  engine::SceneObject* object = nullptr;
  MoneyFeedBack* feedback = nullptr;
  engine::ParticleSystem* coins = nullptr;

  explicit Popups(int poolCount, bool worldSpace, float coinLife = 0.1f) {
    auto& assets = world.engine().assets();
    auto* lift = assets.Create<engine::AnimationClip>("Lift");
    // Each key is a time followed by x, y and z, so Body rises by 1 over half a second.
    lift->AddTrack("Body", "localPosition", {{0, 0, 0, 0}, {0.5f, 0, 1, 0}}, engine::Interpolation::Linear);
    assets.EnableAll();
    engine::Template* popup = world.engine().templates().Add(
        std::make_unique<engine::CodeTemplate>("Popup", [lift](engine::SceneObject& root) {
          auto* player = root.AddComponent<engine::ClipPlayer>();
          player->defaultClip = lift;
          // Activating a pop-up must not start its clip by itself; the tests measure the clip time
          // that a showing sets going.
          player->playOnEnable = false;
          engine::SceneObject* body = root.scene().CreateObject("Body", &root, true);
          body->AddComponent<engine::TextLabel>();
        }));
    object = world.Create("Feedback");
    // The pool is built when the component is created on activation, so the template, pool size
    // and space have to be in place before the object is switched on at the end.
    object->SetActive(false);
    engine::SceneObject* fx = world.Create("Coins", object);
    // Inactive in its own right, so it stays hidden when the parent is activated and a showing has
    // to switch it on.
    fx->SetActive(false);
    coins = fx->AddComponent<engine::ParticleSystem>();
    coins->looping = false;
    coins->playOnAwake = false;
    coins->duration = 0.05f;
    coins->rateOverTime = 0;
    // One burst of five particles at time zero and no steady rate: how long the effect lives then
    // depends on coinLife alone.
    coins->bursts = {{0, 5}};
    coins->startLifetime = {coinLife, coinLife};
    feedback = object->AddComponent<MoneyFeedBack>();
    feedback->cashGain = popup;
    feedback->coinFX = coins;
    feedback->poolCount = poolCount;
    feedback->worldSpace = worldSpace;
    object->SetActive(true);
  }
  engine::SceneObject& popup(int i) { return *feedback->cashGainObjects[static_cast<size_t>(i)].get(); }
  // The feedback's lists run in parallel, so the same index gives a pop-up and its own label.
  const std::string& text(int i) { return feedback->cashGainTexts[static_cast<size_t>(i)].get()->text; }
  // The pop-ups shown now, as a string of 0s and 1s.
  std::string shown() {
    std::string s;
    for (auto& p : feedback->cashGainObjects) s += p.get()->activeSelf() ? '1' : '0';
    return s;
  }
};

TEST(MoneyFeedBack, PopupsAreBuiltHiddenAndShownInTurnWithTheCashText) {
  Popups p(3, false);
  ASSERT_EQ(p.feedback->cashGainObjects.size(), 3u);
  ASSERT_EQ(p.feedback->cashGainAnimations.size(), 3u);
  ASSERT_EQ(p.feedback->cashGainTransforms.size(), 3u);
  ASSERT_EQ(p.feedback->cashGainTexts.size(), 3u);
  EXPECT_EQ(p.shown(), "000");
  EXPECT_EQ(p.popup(0).parent(), p.object);
  EXPECT_NE(p.feedback->cashGainTexts[0].get(), nullptr) << "the label below the pop-up's root";

  p.feedback->ShowFeedback(1500);
  EXPECT_EQ(p.shown(), "100");
  EXPECT_EQ(p.text(0), "1.5K");
  EXPECT_TRUE(p.coins->gameObject().activeSelf());
  EXPECT_TRUE(p.coins->isPlaying());
  p.feedback->ShowFeedback(7);
  p.feedback->ShowFeedback(2.5e9f);
  EXPECT_EQ(p.shown(), "111");
  EXPECT_EQ(p.text(1), "7");
  EXPECT_EQ(p.text(2), "2.5B");
  // Sets the two clips apart in time, so that a restarted clip can be told from one that kept
  // running.
  p.world.StepSeconds(0.3);
  p.feedback->ShowFeedback(999999);  // the fourth call comes back to pop-up 0
  // 999999 is below the million step, so it keeps the K, and 999.999 is rounded up to 1000.
  EXPECT_EQ(p.text(0), "1000K");
  // Three calls brought the index back to 0, and the fourth used pop-up 0 and moved on to 1.
  EXPECT_EQ(p.feedback->cashGainsIndex, 1);
  // One frame of 0.05 s puts the restarted clip below 0.1 s, while pop-up 1 is at about 0.35 s and
  // still inside its half-second clip.
  p.world.Step();
  EXPECT_LT(p.feedback->cashGainAnimations[0].get()->GetTime("Lift"), 0.1f) << "its clip restarted";
  EXPECT_GT(p.feedback->cashGainAnimations[1].get()->GetTime("Lift"), 0.3f);
}

TEST(MoneyFeedBack, AttachedPopupsMoveWithTheObjectAndAreNeverHidden) {
  Popups p(2, false);
  p.feedback->ShowFeedback(10);
  p.object->transform().SetPosition({5, 0, 2});
  // The pop-up is still a child of the object, so it takes over a move made after the showing.
  EXPECT_EQ(p.popup(0).transform().position(), Vector3(5, 0, 2));
  p.world.StepSeconds(3);
  EXPECT_EQ(p.shown(), "10");
  EXPECT_TRUE(p.coins->gameObject().activeSelf()) << "only a world-space hide hides the coins";
  // Without world space no hide is scheduled at all, so there is nothing left to wait for.
  EXPECT_EQ(p.feedback->pendingHides(), 0);
}

TEST(MoneyFeedBack, AReleasedPopupStaysWhereItWasShownAndHidesASecondLater) {
  struct Case {
    float coinLife;
    bool coinsHidden;
  };
  // Particles that live 0.1 s are long dead when the one-second hide comes; those that live 5 s
  // are not, and hiding the coins then would cut them off.
  for (const Case c : {Case{0.1f, true}, Case{5, false}}) {
    SCOPED_TRACE(c.coinLife);
    Popups p(2, true, c.coinLife);
    // The fixture never sets this; worldSpace makes the feedback switch the particles over, so
    // they too stay behind when the object moves.
    EXPECT_EQ(p.coins->simulationSpace, engine::SimulationSpace::World);
    p.object->transform().SetPosition({1, 2, 3});
    p.feedback->ShowFeedback(10);
    EXPECT_EQ(p.popup(0).parent(), nullptr) << "released at the scene root";
    // Moving after the showing proves that the pop-up kept its place at (1, 2, 3) instead of
    // following.
    p.object->transform().SetPosition({-4, 0, 9});
    EXPECT_EQ(p.popup(0).transform().position(), Vector3(1, 2, 3));
    // 19 frames of 1/20 s leave the pop-up one frame short of its second, and the next step is the
    // 20th.
    p.world.StepSeconds(0.95);
    EXPECT_EQ(p.shown(), "10");
    p.world.StepSeconds(0.05);
    EXPECT_EQ(p.shown(), "00") << "a second of game time after it was shown";
    EXPECT_EQ(p.coins->gameObject().activeSelf(), !c.coinsHidden) << "hidden only once its particles are dead";
  }
}

TEST(MoneyFeedBack, TheHideWaitsOutATimeScaleOfZeroAndEndsWithTheComponent) {
  Popups p(2, true);
  p.feedback->ShowFeedback(10);
  p.world.engine().time().timeScale = 0;
  p.world.Step(60);
  EXPECT_EQ(p.shown(), "10") << "three real seconds, no game time";
  p.world.engine().time().timeScale = 1;
  // The paused frames counted for nothing, so a full second is stepped before the hide is
  // expected.
  p.world.StepSeconds(1);
  EXPECT_EQ(p.shown(), "00");

  p.feedback->ShowFeedback(20);  // pop-up 1
  // Disabling drops the pending hide and enabling does not bring it back, so pop-up 1 stays up
  // even after two seconds.
  p.feedback->SetEnabled(false);
  p.feedback->SetEnabled(true);
  p.world.StepSeconds(2);
  EXPECT_EQ(p.shown(), "01") << "its pending hide ended with the component";
}

TEST(MoneyFeedBack, ReusingAPopupWithinItsSecondKeepsTheEarlierHide) {
  Popups p(1, true);
  p.feedback->ShowFeedback(1);
  p.world.StepSeconds(0.5);
  // With a pool of one, this showing reuses the pop-up whose hide is due in half a second.
  p.feedback->ShowFeedback(2);
  EXPECT_EQ(p.text(0), "2");
  p.world.StepSeconds(0.5);
  EXPECT_EQ(p.shown(), "0") << "the first showing's hide cuts the second short";
  // The second showing's own hide is still to come, at 1.5 s; the one at 1.0 s has been used up.
  EXPECT_EQ(p.feedback->pendingHides(), 1);
}

TEST(MoneyFeedBack, WithoutPopupsShowingIsAnOutOfRangeErrorAndShowsNothing) {
  Popups p(0, true);
  // The error comes before the coins are shown or the index moves, so a failed call leaves no
  // trace.
  EXPECT_THROW(p.feedback->ShowFeedback(5), std::out_of_range);
  EXPECT_FALSE(p.coins->gameObject().activeSelf());
  EXPECT_EQ(p.feedback->cashGainsIndex, 0);
}

TEST(MoneyFeedBack, APopupLeftInTheSceneGoesWithTheComponent) {
  Popups p(2, true);
  p.feedback->ShowFeedback(1);
  // Once shown, the pop-up sits at the scene root and does not go as a child of the object, so the
  // component has to destroy it. The Ref turns empty when that happens, where a raw pointer would
  // dangle.
  engine::Ref<engine::SceneObject> released(&p.popup(0));
  p.world.engine().Destroy(p.object);
  p.world.Step();
  EXPECT_FALSE(released) << "nothing would ever hide it";
}

TEST(MoneyFeedBack, TheGamesPopupShowsItsAmountInTheLabelItsClipGrows) {
  testing_support::GameWorld world;
  auto& types = world.engine().Get<engine::TypeRegistry>();
  // The types have to be registered before loading, since the scene text names its components by
  // type.
  RegisterGameTypes(types);
  std::vector<engine::ContentFile> files = testing_support::GameContentFiles({"templates/economy/", "assets/economy/"});
  files.push_back({"scenes/Shop.json", R"({"name": "Shop", "objects": [{"name": "Feedback", "components": [
      {"type": "MoneyFeedBack", "cashGain": {"template": "MoneyPopup"}, "poolCount": 2, "worldSpace": true}]}]})"});
  files.push_back({"build.json", R"({"scenes": ["Shop"], "start": "Shop"})"});
  const auto loaded = engine::Content::LoadFiles(world.engine(), types, files);
  ASSERT_TRUE(loaded) << loaded.error().ToString();
  world.engine().assets().EnableAll();
  world.engine().LoadScene(0);
  auto* feedback = world.engine().activeScene().Find("Feedback")->GetComponent<MoneyFeedBack>();
  ASSERT_NE(feedback, nullptr);
  feedback->ShowFeedback(5);
  engine::TextLabel* amount = feedback->cashGainTexts[0].get();
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->text, "5");
  EXPECT_EQ(amount->gameObject().name(), "Body") << "the amount, not the plus sign beside it";
  world.StepSeconds(0.12);
  EXPECT_GT(amount->fontSize, 0.7f) << "popped up";
  // About 0.92 s after the showing, just ahead of the one-second hide, so the size is read while
  // the pop-up is still up.
  world.StepSeconds(0.8);
  EXPECT_LT(amount->fontSize, 0.1f) << "shrunk away";
}

}  // namespace
