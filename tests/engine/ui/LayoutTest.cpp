// Canvas scaling and anchored rectangles: the reference resolution against the screen, the
// anchor presets, nesting and transform scale, and the cached layout following changes.
#include <gtest/gtest.h>

#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;
using engine::ui::Rect;

namespace {
void ExpectRect(const Rect& r, Rect want, const std::string& what = {}) {
  EXPECT_NEAR(r.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(r.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(r.width, want.width, 1e-3f) << what;
  EXPECT_NEAR(r.height, want.height, 1e-3f) << what;
}
}  // namespace

TEST(CanvasScale, MatchesWidthHeightOrABlend) {
  struct Case {
    int width, height;
    float match, scale;
  };
  const Case cases[] = {
      {540, 960, 0, 0.5f},      // the reference's proportions: every match agrees
      {540, 960, 1, 0.5f},
      {1080, 960, 0, 1.f},      // a wide window: width says 1
      {1080, 960, 1, 0.5f},     //   height says 0.5
      {1080, 960, 0.5f, 0.70710678f},  //   the log blend: their geometric mean
      {2160, 3840, 0.5f, 2.f},  // a large phone
  };
  for (const Case& c : cases) {
    UiWorld w;
    w.pointer().SetScreenSize(c.width, c.height);
    w.canvas->matchWidthOrHeight = c.match;
    w.Step();
    EXPECT_NEAR(w.canvas->scaleFactor(), c.scale, 1e-5f) << c.width << "x" << c.height << " match " << c.match;
    ExpectRect(w.canvasObject->GetComponent<RectTransform>()->screenRect(),
               {0, 0, static_cast<float>(c.width), static_cast<float>(c.height)});
  }
}

TEST(AnchoredRect, PresetsPlaceTheElementInItsParent) {
  // A 200x100 unit element (100x50 px) at anchored position (20, 10) units under the full canvas.
  struct Case {
    AnchorPreset preset;
    Vector2 pivot;
    Rect screen;
  };
  const Case cases[] = {
      {AnchorPreset::MiddleCenter, {0.5f, 0.5f}, {270 - 50 + 10, 480 - 25 + 5, 100, 50}},
      {AnchorPreset::BottomLeft, {0.5f, 0.5f}, {-50 + 10, -25 + 5, 100, 50}},
      {AnchorPreset::BottomLeft, {0, 0}, {10, 5, 100, 50}},
      {AnchorPreset::TopRight, {1, 1}, {540 - 100 + 10, 960 - 50 + 5, 100, 50}},
      // Stretch: the parent's size plus sizeDelta.
      {AnchorPreset::Stretch, {0.5f, 0.5f}, {-50 + 10, -25 + 5, 640, 1010}},
  };
  for (const Case& c : cases) {
    UiWorld w;
    auto* rt = w.Box("e", {5, 5}, {200, 100})->GetComponent<RectTransform>();
    rt->SetPivot(c.pivot);
    rt->SetAnchorPreset(c.preset);
    EXPECT_EQ(rt->anchoredPosition(), Vector2(0, 0)) << "the preset resets the position first";
    rt->SetAnchoredPosition({20, 10});
    ExpectRect(rt->screenRect(), c.screen, "preset " + std::to_string(static_cast<int>(c.preset)));
  }
}

TEST(AnchoredRect, NestedElementsFollowTheirParentAndItsScale) {
  UiWorld w;
  SceneObject* panel = w.Box("panel", {0, 0}, {400, 400});  // 200x200 px at the centre
  auto* child = w.Box("child", {0, 0}, {0, 0}, panel)->GetComponent<RectTransform>();
  child->SetAnchorMin({0, 0});
  child->SetAnchorMax({1, 0.5f});  // the panel's lower half
  ExpectRect(child->screenRect(), {170, 380, 200, 100});
  EXPECT_EQ(child->rect().width, 400) << "local units";

  // The panel grows 1.5x about its pivot: the child scales along.
  panel->transform().SetLocalScale({1.5f, 1.5f, 1});
  ExpectRect(panel->GetComponent<RectTransform>()->screenRect(), {120, 330, 300, 300});
  ExpectRect(child->screenRect(), {120, 330, 300, 150});

  // Screen points map to local units relative to the pivot and back.
  const Vector2 local = child->ScreenToLocal({270, 405});
  EXPECT_NEAR(local.x, 0, 1e-4f);
  EXPECT_NEAR(local.y, 0, 1e-4f);
  const Vector2 back = child->LocalToScreen({100, 50});
  EXPECT_NEAR(back.x, 270 + 100 * 0.75f, 1e-4f);
  EXPECT_NEAR(back.y, 405 + 50 * 0.75f, 1e-4f);
}

TEST(AnchoredRect, CachedLayoutFollowsEveryChange) {
  UiWorld w;
  SceneObject* panel = w.Box("panel", {0, 0}, {400, 400});
  auto* prt = panel->GetComponent<RectTransform>();
  auto* child = w.Box("child", {0, 0}, {100, 100}, panel)->GetComponent<RectTransform>();
  child->SetAnchorMin({1, 1});
  child->SetAnchorMax({1, 1});
  ExpectRect(child->screenRect(), {345, 555, 50, 50}, "at the panel's top-right corner");

  prt->SetSizeDelta({600, 400});  // the parent's field
  ExpectRect(child->screenRect(), {395, 555, 50, 50}, "parent resized");

  w.pointer().SetScreenSize(1080, 1920);  // the screen: everything doubles
  w.Step();
  ExpectRect(child->screenRect(), {790, 1110, 100, 100}, "screen resized");

  SceneObject* other = w.Box("other", {-100, 0}, {200, 200});
  child->transform().SetParent(&other->transform(), false);  // reparented
  ExpectRect(child->screenRect(), {490, 1010, 100, 100}, "new parent: at its top-right corner");
}
