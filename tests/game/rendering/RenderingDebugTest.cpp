// The debug panel's "Dynamic Resolution" entry puts the content's report over the scene, keeps it
// across scene loads, and takes it away again.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/content/Content.h"
#include "engine/debug/DebugPanel.h"
#include "engine/render/ScalableBuffers.h"
#include "game/rendering/DynamicResolution.h"
#include "tests/support/GameWorld.h"

// Works the two "Rendering" entries of the debug panel through their getBool and setBool and
// checks the effect in the engine. The first test loads the overlay's content before it looks for
// the entry's effect, then steps the world after each change so that objects can appear or go; the
// second needs no step, because the switch acts on the buffer manager at once.
TEST(RenderingDebug, TheDynamicResolutionEntrySwitchesTheReportOnAndOff) {
  testing_support::GameWorld w;
  engine::TypeRegistry& types = w.engine().Get<engine::TypeRegistry>();
  // The registry must know the game's types before LoadFiles is given it to build the content.
  RegisterGameTypes(types);
  std::ifstream in(THRONG_SOURCE_DIR "/content/templates/rendering/DynamicResolutionOverlay.json");
  std::stringstream text;
  text << in.rdbuf();
  auto loaded = engine::Content::LoadFiles(w.engine(), types, {{"templates/rendering/DynamicResolutionOverlay.json", text.str()}});
  ASSERT_TRUE(loaded) << loaded.error().ToString();

  const engine::DebugEntry* entry = w.engine().Get<engine::DebugPanel>().options().Find("Dynamic Resolution");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->category, "Rendering");
  EXPECT_FALSE(entry->getBool());
  entry->setBool(true);
  EXPECT_TRUE(entry->getBool());
  w.engine().LoadScene(1);
  w.Step(3);
  DynamicResolution* report = w.engine().FindFirstActive<DynamicResolution>();
  ASSERT_NE(report, nullptr) << "the report outlives the scene load";
  // Compares only the beginning of the report, since the timings after it differ from run to run.
  EXPECT_EQ(report->report().rfind("Scale: 1.000x1.000\nResolution: 540x960\n", 0), 0u) << report->report();

  entry->setBool(false);
  w.Step();
  EXPECT_FALSE(entry->getBool());
  EXPECT_EQ(w.engine().FindFirstActive<DynamicResolution>(), nullptr);
}

TEST(RenderingDebug, TheAutoResolutionEntrySwitchesTheAutomaticScale) {
  testing_support::GameWorld w;
  const engine::DebugEntry* entry = w.engine().Get<engine::DebugPanel>().options().Find("Auto Resolution");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->category, "Rendering");
  auto& buffers = w.engine().Get<engine::ScalableBufferManager>();
  EXPECT_FALSE(entry->getBool());
  entry->setBool(true);
  // Read from the manager as well as from the entry, so an entry that merely remembered its own
  // value would not pass.
  EXPECT_TRUE(buffers.automatic());
  EXPECT_TRUE(entry->getBool());
  entry->setBool(false);
  EXPECT_FALSE(buffers.automatic());
}
