// The whole game drawn offscreen over several levels of all three chapters: whatever a level gave
// the renderer (GL objects, uploads, batches, render targets, scratch lists) goes with the level,
// so showing the same level again finds the renderer as it was the first time.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/services/Haptics.h"
#include "engine/render/Window.h"
#include "game/levels/DebugOptions.h"
#include "tests/app/WholeGame.h"

namespace {

std::string Describe(const engine::RendererResources& r) {
  std::ostringstream s;
  for (std::size_t k = 0; k < engine::kGlKinds; ++k)
    s << engine::GlKindName(static_cast<engine::GlKind>(k)) << " " << r.gl.live[k] << ", ";
  s << "programs " << r.programs << ", meshes " << r.meshes << ", textures " << r.textures << ", batches " << r.batches
    << ", particle groups " << r.particleGroups << ", trail groups " << r.trailGroups << ", targets "
    << r.renderTargets << ", scratch " << r.scratchBytes << " B";
  return s.str();
}

}  // namespace

TEST(DrawnLevels, ShowingLevelOneAgainAfterTheOtherChaptersFindsTheRendererAsItWas) {
  if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // A small window keeps the software rasteriser quick; the interface still lays out for 540x960.
  auto window = engine::Window::Open({"drawn levels", 108, 192, false});
  if (!window) GTEST_SKIP() << "No OpenGL ES 3 context, so nothing can be drawn here: " << window.error();
  auto input = std::make_unique<engine::ScriptedInput>(540, 960);
  engine::ScriptedInput* finger = input.get();
  engine::RendererOptions drawOnly;
  drawOnly.present = false;
  testing_support::WholeGame g(
      engine::EngineDef{.window = window.value().get(), .renderer = drawOnly, .input = std::move(input), .seed = 1}, finger);
  auto& renderer = g.engine.Get<engine::Renderer>();
  if (auto* haptics = dynamic_cast<engine::DesktopHaptics*>(&g.engine.Get<engine::Haptics>())) haptics->logPulses = false;

  // In the menu of the level to come, long enough for the renderer to have let go of the last one.
  const auto settled = [&] {
    g.Idle(3 * engine::Renderer::kSweepFrames);
    return renderer.resources();
  };
  const auto play = [&](int levels) {
    for (int frames = 0; !g.autopilot->Done(levels) && frames < 20000; ++frames) g.Frame();
    ASSERT_TRUE(g.autopilot->Done(levels)) << levels << " levels played";
  };

  play(1);
  const engine::RendererResources first = settled();
  ASSERT_GT(first.gl.total(), 0);
  ASSERT_GT(first.batches, 0) << "the level behind the menu is drawn";
  const int levelShown = g.engine.Get<engine::SettingsStore>().GetInt("CurrentLevelID", -1);

  // Then the other chapters' first levels (IDs 5 and 10): their grounds, tracks, rails and skies
  // are materials of their own, so each leaves batches behind it; then the first level again.
  int played = 1;
  for (int id : {5, 10}) {
    DebugOptions::Instance().SetLevelID(id);
    DebugOptions::Instance().LoadLevel();
    play(++played);
  }
  DebugOptions::Instance().SetLevelID(levelShown);
  DebugOptions::Instance().LoadLevel();
  const engine::RendererResources again = settled();

  SCOPED_TRACE("first: " + Describe(first) + "\nagain: " + Describe(again));
  EXPECT_EQ(again.gl, first.gl);
  EXPECT_EQ(again.programs, first.programs);
  EXPECT_EQ(again.meshes, first.meshes);
  EXPECT_EQ(again.textures, first.textures);
  EXPECT_EQ(again.batches, first.batches);
  EXPECT_EQ(again.particleGroups, first.particleGroups);
  EXPECT_EQ(again.trailGroups, first.trailGroups);
  EXPECT_EQ(again.renderTargets, first.renderTargets);
  // Lists bigger levels grew are cut back to what this frame needs, within their growth factor.
  EXPECT_LE(again.scratchBytes, 2 * first.scratchBytes);
}
