/*
 * Binds property names to getter and setter pairs that move values between a component and a plain
 * float array. The channel count given with each name must match the indexes both functions touch,
 * and both must use the same order.
 */
#include "engine/ui/UiAnimation.h"

#include "engine/anim/AnimatedProperty.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void RegisterUiAnimatedProperties(AnimatedProperties& properties) {
  using P = AnimatedProperties;
  properties.Register(P::ForComponent<CanvasGroup>(
      "opacity", 1, [](const CanvasGroup& g, float* v) { v[0] = g.alpha; },
      [](CanvasGroup& g, const float* v) { g.alpha = v[0]; }, "a CanvasGroup"));
  // Registered for the base Graphic, so one entry serves the kinds of graphic named in its
  // description.
  properties.Register(P::ForComponent<Graphic>(
      "color", 4,
      [](const Graphic& g, float* v) { v[0] = g.color.r, v[1] = g.color.g, v[2] = g.color.b, v[3] = g.color.a; },
      [](Graphic& g, const float* v) { g.color = Color(v[0], v[1], v[2], v[3]); }, "an Image or a Text"));
  // Position and size delta go through the RectTransform's setters, whereas opacity and colour are
  // written straight to fields.
  properties.Register(P::ForComponent<RectTransform>(
      "anchoredPosition", 2,
      [](const RectTransform& r, float* v) { v[0] = r.anchoredPosition().x, v[1] = r.anchoredPosition().y; },
      [](RectTransform& r, const float* v) { r.SetAnchoredPosition({v[0], v[1]}); }, "a RectTransform"));
  properties.Register(P::ForComponent<RectTransform>(
      "sizeDelta", 2, [](const RectTransform& r, float* v) { v[0] = r.sizeDelta().x, v[1] = r.sizeDelta().y; },
      [](RectTransform& r, const float* v) { r.SetSizeDelta({v[0], v[1]}); }, "a RectTransform"));
}

}  // namespace engine::ui
