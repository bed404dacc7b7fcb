// The virtual joystick: registering in its reference, resting, touches only while activated, the
// jump under the finger and back, Disable during a drag, Show's springy pop-in and Hide; the
// controller's camera-relative push, its facing threshold, switching it off and on; CursorFollow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/ui/VirtualJoystick.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;
using engine::Color;
using engine::Vector3;

namespace {

// Each idle colour differs from its active one in alpha alone, so the tests compare whole colours
// to tell the two states apart.
const Color kBackIdle{0, 0, 0, 0.4f}, kBackActive{0, 0, 0, 0.8f};
const Color kHandleIdle{1, 1, 1, 0.5f}, kHandleActive{1, 1, 1, 1};

// The joystick's parts (UiFixture.h) on the 540x960 screen; the background (100 pixels across)
// rests 300 units (150 pixels) below the centre.
struct JoystickWorld : UiWorld {
  JoystickRef* ref = nullptr;
  CustomJoystick* stick = nullptr;
  RectTransform* background = nullptr;
  RectTransform* handle = nullptr;
  Image* area = nullptr;
  // In screen pixels with y upward: the centre is (270, 480), and 480 - 150 = 330.
  const Vector2 rest{270, 330};

  explicit JoystickWorld(bool activated = false) {
    ref = engine().assets().Create<JoystickRef>("Joystick");
    const StickParts parts = JoystickParts();
    SceneObject* o = parts.area;
    // Switched off while it is wired, so that the joystick is first enabled with its reference,
    // parts, colours and activated flag already set.
    o->SetActive(false);
    area = o->GetComponent<Image>();
    background = parts.background;
    handle = parts.handle;
    stick = o->AddComponent<CustomJoystick>();
    stick->joysticRef = ref;
    stick->background = background;
    stick->handle = handle;
    stick->inactivePos = {0, -300};
    stick->backgroundInactiveColor = kBackIdle;
    stick->backgroundActiveColor = kBackActive;
    stick->handleInactiveColor = kHandleIdle;
    stick->handleActiveColor = kHandleActive;
    stick->activated = activated;
    o->SetActive(true);
    Step();  // start
  }
  Vector2 backgroundCentre() const { return background->screenRect().center(); }
  Color backColour() const { return background->gameObject().GetComponent<Image>()->color; }
  Color handleColour() const { return handle->gameObject().GetComponent<Image>()->color; }
};

// A body driven by the joystick, seen by a main camera turned to `heading` degrees.
struct ControllerWorld : JoystickWorld {
  engine::Rigidbody* body = nullptr;
  JoystickController* controller = nullptr;
  SceneObject* camera = nullptr;

  // The joystick starts activated, because the controller gives no velocity from one that is off.
  explicit ControllerWorld(float heading, float speed = 10) : JoystickWorld(true) {
    // The turning and pushing numbers below count on steps of a sixtieth of a second.
    engine().time().fixedDeltaTime = 1.f / 60;
    camera = Create("Camera");
    camera->SetTag("MainCamera");
    // The 30 degrees of pitch are there to be ignored: the expected velocities stay flat and keep
    // their full length whatever the tilt.
    camera->transform().SetEulerAngles({30, heading, 0});
    camera->AddComponent<engine::Camera>();
    SceneObject* o = Create("Body");
    o->SetActive(false);
    body = o->AddComponent<engine::Rigidbody>();
    // Without gravity the body's velocity comes from the controller's push alone.
    body->SetUseGravity(false);
    o->AddComponent<engine::SphereCollider>();
    controller = o->AddComponent<JoystickController>();
    controller->joystickRef = ref;
    controller->speed = speed;
    o->SetActive(true);
  }
  // Holds the stick at `input` for one frame.
  void Push(Vector2 input) {
    // Written straight into the stick with no touch involved, so it stays there after the frame
    // until something overwrites it.
    stick->input = input;
    Step();
  }
};

void ExpectNear(Vector3 a, Vector3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

}  // namespace

TEST(CustomJoystick, StartsRegisteredAtRestAndLettingTouchesThroughWhileOff) {
  JoystickWorld w;
  EXPECT_EQ(w.ref->joystick.get(), w.stick);
  EXPECT_EQ(w.backgroundCentre(), w.rest);
  EXPECT_EQ(w.backColour(), kBackIdle);
  EXPECT_EQ(w.handleColour(), kHandleIdle);
  EXPECT_FALSE(w.area->raycastTarget);

  // A touch while off: nothing moves, the input stays, the game behind gets the press.
  w.stick->input = {0.3f, 0};
  w.Press({100, 700});
  EXPECT_FALSE(w.engine().input().pointerClaimed());
  EXPECT_EQ(w.stick->input, Vector2(0.3f, 0));
  EXPECT_EQ(w.backgroundCentre(), w.rest);
  EXPECT_EQ(w.backColour(), kBackIdle);
}

TEST(CustomJoystick, ATouchBringsItUnderTheFingerAndTheReleaseSendsItBack) {
  JoystickWorld w(true);
  EXPECT_TRUE(w.area->raycastTarget);
  // Far from the rest position in both directions, so the jump cannot be mistaken for staying put.
  const Vector2 touch{120, 700};
  w.Press(touch);
  EXPECT_TRUE(w.engine().input().pointerClaimed());
  EXPECT_EQ(w.background->anchorMin(), Vector2(0, 0)) << "anchored bottom-left while touched";
  EXPECT_NEAR(w.backgroundCentre().x, touch.x, 1e-3f);
  EXPECT_NEAR(w.backgroundCentre().y, touch.y, 1e-3f);
  EXPECT_EQ(w.stick->input, Vector2(0, 0));
  EXPECT_EQ(w.backColour(), kBackActive);
  EXPECT_EQ(w.handleColour(), kHandleActive);
  w.MoveTo(touch + Vector2(25, 0));
  EXPECT_NEAR(w.stick->input.x, 0.5f, 1e-4f) << "half the 50-pixel radius";
  // Within the radius the handle stays under the finger, here at x = 120 + 25 = 145.
  EXPECT_NEAR(w.handle->screenRect().center().x, touch.x + 25, 1e-3f);
  w.Release();
  EXPECT_EQ(w.stick->input, Vector2(0, 0));
  // The rest position is measured from the centre, so the anchors have to return too: from the
  // bottom-left corner, (0, -300) units would lie 150 pixels below the screen.
  EXPECT_EQ(w.background->anchorMin(), Vector2(0.5f, 0.5f));
  EXPECT_EQ(w.backgroundCentre(), w.rest);
  EXPECT_EQ(w.backColour(), kBackIdle);
  EXPECT_EQ(w.handleColour(), kHandleIdle);
}

TEST(CustomJoystick, DisableDuringADragLeavesTheInputTillTheControllerClearsIt) {
  ControllerWorld w(0);
  w.Press({270, 480});
  w.MoveTo({270, 505});
  ASSERT_NEAR(w.stick->input.y, 0.5f, 1e-4f);
  // Stops new touches but leaves the drag in progress and its input alone; the lines below follow
  // what that leaves behind.
  w.stick->Disable();
  EXPECT_FALSE(w.area->raycastTarget);
  // 50 pixels above the press, the whole radius, so the input reaches 1.
  w.MoveTo({270, 530});
  EXPECT_NEAR(w.stick->input.y, 1, 1e-4f) << "the drag still reads";
  w.Release();
  EXPECT_NEAR(w.stick->input.y, 1, 1e-4f) << "the release is ignored while off";
  EXPECT_EQ(w.backColour(), kBackActive);
  EXPECT_EQ(w.controller->TargetVelocity(), Vector3(0)) << "the controller ignores a joystick that is off";
  // Clears the stale input before the stick is enabled again; otherwise the body would be pushed
  // at full speed with no finger down.
  w.controller->ActiveController();
  EXPECT_EQ(w.stick->input, Vector2(0, 0));
  w.stick->Enable();
  EXPECT_TRUE(w.stick->activated && w.area->raycastTarget);
}

TEST(CustomJoystick, ShowPopsItInWithAnElasticGrowthAndHideHidesIt) {
  JoystickWorld w;
  w.stick->Hide();
  EXPECT_FALSE(w.background->gameObject().activeSelf());
  EXPECT_FALSE(w.stick->activated || w.area->raycastTarget);

  // A leftover input, to see that Show clears it.
  w.stick->input = {0.4f, 0.4f};
  w.stick->Show();
  EXPECT_TRUE(w.stick->activated && w.area->raycastTarget);
  EXPECT_TRUE(w.background->gameObject().activeSelf());
  EXPECT_EQ(w.stick->input, Vector2(0, 0));
  EXPECT_EQ(w.backgroundCentre(), w.rest);
  EXPECT_EQ(w.background->transform().localScale().x, 0);
  float largest = 0;
  // One second of game time; the small margin in the loop keeps rounding from adding a frame.
  const double end = w.engine().time().time + 1;
  while (w.engine().time().time < end - 1e-6) {
    w.Step();
    largest = std::max(largest, w.background->transform().localScale().x);
  }
  // An ease that only approaches full size would never pass 1, so the peak tells the elastic one
  // apart.
  EXPECT_GT(largest, 1.05f) << "an elastic overshoot";
  EXPECT_NEAR(w.background->transform().localScale().x, 1, 1e-4f) << "full size after 1 s";
}

TEST(JoystickController, PushingUpMovesAlongTheCameraOnTheGround) {
  struct Case {
    float heading;
    Vector2 input;
    Vector3 velocity;
  };
  // At heading 90 the camera looks along +x, so up gives +x and right gives -z. The push's length
  // counts: 0.5 at speed 10 gives 5. At -45 each axis gets 10 x 0.7071.
  for (const Case c : {Case{0, {0, 1}, {0, 0, 10}}, Case{90, {0, 1}, {10, 0, 0}}, Case{90, {1, 0}, {0, 0, -10}},
                       Case{180, {0, 0.5f}, {0, 0, -5}}, Case{-45, {0, 1}, {-7.0710678f, 0, 7.0710678f}}}) {
    ControllerWorld w(c.heading);
    w.Push(c.input);
    ExpectNear(w.controller->TargetVelocity(), c.velocity, "target velocity");
  }
}

TEST(JoystickController, TurnsToFaceThePushOnlyAboveATenth) {
  ControllerWorld w(0, 1);
  w.Push({0.09f, 0});  // 0.09 long: too little to turn
  EXPECT_EQ(w.controller->TargetRotation(), engine::math::Identity());
  w.Push({0.2f, 0});
  // The angle away from the identity, where the rotation still was after the short push; facing +x
  // is 90 degrees from there, so one step makes about 15.
  const float turned = glm::degrees(glm::angle(w.controller->TargetRotation()));
  EXPECT_NEAR(turned, 90.f / 6, 0.5f) << "a sixth of the way at 60 frames a second";
  // Two more seconds, ample for the turn to close to within a thousandth.
  for (int i = 0; i < 120; ++i) w.Push({0.2f, 0});
  const Vector3 facing = w.controller->TargetRotation() * Vector3(0, 0, 1);
  ExpectNear(facing, {1, 0, 0}, "faces the push");
  // No push is also below the threshold, so the last facing stays instead of falling back to +z.
  w.Push({0, 0});
  ExpectNear(w.controller->TargetRotation() * Vector3(0, 0, 1), {1, 0, 0}, "kept when the stick is let go");
}

TEST(JoystickController, PushesTheBodyEveryStepAndStopsWhenSwitchedOff) {
  ControllerWorld w(90);
  for (int i = 0; i < 60; ++i) w.Push({0, 1});  // 1 s at an acceleration of 10 along +x
  // Each step adds 10 / 60, about 0.17, so the tolerance allows for roughly one step more or less.
  EXPECT_NEAR(w.body->velocity().x, 10, 0.3f);
  EXPECT_NEAR(w.body->velocity().z, 0, 1e-3f);
  ExpectNear(w.body->transform().rotation() * Vector3(0, 0, 1), {1, 0, 0}, "the body is turned each step");

  w.controller->DeactiveController();
  const Vector3 v = w.body->velocity();
  // Turned back to +z by hand, so that any rotation still being applied would show as a turn
  // towards +x.
  w.body->SetRotation(engine::math::Identity());
  for (int i = 0; i < 30; ++i) w.Push({0, 1});
  EXPECT_EQ(w.controller->TargetVelocity(), Vector3(0));
  EXPECT_NEAR(w.body->velocity().x, v.x, 1e-3f) << "no force while off";
  ExpectNear(w.body->transform().rotation() * Vector3(0, 0, 1), {0, 0, 1}, "nor a rotation");

  w.controller->ActiveController();
  // The push comes after switching on, because ActiveController clears the stick's input.
  w.Push({0, 1});
  EXPECT_NEAR(w.controller->TargetVelocity().x, 10, 1e-3f);
}

TEST(CursorFollow, KeepsTheElementUnderThePointer) {
  UiWorld w;
  // The parent sits away from the screen's corner, so the pointer's position has to be brought
  // into its space; used as it stands it would be off by the parent's offset.
  SceneObject* parent = w.Box("Panel", {100, 50}, {600, 600});
  auto* rt = w.Box("Cursor", {0, 0}, {40, 40}, parent)->GetComponent<RectTransform>();
  rt->SetAnchorPreset(AnchorPreset::BottomLeft);
  w.Create("Follower")->AddComponent<CursorFollow>()->rt = rt;
  for (Vector2 p : {Vector2(50, 60), Vector2(400, 900)}) {
    w.Press(p);
    EXPECT_NEAR(rt->screenRect().center().x, p.x, 1e-3f);
    EXPECT_NEAR(rt->screenRect().center().y, p.y, 1e-3f);
    w.Release();
  }
}
