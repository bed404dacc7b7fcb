// Pointer events: hit testing in drawing order, the order of events for taps and for presses that
// wander, groups and catch-input flags, canvases switched off, the claim the 3D game reads, and
// drags handed to a parent after the threshold.
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;
using Strings = std::vector<std::string>;

namespace {
// Records, in OnUpdate, whether the interface took the press.
struct GameSide : engine::Component {
  // Borrowed from the test world and used without a null check, so it has to be set before the
  // first press.
  Recorder* rec = nullptr;
  void OnUpdate() {
    auto& in = engine().input();
    // GetPointerDown limits this to frames in which a press begins, and the claim is read in that
    // same frame. The interface must therefore have settled the claim before OnUpdate runs.
    if (in.GetPointerDown()) rec->Add(in.pointerClaimed() ? "game: claimed" : "game: free");
  }
};

// Hides its own object when pressed.
struct HideOnDown : engine::Component, IPointerDownHandler {
  // The object goes inactive while its own down event is still being delivered, which is the
  // situation the dispatcher has to survive.
  void OnPointerDown(const PointerEventData&) override { gameObject().SetActive(false); }
};

// Keeps the data of the last drag event.
struct DragData : engine::Component, IDragHandler {
  // Stored by value, so the fields can be checked after the gesture has ended and the live pointer
  // data has moved on.
  PointerEventData last;
  void OnDrag(const PointerEventData& d) override { last = d; }
};
}  // namespace

TEST(PointerEvents, TapGivesEnterDownUpClickExit) {
  UiWorld w;
  w.Probe(w.Box("button", {0, 0}, {200, 200}));  // 100x100 px at the centre
  w.Tap(kCentre);
  // The exit comes although the pointer never moved: lifting it ends the hover, as with a finger
  // leaving the glass. It follows the click.
  EXPECT_EQ(w.rec.entries(), (Strings{"button enter", "button down", "button up", "button click", "button exit"}));
}

TEST(PointerEvents, TapsBetweenTwoFramesStillClick) {
  const Strings tap{"button enter", "button down", "button up", "button click", "button exit"};
  struct Case {
    const char* what;
    void (*gesture)(UiWorld&);
    Strings events;
  };
  const Case cases[] = {
      {"press and release within one frame",
       [](UiWorld& w) {
         // Both calls happen before the single Step, so the frame sees a whole tap at once and
         // must still deliver all five events in order.
         w.pointer().Press(kCentre), w.pointer().Release();
         w.Step();
       },
       tap},
      {"release and press again within one frame",
       [](UiWorld& w) {
         w.Press(kCentre);
         // The first tap ends and the second begins inside one frame. The second must start with
         // its own enter and down, giving two full sequences and not one long press.
         w.pointer().Release(), w.pointer().Press(kCentre);
         w.Step();
         w.Release();
       },
       {tap[0], tap[1], tap[2], tap[3], tap[4], tap[0], tap[1], tap[2], tap[3], tap[4]}},
  };
  for (const Case& c : cases) {
    UiWorld w;
    w.Probe(w.Box("button", {0, 0}, {200, 200}));
    w.Create("game")->AddComponent<GameSide>()->rec = &w.rec;
    c.gesture(w);
    // The recorder is shared with GameSide, so its "game:" entries are filtered out before the
    // order is compared.
    EXPECT_EQ(w.rec.With("button"), c.events) << c.what << ": by the end of the last frame";
    // The number of claimed entries is left open; what matters is that a press too short to span a
    // frame is never reported as free to the game.
    EXPECT_TRUE(w.rec.Count("game: free") == 0 && w.rec.Count("game: claimed") > 0) << c.what;
    // The claim outlives the release by the rest of that frame, so one more frame is needed before
    // it can be gone.
    w.Step();
    EXPECT_FALSE(w.engine().input().pointerClaimed()) << c.what;
  }
}

TEST(PointerEvents, ClickOnlyWhenReleasedOverThePressedElement) {
  struct Case {
    const char* what;
    // The button covers x 220 to 320 and y 430 to 530, so (30, 30) is off it while (275, 485) and
    // (300, 500) are on it.
    std::vector<Vector2> path;  // positions while held, after the press at the centre
    Strings events;
  };
  const Case cases[] = {
      {"press, leave, lift", {{30, 30}},
       {"button enter", "button down", "button exit", "button up"}},
      {"press, leave, come back, lift", {{30, 30}, {275, 485}},
       {"button enter", "button down", "button exit", "button enter", "button up", "button click", "button exit"}},
      {"press, move within, lift", {{300, 500}},
       {"button enter", "button down", "button up", "button click", "button exit"}},
  };
  for (const Case& c : cases) {
    UiWorld w;
    w.ui().dragThreshold = 1e6f;  // no drag handler here anyway; keep it out of the picture
    w.Probe(w.Box("button", {0, 0}, {200, 200}));
    w.Press(kCentre);
    for (Vector2 p : c.path) w.MoveTo(p);
    w.Release();
    // The up event reaches the pressed element wherever the pointer is lifted, but a click needs
    // the pointer over it at that moment. Coming back after leaving restores the click. The exit
    // precedes the up when the pointer has already left, and comes last otherwise.
    EXPECT_EQ(w.rec.entries(), c.events) << c.what;
  }
}

TEST(PointerEvents, PressesBubbleToTheNearestHandlerAndChildrenDoNotExitTheirParent) {
  UiWorld w;
  SceneObject* button = w.Box("button", {0, 0}, {200, 200});
  w.Probe(button);
  // The icon covers x 220 to 270, so 245 hits the icon and 300 hits bare button. The probe sits
  // only on the button, so events caused by the icon have to climb to it.
  w.Box("icon", {-50, 0}, {100, 200}, button);  // the button's left half, no handlers of its own
  w.Press({245, 480});                           // on the icon
  w.MoveTo({300, 480});                          // onto the button itself: no exit, no enter
  w.MoveTo({245, 470});                          // back onto the icon
  w.MoveTo({10, 10});                            // off both
  w.Release();
  EXPECT_EQ(w.rec.entries(), (Strings{"button enter", "button down", "button exit", "button up"}));
  EXPECT_EQ(w.ui().pointer().pointerPress.get(), nullptr) << "nothing pressed after the release";
}

TEST(PointerEvents, FrontElementGroupsAndCatchFlagsDecideWhoGetsThePress) {
  struct Case {
    const char* what;
    // Runs after both elements are built and before the press, so each case changes only the front
    // one.
    void (*setup)(SceneObject* front);
    Strings events;
    bool claimed;
  };
  const Case cases[] = {
      {"the last drawn is on top", [](SceneObject*) {},
       {"front enter", "front down", "front up", "front click", "front exit"}, true},
      {"image not catching touches passes them on",
       [](SceneObject* f) { f->GetComponent<Image>()->raycastTarget = false; },
       {"back enter", "back down", "back up", "back click", "back exit"}, true},
      {"group letting touches through",
       [](SceneObject* f) { f->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
       {"back enter", "back down", "back up", "back click", "back exit"}, true},
      {"group not interactable: the press is taken, nothing starts",
       [](SceneObject* f) { f->AddComponent<CanvasGroup>()->interactable = false; },
       {"front enter", "front exit"}, true},
      {"a transparent group still catches",
       [](SceneObject* f) { f->AddComponent<CanvasGroup>()->alpha = 0; },
       {"front enter", "front down", "front up", "front click", "front exit"}, true},
      {"an inactive element is not there",
       [](SceneObject* f) { f->SetActive(false); },
       {"back enter", "back down", "back up", "back click", "back exit"}, true},
  };
  for (const Case& c : cases) {
    UiWorld w;
    w.Probe(w.Box("back", {0, 0}, {400, 400}));
    // Made after "back" under the same parent, hence drawn over it, and small enough to lie
    // entirely inside it.
    SceneObject* front = w.Box("front", {0, 0}, {200, 200});
    w.Probe(front);
    c.setup(front);
    w.Press(kCentre);
    // Checked while the press is held, since the claim is dropped soon after the release.
    EXPECT_EQ(w.engine().input().pointerClaimed(), c.claimed) << c.what;
    w.Release();
    EXPECT_EQ(w.rec.entries(), c.events) << c.what;
  }
}

TEST(PointerEvents, LabelsLetTouchesThroughByDefault) {
  UiWorld w;
  SceneObject* button = w.Box("button", {0, 0}, {200, 200});
  w.Probe(button);
  SceneObject* label = w.Create("label", w.canvasObject);  // drawn above the button, not its child
  label->AddComponent<Text>()->SetText("Play");
  // The label becomes 200 pixels square and covers the whole button, so the press can reach the
  // button only by passing through the text.
  label->GetComponent<RectTransform>()->SetSizeDelta({400, 400});
  w.Press(kCentre);
  EXPECT_EQ(w.ui().pointer().pointerPress.get(), button);
}

TEST(PointerEvents, HigherSortingOrderCanvasIsHitFirst) {
  UiWorld w;
  w.canvas->sortingOrder = 5;
  w.Probe(w.Box("top", {0, 0}, {200, 200}));
  SceneObject* lowCanvas = w.Create("Low");  // created later, drawn earlier
  lowCanvas->AddComponent<Canvas>()->sortingOrder = 1;
  w.Probe(w.Box("bottom", {0, 0}, {200, 200}, lowCanvas));
  w.Tap(kCentre);
  // Five is a complete tap: enter, down, up, click and exit.
  EXPECT_EQ(w.rec.With("top").size(), 5u);
  EXPECT_TRUE(w.rec.With("bottom").empty());
  // Now 0 against 1 puts the second canvas in front. The order is changed on a live canvas, so hit
  // testing must not rely on an order fixed at creation.
  w.canvas->sortingOrder = 0;
  w.rec.Clear();
  w.Tap(kCentre);
  EXPECT_EQ(w.rec.With("bottom").size(), 5u);
}

TEST(PointerEvents, SwitchedOffCanvasTakesNothing) {
  // The root canvas off: nothing is hit and the press stays with the game.
  {
    UiWorld w;
    w.Probe(w.Box("button", {0, 0}, {200, 200}));
    w.canvas->SetEnabled(false);
    w.Press(kCentre);
    EXPECT_FALSE(w.engine().input().pointerClaimed());
    w.Release();
    EXPECT_TRUE(w.rec.entries().empty());
    // HitTest is asked directly as well, so the result does not rest on the event path alone.
    EXPECT_EQ(w.ui().HitTest(kCentre), nullptr);
  }
  // A panel's own canvas off: its elements are gone, what lies behind gets the press.
  {
    UiWorld w;
    w.Probe(w.Box("back", {0, 0}, {400, 400}));
    SceneObject* panel = w.Create("panel", w.canvasObject);
    auto* panelCanvas = panel->AddComponent<Canvas>();
    panel->GetComponent<RectTransform>()->SetAnchorPreset(AnchorPreset::Stretch);
    w.Probe(w.Box("ok", {0, 0}, {200, 200}, panel));
    EXPECT_EQ(w.ui().HitTest(kCentre)->name(), "ok");
    // No frame passes between this and the next hit test, so switching the canvas off has to take
    // effect at once.
    panelCanvas->SetEnabled(false);
    EXPECT_EQ(w.ui().HitTest(kCentre)->name(), "back");
  }
}

TEST(PointerEvents, PointerIsClaimedOnlyWhenAnElementTookThePress) {
  UiWorld w;
  w.Box("panel", {0, 0}, {200, 200});  // catches touches, handles nothing: still takes the press
  w.Create("game")->AddComponent<GameSide>()->rec = &w.rec;
  w.Step();
  w.Press({20, 20});  // empty screen
  EXPECT_FALSE(w.engine().input().pointerClaimed());
  w.MoveTo(kCentre);  // sliding onto the panel later does not take the press
  EXPECT_FALSE(w.engine().input().pointerClaimed());
  w.Release();
  w.Press(kCentre);
  EXPECT_TRUE(w.engine().input().pointerClaimed());
  // The claim belongs to the press and not to the pointer's position, so sliding off the panel
  // does not give it up.
  w.MoveTo({20, 20});
  w.Release();
  EXPECT_TRUE(w.engine().input().pointerClaimed()) << "through the release frame";
  w.Step();
  EXPECT_FALSE(w.engine().input().pointerClaimed());
  EXPECT_EQ(w.rec.entries(), (Strings{"game: free", "game: claimed"})) << "known in the same frame's OnUpdate";
}

TEST(PointerEvents, MaskClipsWhatCanBeHit) {
  UiWorld w;
  SceneObject* view = w.Create("view", w.canvasObject);
  view->AddComponent<RectMask>();
  view->GetComponent<RectTransform>()->SetSizeDelta({200, 200});  // 100 px square at the centre
  // The item covers y 505 to 605 and the mask y 430 to 530. Of the two points below, 520 lies in
  // both and 560 only in the item.
  w.Probe(w.Box("item", {0, 150}, {200, 200}, view));  // half outside the mask, above it
  EXPECT_EQ(w.ui().HitTest({270, 520})->name(), "item");
  EXPECT_EQ(w.ui().HitTest({270, 560}), nullptr) << "the part outside the mask";
}

TEST(PointerEvents, DragsPastTheThresholdGoToTheParentAndEndThePress) {
  UiWorld w;
  SceneObject* list = w.Box("list", {0, 0}, {400, 400});
  w.Dragger(list);
  w.Probe(w.Box("item", {0, 0}, {200, 200}, list));
  w.Press(kCentre);
  w.MoveTo(kCentre + Vector2(0, 4.5f));  // threshold: 10 units = 5 px here
  EXPECT_EQ(w.rec.entries(), (Strings{"item enter", "item down"}));
  w.MoveTo(kCentre + Vector2(0, 6));
  w.MoveTo(kCentre + Vector2(0, 8));
  w.Release();
  // At 6 pixels the list takes over: the item gets its up without a click, and the same frame
  // already delivers the first drag. The item's exit waits for the release because the pointer is
  // still over it.
  EXPECT_EQ(w.rec.entries(), (Strings{"item enter", "item down", "list begin-drag", "item up", "list drag",
                                      "list drag", "list end-drag", "item exit"}));
}

TEST(PointerEvents, AnElementThatHandlesDragsKeepsItsPress) {
  UiWorld w;
  SceneObject* list = w.Box("list", {0, 0}, {400, 400});
  w.Dragger(list);
  SceneObject* item = w.Box("item", {0, 0}, {200, 200}, list);
  w.Probe(item);
  // The pressed element is now also the nearest drag handler, so no parent takes the drag, the
  // press survives and the click still comes on release.
  w.Dragger(item);  // forwards in the game; here it records
  auto* data = item->AddComponent<DragData>();
  w.Press(kCentre);
  w.MoveTo(kCentre + Vector2(3, 4));
  w.MoveTo(kCentre + Vector2(6, 8));
  w.Release();
  // 5 px reaches the threshold: the drag begins and moves in that frame.
  EXPECT_EQ(w.rec.entries(), (Strings{"item enter", "item down", "item begin-drag", "item drag", "item drag",
                                      "item up", "item click", "item end-drag", "item exit"}));
  EXPECT_EQ(data->last.pressPosition, kCentre);
  // The movement of the last frame only, (6, 8) - (3, 4), while pressPosition above keeps the
  // start of the gesture.
  EXPECT_EQ(data->last.delta, Vector2(3, 4));
  EXPECT_TRUE(data->last.dragging);
  EXPECT_EQ(data->last.pointerPress.get(), item);
}

TEST(PointerEvents, WheelScrollsWhatIsUnderThePointer) {
  UiWorld w;
  w.Dragger(w.Box("list", {0, 0}, {400, 400}));
  w.pointer().MoveTo(kCentre);
  w.pointer().Scroll(2);
  w.Step();
  // The list covers x 170 to 370 and y 380 to 580, so this second scroll finds nothing and adds no
  // entry. Neither scroll needs a press.
  w.pointer().MoveTo({10, 10});
  w.pointer().Scroll(1);
  w.Step();
  EXPECT_EQ(w.rec.entries(), (Strings{"list scroll"}));
}

TEST(PointerEvents, QuickSecondTapCountsTwoClicks) {
  UiWorld w;
  w.Probe(w.Box("button", {0, 0}, {200, 200}));
  w.Tap(kCentre);
  EXPECT_EQ(w.ui().pointer().clickCount, 1);
  w.Tap(kCentre);
  EXPECT_EQ(w.ui().pointer().clickCount, 2);
  // The pause is long enough to break the series, so the next tap counts from 1 again and does not
  // become a third click.
  w.StepSeconds(0.5);
  w.Tap(kCentre);
  EXPECT_EQ(w.ui().pointer().clickCount, 1);
}

TEST(PointerEvents, HandlerHidingItsElementMidPressIsSafe) {
  UiWorld w;
  SceneObject* b = w.Box("button", {0, 0}, {200, 200});
  w.Probe(b);
  b->AddComponent<HideOnDown>();
  w.Press(kCentre);
  w.MoveTo({10, 10});
  w.Release();
  // Confirms that the hiding really happened, without which the missing up and exit below would
  // prove nothing.
  EXPECT_FALSE(b->activeSelf());
  EXPECT_EQ(w.rec.entries(), (Strings{"button enter", "button down"})) << "an inactive object hears nothing more";
}
