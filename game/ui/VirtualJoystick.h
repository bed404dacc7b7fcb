#pragma once
// The virtual joystick and what it drives.
//
// CustomJoystick: the platform's on-screen joystick as the game floats it. Idle, it rests at
// `inactivePos` (from the centre of its parent) in its inactive colours; a touch, while
// `activated`, brings it under the finger in its active colours; the release sends it back. Show
// pops it in with a springy growth, Hide hides it, Enable and Disable switch it without hiding it.
// A drag that began while it was on keeps updating the input after Disable (the release is then
// ignored, so the last input stays until ActiveController clears it).
//
// JoystickRef: the data asset through which the joystick announces itself before its first frame.
//
// JoystickController: turns the joystick's input into acceleration on the ground plane as seen
// from the main camera (pushing up moves along the camera's forward on the ground), applied to the
// body every physics step, and turns the body to face where it is pushed.
//
// CursorFollow: keeps an interface element under the pointer.
#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Joystick.h"

namespace engine {
class Camera;
class Rigidbody;
namespace ui {
class Image;
class RectTransform;
}  // namespace ui
}  // namespace engine

class CustomJoystick;

class JoystickRef : public engine::DataAsset {
 public:
  engine::Ref<CustomJoystick> joystick;
};

class CustomJoystick : public engine::ui::Joystick {
 public:
  // The engine's control cannot name a game asset, so the link to the reference lives here.
  JoystickRef* joysticRef = nullptr;
  engine::Color backgroundInactiveColor{1, 1, 1, 0.5f};
  engine::Color backgroundActiveColor{1, 1, 1, 0.8f};
  engine::Color handleInactiveColor{1, 1, 1, 0.7f};
  engine::Color handleActiveColor{1, 1, 1, 1};
  engine::Vector2 inactivePos{0, 0};
  bool activated = false;

  void Show();
  void Hide();
  void Enable();
  void Disable();

  void OnStart();
  void OnPointerDown(const engine::ui::PointerEventData& data) override;
  void OnDrag(const engine::ui::PointerEventData& data) override;
  void OnPointerUp(const engine::ui::PointerEventData& data) override;

 private:
  void Colour(const engine::Color& background, const engine::Color& handle);
  void SetCatchesInput(bool on);
  void Rest();

  engine::Ref<engine::ui::Image> triggerImage;  // the touch area
  engine::Ref<engine::Camera> mainCam;          // looked up at start; nothing reads it
  engine::Tween _popIn;
};

class JoystickController : public engine::Component {
 public:
  JoystickRef* joystickRef = nullptr;
  float speed = 0;  // acceleration per unit of input
  bool active = true;

  void ActiveController();
  void DeactiveController() { active = false; }

  const engine::Vector3& TargetVelocity() const { return targetVelocity; }
  const engine::Quaternion& TargetRotation() const { return targetRotation; }

  void OnCreate();
  void OnUpdate();
  void OnFixedUpdate();

 private:
  CustomJoystick* Joystick() const;
  engine::Camera* MainCamera();

  engine::Ref<engine::Rigidbody> rb;
  engine::Vector3 targetVelocity{0, 0, 0};
  engine::Vector2 inputDirection{0, 0};
  engine::Quaternion targetRotation{1, 0, 0, 0};
  engine::Ref<engine::Camera> mainCam;
};

class CursorFollow : public engine::Component {
 public:
  engine::Ref<engine::ui::RectTransform> rt;

  void OnUpdate();
};
