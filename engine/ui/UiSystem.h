#pragma once
// The interface's engine module: the canvases, the sprite set, the text measure, and the pointer
// router. Every engine has one (the runtime makes it): engine.Get<UiSystem>().
//
// Each frame, at frame start (after input, before physics and every-frame calls), it routes the
// primary pointer's events (see PointerEvents.h); when a press lands on an element that catches
// touches it claims the pointer (Input::ClaimPointer), so the 3D game, reading
// Input::pointerClaimed(), ignores that press. Fingers have no hover: enter and exit happen only
// while the pointer is held, and everything hovered is exited when it lifts.
//
// Hit testing walks the enabled canvases in drawing order and takes the last element drawn under
// the pointer that catches touches (an enabled graphic with raycastTarget, not under a group that
// lets touches through, inside any clipping mask).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprites.h"
#include "engine/ui/TextLayout.h"

namespace engine::ui {

class Canvas;
class Graphic;

// One drawn element as the walk found it.
struct UiNode {
  SceneObject* object = nullptr;
  const Graphic* graphic = nullptr;
  const RectLayout* layout = nullptr;
  const Canvas* canvas = nullptr;  // the root canvas
  float alpha = 1;                 // the groups' opacity, multiplied
  bool blocksRaycasts = true;
  bool clipped = false;
  Rect clip;
};

class UiSystem : public EngineSystem {
 public:
  explicit UiSystem(Engine& engine);
  ~UiSystem() override;


  // --- tuning ---
  float dragThreshold = 10;   // reference units of the pressed element's canvas
  float doubleTapTime = 0.3f;  // unscaled seconds between presses that count as one click series

  // --- sprites and text ---
  void SetTextMeasure(TextMeasure measure, float lineHeight = 1.2f);
  const TextMeasure& textMeasure() const { return measure_; }
  float lineHeight() const { return lineHeight_; }  // line height per unit of font size
  std::uint32_t measureGeneration() const { return measureGeneration_; }

  // --- canvases and the walk ---
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);
  // Every drawn element of the enabled root canvases, in drawing order (reuses `out`'s storage).
  void Walk(std::vector<UiNode>& out);
  // The topmost element under a screen point that catches touches; null when there is none.
  SceneObject* HitTest(Vector2 screenPoint);
  const UiNode* HitTestNode(Vector2 screenPoint);
  // This frame's drawing (see DrawList.h).
  void BuildDrawList(struct DrawList& out);

  // --- pointer ---
  const PointerEventData& pointer() const { return data_; }

  void OnFrameStart() override;

 private:
  void Press(Vector2 position, SceneObject* hit, float canvasScale);
  void Move(Vector2 position);
  void Release();
  void Scroll(Vector2 position, float steps, SceneObject* hit);
  void UpdateHover(SceneObject* target);

  Engine& engine_;
  SpriteSet sprites_;
  TextMeasure measure_;
  float lineHeight_ = 1.2f;
  std::uint32_t measureGeneration_ = 1;

  std::vector<Ref<Canvas>> canvases_;
  std::vector<const Canvas*> sorted_;
  std::vector<UiNode> nodes_;      // hit testing
  std::vector<UiNode> drawNodes_;  // drawing

  PointerEventData data_;
  bool pressActive_ = false;
  float pressScale_ = 1;  // scale factor of the pressed element's canvas
  Ref<SceneObject> lastPress_;
  std::vector<Ref<SceneObject>> hovered_;
  std::vector<Ref<SceneObject>> leaving_, exits_, enters_;  // scratch for UpdateHover
};

}  // namespace engine::ui
