#pragma once
// The interface canvas, and the group control that fades and locks a subtree.
//
// A root canvas (one with no canvas above it) lays its tree out over the whole screen: it scales a
// portrait reference resolution to the screen, matching the width (0), the height (1) or a
// logarithmic blend of both. Root canvases draw after the 3D image in ascending `sortingOrder`
// (ties in creation order); within one canvas the tree draws parents first, children in order,
// so the last drawn is on top and is hit first.
//
// A canvas inside another is a switchable part of it: it draws in tree order with its parent,
// and switching it off hides its subtree and lets touches through. Switching a canvas off is the
// component's own enabled flag.
#include "engine/core/Math.h"
#include "engine/ui/UiComponent.h"

namespace engine::ui {

class Canvas : public UiComponent {
 public:
  Canvas() : UiComponent(UiKind::Canvas) {}

  Vector2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0.5f;  // 0 matches the width, 1 the height
  int sortingOrder = 0;             // root canvases only

  // Screen pixels per reference unit, for the current screen (a nested canvas uses its root's).
  float scaleFactor() const;
  static float ScaleFor(Vector2 screen, Vector2 reference, float match);
  bool isRootCanvas() const { return rootCanvas() == this; }
  const Canvas* rootCanvas() const;

  // For wired events: switches the canvas on or off.
  void SetEnabled(bool on) { Component::SetEnabled(on); }

  void OnCreate();
  void OnDestroy();
};

// Opacity that multiplies down the tree, and two locks over the subtree: `interactable` false
// keeps its elements from starting presses, clicks, drags and scrolls (a press on them is still
// taken, so nothing behind reacts); `blocksRaycasts` false lets touches pass through its elements
// to whatever lies behind. Opacity does not change what catches touches.
class CanvasGroup : public UiComponent {
 public:
  CanvasGroup() : UiComponent(UiKind::Group) {}

  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;

  void SetAlpha(float a) { alpha = a; }
  void SetInteractable(bool on) { interactable = on; }
  void SetBlocksRaycasts(bool on) { blocksRaycasts = on; }

  void OnCreate() { RequireRect(gameObject()); }
};

// Clips the drawing and the touches of its descendants to its own rectangle (a scroll view's
// viewport carries one).
class RectMask : public UiComponent {
 public:
  RectMask() : UiComponent(UiKind::Mask) {}
  void OnCreate() { RequireRect(gameObject()); }
};

}  // namespace engine::ui
