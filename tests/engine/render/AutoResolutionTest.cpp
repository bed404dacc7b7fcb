// The automatic render scale on scripted frame times: it steps down while frames are over the
// target, settles where a modelled scene meets it without going back and forth, climbs back only
// after lasting headroom, ignores lone slow frames, and does nothing while switched off.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/AutoResolution.h"
#include "engine/render/ScalableBuffers.h"
#include "tests/support/TestWorld.h"

using engine::AutoResolution;

namespace {

constexpr double kTarget = 1000.0 / 60;

// A scene whose frame costs `fixed` ms plus `pixels` ms at full size, scaled by the pixel count.
double Modelled(float scale, double fixed, double pixels) { return fixed + pixels * scale * scale; }

struct Trace {
  std::vector<float> scales;  // after every frame
  int changes = 0;
};

Trace Play(AutoResolution& a, int frames, float start, double fixed, double pixels) {
  Trace r;
  float scale = start;
  for (int i = 0; i < frames; ++i) {
    const float next = a.AddFrame(Modelled(scale, fixed, pixels), kTarget, scale);
    r.changes += next != scale;
    scale = next;
    r.scales.push_back(scale);
  }
  return r;
}

}  // namespace

TEST(AutoResolution, SettlesAtTheLargestScaleThatMeetsTheTargetAndStaysThere) {
  struct Case {
    const char* what;
    double fixed, pixels;
    float settles;
  };
  const Case cases[] = {
      // 4 + 18 s^2 ms: 22 at 1.0, 18.6 at 0.9 (over the 17.5 line), 15.5 at 0.8.
      {"fill-bound scene", 4, 18, 0.8f},
      {"heavier scene", 4, 30, 0.6f},
      // 13.7 ms at 0.6 looks roomy, but 0.7 would take 17.9: it must not step up and back.
      {"a step up would miss", 2, 32.5, 0.6f},
      {"hopeless scene: the floor", 20, 10, 0.5f},
      {"light scene keeps the full size", 2, 10, 1.f},
  };
  for (const Case& c : cases) {
    AutoResolution a;
    const Trace r = Play(a, 3000, 1.f, c.fixed, c.pixels);
    EXPECT_NEAR(r.scales.back(), c.settles, 1e-4f) << c.what;
    // Once there, it stays: no step in the last 2000 frames.
    for (size_t i = 1000; i < r.scales.size(); ++i) ASSERT_EQ(r.scales[i], r.scales.back()) << c.what << " frame " << i;
    EXPECT_LE(r.changes, 6) << c.what << ": one step per decision, no back and forth";
  }
}

TEST(AutoResolution, StepsOnlyOnAWindowsMeanAndClimbsBackAfterLastingHeadroom) {
  AutoResolution a;
  const int window = a.settings().windowFrames;
  float scale = 1;
  // Lone slow frames whose window's mean still meets the target change nothing.
  for (int i = 0; i < 4 * window; ++i) scale = a.AddFrame(i % 10 == 0 ? 40 : 12, kTarget, scale);
  EXPECT_EQ(scale, 1.f);
  // A window over the target: one step down, at its end and not before.
  for (int i = 0; i < window - 1; ++i) scale = a.AddFrame(30, kTarget, scale);
  EXPECT_EQ(scale, 1.f);
  scale = a.AddFrame(30, kTarget, scale);
  EXPECT_FLOAT_EQ(scale, 0.9f);
  // Headroom: the next step up waits out the settling frames and three roomy windows.
  const int upAfter = a.settings().settleFrames + a.settings().raiseAfterWindows * window;
  int frames = 0;
  while (scale < 1.f && frames < 10 * window) {
    scale = a.AddFrame(5, kTarget, scale);
    ++frames;
  }
  EXPECT_EQ(scale, 1.f);
  EXPECT_EQ(frames, upAfter);
  // Just under the target is no headroom: at 0.9 a 15 ms frame would be ~18.5 ms at 1.0.
  AutoResolution b;
  scale = 0.9f;
  for (int i = 0; i < 20 * window; ++i) scale = b.AddFrame(15, kTarget, scale);
  EXPECT_FLOAT_EQ(scale, 0.9f);
}

TEST(AutoResolution, TheSystemFollowsTheFrameTimesOnlyWhileSwitchedOn) {
  testing_support::TestWorld w;
  auto& buffers = w.engine().Get<engine::ScalableBufferManager>();
  EXPECT_FALSE(buffers.automatic()) << "off by default";
  buffers.ResizeBuffers(0.5f, 0.5f);
  for (int i = 0; i < 600; ++i) w.Step();
  EXPECT_FLOAT_EQ(buffers.widthScaleFactor(), 0.5f) << "switched off, a manual scale stays";
  // Headless frames take microseconds: switched on, the scale climbs back to the full size.
  buffers.SetAutomatic(true);
  for (int i = 0; i < 1200; ++i) w.Step();
  EXPECT_FLOAT_EQ(buffers.widthScaleFactor(), 1.f);
  EXPECT_FLOAT_EQ(buffers.heightScaleFactor(), 1.f);
}
