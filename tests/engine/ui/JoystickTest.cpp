// The on-screen joystick control: the input from the pointer's offset over the background's
// radius (cut to 1), the dead zone, the axis options, snapping, the handle's travel, the release,
// and the anchored position that puts an element under a screen point.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Joystick.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;

namespace {

// The joystick's parts (UiFixture.h): the background is 100 pixels across, a radius of 50.
struct StickWorld : UiWorld {
  Joystick* stick = nullptr;
  RectTransform* background = nullptr;
  RectTransform* handle = nullptr;

  // The tuning runs once the parts are assigned but before the first frame, so start already sees
  // the tuned settings. Null keeps the control's defaults. It is a plain function pointer, so a
  // lambda passed here cannot capture anything.
  explicit StickWorld(void (*tune)(Joystick&) = nullptr) {
    const StickParts parts = JoystickParts();  // the handle off centre: start puts it back
    background = parts.background;
    handle = parts.handle;
    stick = parts.area->AddComponent<Joystick>();
    stick->background = background;
    stick->handle = handle;
    if (tune) tune(*stick);
    Step();  // start
  }
};

}  // namespace

TEST(Joystick, StartFindsItsPartsAndCentresTheHandle) {
  StickWorld w;
  // StickWorld assigns neither the canvas nor the two images, so these three checks pass only if
  // start looked them up itself.
  EXPECT_EQ(w.stick->canvas.get(), w.canvas);
  EXPECT_EQ(w.stick->backgroundImage.get(), w.background->gameObject().GetComponent<Image>());
  EXPECT_EQ(w.stick->handleImage.get(), w.handle->gameObject().GetComponent<Image>());
  // JoystickParts places the handle at (30, -40), so a zero here comes from start and not from the
  // setup.
  EXPECT_EQ(w.handle->anchoredPosition(), Vector2(0, 0));
  EXPECT_EQ(w.handle->screenRect().center(), kCentre);
}

TEST(Joystick, InputIsTheOffsetOverTheRadiusAfterAxisDeadZoneAndSnapping) {
  struct Case {
    const char* what;
    void (*tune)(Joystick&);
    // With a radius of 50 pixels, (15, -20) becomes (0.3, -0.4), while (60, 80) has length 100,
    // twice the radius, and is cut to (0.6, 0.8).
    Vector2 offset;     // pixels from the background's centre, pressed there
    Vector2 input;      // as the control keeps it
    // Snapping shows only in this reading, never in the kept input. With snapX alone, (0.3, -0.4)
    // reads as (1, -0.4) divided by its length, the root of 1 + 0.16. With both axes snapped,
    // (0.1, -0.4) loses its much smaller x and reads (0, -1).
    Vector2 direction;  // as it reads it
  };
  const auto none = [](Joystick&) {};
  const float d = 0.70710678f;
  // The dead zone is measured on what the axis option leaves over. For (40, 5) with Vertical that
  // is (0, 0.1), below 0.2, so the result is zero; measuring the full offset, about 0.81 long,
  // would let the 0.1 through.
  const Case cases[] = {
      {"the centre", none, {0, 0}, {0, 0}, {0, 0}},
      {"half way right", none, {25, 0}, {0.5f, 0}, {0.5f, 0}},
      {"a 3-4-5 offset inside", none, {15, -20}, {0.3f, -0.4f}, {0.3f, -0.4f}},
      {"beyond the rim: cut to length 1", none, {60, 80}, {0.6f, 0.8f}, {0.6f, 0.8f}},
      {"inside the dead zone", [](Joystick& j) { j.deadZone = 0.2f; }, {6, 6}, {0, 0}, {0, 0}},
      {"past the dead zone: kept as it is", [](Joystick& j) { j.deadZone = 0.2f; }, {15, 0}, {0.3f, 0}, {0.3f, 0}},
      {"horizontal only", [](Joystick& j) { j.axisOptions = AxisOptions::Horizontal; }, {15, -20}, {0.3f, 0}, {0.3f, 0}},
      {"vertical only", [](Joystick& j) { j.axisOptions = AxisOptions::Vertical; }, {15, -20}, {0, -0.4f}, {0, -0.4f}},
      {"the axis option before the dead zone", [](Joystick& j) { j.axisOptions = AxisOptions::Vertical, j.deadZone = 0.2f; },
       {40, 5}, {0, 0}, {0, 0}},
      {"snapped x, then cut to length 1", [](Joystick& j) { j.snapX = true; }, {15, -20}, {0.3f, -0.4f},
       Vector2(1, -0.4f) / std::sqrt(1.16f)},
      {"snapped x, pointing left", [](Joystick& j) { j.snapX = true; }, {-25, 5}, {-0.5f, 0.1f},
       Vector2(-1, 0.1f) / std::sqrt(1.01f)},
      {"snapped, pointing mostly along the other axis", [](Joystick& j) { j.snapX = j.snapY = true; }, {5, -20},
       {0.1f, -0.4f}, {0, -1}},
      {"snapped diagonal: length 1", [](Joystick& j) { j.snapX = j.snapY = true; }, {15, -20}, {0.3f, -0.4f}, {d, -d}},
  };
  for (const Case& c : cases) {
    StickWorld w(c.tune);
    w.Press(kCentre + c.offset);
    EXPECT_NEAR(w.stick->input.x, c.input.x, 1e-5f) << c.what;
    EXPECT_NEAR(w.stick->input.y, c.input.y, 1e-5f) << c.what;
    EXPECT_NEAR(w.stick->Direction().x, c.direction.x, 1e-5f) << c.what;
    EXPECT_NEAR(w.stick->Direction().y, c.direction.y, 1e-5f) << c.what;
    EXPECT_NEAR(w.stick->Horizontal(), c.direction.x, 1e-5f) << c.what;
  }
}

TEST(Joystick, TheHandleFollowsTheDragWithinItsRangeAndTheReleaseRecentresIt) {
  StickWorld w([](Joystick& j) { j.handleRange = 0.5f; });
  w.Press(kCentre);
  // 20 pixels is past the drag threshold, so the next move arrives in a drag that is already
  // running and must still refresh the input: 25 / 50 = 0.5.
  w.MoveTo(kCentre + Vector2(20, 0));
  w.MoveTo(kCentre + Vector2(25, 0));
  EXPECT_NEAR(w.stick->input.x, 0.5f, 1e-5f) << "drags update the input";
  // Full input moves the handle half the radius: 50 units, 25 pixels.
  w.MoveTo(kCentre + Vector2(0, 200));
  // 200 pixels is four times the radius, yet the input stops at length 1, and the handle's travel
  // below is computed from that cut value.
  EXPECT_EQ(w.stick->input, Vector2(0, 1));
  EXPECT_NEAR(w.handle->anchoredPosition().y, 50, 1e-4f);
  EXPECT_NEAR(w.handle->screenRect().center().y, kCentre.y + 25, 1e-3f);
  w.Release();
  EXPECT_EQ(w.stick->input, Vector2(0, 0));
  EXPECT_EQ(w.handle->anchoredPosition(), Vector2(0, 0));
}

TEST(Joystick, ABackgroundShrunkToNothingGivesNoReading) {
  StickWorld w;
  w.Press(kCentre + Vector2(25, 0));
  w.Release();
  // The release has just zeroed the input, so a value that is neither zero nor a plausible reading
  // is planted to tell "left alone" from "reset".
  w.stick->input = {0.25f, 0};
  w.background->transform().SetLocalScale({0, 0, 1});
  // The press still arrives, because the touch area is the background's parent and keeps its full
  // size.
  w.Press(kCentre + Vector2(10, 10));
  EXPECT_EQ(w.stick->input, Vector2(0.25f, 0)) << "left as it was: no division by a zero radius";
}

TEST(RectTransform, AnchoredPositionAtPutsThePivotOnTheScreenPoint) {
  struct Case {
    Vector2 anchorMin, anchorMax, pivot;
    engine::Vector3 parentScale;
  };
  const Case cases[] = {
      {{0, 0}, {0, 0}, {0.5f, 0.5f}, {1, 1, 1}},        // bottom-left anchors
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 1, 1}},
      {{1, 1}, {1, 1}, {0, 1}, {1, 1, 1}},              // top-right anchors, corner pivot
      {{0.2f, 0.1f}, {0.8f, 0.3f}, {0.25f, 0.75f}, {1, 1, 1}},  // stretched
      {{0, 0}, {0, 0}, {0.5f, 0.5f}, {2, 0.5f, 1}},     // a scaled parent
  };
  for (const Case& c : cases) {
    UiWorld w;
    SceneObject* parent = w.Box("Parent", {40, -60}, {600, 900});
    // The last case scales the two axes differently, so a conversion that ignored the parent's
    // scale or mixed up the axes would miss the point.
    parent->transform().SetLocalScale(c.parentScale);
    auto* rt = w.Box("Child", {0, 0}, {100, 80}, parent)->GetComponent<RectTransform>();
    rt->SetAnchorMin(c.anchorMin);
    rt->SetAnchorMax(c.anchorMax);
    rt->SetPivot(c.pivot);
    // The second point is solved from the position the first one left behind, so the answer must
    // not depend on where the element currently stands.
    for (Vector2 p : {Vector2(100, 200), Vector2(333, 777)}) {
      rt->SetAnchoredPosition(rt->AnchoredPositionAt(p));
      const Vector2 pivotOnScreen = rt->LocalToScreen({0, 0});
      EXPECT_NEAR(pivotOnScreen.x, p.x, 1e-3f) << c.anchorMin.x << "," << c.pivot.x << " scale " << c.parentScale.x;
      EXPECT_NEAR(pivotOnScreen.y, p.y, 1e-3f) << c.anchorMin.y << "," << c.pivot.y << " scale " << c.parentScale.y;
    }
  }
}
