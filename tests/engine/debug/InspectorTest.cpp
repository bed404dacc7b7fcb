// The inspector: fields written through the registry as content writes them (properties through
// their setters, checks applied), references and events left alone, live values read.
#include <gtest/gtest.h>

#include "engine/content/TypeRegistry.h"
#include "engine/debug/DebugPanel.h"
#include "engine/debug/Inspector.h"
#include "tests/support/TestWorld.h"

using nlohmann::json;

namespace {

struct Probe : engine::Component {
  float speed = 1;
  std::vector<int> counts;
  engine::Vector3 offset{0, 0, 0};
  engine::Ref<engine::SceneObject> target;
  int level() const { return level_; }
  // Counts its calls, so a test can tell a write through the setter from one made straight to
  // level_.
  void SetLevel(int v) { level_ = v, ++sets; }
  int level_ = 0;
  int sets = 0;
};

struct InspectorWorld : testing_support::TestWorld {
  // The inspector belongs to the engine's debug panel and is only borrowed here. The base class is
  // constructed first, so the engine already exists when this is initialized.
  engine::Inspector& inspector = engine().Get<engine::DebugPanel>().inspector();
  Probe* probe = nullptr;
  InspectorWorld() {
    // The names given here are the ones Edit looks up. The property's last argument is its check:
    // it returns the reason for a refusal, or an empty string to accept, so -1 yields a message
    // and 4 passes.
    engine().Get<engine::TypeRegistry>()
        .Component<Probe>("Probe")
        .Field("speed", &Probe::speed)
        .Field("counts", &Probe::counts)
        .Field("offset", &Probe::offset)
        .Field("target", &Probe::target)
        .Property("level", &Probe::level, &Probe::SetLevel,
                  [](int v) { return v < 0 ? std::string("level must be 0 or more") : std::string(); })
        .Live("twice", [](const Probe& p) { return p.speed * 2; });
    probe = Create("Thing")->AddComponent<Probe>();
  }
};

}  // namespace

TEST(Inspector, WritesFieldsByTheirContentNamesThroughTheRegistry) {
  InspectorWorld w;
  struct Case {
    const char* field;
    json value;
    bool accepted;
  };
  // The order matters: all cases run on one probe, and the good values for speed and level come
  // before the bad ones. The final checks can then show that a refused edit left the earlier value
  // in place.
  const Case cases[] = {
      {"speed", 2.5, true},
      {"counts", json::array({1, 2, 3}), true},
      {"offset", json::array({1, 2, 3}), true},
      {"level", 4, true},
      {"level", -1, false},          // the property's check
      {"speed", "fast", false},      // the wrong kind of value
      {"target", nullptr, false},    // a reference: shown, not edited
      {"nosuchfield", 1, false},
      {"twice", 8, false},           // a live value is read only
  };
  for (const Case& c : cases) {
    EXPECT_EQ(w.inspector.Edit(*w.probe, c.field, c.value), c.accepted) << c.field << " " << c.value.dump();
    // A refusal must leave a message and an accepted edit must leave none, so the error text is
    // empty exactly when Edit returns true.
    EXPECT_EQ(w.inspector.lastError().empty(), c.accepted) << c.field << ": " << w.inspector.lastError();
  }
  EXPECT_EQ(w.probe->speed, 2.5f);
  EXPECT_EQ(w.probe->counts, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(w.probe->offset, engine::Vector3(1, 2, 3));
  EXPECT_EQ(w.probe->level(), 4);
  EXPECT_EQ(w.probe->sets, 1) << "through the setter, once; the refused value never reached it";
}

TEST(Inspector, TheTabDrawsTheSceneTheSelectionAndItsLiveValues) {
  InspectorWorld w;
  engine::DebugPanel& panel = w.engine().Get<engine::DebugPanel>();
  // The panel has to be visible with this tab chosen for the steps below to draw the inspector.
  panel.Show();
  panel.SelectTab(engine::DebugPanel::Tab::Inspector);
  w.inspector.Select(w.probe);
  // Capturing starts before the first drawn frame, so the final check covers drawing with a live
  // selection as well as with a destroyed one.
  engine::LogCapture log;
  w.Step(2);
  EXPECT_EQ(panel.tab(), engine::DebugPanel::Tab::Inspector);
  EXPECT_EQ(w.inspector.selected(), w.probe);
  // The object is only doomed here and goes at the end of the first step. The second step then
  // runs with the selected component already gone, which must log no error.
  w.engine().Destroy(&w.probe->gameObject());
  w.Step(2);
  EXPECT_EQ(w.inspector.selected(), nullptr) << "a destroyed selection reads as none";
  EXPECT_TRUE(log.Errors().empty()) << ::testing::PrintToString(log.Errors());
}
