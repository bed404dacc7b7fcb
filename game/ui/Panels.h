#pragma once
// Panels: interface screens that open and close, with an optional fade of their group opacity
// and an optional animation controller driven by triggers. Opened and closed by wired events.
//
// UI_MoveTween slides an element between two anchored positions whenever it is enabled.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/TweenManager.h"

namespace engine {
class Animator;
class TypeRegistry;
namespace ui {
class Canvas;
class CanvasGroup;
class RectTransform;
}  // namespace ui
}  // namespace engine

class UIBehaviour : public engine::Component {
 public:
  virtual void Open() = 0;
  virtual void Close() = 0;
};

// States: closed (canvas off), shown at creation (canvas on, transparent with a fade), opening or
// open, closing. The canvas must sit on the panel's object, and the group too when it fades.
class UIBehaviourBase : public UIBehaviour {
 public:
  bool useAnim = false;
  bool useFade = false;
  float fadeSpeed = 0.2f;  // seconds per fade
  engine::Ref<engine::Animator> anim;
  std::string openTrigger = "Open";
  std::string closeTrigger = "Close";
  bool enabledOnAwake = false;
  engine::Ref<engine::ui::Canvas> canvas;            // found at creation
  engine::Ref<engine::ui::CanvasGroup> canvasGroup;  // found at creation

  void Open() override;
  void Close() override;
  // Off now, without the fade or the animation: for a panel left behind the transition screen,
  // which must be gone when the screen uncovers the next one.
  void CloseAtOnce();

  void OnCreate();

 private:
  engine::Tween Fade(float to);
  void SetCanvas(bool on);

  // The fade-out that will switch the canvas off; an Open stops it, so a panel reopened while it
  // fades out stays shown.
  engine::Tween _fadeOut;
};

class UI_MoveTween : public engine::Component {
 public:
  engine::Ref<engine::ui::RectTransform> target;  // empty: the component's own rectangle
  engine::Vector2 pointA_offset{0, 0};
  engine::Vector2 pointB_offset{0, 0};
  engine::Ease easeType = engine::Ease::Linear;
  bool speedBased = false;
  float duration = 1;  // seconds, or anchored units per second when speedBased
  float delay = 1;     // seconds before each slide
  bool isLooped = true;
  engine::Tween currentTween;
  engine::Vector2 targetPos{0, 0};

  void OnEnable();
  void OnDisable();
};

