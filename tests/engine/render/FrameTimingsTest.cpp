// Frame timings and scalable buffers as the game reads them, headless: CPU times per finished
// frame, newest first, frozen at capture; GPU time unavailable without a renderer; buffer factors
// clamped and counted.
#include <gtest/gtest.h>

#include "engine/render/FrameTimings.h"
#include "engine/render/ScalableBuffers.h"
#include "tests/support/TestWorld.h"

using engine::FrameTiming;
using engine::FrameTimingManager;

TEST(FrameTimings, CaptureFreezesFinishedFramesAndCopiesNewestFirst) {
  testing_support::TestWorld w;
  auto& timings = w.engine().Get<FrameTimingManager>();
  FrameTiming out[4];
  timings.CaptureFrameTimings();
  EXPECT_EQ(timings.GetLatestTimings(2, out), 0) << "no frame has finished";

  w.Step(3);
  EXPECT_EQ(timings.GetLatestTimings(2, out), 0) << "nothing is copied before a capture";
  timings.CaptureFrameTimings();
  w.Step(2);  // frames after the capture do not show until the next one
  ASSERT_EQ(timings.GetLatestTimings(4, out), 3);
  EXPECT_EQ(out[0].frame, 3u);
  EXPECT_EQ(out[2].frame, 1u);
  for (const FrameTiming& t : out) {
    if (t.frame == 0) continue;
    EXPECT_GE(t.cpuFrameTime, 0);
    EXPECT_FALSE(t.gpuTimeAvailable) << "no renderer, no GPU timer";
  }
  EXPECT_FALSE(timings.gpuTimerAvailable());

  w.Step(FrameTimingManager::kHistory + 4);
  timings.CaptureFrameTimings();
  FrameTiming many[FrameTimingManager::kHistory + 4];
  EXPECT_EQ(timings.GetLatestTimings(FrameTimingManager::kHistory + 4, many), FrameTimingManager::kHistory);
  EXPECT_EQ(many[0].frame, static_cast<std::uint64_t>(w.engine().time().frameCount));
  EXPECT_EQ(many[FrameTimingManager::kHistory - 1].frame, many[0].frame - FrameTimingManager::kHistory + 1);
}

TEST(ScalableBuffers, FactorsAreClampedAndSizesRoundUp) {
  engine::ScalableBufferManager buffers;
  EXPECT_EQ(buffers.widthScaleFactor(), 1.f);
  buffers.ResizeBuffers(0.05f, 1.5f);
  EXPECT_EQ(buffers.widthScaleFactor(), engine::ScalableBufferManager::kMinScale);
  EXPECT_EQ(buffers.heightScaleFactor(), 1.f);
  EXPECT_EQ(buffers.resizeRequests(), 1);
  EXPECT_EQ(engine::ScalableBufferManager::ScaledSize(0.5f, 1001), 501);
  EXPECT_EQ(engine::ScalableBufferManager::ScaledSize(0.1f, 5), 1);
}
