/*
 * Keeps the table that maps a name to a way of reading and writing float channels on a scene
 * object, and fills it with the transform properties and the active flag. A user finds an entry by
 * name, calls `resolve` to get the target from an object, then passes that target to `get` and
 * `set`, which cast it without a check. The three functions of an entry must therefore agree on
 * the target's type. Blend mixes two channel arrays of the same entry.
 */
#include "engine/anim/AnimatedProperty.h"

#include <deque>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Math.h"

namespace engine {
namespace {

AnimatedProperty TransformVector(std::string name, Vector3 (*get)(const Transform&),
                                 void (*set)(Transform&, const Vector3&)) {
  AnimatedProperty p;
  p.name = std::move(name);
  p.channels = 3;
  p.resolve = [](SceneObject& o) -> Object* { return &o; };
  p.get = [get](Object& t, float* out) {
    const Vector3 v = get(static_cast<SceneObject&>(t).transform());
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
  };
  p.set = [set](Object& t, const float* in) { set(static_cast<SceneObject&>(t).transform(), {in[0], in[1], in[2]}); };
  return p;
}

std::deque<AnimatedProperty> BuiltIns() {
  std::deque<AnimatedProperty> all;
  all.push_back(TransformVector(
      "localPosition", [](const Transform& t) { return t.localPosition(); },
      [](Transform& t, const Vector3& v) { t.SetLocalPosition(v); }));
  AnimatedProperty rotation = TransformVector(
      "localRotation", [](const Transform& t) { return t.localEulerAngles(); },
      [](Transform& t, const Vector3& v) { t.SetLocalEulerAngles(v); });
  // Angles blend as rotations: channel by channel, 350 to 10 would turn the long way round.
  rotation.blend = [](const float* a, const float* b, float w, float* out) {
    // For 350 and 10 degrees about one axis, w = 0.5 gives 0, where a channel mix would give 180.
    // The angles from ToEuler may differ from the keyed ones while meaning the same rotation.
    const Quaternion q = glm::slerp(math::FromEuler({a[0], a[1], a[2]}), math::FromEuler({b[0], b[1], b[2]}), w);
    const Vector3 e = math::ToEuler(q);
    out[0] = e.x, out[1] = e.y, out[2] = e.z;
  };
  all.push_back(std::move(rotation));
  all.push_back(TransformVector(
      "localScale", [](const Transform& t) { return t.localScale(); },
      [](Transform& t, const Vector3& v) { t.SetLocalScale(v); }));

  AnimatedProperty active;
  active.name = "active";
  active.channels = 1;
  active.resolve = [](SceneObject& o) -> Object* { return &o; };
  active.get = [](Object& t, float* out) { out[0] = static_cast<SceneObject&>(t).activeSelf() ? 1.f : 0.f; };
  // A cross-fade passes through fractions: from 1 to 0 at weight 0.6, Blend gives 0.4 and the
  // object turns off; at weight 0.5 it is still on.
  active.set = [](Object& t, const float* in) { static_cast<SceneObject&>(t).SetActive(in[0] >= 0.5f); };
  all.push_back(std::move(active));
  return all;
}

}  // namespace

void AnimatedProperty::Blend(const float* a, const float* b, float weight, float* out) const {
  if (blend) {
    blend(a, b, weight, out);
    return;
  }
  for (int i = 0; i < channels; ++i) out[i] = a[i] + (b[i] - a[i]) * weight;
}

AnimatedProperties::AnimatedProperties() : table_(BuiltIns()) {}

AnimatedProperties& AnimatedProperties::Of(TypeRegistry& types) { return types.Table<AnimatedProperties>(); }

const AnimatedProperties& AnimatedProperties::BuiltIn() {
  static const AnimatedProperties builtIn;
  return builtIn;
}

void AnimatedProperties::Register(AnimatedProperty property) {
  for (auto& p : table_)
    if (p.name == property.name) {
      // Assigning into the existing element keeps its address, so tracks that point at it see the
      // new functions, while their curves keep the channel count they were built with.
      p = std::move(property);
      return;
    }
  table_.push_back(std::move(property));
}

const AnimatedProperty* AnimatedProperties::Find(std::string_view name) const {
  for (auto& p : table_)
    if (p.name == name) return &p;
  return nullptr;
}

std::vector<std::string> AnimatedProperties::Names() const {
  std::vector<std::string> out;
  for (auto& p : table_) out.push_back(p.name);
  return out;
}

}  // namespace engine
