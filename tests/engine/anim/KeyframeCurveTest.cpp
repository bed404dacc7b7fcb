// Keyframe curves: the three interpolation modes, automatic slopes, and clip time.
#include <gtest/gtest.h>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/KeyframeCurve.h"
#include "engine/core/Log.h"

using engine::Interpolation;
using engine::Keyframe;
using engine::KeyframeCurve;

namespace {
constexpr auto C = Interpolation::Constant;
constexpr auto L = Interpolation::Linear;
constexpr auto S = Interpolation::Smooth;
}  // namespace

TEST(KeyframeCurve, InterpolationTable) {
  struct Case {
    const char* what;
    // A key is written as time, value, slope in, slope out and mode. A segment uses the slope out
    // of its first key and the slope in of its second.
    std::vector<Keyframe> keys;
    float time, expected;
  };
  // Two smooth rows worked out: a quarter into a flat 0 to 10 segment the weight is 3 * 0.0625 - 2
  // * 0.015625 = 0.15625, giving 1.5625. Midway through the two-second segment a slope of 4 adds
  // 0.125 * 4 * 2 = 1, where the 2 is the segment's length.
  const Case cases[] = {
      {"linear, a quarter in", {{0, 0, 0, 0, L}, {1, 10, 0, 0, L}}, 0.25f, 2.5f},
      {"linear, before the first key", {{0, 0, 0, 0, L}, {1, 10, 0, 0, L}}, -1, 0},
      {"linear, after the last key", {{0, 0, 0, 0, L}, {1, 10, 0, 0, L}}, 5, 10},
      {"constant holds until the next key", {{0, 0, 0, 0, C}, {1, 10, 0, 0, C}}, 0.999f, 0},
      {"constant takes the next key on its time", {{0, 0, 0, 0, C}, {1, 10, 0, 0, C}}, 1, 10},
      {"smooth with flat slopes, midway", {{0, 0, 0, 0, S}, {1, 10, 0, 0, S}}, 0.5f, 5},
      {"smooth with flat slopes eases in", {{0, 0, 0, 0, S}, {1, 10, 0, 0, S}}, 0.25f, 1.5625f},
      {"smooth with matching slopes is a line", {{0, 0, 0, 10, S}, {1, 10, 10, 0, S}}, 0.25f, 2.5f},
      {"smooth slopes scale with the segment", {{0, 0, 0, 4, S}, {2, 0, 0, 0, S}}, 1, 1},
      {"the segment's first key picks its mode", {{0, 0, 0, 0, C}, {1, 10, 0, 0, L}, {2, 20, 0, 0, C}}, 1.5f, 15},
      {"one key is a constant", {{0.5f, 7, 0, 0, S}}, 3, 7},
  };
  for (const Case& c : cases) EXPECT_NEAR(KeyframeCurve(c.keys).Evaluate(c.time), c.expected, 1e-5f) << c.what;
  EXPECT_EQ(KeyframeCurve().Evaluate(1), 0.f) << "an empty curve";
}

TEST(KeyframeCurve, AutomaticSlopesAreCatmullRomWithFlatEnds) {
  KeyframeCurve ramp({{0, 0}, {1, 10}, {2, 20}});
  ramp.AutoSlopes({true, true, true});
  EXPECT_FLOAT_EQ(ramp.keys()[0].outSlope, 0);
  // The inner slope runs between the two neighbours: (20 - 0) / (2 - 0) = 10.
  EXPECT_FLOAT_EQ(ramp.keys()[1].inSlope, 10);
  EXPECT_FLOAT_EQ(ramp.keys()[1].outSlope, 10);
  // Midway from 10 to 20 flat slopes would give 15. The slope of 10 on the left adds 0.125 * 10 =
  // 1.25.
  EXPECT_NEAR(ramp.Evaluate(1.5f), 16.25f, 1e-5f);

  KeyframeCurve swing({{0, 30}, {0.5f, -30}, {1, 30}});
  swing.keys()[1].outSlope = 99;
  // There is one flag for each key, in key order: true computes the slopes and false leaves them
  // alone. Computed, the middle slope would be 0, as both neighbours are 30.
  swing.AutoSlopes({true, false, true});
  EXPECT_FLOAT_EQ(swing.keys()[1].outSlope, 99) << "a key with authored slopes keeps them";
}

TEST(AnimationClip, LengthAndLocalTime) {
  engine::AnimationClip clip;
  ASSERT_TRUE(clip.AddTrack("", "localPosition", {{0, 0, 0, 0}, {0.8f, 1, 0, 0}}));
  EXPECT_FLOAT_EQ(clip.Length(), 0.8f) << "the last key's time when no length is given";
  clip.length = 2;
  EXPECT_FLOAT_EQ(clip.Length(), 2);
  EXPECT_FLOAT_EQ(clip.LocalTime(2.5f), 2) << "a clip that does not loop holds its end";
  clip.loop = true;
  // Looping wraps by the given length of 2, not by the last key at 0.8: 2.5 - 2 = 0.5.
  EXPECT_NEAR(clip.LocalTime(2.5f), 0.5f, 1e-6f);
  engine::LogCapture log;
  EXPECT_FALSE(clip.AddTrack("", "localPositon", {{0, 0, 0, 0}})) << "unknown property";
  // Two keys at the same time are refused as well, so key times must strictly increase.
  EXPECT_FALSE(clip.AddTrack("", "localScale", {{0, 1, 1, 1}, {0, 2, 2, 2}})) << "keys out of order";
  EXPECT_EQ(log.Errors().size(), 2u);
}
