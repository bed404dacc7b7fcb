// Ease values at fixed points against closed forms written out per ease, and authored curves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "engine/tween/Curve.h"
#include "engine/tween/Ease.h"

using engine::Ease;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kS = 1.70158;  // default back overshoot
constexpr double kP = 0.3;      // default elastic period

struct EaseCase {
  Ease ease;
  std::function<double(double)> closedForm;
};

// The closed forms, each written directly (not through the In/Out/InOut mirror the library uses).
const EaseCase kCases[] = {
    {Ease::Linear, [](double t) { return t; }},
    {Ease::InSine, [](double t) { return 1 - std::cos(kPi * t / 2); }},
    {Ease::OutSine, [](double t) { return std::sin(kPi * t / 2); }},
    {Ease::InOutSine, [](double t) { return (1 - std::cos(kPi * t)) / 2; }},
    {Ease::InQuad, [](double t) { return t * t; }},
    {Ease::OutQuad, [](double t) { return t * (2 - t); }},
    {Ease::InOutQuad, [](double t) { return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t); }},
    {Ease::InCubic, [](double t) { return t * t * t; }},
    {Ease::OutCubic, [](double t) { return 1 + std::pow(t - 1, 3); }},
    {Ease::InOutCubic, [](double t) { return t < 0.5 ? 4 * std::pow(t, 3) : 1 + 4 * std::pow(t - 1, 3); }},
    {Ease::InQuart, [](double t) { return std::pow(t, 4); }},
    {Ease::OutQuart, [](double t) { return 1 - std::pow(t - 1, 4); }},
    {Ease::InOutQuart, [](double t) { return t < 0.5 ? 8 * std::pow(t, 4) : 1 - 8 * std::pow(t - 1, 4); }},
    {Ease::InQuint, [](double t) { return std::pow(t, 5); }},
    {Ease::OutQuint, [](double t) { return 1 + std::pow(t - 1, 5); }},
    {Ease::InOutQuint, [](double t) { return t < 0.5 ? 16 * std::pow(t, 5) : 1 + 16 * std::pow(t - 1, 5); }},
    {Ease::InExpo, [](double t) { return t == 0 ? 0 : std::pow(2, 10 * (t - 1)); }},
    {Ease::OutExpo, [](double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); }},
    {Ease::InOutExpo,
     [](double t) {
       if (t == 0 || t == 1) return t;
       return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, 10 - 20 * t)) / 2;
     }},
    {Ease::InCirc, [](double t) { return 1 - std::sqrt(1 - t * t); }},
    {Ease::OutCirc, [](double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }},
    {Ease::InOutCirc,
     [](double t) {
       return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (1 + std::sqrt(1 - (2 * t - 2) * (2 * t - 2))) / 2;
     }},
    {Ease::InBack, [](double t) { return (kS + 1) * t * t * t - kS * t * t; }},
    {Ease::OutBack, [](double t) { return 1 + (kS + 1) * std::pow(t - 1, 3) + kS * std::pow(t - 1, 2); }},
    {Ease::InOutBack,
     [](double t) {
       const double u = 2 * t;
       return t < 0.5 ? ((kS + 1) * u * u * u - kS * u * u) / 2
                      : (2 + (kS + 1) * std::pow(u - 2, 3) + kS * std::pow(u - 2, 2)) / 2;
     }},
    // Amplitude 1: the ringing is a cosine of the period under an exponential envelope.
    {Ease::InElastic,
     [](double t) { return t == 0 || t == 1 ? t : std::pow(2, 10 * (t - 1)) * std::cos(2 * kPi * (t - 1) / kP); }},
    {Ease::OutElastic,
     [](double t) { return t == 0 || t == 1 ? t : 1 - std::pow(2, -10 * t) * std::cos(2 * kPi * t / kP); }},
    {Ease::InOutElastic,
     [](double t) {
       if (t == 0 || t == 1) return t;
       const double u = 2 * t - 1;
       return t < 0.5 ? std::pow(2, 10 * u) * std::cos(2 * kPi * u / kP) / 2
                      : 1 - std::pow(2, -10 * u) * std::cos(2 * kPi * u / kP) / 2;
     }},
};

// Bounce is piecewise: its values at the quarter points, worked out by hand from the four parabolas
// (7.5625 t^2, then shifted arcs topping at 0.75, 0.9375 and 0.984375).
constexpr double kOutBounce[5] = {0, 0.47265625, 0.765625, 0.97265625, 1};
constexpr double kInBounce[5] = {0, 0.02734375, 0.234375, 0.52734375, 1};
constexpr double kInOutBounce[5] = {0, 0.1171875, 0.5, 0.8828125, 1};
constexpr double kPoints[5] = {0, 0.25, 0.5, 0.75, 1};

}  // namespace

TEST(Ease, EveryEaseMatchesItsClosedFormAtQuarterPoints) {
  for (const EaseCase& c : kCases)
    for (double t : kPoints)
      EXPECT_NEAR(engine::EvaluateEase(c.ease, static_cast<float>(t)), c.closedForm(t), 2e-6)
          << engine::EaseName(c.ease) << " at " << t;
  const std::pair<Ease, const double*> bounces[] = {
      {Ease::OutBounce, kOutBounce}, {Ease::InBounce, kInBounce}, {Ease::InOutBounce, kInOutBounce}};
  for (auto [ease, values] : bounces)
    for (int i = 0; i < 5; ++i)
      EXPECT_NEAR(engine::EvaluateEase(ease, static_cast<float>(kPoints[i])), values[i], 2e-6)
          << engine::EaseName(ease) << " at " << kPoints[i];
}

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOneExactlyAndClampsOutside) {
  for (int i = 0; i < engine::kEaseCount; ++i) {
    const auto ease = static_cast<Ease>(i);
    EXPECT_EQ(engine::EvaluateEase(ease, 0), 0.f) << engine::EaseName(ease);
    EXPECT_EQ(engine::EvaluateEase(ease, 1), 1.f) << engine::EaseName(ease);
    EXPECT_EQ(engine::EvaluateEase(ease, -0.5f), 0.f) << engine::EaseName(ease);
    EXPECT_EQ(engine::EvaluateEase(ease, 1.5f), 1.f) << engine::EaseName(ease);
  }
}

TEST(Ease, UnsetIsQuadraticEaseOut) {
  for (double t : kPoints)
    EXPECT_FLOAT_EQ(engine::EvaluateEase(Ease::Unset, static_cast<float>(t)),
                    engine::EvaluateEase(Ease::OutQuad, static_cast<float>(t)));
}

TEST(Ease, ElasticAmplitudeAndBackOvershootShapeTheCurve) {
  // Elastic ease-out with amplitude a: 1 - a 2^(-10t) sin(2 pi (t + s) / p), s = p / (2 pi) asin(1 / a).
  const double a = 1.5, s = kP / (2 * kPi) * std::asin(1 / a);
  for (double t : {0.05, 0.1, 0.25, 0.5, 0.75})
    EXPECT_NEAR(engine::EvaluateEase(Ease::OutElastic, static_cast<float>(t), 1.5f),
                1 - a * std::pow(2, -10 * t) * std::sin(2 * kPi * (t + s) / kP), 2e-6)
        << t;
  // A larger amplitude swings further past the end; amplitudes below 1 act as 1.
  auto peak = [](float amplitude) {
    float best = 0;
    for (int i = 0; i <= 1000; ++i) best = std::max(best, engine::EvaluateEase(Ease::OutElastic, i / 1000.f, amplitude));
    return best;
  };
  EXPECT_GT(peak(1.5f), peak(1.f) + 0.03f);
  EXPECT_FLOAT_EQ(peak(0.5f), peak(1.f));
  // Back with overshoot 0 is a plain cubic; a larger overshoot dips further below 0.
  EXPECT_NEAR(engine::EvaluateEase(Ease::InBack, 0.3f, 0.f), 0.027, 1e-6);
  EXPECT_LT(engine::EvaluateEase(Ease::InBack, 0.3f, 3.f), engine::EvaluateEase(Ease::InBack, 0.3f));
}

TEST(Ease, NamesRoundTrip) {
  for (int i = 0; i < engine::kEaseCount; ++i) {
    const auto ease = static_cast<Ease>(i);
    Ease back = Ease::Linear;
    ASSERT_TRUE(engine::EaseFromName(engine::EaseName(ease), back)) << i;
    EXPECT_EQ(back, ease);
  }
  Ease untouched = Ease::InCirc;
  EXPECT_FALSE(engine::EaseFromName("OutQuadratic", untouched));
  EXPECT_EQ(untouched, Ease::InCirc);
}

TEST(Curve, HermiteBetweenKeysAndHeldOutside) {
  // Flat tangents at both ends: the smooth step 3u^2 - 2u^3 over [1, 3] from 2 to 6.
  const engine::Curve smooth{{{1, 2, 0, 0}, {3, 6, 0, 0}}};
  for (double t : {1.0, 1.5, 2.0, 2.5, 3.0}) {
    const double u = (t - 1) / 2;
    EXPECT_NEAR(smooth.Evaluate(static_cast<float>(t)), 2 + 4 * (3 * u * u - 2 * u * u * u), 1e-5) << t;
  }
  EXPECT_FLOAT_EQ(smooth.Evaluate(0), 2);
  EXPECT_FLOAT_EQ(smooth.Evaluate(10), 6);

  // Tangents matching the line reproduce the line.
  const engine::Curve line = engine::Curve::Line(0, 1, 2, 5);
  EXPECT_NEAR(line.Evaluate(0.5f), 2, 1e-6);
  EXPECT_NEAR(line.Evaluate(1.5f), 4, 1e-6);

  // Three keys: each segment uses its own pair; a rise then a fall with a peak at the middle key.
  const engine::Curve pulse{{{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}}};
  EXPECT_FLOAT_EQ(pulse.Evaluate(0.5f), 1);
  EXPECT_NEAR(pulse.Evaluate(0.25f), 0.5, 1e-6);
  EXPECT_NEAR(pulse.Evaluate(0.75f), 0.5, 1e-6);

  // Steep out tangent: the curve leaves the first key with that slope.
  const engine::Curve steep{{{0, 0, 0, 4}, {1, 1, 0, 0}}};
  EXPECT_NEAR(steep.Evaluate(0.001f) / 0.001f, 4, 0.05);
}

TEST(Curve, EmptySingleAndCoincidentKeys) {
  EXPECT_EQ(engine::Curve{}.Evaluate(0.3f), 0.f);
  EXPECT_EQ((engine::Curve{{{0.5f, 7, 1, 1}}}.Evaluate(0.1f)), 7.f);
  const engine::Curve jump{{{0, 0, 0, 0}, {0.5f, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 1, 0, 0}}};
  EXPECT_FLOAT_EQ(jump.Evaluate(0.25f), 0);
  EXPECT_FLOAT_EQ(jump.Evaluate(0.75f), 1);
  EXPECT_FALSE(std::isnan(jump.Evaluate(0.5f)));
}
