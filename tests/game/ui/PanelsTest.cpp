// Panels: the canvas and opacity at creation, fades that open and close, fades frozen by time
// scale 0, reopening during a fade-out, the animation controller's triggers; UI_MoveTween's slide,
// loop and restart.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "game/ui/Panels.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;

namespace {

struct PanelWorld : UiWorld {
  SceneObject* object = nullptr;
  UIBehaviourBase* panel = nullptr;
  Canvas* panelCanvas = nullptr;
  CanvasGroup* group = nullptr;

  // A panel (nested canvas, group, image) configured before its creation hooks run.
  explicit PanelWorld(bool useFade, bool enabledOnAwake = false, engine::Animator* (*withAnim)(PanelWorld&) = nullptr) {
    object = Box("Panel", {0, 0}, {400, 400});
    object->SetActive(false);
    panelCanvas = object->AddComponent<Canvas>();
    group = object->AddComponent<CanvasGroup>();
    panel = object->AddComponent<UIBehaviourBase>();
    panel->useFade = useFade;
    panel->enabledOnAwake = enabledOnAwake;
    if (withAnim) {
      panel->useAnim = true;
      panel->anim = withAnim(*this);
    }
    object->SetActive(true);
  }
  bool drawn() const { return panelCanvas->enabled(); }
  float alpha() const { return group->alpha; }
};

// A controller with "Open" and "Close" triggers between a hidden and a shown state.
engine::Animator* PanelAnimator(PanelWorld& w) {
  auto& assets = w.engine().assets();
  auto* controller = assets.Create<engine::AnimatorController>("PanelController");
  auto* hidden = assets.Create<engine::AnimationClip>("Hidden");
  hidden->AddTrack("", "localScale", {{0, 0, 0, 0}});
  auto* shown = assets.Create<engine::AnimationClip>("Shown");
  shown->AddTrack("", "localScale", {{0, 1, 1, 1}});
  controller->parameters = {{"Open", engine::AnimatorParameterType::Trigger},
                            {"Close", engine::AnimatorParameterType::Trigger}};
  controller->states = {{"Hidden", hidden}, {"Shown", shown}};
  engine::AnimatorTransition toShown, toHidden;
  toShown.from = toHidden.from = "Any";
  toShown.to = "Shown";
  toShown.conditions.push_back({"Open", engine::ConditionMode::True});
  toHidden.to = "Hidden";
  toHidden.conditions.push_back({"Close", engine::ConditionMode::True});
  controller->transitions = {toShown, toHidden};
  EXPECT_TRUE(controller->Resolve().empty());
  auto* animator = w.object->AddComponent<engine::Animator>();
  animator->controller = controller;
  return animator;
}

}  // namespace

TEST(Panel, CreationSetsTheCanvasAndTheOpacity) {
  struct Case {
    bool useFade, enabledOnAwake;
    bool drawn;
    float alpha;
  };
  const Case cases[] = {
      {true, true, true, 0},    // drawn, but fully transparent until opened
      {true, false, false, 0},
      {false, true, true, 1},   // opacity left as it was
      {false, false, false, 1},
  };
  for (const Case& c : cases) {
    PanelWorld w(c.useFade, c.enabledOnAwake);
    EXPECT_EQ(w.drawn(), c.drawn) << c.useFade << c.enabledOnAwake;
    EXPECT_FLOAT_EQ(w.alpha(), c.alpha) << c.useFade << c.enabledOnAwake;
  }
}

TEST(Panel, FadesOpenAndClosedInTheFadeTimeAndGoesOffAtTheEndOfTheFadeOut) {
  PanelWorld w(true);
  w.panel->Open();
  EXPECT_TRUE(w.drawn());
  w.StepSeconds(0.1);
  EXPECT_GT(w.alpha(), 0.3f);
  EXPECT_LT(w.alpha(), 1);
  w.StepSeconds(0.1 + w.dt());  // the fade counts from the frame after Open
  EXPECT_FLOAT_EQ(w.alpha(), 1);

  w.panel->Close();
  w.StepSeconds(0.15);
  EXPECT_TRUE(w.drawn()) << "still fading out";
  EXPECT_GT(w.alpha(), 0);
  w.StepSeconds(0.05 + w.dt());
  EXPECT_FLOAT_EQ(w.alpha(), 0);
  EXPECT_FALSE(w.drawn());
}

TEST(Panel, FadesStandStillAtTimeScaleZero) {
  PanelWorld w(true);
  w.engine().time().timeScale = 0;
  w.panel->Open();
  w.Step(60);
  EXPECT_FLOAT_EQ(w.alpha(), 0);
  w.engine().time().timeScale = 1;
  w.StepSeconds(0.2 + w.dt());
  EXPECT_FLOAT_EQ(w.alpha(), 1);
}

TEST(Panel, ReopenedWhileFadingOutItStaysShown) {
  PanelWorld w(true);
  w.panel->Open();
  w.StepSeconds(0.3);
  w.panel->Close();
  w.StepSeconds(0.1);
  w.panel->Open();
  w.StepSeconds(0.5);
  EXPECT_TRUE(w.drawn()) << "the fade-out must not switch a reopened panel off";
  EXPECT_FLOAT_EQ(w.alpha(), 1);
}

TEST(Panel, CloseWithoutFadeOrAnimationSwitchesOffAtOnce) {
  PanelWorld w(false, true);
  w.panel->Close();
  EXPECT_FALSE(w.drawn());
  w.panel->Open();
  EXPECT_TRUE(w.drawn());
}

TEST(Panel, AnimatedPanelRunsItsTriggersAndStaysOnAfterClose) {
  PanelWorld w(false, false, PanelAnimator);
  engine::Animator* anim = w.panel->anim.get();
  EXPECT_FALSE(anim->enabled()) << "the controller waits for the first Open";
  w.panel->Open();
  EXPECT_TRUE(anim->enabled());
  w.Step();
  EXPECT_TRUE(anim->IsInState("Shown"));
  w.panel->Close();
  w.Step();
  EXPECT_TRUE(anim->IsInState("Hidden"));
  EXPECT_TRUE(w.drawn()) << "closing is left to the animation";
}

TEST(UI_MoveTween, WaitsSlidesAndRepeatsFromA) {
  UiWorld w;
  w.SetDt(1.f / 16);  // exact steps
  SceneObject* o = w.Box("Hint", {0, 0}, {50, 50});
  o->SetActive(false);
  auto* move = o->AddComponent<UI_MoveTween>();
  move->pointA_offset = {0, 0};
  move->pointB_offset = {100, 0};
  o->SetActive(true);
  auto x = [&] { return o->GetComponent<RectTransform>()->anchoredPosition().x; };
  EXPECT_FLOAT_EQ(x(), 0);
  // Time after enabling -> x. Enabled between frames, the slide counts from the next frame on;
  // at 2 s it ends at B and starts over from A.
  const std::pair<double, float> timeline[] = {{0.5, 0}, {1.0, 0}, {1.5, 50}, {1.75, 75}, {2.5, 0}, {3.5, 50}};
  double now = 0;
  for (auto [at, want] : timeline) {
    w.StepSeconds(at - now);
    now = at;
    EXPECT_NEAR(x(), want, 1e-3f) << "at " << at << " s";
  }
}

TEST(UI_MoveTween, ReenablingMidSlideRestartsFromAWithTheFullDelay) {
  UiWorld w;
  w.SetDt(1.f / 16);
  SceneObject* o = w.Box("Hint", {0, 0}, {50, 50});
  o->SetActive(false);
  auto* move = o->AddComponent<UI_MoveTween>();
  move->pointB_offset = {0, 80};
  move->easeType = engine::Ease::OutQuad;
  move->isLooped = false;
  o->SetActive(true);
  auto y = [&] { return o->GetComponent<RectTransform>()->anchoredPosition().y; };
  w.StepSeconds(1.5);
  const float mid = y();
  EXPECT_GT(mid, 40) << "eased out: past halfway at half time";
  move->SetEnabled(false);
  w.StepSeconds(0.5);
  EXPECT_FLOAT_EQ(y(), mid) << "stays where it was";
  move->SetEnabled(true);
  EXPECT_FLOAT_EQ(y(), 0);
  w.StepSeconds(0.9);
  EXPECT_FLOAT_EQ(y(), 0) << "waits the whole delay again";
  w.StepSeconds(2);
  EXPECT_FLOAT_EQ(y(), 80) << "and, not looping, stays at B";
}

// A Close that reaches a panel before its first Open (the phases close every panel they leave)
// sets a trigger on the waiting controller; the Open starts the controller afresh, so that stale
// trigger does not hide the panel again a frame after it is shown.
TEST(Panel, AnOpenAfterACloseStaysShownAnimated) {
  PanelWorld w(false, false, PanelAnimator);
  engine::Animator* anim = w.panel->anim.get();
  w.panel->Close();
  w.Step();
  w.panel->Open();
  w.Step(3);
  EXPECT_TRUE(anim->IsInState("Shown"));
}

// speedBased: the duration is a speed in anchored units per second, so the slide's length sets
// its time: 100 units at 50 per second take 2 s after the 1 s delay.
TEST(UI_MoveTween, SpeedBasedSlidesAtTheGivenSpeed) {
  UiWorld w;
  w.SetDt(1.f / 16);
  SceneObject* o = w.Box("Hint", {0, 0}, {50, 50});
  o->SetActive(false);
  auto* move = o->AddComponent<UI_MoveTween>();
  move->pointB_offset = {100, 0};
  move->speedBased = true;
  move->duration = 50;
  move->isLooped = false;
  o->SetActive(true);
  auto x = [&] { return o->GetComponent<RectTransform>()->anchoredPosition().x; };
  const std::pair<double, float> timeline[] = {{1.0, 0}, {2.0, 50}, {3.0, 100}, {4.0, 100}};
  double now = 0;
  for (auto [at, want] : timeline) {
    w.StepSeconds(at - now);
    now = at;
    EXPECT_NEAR(x(), want, 1e-3f) << "at " << at << " s";
  }
}
