#pragma once
// Interface properties that animation clips can drive, by name:
//   "opacity"          1 channel   a CanvasGroup's alpha
//   "color"            4 channels  a graphic's tint (r, g, b, a)
//   "anchoredPosition" 2 channels  a RectTransform's anchored position
//   "sizeDelta"        2 channels  a RectTransform's size delta
// RegisterUiTypes adds them to the registry's table; registering again is harmless.
namespace engine {
class AnimatedProperties;
}

namespace engine::ui {

void RegisterUiAnimatedProperties(AnimatedProperties& properties);

}  // namespace engine::ui
