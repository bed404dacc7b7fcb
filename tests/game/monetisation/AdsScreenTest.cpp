// The ads screen: the quick fade in, the touches it swallows for a second, the fade out when no
// ad comes, Close taking it all down at once, and scaled time.
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"
#include "game/monetisation/AdsScreen.h"
#include "tests/support/GameWorld.h"

using engine::ui::Canvas;
using engine::ui::CanvasGroup;
using testing_support::GameWorld;

namespace {

// An overlay over the whole screen (a canvas, its group and a full-screen image), 1/50 s frames.
struct Screen {
  GameWorld world{1.f / 50};
  AdsScreen* screen = nullptr;
  Canvas* canvas = nullptr;
  CanvasGroup* group = nullptr;

  Screen() {
    engine::SceneObject* o = world.Create("AdsScreen");
    canvas = o->AddComponent<Canvas>();
    group = o->AddComponent<CanvasGroup>();
    o->AddComponent<engine::ui::Image>();
    screen = o->AddComponent<AdsScreen>();
  }
  // Whether a tap in the middle of the screen lands on the overlay.
  bool Swallows() { return world.engine().Get<engine::ui::UiSystem>().HitTest({270, 480}) != nullptr; }
};

TEST(AdsScreen, ShowsOpaqueWithinHalfItsDelayAndWithoutAnAdLetsTouchesThroughAfterOneSecond) {
  Screen s;  // frames of 1/50 s: 0.02 s each
  EXPECT_FALSE(s.canvas->enabled());
  EXPECT_FALSE(s.Swallows());
  s.world.Step();
  s.screen->Show();
  EXPECT_TRUE(s.canvas->enabled());
  EXPECT_TRUE(s.Swallows());
  s.world.Step(3);  // 0.05 s of fade, from the first frame after Show
  EXPECT_FLOAT_EQ(s.group->alpha, 1);
  s.world.Step(46);  // 0.98 s
  EXPECT_TRUE(s.Swallows());
  EXPECT_TRUE(s.group->interactable);
  s.world.Step();  // 1 s: the fade out starts
  EXPECT_FALSE(s.Swallows()) << "touches reach the game again";
  EXPECT_FALSE(s.group->interactable);
  s.world.Step(10);  // 1.2 s
  EXPECT_FLOAT_EQ(s.group->alpha, 0);
  EXPECT_TRUE(s.canvas->enabled()) << "only Close switches the canvas off";
}

TEST(AdsScreen, CloseTakesItDownAtOnceAndTheFadeOutNeverStarts) {
  Screen s;
  s.world.Step();
  s.screen->Show();
  s.world.StepSeconds(0.5);
  s.screen->Close();
  EXPECT_FALSE(s.canvas->enabled());
  EXPECT_FLOAT_EQ(s.group->alpha, 0);
  EXPECT_FALSE(s.group->blocksRaycasts);
  // Shown again: had the first fade out survived Close, it would lift the block at 1 s after
  // the first Show.
  s.screen->Show();
  s.world.StepSeconds(0.7);
  EXPECT_TRUE(s.Swallows());
  EXPECT_FLOAT_EQ(s.group->alpha, 1);
}

TEST(AdsScreen, StandsStillWhileTheTimeScaleIsZero) {
  Screen s;
  s.world.Step();
  s.screen->Show();
  s.world.engine().time().timeScale = 0;
  s.world.Step(200);
  EXPECT_FLOAT_EQ(s.group->alpha, 0);
  EXPECT_TRUE(s.Swallows());
}

TEST(AdsScreen, TheInstanceMadeWhenTheSceneHasNoScreenGetsItsCanvasAndGroup) {
  GameWorld world;
  AdsScreen& made = AdsScreen::Instance();
  EXPECT_EQ(made.gameObject().name(), "AdsScreen");
  world.Step();
  made.Show();
  EXPECT_TRUE(made.gameObject().GetComponent<Canvas>()->enabled());
  EXPECT_TRUE(made.gameObject().GetComponent<CanvasGroup>()->blocksRaycasts);
}

}  // namespace
