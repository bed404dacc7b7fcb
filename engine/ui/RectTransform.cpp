/*
 * Works out where interface elements land on screen. A layout request finds the nearest ancestor
 * rectangle and asks for its layout first, recursing up to a root that covers the screen; each
 * level then places itself inside its parent's result. Results are cached beside the inputs they
 * came from, and a recompute bumps a stamp that children compare, so a change reaches descendants
 * lazily, when they are next asked. The returned references point into that cache, so a later
 * recompute changes what they show.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

// Gathers the interface components in one pass; when an object carries two of a kind, the first
// live one wins.
UiParts PartsOf(const SceneObject& object) {
  UiParts parts;
  for (const auto& c : object.components()) {
    if (c->doomed()) continue;
    auto* ui = dynamic_cast<UiComponent*>(c.get());
    if (!ui) continue;
    // The kind tag decides the static_cast below, so a component must be constructed with the kind
    // that matches its class.
    switch (ui->uiKind()) {
      case UiKind::Rect: if (!parts.rect) parts.rect = static_cast<RectTransform*>(ui); break;
      case UiKind::Canvas: if (!parts.canvas) parts.canvas = static_cast<Canvas*>(ui); break;
      case UiKind::Group: if (!parts.group) parts.group = static_cast<CanvasGroup*>(ui); break;
      case UiKind::Graphic: if (!parts.graphic) parts.graphic = static_cast<Graphic*>(ui); break;
      case UiKind::Mask: if (!parts.mask) parts.mask = static_cast<RectMask*>(ui); break;
    }
  }
  return parts;
}

RectTransform& RequireRect(SceneObject& object) {
  if (RectTransform* rt = PartsOf(object).rect) return *rt;
  return *object.AddComponent<RectTransform>();
}

Vector2 RectLayout::ToLocal(Vector2 p) const {
  // A zero scale divides by 1 instead, so an element shrunk to nothing still yields finite
  // coordinates.
  const float sx = scale.x != 0 ? scale.x : 1, sy = scale.y != 0 ? scale.y : 1;
  return {(p.x - origin.x) / sx, (p.y - origin.y) / sy};
}

void RectTransform::SetAnchorPreset(AnchorPreset preset) {
  SetAnchoredPosition({0, 0});
  if (preset == AnchorPreset::Stretch) {
    SetAnchorMin({0, 0});
    SetAnchorMax({1, 1});
    return;
  }
  const int index = static_cast<int>(preset);  // rows top to bottom, columns left to right
  // MiddleRight is index 5: column 5 % 3 = 2 gives x = 1, row 5 / 3 = 1 gives y = 0.5.
  const Vector2 point{0.5f * static_cast<float>(index % 3), 1 - 0.5f * static_cast<float>(index / 3)};
  SetAnchorMin(point);
  SetAnchorMax(point);
}

Vector2 RectTransform::AnchoredPositionAt(Vector2 screenPoint) const {
  const RectTransform* parent = parentRect();
  if (!parent) return screenPoint;
  const RectLayout& pl = parent->layout();
  const Rect& pr = pl.rect;
  const Vector2 aMin = pr.min() + anchorMin_ * pr.size();
  const Vector2 aMax = pr.min() + anchorMax_ * pr.size();
  // Inverse of LayoutUnder's pivot placement.
  return pl.ToLocal(screenPoint) - (aMin + (aMax - aMin) * pivot_);
}

RectTransform* RectTransform::parentRect() const {
  for (SceneObject* o = gameObject().parent(); o; o = o->parent())
    if (RectTransform* rt = PartsOf(*o).rect) return rt;
  return nullptr;
}

const RectLayout& RectTransform::layout() const {
  RectTransform* parent = parentRect();
  if (!parent) return RootLayout();
  // A root canvas covers the screen whatever rectangle some object above it has.
  if (const Canvas* canvas = PartsOf(gameObject()).canvas; canvas && canvas->isRootCanvas()) return RootLayout();
  return LayoutUnder(*parent, parent->layout());
}

const RectLayout& RectTransform::RootLayout() const {
  const Input& in = gameObject().engine().input();
  const Canvas* canvas = PartsOf(gameObject()).canvas;
  const float width = static_cast<float>(in.screenWidth()), height = static_cast<float>(in.screenHeight());
  const float scale = canvas ? canvas->scaleFactor() : 1.f;
  const Vector3 key{width, height, scale};
  // A parentKey_ of 0 marks a layout computed as a root, so an element that last sat under a
  // parent recomputes even when the screen is unchanged.
  if (!dirty_ && parentKey_ == 0 && rootKey_ == key) return layout_;
  layout_.origin = {0, 0};
  layout_.scale = {scale, scale};
  // The local size is in reference units: 1080 pixels at scale 2 make 540 units. The origin is the
  // bottom-left corner here, whatever the pivot field says.
  layout_.rect = {0, 0, width / scale, height / scale};
  layout_.screen = {0, 0, width, height};
  rootKey_ = key;
  parentKey_ = 0;
  dirty_ = false;
  ++stamp_;
  return layout_;
}

// The parent's layout must be brought up to date before this call, as layout() does, or the stamp
// compared here would still be the old one.
const RectLayout& RectTransform::LayoutUnder(const RectTransform& parent, const RectLayout& pl) const {
  const std::uint32_t changes = transform().changeCount();
  if (!dirty_ && parentKey_ == parent.id() && parentStamp_ == parent.stamp_ && transformChanges_ == changes)
    return layout_;
  const Rect& pr = pl.rect;
  const Vector2 aMin = pr.min() + anchorMin_ * pr.size();
  const Vector2 aMax = pr.min() + anchorMax_ * pr.size();
  // With a parent spanning -200 to 200, anchors at 0 and 1 and a sizeDelta of -20, the width is
  // 400 - 20 = 380; a pivot of 0.5 then gives a local rectangle from -190 to 190.
  const Vector2 size = aMax - aMin + sizeDelta_;
  const Vector2 pivotAt = aMin + (aMax - aMin) * pivot_ + anchoredPosition_;
  const Vector3& s = transform().localScale();
  layout_.scale = pl.scale * Vector2(s.x, s.y);
  layout_.origin = pl.ToScreen(pivotAt);
  layout_.rect = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
  const Vector2 a = layout_.ToScreen(layout_.rect.min()), b = layout_.ToScreen(layout_.rect.max());
  // A negative scale swaps the corners, so they are sorted to keep the screen size from going
  // negative.
  layout_.screen = Rect::MinMax(glm::min(a, b), glm::max(a, b));
  parentKey_ = parent.id();
  parentStamp_ = parent.stamp_;
  transformChanges_ = changes;
  dirty_ = false;
  ++stamp_;
  return layout_;
}

}  // namespace engine::ui
