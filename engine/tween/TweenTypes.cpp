/*
 * Builds a name and value table for the eases, describes the curve structs field by field, and
 * hands both to the type registry.
 */
#include "engine/tween/TweenTypes.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/content/TypeRegistry.h"
#include "engine/tween/Curve.h"
#include "engine/tween/Ease.h"

namespace engine {

void RegisterTweenTypes(TypeRegistry& r) {
  std::vector<std::pair<std::string, Ease>> eases;
  // Casts 0 to kEaseCount - 1 straight to Ease, so the enumerators must stay contiguous from zero.
  for (int i = 0; i < kEaseCount; ++i) eases.emplace_back(std::string(EaseName(static_cast<Ease>(i))), static_cast<Ease>(i));
  r.Enum<Ease>("Ease", std::move(eases));
  r.Struct<CurveKey>("CurveKey")
      .Field("time", &CurveKey::time)
      .Field("value", &CurveKey::value)
      .Field("inTangent", &CurveKey::inTangent)
      .Field("outTangent", &CurveKey::outTangent);
  r.Struct<Curve>("Curve").Field("keys", &Curve::keys);
}

}  // namespace engine
