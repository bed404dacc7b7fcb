// The dynamic-resolution diagnostic headless: "Fire1" and "Fire2" step the scale in single
// precision between its limits, a resize is asked for only when a scale changed, and the report
// keeps its format (times 0 for the first two frames, then the CPU time and no GPU time here).
#include <gtest/gtest.h>

#include <string>

#include "engine/render/ScalableBuffers.h"
#include "engine/ui/Graphic.h"
#include "game/rendering/DynamicResolution.h"
#include "tests/support/GameWorld.h"

namespace {

struct Fixture {
  testing_support::GameWorld world;
  engine::ScalableBufferManager& buffers = world.engine().Get<engine::ScalableBufferManager>();
  DynamicResolution* dr = world.Create("Diagnostic")->AddComponent<DynamicResolution>();

  void Press(const char* button) {
    world.pointer().HoldButton(button, true);
    world.Step();
    world.pointer().HoldButton(button, false);
    world.Step();
  }
};

}  // namespace

TEST(DynamicResolution, Fire1StepsDownToExactlyTheMinimumAndFire2BackUp) {
  Fixture f;
  f.world.Step();
  const float expected[] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.5f, 0.5f};
  float single = 1;
  for (float e : expected) {
    f.Press("Fire1");
    single = std::max(0.5f, single - 0.1f);
    EXPECT_EQ(f.dr->heightScale(), single);
    EXPECT_EQ(f.dr->widthScale(), single);
    EXPECT_NEAR(f.dr->widthScale(), e, 1e-6f);
  }
  EXPECT_EQ(f.dr->widthScale(), 0.5f) << "exactly the minimum";
  EXPECT_EQ(f.buffers.widthScaleFactor(), 0.5f);
  EXPECT_EQ(f.buffers.resizeRequests(), 5) << "no request once the clamped scale stops changing";

  f.Press("Fire2");
  EXPECT_FLOAT_EQ(f.buffers.heightScaleFactor(), 0.6f);
  f.world.Step(10);
  EXPECT_EQ(f.buffers.resizeRequests(), 6) << "frames without a press ask for nothing";
  for (int i = 0; i < 6; ++i) f.Press("Fire2");
  EXPECT_EQ(f.dr->widthScale(), 1.f) << "capped at the maximum";
}

TEST(DynamicResolution, BothButtonsInOneFrameStepDownThenUp) {
  Fixture f;
  f.dr->minResolutionWidthScale = 0.95f;  // down clamps to 0.95, up caps at 1
  f.world.Step();
  f.world.pointer().HoldButton("Fire1", true);
  f.world.pointer().HoldButton("Fire2", true);
  f.world.Step();
  EXPECT_EQ(f.dr->widthScale(), 1.f);
  EXPECT_FLOAT_EQ(f.dr->heightScale(), 1.f);
  EXPECT_EQ(f.buffers.resizeRequests(), 0) << "the scales ended where they were";
}

TEST(DynamicResolution, ReportsScaleResolutionFactorsAndTimes) {
  Fixture f;
  auto* text = f.world.Create("Text")->AddComponent<engine::ui::Text>();
  f.dr->screenText = text;
  f.world.Step();  // OnStart, then the first frame
  EXPECT_EQ(text->text(),
            "Scale: 1.000x1.000\nResolution: 540x960\nScaleFactor: 1.000x1.000\nGPU: 0.000 CPU: 0.000");
  f.world.Step();
  EXPECT_NE(text->text().find("GPU: 0.000 CPU: 0.000"), std::string::npos) << "nothing sampled in frame 2";

  f.world.pointer().HoldButton("Fire1", true);
  f.world.Step();  // frame 3: the first sample
  EXPECT_EQ(f.dr->frameCount(), 3u);
  const std::string report = text->text();
  EXPECT_EQ(report.rfind("Scale: 0.900x0.900\nResolution: 486x864\nScaleFactor: 0.900x0.900\nGPU: unavailable CPU: ", 0),
            0u)
      << report;
  EXPECT_GE(f.dr->cpuFrameTime(), 0);
  EXPECT_EQ(report, f.dr->report());
}

TEST(DynamicResolution, StartWritesTheFirstTwoLines) {
  Fixture f;
  auto* text = f.world.Create("Text")->AddComponent<engine::ui::Text>();
  f.dr->screenText = text;
  f.buffers.ResizeBuffers(0.5f, 0.25f);
  f.dr->OnStart();
  EXPECT_EQ(text->text(), "Scale: 1.000x1.000\nResolution: 270x240\n");
}
