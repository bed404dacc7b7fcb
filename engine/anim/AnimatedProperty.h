#pragma once
// Properties that clips can animate, by name: each one reads and writes a few float channels on a
// scene object (or on a component of it). The table belongs to a type registry, beside the types
// (AnimatedProperties::Of(registry)); a new kind of animated property is one registration there,
// made by the module that owns the component:
//
//   AnimatedProperties::Of(types).Register(AnimatedProperties::ForComponent<CanvasGroup>(
//       "opacity", 1, [](const CanvasGroup& g, float* v) { v[0] = g.alpha; },
//                     [](CanvasGroup& g, const float* v) { g.alpha = v[0]; }));
//
// Built in: "localPosition", "localRotation" (Euler degrees; blended as rotations), "localScale"
// (3 channels each) and "active" (1 channel, on when >= 0.5). Entries are never removed;
// registering a name again replaces that entry in place (clips hold pointers to entries).
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/SceneObject.h"

namespace engine {

inline constexpr int kMaxAnimatedChannels = 4;

struct AnimatedProperty {
  std::string name;
  int channels = 1;  // 1 .. kMaxAnimatedChannels
  // What carries the property on an object: the object itself or one of its components; null when
  // the object cannot carry it. Found once, when a clip binds to the object.
  std::function<Object*(SceneObject&)> resolve;
  std::function<void(Object& target, float* out)> get;
  std::function<void(Object& target, const float* in)> set;
  // Mixes two values (weight 0 gives a, 1 gives b) for cross-fades; null: channel by channel.
  std::function<void(const float* a, const float* b, float weight, float* out)> blend;
  // Describes what `resolve` needs, for messages ("a CanvasGroup").
  std::string carrier = "a scene object";

  void Blend(const float* a, const float* b, float weight, float* out) const;
};

class TypeRegistry;

class AnimatedProperties {
 public:
  AnimatedProperties();  // the built-in ones
  // The registry's table.
  static AnimatedProperties& Of(TypeRegistry& types);
  // The built-in ones alone (read only).
  static const AnimatedProperties& BuiltIn();

  void Register(AnimatedProperty property);
  const AnimatedProperty* Find(std::string_view name) const;
  std::vector<std::string> Names() const;

  // A property of a component type C on the animated object.
  template <typename C>
  static AnimatedProperty ForComponent(std::string name, int channels, void (*get)(const C&, float*),
                                       void (*set)(C&, const float*), std::string carrier = {}) {
    AnimatedProperty p;
    p.name = std::move(name);
    p.channels = channels;
    p.resolve = [](SceneObject& o) -> Object* { return o.GetComponent<C>(); };
    p.get = [get](Object& t, float* out) { get(static_cast<const C&>(t), out); };
    p.set = [set](Object& t, const float* in) { set(static_cast<C&>(t), in); };
    p.carrier = carrier.empty() ? std::string("the component it animates") : std::move(carrier);
    return p;
  }

 private:
  std::deque<AnimatedProperty> table_;  // a deque keeps entries in place as it grows
};

}  // namespace engine
