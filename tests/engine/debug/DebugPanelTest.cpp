// The debug panel: opening and closing (button, operations, visibility notifications), entries
// pressed and edited by the pointer through their setters, ranges, failures, and the pointer
// claim that keeps a press on the panel from the interface and the game.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/content/TypeRegistry.h"
#include "engine/debug/DebugPanel.h"
#include "engine/debug/DebugPanelControl.h"
#include "engine/services/DebugPanelVisibility.h"
#include "tests/engine/ui/UiFixture.h"

using engine::DebugPanel;
using engine::PanelRect;
using Strings = std::vector<std::string>;

namespace {

// A panel with one entry of each kind; `rec` hears every setter and operation.
struct PanelWorld : ui_test::UiWorld {
  DebugPanel& panel = engine().Get<DebugPanel>();
  bool flag = false;
  int level = 3;
  int amount = 0;

  PanelWorld() {
    auto& o = panel.options();
    o.AddBool("Ads", "NoAds", [this] { return flag; }, [this](bool v) { flag = v, rec.Add(v ? "flag on" : "flag off"); });
    o.AddInt("Levels", "Level", [this] { return level; }, [this](int v) { level = v, rec.Add("level " + std::to_string(v)); }, 0, 5);
    o.AddOperation("Levels", "Next", [this] { rec.Add("next"); });
    o.AddInt("Money", "Amount", [this] { return amount; }, [this](int v) { amount = v; });
    o.AddOperation("Money", "Broken", [] { throw std::out_of_range("no such chapter"); });
  }
  // Opens the panel and lets it lay itself out.
  void Open() {
    panel.Show();
    Step();
  }
  // A tap shorter than a frame, then the frame in which ImGui sees the release.
  void TapAt(const PanelRect& r) {
    ASSERT_FALSE(r.empty()) << "not drawn";
    pointer().Press({r.centerX(), r.centerY()});
    pointer().Release();
    Step(2);
  }
  const engine::DebugEntry& Entry(const char* name) { return *panel.options().Find(name); }
};

}  // namespace

TEST(DebugPanel, OpensByTheDebugButtonAndTellsEveryChange) {
  PanelWorld w;
  auto& visibility = w.engine().Get<engine::DebugPanelVisibility>();
  std::vector<bool> told;
  engine::Connection c = visibility.changed().Connect([&](bool v) { told.push_back(v); });
  EXPECT_FALSE(w.panel.visible());
  w.pointer().HoldButton(DebugPanel::kToggleButton, true);
  w.Step(3);  // held: one toggle, at the press
  EXPECT_TRUE(w.panel.visible());
  EXPECT_TRUE(visibility.visible());
  w.pointer().HoldButton(DebugPanel::kToggleButton, false);
  w.Step();
  w.panel.Show();  // no change, no notification
  w.pointer().HoldButton(DebugPanel::kToggleButton, true);
  w.Step();
  EXPECT_FALSE(w.panel.visible());
  EXPECT_EQ(told, (std::vector<bool>{true, false}));

  w.Open();
  w.TapAt(w.panel.closeRect());
  EXPECT_FALSE(w.panel.visible()) << "its Close button";
  EXPECT_EQ(told, (std::vector<bool>{true, false, true, false}));
}

TEST(DebugPanel, AControlComponentOpensItFromAWiredEvent) {
  PanelWorld w;
  auto* control = w.Create("DebugConsole")->AddComponent<engine::DebugPanelControl>();
  control->Show();
  EXPECT_TRUE(w.panel.visible());
  control->Toggle();
  EXPECT_FALSE(w.panel.visible());
  const engine::TypeInfo* type = w.engine().Get<engine::TypeRegistry>().Find("DebugPanelControl");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->MethodNames(), (Strings{"Show", "Hide", "Toggle"}));
}

TEST(DebugPanel, EntriesAreEditedThroughTheirSettersByThePointer) {
  PanelWorld w;
  w.Open();
  EXPECT_EQ(w.panel.options().Categories(), (Strings{"Ads", "Levels", "Money"}));
  w.TapAt(w.Entry("NoAds").rect);
  w.TapAt(w.Entry("Next").rect);
  w.TapAt(w.Entry("Level").increase);
  w.TapAt(w.Entry("Level").increase);
  w.TapAt(w.Entry("Level").increase);  // at the top of the range: nothing
  w.TapAt(w.Entry("Level").decrease);
  w.TapAt(w.Entry("NoAds").rect);
  EXPECT_EQ(w.rec.entries(), (Strings{"flag on", "next", "level 4", "level 5", "level 4", "flag off"}));

  // A press held over several frames counts once, like a tap.
  const PanelRect next = w.Entry("Next").rect;
  w.rec.Clear();
  w.Press({next.centerX(), next.centerY()});
  w.Step(3);
  w.Release();
  w.Step();
  EXPECT_EQ(w.rec.entries(), Strings{"next"});
}

TEST(DebugPanel, ASliderDragStaysInItsRange) {
  PanelWorld w;
  w.Open();
  const PanelRect slider = w.Entry("Level").rect;
  w.Press({slider.x + 2, slider.centerY()});
  w.MoveTo({slider.x - 400, slider.centerY()});
  w.Release();
  EXPECT_EQ(w.level, 0);
  w.Press({slider.centerX(), slider.centerY()});
  w.MoveTo({slider.x + slider.width + 400, slider.centerY()});
  w.Release();
  EXPECT_EQ(w.level, 5);
}

TEST(DebugPanel, AFailingOperationIsLoggedAndThePanelGoesOn) {
  PanelWorld w;
  w.Open();
  engine::LogCapture log;
  w.TapAt(w.Entry("Broken").rect);
  EXPECT_TRUE(log.Contains("Debug panel: Broken failed: no such chapter")) << ::testing::PrintToString(log.Errors());
  w.TapAt(w.Entry("Next").rect);
  EXPECT_EQ(w.rec.entries(), Strings{"next"});
}

TEST(DebugPanel, APressOnThePanelIsNeitherTheInterfacesNorTheGames) {
  struct Case {
    const char* what;
    bool button;   // a full-screen interface button under the panel
    bool open;
    bool onPanel;  // pressed inside the panel's rectangle
    bool claimed;  // what the game reads
  };
  const Case cases[] = {
      {"closed: the interface under it takes the press", true, false, true, true},
      {"open, pressed on it: the panel's", true, true, true, true},
      {"open, pressed beside it: the interface's", true, true, false, true},
      {"open, pressed on it, nothing under it: still not the game's", false, true, true, true},
      {"open, pressed beside it, nothing under it: the game's", false, true, false, false},
  };
  for (const Case& c : cases) {
    PanelWorld w;
    if (c.button) w.Probe(w.Box("button", {0, 0}, {1080, 1920}));
    w.Open();  // lays the panel out (closed again when the case wants it closed)
    const PanelRect panel = w.panel.panelRect();
    ASSERT_FALSE(panel.empty());
    if (!c.open) w.panel.Hide();
    const engine::Vector2 at = c.onPanel ? engine::Vector2{panel.centerX(), panel.centerY()}
                                         : engine::Vector2{panel.centerX(), panel.y / 2};
    w.pointer().Press(at);
    w.Step();
    EXPECT_EQ(w.engine().input().pointerClaimed(), c.claimed) << c.what;
    w.Release();
    const bool clicked = c.button && !(c.open && c.onPanel);
    EXPECT_EQ(w.rec.Count("button click"), clicked ? 1u : 0u) << c.what;
  }
}
