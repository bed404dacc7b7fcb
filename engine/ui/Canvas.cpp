/*
 * Turns the outermost canvas's reference resolution and the current screen size into one scale
 * factor, worked out afresh on each call. The create and destroy hooks add the canvas to the UI
 * system and remove it again.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

float Canvas::ScaleFor(Vector2 screen, Vector2 reference, float match) {
  // A zero or negative size would give the logarithms below no finite result.
  if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
  // Blending the logarithms keeps a window twice as wide and half as tall at scale 1 for match 0.5.
  const float logWidth = std::log2(screen.x / reference.x);
  const float logHeight = std::log2(screen.y / reference.y);
  const float t = std::clamp(match, 0.f, 1.f);
  // A 2160 by 1920 screen against 1080 by 1920 gives logs 1 and 0; match 0.5 returns 2^0.5, about
  // 1.41.
  return std::exp2(logWidth + (logHeight - logWidth) * t);
}

const Canvas* Canvas::rootCanvas() const {
  const Canvas* root = this;
  // Climbs to the top without stopping at the first hit, so the last canvas found is the
  // outermost.
  for (SceneObject* o = gameObject().parent(); o; o = o->parent())
    if (const Canvas* c = PartsOf(*o).canvas) root = c;
  return root;
}

float Canvas::scaleFactor() const {
  const Canvas* root = rootCanvas();
  const Input& in = gameObject().engine().input();
  return ScaleFor({static_cast<float>(in.screenWidth()), static_cast<float>(in.screenHeight())},
                  root->referenceResolution, root->matchWidthOrHeight);
}

void Canvas::OnCreate() {
  RequireRect(gameObject());
  engine().Get<UiSystem>().AddCanvas(*this);
}

void Canvas::OnDestroy() {
  engine().Get<UiSystem>().RemoveCanvas(*this);
}

}  // namespace engine::ui
