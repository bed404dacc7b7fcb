#pragma once
// Easing curves: the map from a tween's linear progress (0 to 1) to the share of the way covered.
//
// Every family has an In form (slow start); Out is its mirror, Out(t) = 1 - In(1 - t), and InOut
// runs In over the first half and Out over the second. Bounce is written as Out and mirrored the
// other way. Back overshoots by its overshoot value; Elastic rings with an amplitude (values
// below 1 act as 1) and a period in units of the tween's duration.
#include <cstdint>
#include <string_view>

namespace engine {

enum class Ease : std::uint8_t {
  Unset,  // the tweening library's default ease (quadratic ease-out)
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

inline constexpr Ease kDefaultEase = Ease::OutQuad;
inline constexpr float kDefaultBackOvershoot = 1.70158f;
inline constexpr float kDefaultElasticAmplitude = 1.f;
inline constexpr float kDefaultElasticPeriod = 0.3f;

// The overshoot (Back) or amplitude (Elastic) an ease uses when none is given.
float DefaultEaseParameter(Ease ease);

// The eased value at t (clamped to [0, 1]). `overshootOrAmplitude` is read by Back and Elastic,
// `period` by Elastic; other eases ignore both.
float EvaluateEase(Ease ease, float t);
float EvaluateEase(Ease ease, float t, float overshootOrAmplitude, float period = kDefaultElasticPeriod);

// Names as content files spell them ("Linear", "OutQuad", "InOutElastic", ...; "Unset").
std::string_view EaseName(Ease ease);
// False when `name` is no ease; `out` is then left alone.
bool EaseFromName(std::string_view name, Ease& out);

}  // namespace engine
