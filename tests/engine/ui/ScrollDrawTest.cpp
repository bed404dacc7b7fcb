// Scroll views (drag, inertia, elastic edges, forwarding), the draw list handed to the renderer,
// and the interface properties clips animate.
#include <gtest/gtest.h>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/UiAnimation.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;
using engine::Color;

namespace {

// A 400x400 unit viewport (200x200 px at the screen centre) over a 400x1200 unit list pinned at
// its top: the list can scroll 800 units (400 px) up.
struct ScrollWorld : UiWorld {
  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;

  ScrollWorld() {
    SceneObject* view = Box("view", {0, 0}, {400, 400});
    view->AddComponent<RectMask>();
    scroll = view->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    SceneObject* list = Create("list", view);
    content = list->AddComponent<RectTransform>();
    // Anchors and pivot all sit at the top centre, so the anchored y is 0 with the list's top at
    // the viewport's top and rises to 800 when scrolled to the end: 1200 - 400.
    content->SetAnchorMin({0.5f, 1});
    content->SetAnchorMax({0.5f, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({400, 1200});
    scroll->content = content;
  }
  // In reference units, twice the pixels the pointer moved. Negative means the list is pulled
  // below its top edge.
  float y() const { return content->anchoredPosition().y; }
};

}  // namespace

TEST(ScrollView, DragMovesTheContentWithThePointer) {
  ScrollWorld w;
  w.Press(kCentre);
  w.MoveTo(kCentre + Vector2(0, 20));   // begins the drag: it counts from here
  w.MoveTo(kCentre + Vector2(0, 100));  // 80 px further = 160 units
  EXPECT_NEAR(w.y(), 160, 1e-3f);
  EXPECT_TRUE(w.scroll->dragging());
  EXPECT_NEAR(w.content->anchoredPosition().x, 0, 1e-6f) << "horizontal is off";
}

TEST(ScrollView, ReleasedWhileMovingItGlidesOnAndSlowsDown) {
  ScrollWorld w;
  w.Press(kCentre);
  // One move per frame builds up a speed. The first 10 pixels only start the drag; the other 50
  // scroll 100 units, far from the 800 limit, so the glide starts well inside the range.
  for (int i = 1; i <= 6; ++i) w.MoveTo(kCentre + Vector2(0, 10.f * static_cast<float>(i)));
  w.Release();
  const float atRelease = w.y();
  const float speed = w.scroll->velocity().y;
  EXPECT_GT(speed, 0);
  w.Step(10);
  EXPECT_GT(w.y(), atRelease) << "inertia carries it on";
  EXPECT_LT(w.scroll->velocity().y, speed) << "and it slows down";
  w.StepSeconds(10);
  // Exactly zero, not merely small: the slowing must come to a real stop and not fade forever.
  EXPECT_EQ(w.scroll->velocity().y, 0);
  EXPECT_LE(w.y(), 800 + 1e-3f) << "it stops within its range";
}

TEST(ScrollView, PulledPastAnEdgeItStretchesLessAndSpringsBack) {
  ScrollWorld w;
  w.Press(kCentre);
  w.MoveTo(kCentre - Vector2(0, 20));
  w.MoveTo(kCentre - Vector2(0, 100));  // pulls the top edge down by 200 units
  const float pulled = w.y();
  EXPECT_LT(pulled, 0);
  // 200 units is the pointer's whole way from the press, 100 pixels at half scale.
  EXPECT_GT(pulled, -200) << "the elastic edge gives less than the pointer moved";
  w.Release();
  w.StepSeconds(2);
  EXPECT_NEAR(w.y(), 0, 0.5f);
}

TEST(ScrollView, TimeScaleZeroDoesNotStopIt) {
  ScrollWorld w;
  // The content is left pulled past its edge below, so it returns only if the spring runs on
  // unscaled time; with scaled time each frame would have zero length and it would stay put.
  w.engine().time().timeScale = 0;
  w.Press(kCentre);
  w.MoveTo(kCentre - Vector2(0, 20));
  w.MoveTo(kCentre - Vector2(0, 100));
  w.Release();
  w.Step(120);
  EXPECT_NEAR(w.y(), 0, 0.5f);
}

TEST(DrawList, PixelsFromTheBottomLeftInDrawingOrderWithGroupOpacity) {
  UiWorld w;
  SceneObject* panel = w.Box("panel", {0, 0}, {400, 200});  // 200x100 px at the centre
  auto* group = panel->AddComponent<CanvasGroup>();
  group->alpha = 0.5f;
  auto* image = panel->GetComponent<Image>();
  // The image's own 0.8 is multiplied by the group's 0.5, giving the 0.4 checked below. The label
  // lies in the same group, so its opaque text comes out at 0.5.
  image->color = Color(1, 0, 0, 0.8f);
  image->cornerRadius = 100;  // a pill: half the height
  SceneObject* label = w.Create("label", panel);
  auto* rt = label->AddComponent<RectTransform>();
  rt->SetAnchorPreset(AnchorPreset::Stretch);
  // With stretched anchors the size is added to the parent's, so zero makes the label fill the
  // panel exactly, and its text centres on the panel's middle at y 480.
  rt->SetSizeDelta({0, 0});
  auto* text = label->AddComponent<Text>();
  text->SetText("Play");
  SceneObject* hidden = w.Box("hidden", {0, 0}, {10, 10});
  // A canvas of its own lets this one element be switched off while its object stays active and
  // the root canvas keeps drawing.
  auto* off = hidden->AddComponent<Canvas>();
  off->SetEnabled(false);
  w.Step();

  DrawList list;
  BuildDrawList(w.engine(), list);
  ASSERT_EQ(list.items.size(), 2u) << "the switched-off canvas draws nothing";
  const DrawItem& quad = list.items[0];
  EXPECT_EQ(quad.kind, DrawKind::Quad);
  // 400x200 units are 200x100 pixels around (270, 480), so the lower left corner is (270 - 100,
  // 480 - 50).
  EXPECT_EQ(quad.rect, (Rect{170, 430, 200, 100}));
  EXPECT_FLOAT_EQ(quad.color.a, 0.4f);
  EXPECT_FLOAT_EQ(quad.cornerRadius, 50);
  const DrawItem& line = list.items[1];
  EXPECT_EQ(line.kind, DrawKind::Text);
  EXPECT_EQ(line.text, "Play");
  EXPECT_FLOAT_EQ(line.fontSize, 24) << "48 units at half scale";
  EXPECT_FLOAT_EQ(line.color.a, 0.5f);
  EXPECT_NEAR(line.rect.center().y, 480, 1e-3f) << "centred in its box";
  EXPECT_EQ(list.screenWidth, 540);
}

TEST(UiAnimation, ClipsDriveOpacityColourAndAnchoredPosition) {
  UiWorld w;  // the engine's registry holds the interface's animated properties
  SceneObject* panel = w.Box("panel", {0, 0}, {100, 100});
  // Kept inactive while the components are added, so the player already has its clip when the
  // object comes to life.
  panel->SetActive(false);
  panel->AddComponent<CanvasGroup>();
  auto& assets = w.engine().assets();
  auto* clip = assets.Create<engine::AnimationClip>("Show");
  using engine::Interpolation;
  // Each key is a time followed by its values. Halfway through the second, opacity is 0.5, green
  // is midway from 1 to 0.5, that is 0.75, and y is midway from -100 to 100, that is 0.
  clip->AddTrack("", "opacity", {{0, 0}, {1, 1}}, Interpolation::Linear);
  clip->AddTrack("", "color", {{0, 1, 1, 1, 1}, {1, 0, 0.5f, 1, 1}}, Interpolation::Linear);
  clip->AddTrack("", "anchoredPosition", {{0, 0, -100}, {1, 0, 100}}, Interpolation::Linear);
  auto* player = panel->AddComponent<engine::ClipPlayer>();
  player->clips = {clip};
  panel->SetActive(true);
  ASSERT_TRUE(player->Play("Show"));
  w.StepSeconds(0.5);
  EXPECT_NEAR(panel->GetComponent<CanvasGroup>()->alpha, 0.5f, 0.02f);
  EXPECT_NEAR(panel->GetComponent<Image>()->color.g, 0.75f, 0.02f);
  // y moves 200 units a second, so a tolerance of 4 allows 0.02 seconds of frame rounding, the
  // same slack the opacity check gives.
  EXPECT_NEAR(panel->GetComponent<RectTransform>()->anchoredPosition().y, 0, 4);
}
