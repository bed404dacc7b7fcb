// Desktop keys as a finger: holding an arrow slides a held pointer from the middle of the screen.
#include <gtest/gtest.h>

#include "app/KeyboardSteering.h"

namespace {

// Reports the buttons and mouse the test sets.
struct FakeSource : engine::InputSource {
  std::vector<std::string> held;
  bool mouse = false;
  bool mouseTap = false;  // pressed and released within the frame
  void Poll(engine::InputSnapshot& s) override {
    s.buttonsHeld = held;
    s.pointerHeld = mouse;
    s.pointerWentDown = s.pointerWentUp = mouseTap;
    s.screenWidth = 500;
    s.screenHeight = 1000;
  }
};

}  // namespace

TEST(KeyboardSteering, AnArrowHoldsThePointerAndSlidesItWhileTheMouseHasPriority) {
  auto fake = std::make_unique<FakeSource>();
  FakeSource* keys = fake.get();
  KeyboardSteering steering(std::move(fake));
  steering.screensPerFrame = 0.1f;
  engine::InputSnapshot s;
  steering.Poll(s);
  EXPECT_FALSE(s.pointerHeld);

  keys->held = {"Right"};
  std::vector<float> xs;
  for (int i = 0; i < 8; ++i) {
    steering.Poll(s);
    xs.push_back(s.pointerHeld ? s.pointerPosition.x : -1);
  }
  // From the middle, 50 pixels a frame; past the edge it lifts for a frame and starts again.
  EXPECT_EQ(xs, (std::vector<float>{250, 300, 350, 400, 450, 500, -1, 250}));

  keys->mouseTap = true;  // a click between two frames is the mouse's too
  steering.Poll(s);
  EXPECT_FALSE(s.pointerHeld);
  keys->mouseTap = false;
  keys->mouse = true;  // the mouse takes over
  steering.Poll(s);
  EXPECT_TRUE(s.pointerHeld);
  keys->mouse = false;
  keys->held = {"Escape"};
  steering.Poll(s);
  EXPECT_FALSE(s.pointerHeld);
  keys->held = {"Cancel"};
  steering.Poll(s);
  EXPECT_TRUE(s.quit);
}
