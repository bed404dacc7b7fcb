#pragma once
// A text label in the world (a gate's "x2", a wall's counter), centred on its object. It turns to
// face the camera, or, with faceCamera off, lies in its object's x-y plane, read from behind its
// forward axis (by a camera looking along +z).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Font.h"

namespace engine {

class TextLabel : public Component {
 public:
  std::string text;
  float fontSize = 1;  // world units from the lowest descender to the highest ascender
  Color color = Color::White();
  Color outlineColor{0.f, 0.f, 0.f, 0.65f};
  float outlineWidth = 0.06f;  // in units of fontSize; 0 for none
  TextAlign alignment = TextAlign::Center;
  bool faceCamera = true;

  TextLabel() = default;
  explicit TextLabel(std::string t, float size = 1) : text(std::move(t)), fontSize(size) {}

  void OnEnable();
  void OnDisable();

 private:
  friend struct RenderSlot;
  int renderSlot_ = -1;
};

}  // namespace engine
