/*
 * Turns a tween's linear progress into eased progress. One table row per ease gives its name, a
 * formula family and a shape; evaluation clamps t, looks up the row and uses the family's In
 * formula directly, mirrored, or split over the two halves. The sums run in double and are
 * narrowed to float on return. The name lookups read the same table in both directions.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

enum class Family { Linear, Sine, Quad, Cubic, Quart, Quint, Expo, Circ, Back, Elastic, Bounce };
enum class Shape { In, Out, InOut };

// Four parabolic arcs that meet at height 1: at t = 1 / 2.75 the first reaches 1, and the second
// starts there from 0.25 + 0.75 = 1.
double BounceOut(double t) {
  constexpr double k = 7.5625, d = 2.75;
  if (t < 1 / d) return k * t * t;
  if (t < 2 / d) {
    t -= 1.5 / d;
    return k * t * t + 0.75;
  }
  if (t < 2.5 / d) {
    t -= 2.25 / d;
    return k * t * t + 0.9375;
  }
  t -= 2.625 / d;
  return k * t * t + 0.984375;
}

// The In form of each family, for t in [0, 1].
double In(Family f, double t, double param, double period) {
  using std::numbers::pi;
  switch (f) {
    case Family::Linear: return t;
    case Family::Sine: return 1 - std::cos(t * pi / 2);
    case Family::Quad: return t * t;
    case Family::Cubic: return t * t * t;
    case Family::Quart: return t * t * t * t;
    case Family::Quint: return t * t * t * t * t;
    // The formula alone would give 2^-10, about 0.001, at t = 0; the test makes the start exact.
    case Family::Expo: return t <= 0 ? 0 : std::exp2(10 * t - 10);
    case Family::Circ: return 1 - std::sqrt(std::max(0.0, 1 - t * t));
    case Family::Back: return t * t * ((param + 1) * t - param);
    case Family::Elastic: {
      const double p = period > 0 ? period : kDefaultElasticPeriod;
      double a = param, shift;
      // asin(1 / a) needs a >= 1. For a = 1 the general shift below is p / (2 pi) * pi / 2, which
      // is the p / 4 used here.
      if (a < 1) {
        a = 1;
        shift = p / 4;
      } else {
        shift = p / (2 * pi) * std::asin(1 / a);
      }
      return -a * std::exp2(10 * (t - 1)) * std::sin((t - 1 - shift) * 2 * pi / p);
    }
    case Family::Bounce: return 1 - BounceOut(1 - t);
  }
  return t;
}

struct EaseInfo {
  std::string_view name;
  Family family;
  Shape shape;
};

// Indexed by the enum's value, so the rows must stay in the order of Ease.
constexpr std::array<EaseInfo, kEaseCount> kEases{{
    {"Unset", Family::Quad, Shape::Out},  // resolved to the default ease
    {"Linear", Family::Linear, Shape::In},
    {"InSine", Family::Sine, Shape::In}, {"OutSine", Family::Sine, Shape::Out}, {"InOutSine", Family::Sine, Shape::InOut},
    {"InQuad", Family::Quad, Shape::In}, {"OutQuad", Family::Quad, Shape::Out}, {"InOutQuad", Family::Quad, Shape::InOut},
    {"InCubic", Family::Cubic, Shape::In}, {"OutCubic", Family::Cubic, Shape::Out}, {"InOutCubic", Family::Cubic, Shape::InOut},
    {"InQuart", Family::Quart, Shape::In}, {"OutQuart", Family::Quart, Shape::Out}, {"InOutQuart", Family::Quart, Shape::InOut},
    {"InQuint", Family::Quint, Shape::In}, {"OutQuint", Family::Quint, Shape::Out}, {"InOutQuint", Family::Quint, Shape::InOut},
    {"InExpo", Family::Expo, Shape::In}, {"OutExpo", Family::Expo, Shape::Out}, {"InOutExpo", Family::Expo, Shape::InOut},
    {"InCirc", Family::Circ, Shape::In}, {"OutCirc", Family::Circ, Shape::Out}, {"InOutCirc", Family::Circ, Shape::InOut},
    {"InBack", Family::Back, Shape::In}, {"OutBack", Family::Back, Shape::Out}, {"InOutBack", Family::Back, Shape::InOut},
    {"InElastic", Family::Elastic, Shape::In}, {"OutElastic", Family::Elastic, Shape::Out},
    {"InOutElastic", Family::Elastic, Shape::InOut},
    {"InBounce", Family::Bounce, Shape::In}, {"OutBounce", Family::Bounce, Shape::Out},
    {"InOutBounce", Family::Bounce, Shape::InOut},
}};

// A value outside the enum gets the default ease's row, so the index stays within the table.
const EaseInfo& Info(Ease ease) {
  const auto i = static_cast<size_t>(ease);
  return kEases[i < kEases.size() ? i : static_cast<size_t>(kDefaultEase)];
}

}  // namespace

float DefaultEaseParameter(Ease ease) {
  switch (Info(ease).family) {
    case Family::Back: return kDefaultBackOvershoot;
    case Family::Elastic: return kDefaultElasticAmplitude;
    default: return 0;
  }
}

float EvaluateEase(Ease ease, float t) { return EvaluateEase(ease, t, DefaultEaseParameter(ease), kDefaultElasticPeriod); }

// The first test is written negated so that a NaN progress also gives 0.
float EvaluateEase(Ease ease, float t, float overshootOrAmplitude, float period) {
  // The ends are exact for every ease (elastic's formula is only close to them).
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  const EaseInfo& info = Info(ease);
  const double x = t, a = overshootOrAmplitude, p = period;
  switch (info.shape) {
    case Shape::In: return static_cast<float>(In(info.family, x, a, p));
    // OutQuad at 0.25: 1 - 0.75 * 0.75 = 0.4375.
    case Shape::Out: return static_cast<float>(1 - In(info.family, 1 - x, a, p));
    case Shape::InOut:
      // InOutQuad at 0.75: In(0.5) = 0.25, halved to 0.125, giving 0.875. Both halves meet at 0.5.
      return static_cast<float>(x < 0.5 ? In(info.family, 2 * x, a, p) / 2 : 1 - In(info.family, 2 - 2 * x, a, p) / 2);
  }
  return t;
}

std::string_view EaseName(Ease ease) {
  const auto i = static_cast<size_t>(ease);
  return i < kEases.size() ? kEases[i].name : std::string_view{};
}

// An exact, case-sensitive match; "Unset" is found like the other names.
bool EaseFromName(std::string_view name, Ease& out) {
  for (size_t i = 0; i < kEases.size(); ++i)
    if (kEases[i].name == name) {
      out = static_cast<Ease>(i);
      return true;
    }
  return false;
}

}  // namespace engine
