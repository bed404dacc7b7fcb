#pragma once
// The base of the interface kit's own components. Each tells its kind, so the interface walk finds
// an object's rectangle, canvas, group, graphic and mask with one pass over its components.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace engine::ui {

class RectTransform;
class Canvas;
class CanvasGroup;
class Graphic;
class RectMask;

enum class UiKind : std::uint8_t { Rect, Canvas, Group, Graphic, Mask };

class UiComponent : public Component {
 public:
  UiKind uiKind() const { return kind_; }

 protected:
  explicit UiComponent(UiKind kind) : kind_(kind) {}

 private:
  UiKind kind_;
};

// The interface parts of one object (the first of each kind; null where there is none).
struct UiParts {
  RectTransform* rect = nullptr;
  Canvas* canvas = nullptr;
  CanvasGroup* group = nullptr;
  Graphic* graphic = nullptr;
  RectMask* mask = nullptr;
};
UiParts PartsOf(const SceneObject& object);

// The object's rectangle, added when it has none: every interface element is laid out by one.
RectTransform& RequireRect(SceneObject& object);

}  // namespace engine::ui
