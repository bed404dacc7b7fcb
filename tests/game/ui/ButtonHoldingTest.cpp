// The press-and-hold button: event order for taps and presses that leave, the press and release
// springs and their eases, Decrease dividing, the pulse, the 50-pixel drag watch, blocking after a
// release, disabling while held, and buttons without settings. FixScrollRect's forwarding.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "game/ui/ButtonHolding.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;
using engine::Vector3;
using Strings = std::vector<std::string>;

namespace {

// A 400x400 unit button (200x200 px) at the screen centre, steps of 1/40 s.
struct ButtonWorld : UiWorld {
  SceneObject* object = nullptr;
  ButtonHolding* button = nullptr;
  ButtonAnimations* anims = nullptr;

  explicit ButtonWorld(bool withData = true, SceneObject* parent = nullptr) {
    SetDt(1.f / 40);
    object = Box("Button", {0, 0}, {400, 400}, parent);
    // Kept inactive so that a test can still set fields; the button's creation runs when Start
    // activates the object.
    object->SetActive(false);
    button = object->AddComponent<ButtonHolding>();
    if (withData) {
      anims = engine().assets().Create<ButtonAnimations>("Buttons");
      anims->loopCurve = engine::Curve::Line(0, 0, 1, 1);
      button->data = anims;
    }
    button->onDownEvent.AddListener([this] { rec.Add("down"); });
    button->onUpEvent.AddListener([this] { rec.Add("up"); });
    button->onClickEvent.AddListener([this] { rec.Add("click"); });
  }
  void Start() { object->SetActive(true); }
  float scale() const { return object->transform().localScale().x; }
  // The button blocks touches by clearing this flag on its image, so the tests read the block
  // here.
  bool imageCatches() const { return object->GetComponent<Image>()->raycastTarget; }
};

float OutQuad(float t) { return engine::EvaluateEase(engine::Ease::OutQuad, t); }

}  // namespace

TEST(ButtonHolding, TapSpringsOutAndBackWithQuadraticEaseOutThenPulses) {
  ButtonWorld w;
  w.Start();
  w.Press(kCentre);
  w.Step(2);  // 0.05 s of the 0.1 s press
  // OutQuad(0.5) is 1 - 0.5 x 0.5 = 0.75, so half the time gives 1.075, where a linear ease would
  // give 1.05.
  EXPECT_NEAR(w.scale(), 1 + 0.1f * OutQuad(0.5f), 1e-4f);
  w.Step(2);
  EXPECT_NEAR(w.scale(), 1.1f, 1e-5f);
  w.Release();
  w.Step(2);
  EXPECT_NEAR(w.scale(), 1.1f - 0.1f * OutQuad(0.5f), 1e-4f);
  w.Step(2);
  EXPECT_NEAR(w.scale(), 1, 1e-5f);
  EXPECT_EQ(w.rec.entries(), (Strings{"down", "up", "click"}));

  // The pulse: a 1 s wait, then the authored curve from rest / 1.1 to rest x 1.1 over 1 s.
  w.StepSeconds(0.9);
  EXPECT_NEAR(w.scale(), 1, 1e-5f) << "waiting";
  w.StepSeconds(0.6 + w.dt());
  EXPECT_NEAR(w.scale(), (1 / 1.1f + 1.1f) / 2, 0.02f) << "half way through the pulse";
}

TEST(ButtonHolding, PressedScaleMultipliesOrDivides) {
  struct Case {
    ScaleWay way;
    float strength, pressed;
  };
  // Decrease divides by the strength: 1.1 gives 0.909, not 0.9, and 2 gives 0.5, where subtracting
  // the extra from 1 would give 0.
  const Case cases[] = {{ScaleWay::Increase, 1.1f, 1.1f}, {ScaleWay::Decrease, 1.1f, 1 / 1.1f}, {ScaleWay::Decrease, 2, 0.5f}};
  for (const Case& c : cases) {
    ButtonWorld w;
    w.anims->scaleWay = c.way;
    w.anims->animStrength = c.strength;
    // Set before Start, so this is the rest scale that the strength applies to: Increase presses
    // to 2.2, and Decrease by 2 to 1.
    w.object->transform().SetLocalScale({2, 2, 2});
    w.Start();
    w.Press(kCentre);
    w.StepSeconds(0.2);
    EXPECT_NEAR(w.scale(), 2 * c.pressed, 1e-5f) << static_cast<int>(c.way) << " " << c.strength;
  }
}

TEST(ButtonHolding, PressThatLeavesGivesDownAndUpOnceAndNoClick) {
  ButtonWorld w;
  w.Start();
  w.Press(kCentre);
  w.MoveTo({10, 10});
  // A second move outside must not raise another up, and the release that follows adds neither an
  // up nor a click.
  w.MoveTo({20, 20});
  w.Release();
  EXPECT_EQ(w.rec.entries(), (Strings{"down", "up"}));
  EXPECT_FALSE(w.button->held());
}

TEST(ButtonHolding, SecondPressWhileHeldRaisesDownButKeepsThePressAnimation) {
  ButtonWorld w;
  w.Start();
  w.Press(kCentre);
  w.Step(2);
  w.button->OnPointerDown({});  // a second finger
  w.Step(2);
  // Four frames make up the 0.1 s press. Had the second down restarted it, the spring would be
  // half done here and short of 1.1.
  EXPECT_NEAR(w.scale(), 1.1f, 1e-5f) << "the first press animation ran on to its end";
  EXPECT_EQ(w.rec.entries(), (Strings{"down", "down"}));
}

TEST(ButtonHolding, DragWatchGivesThePressUpPastFiftyPixels) {
  struct Case {
    float distance;
    bool released;
  };
  for (const Case& c : {Case{50, false}, Case{50.1f, true}}) {
    ButtonWorld w;
    w.button->onScrollRect = true;
    w.Start();
    w.Press(kCentre);
    // The detour shows that the distance is taken straight from the press point: the pointer
    // travels about 30 + 58 = 88 px, yet at 50 px from the press the button is still held. Both
    // points lie inside the button, which reaches 100 px from its centre, so leaving it is not
    // what ends the press.
    w.MoveTo(kCentre + Vector2(30, 0));
    w.MoveTo(kCentre + Vector2(0, c.distance));  // straight up from the press
    w.Step();
    EXPECT_EQ(w.button->held(), !c.released) << c.distance;
    EXPECT_EQ(w.imageCatches(), !c.released) << c.distance;
    EXPECT_EQ(w.rec.Count("up"), c.released ? 1u : 0u) << c.distance;
    w.Release();
    EXPECT_EQ(w.rec.Count("up"), 1u) << "one up in all, " << c.distance;
    EXPECT_EQ(w.rec.Count("click"), c.released ? 0u : 1u) << c.distance;
  }
}

TEST(ButtonHolding, InsideAScrollViewTheDragScrollsAndEndsThePress) {
  ButtonWorld w;
  SceneObject* view = w.Box("View", {0, 0}, {800, 800});
  auto* scroll = view->AddComponent<ScrollRect>();
  scroll->horizontal = false;
  scroll->movementType = ScrollMovement::Unrestricted;
  SceneObject* list = w.Create("List", view);
  auto* content = list->AddComponent<RectTransform>();
  content->SetSizeDelta({800, 2000});
  scroll->content = content;
  w.object->transform().SetParent(&list->transform(), false);
  w.button->onScrollRect = true;
  auto* fix = w.object->AddComponent<FixScrollRect>();
  fix->MainScroll = scroll;
  w.Start();
  w.Press(kCentre);
  for (int i = 1; i <= 8; ++i) w.MoveTo(kCentre + Vector2(0, 10.f * static_cast<float>(i)));
  // The canvas has 2 units to a pixel, so the 80 px drag is worth up to 160 units and the check
  // leaves 60 to spare.
  EXPECT_GT(content->anchoredPosition().y, 100) << "the view followed the finger";
  EXPECT_FALSE(w.button->held()) << "given up past 50 px";
  w.Release();
  EXPECT_EQ(w.rec.entries(), (Strings{"down", "up"}));
  // The release must reach the view as well, or its drag would stay open.
  EXPECT_FALSE(scroll->dragging());
}

TEST(ButtonHolding, BlockingAfterAReleaseIgnoresTapsForTheDelay) {
  ButtonWorld w;
  w.button->blockRaycastingAfterClick = true;
  w.Start();
  w.Tap(kCentre);
  w.StepSeconds(0.5);
  w.Tap(kCentre);
  EXPECT_EQ(w.rec.entries(), (Strings{"down", "up", "click"})) << "the second tap hit nothing";
  // The ignored tap must not have restarted the block: the delay outlasts 0.5 s, so a block begun
  // then would swallow the next tap too.
  w.StepSeconds(0.5);
  w.Tap(kCentre);
  EXPECT_EQ(w.rec.Count("click"), 2u);
}

TEST(ButtonHolding, DeactivatedDuringABlockItCatchesTouchesAgainWhenBack) {
  ButtonWorld w;
  w.button->blockRaycastingAfterClick = true;
  w.Start();
  w.Tap(kCentre);
  EXPECT_FALSE(w.imageCatches());
  w.object->SetActive(false);
  // No frame passes between the two calls, so the block cannot have timed out; switching off and
  // on has to restore the flag itself.
  w.object->SetActive(true);
  EXPECT_TRUE(w.imageCatches());
}

TEST(ButtonHolding, DisabledWhileHeldSnapsToRestWithoutAnUpAndPulsesWhenBack) {
  ButtonWorld w;
  w.Start();
  w.Press(kCentre);
  w.Step(2);
  w.button->SetEnabled(false);
  EXPECT_FLOAT_EQ(w.scale(), 1);
  EXPECT_FALSE(w.button->held());
  w.Release();
  EXPECT_EQ(w.rec.entries(), (Strings{"down"}));
  w.button->SetEnabled(true);
  // 1 s of waiting plus a quarter of the 1 s pulse: 0.909 + 0.191 x 0.25 = 0.957. The rest scale
  // of 1 lies outside the tolerance, so a button that stayed still would fail.
  w.StepSeconds(1.25);
  EXPECT_NEAR(w.scale(), 1 / 1.1f + (1.1f - 1 / 1.1f) * 0.25f, 0.02f) << "pulsing again";
}

TEST(ButtonHolding, WithoutSettingsOrPulseTheScaleRests) {
  struct Case {
    const char* what;
    bool withData, loopAnim;
  };
  for (const Case& c : {Case{"no settings", false, true}, Case{"no pulse", true, false}}) {
    ButtonWorld w(c.withData);
    if (w.anims) w.anims->loopAnim = c.loopAnim;
    w.Start();
    w.Tap(kCentre);
    w.StepSeconds(3);
    EXPECT_FLOAT_EQ(w.scale(), 1) << c.what;
    EXPECT_EQ(w.rec.entries(), (Strings{"down", "up", "click"})) << c.what;
  }
}

TEST(ButtonHolding, OverrideTargetScalesTheOtherObject) {
  ButtonWorld w;
  SceneObject* icon = w.Create("Icon", w.object);
  icon->transform().SetLocalScale({3, 3, 3});
  w.button->overrideAnimTarget = true;
  w.button->animTarget = icon;
  w.Start();
  w.Press(kCentre);
  w.StepSeconds(0.2);
  // The icon's own rest scale is the base, 3 x 1.1 = 3.3, while the button's scale stays at 1.
  EXPECT_NEAR(icon->transform().localScale().x, 3.3f, 1e-4f);
  EXPECT_FLOAT_EQ(w.scale(), 1);
}
