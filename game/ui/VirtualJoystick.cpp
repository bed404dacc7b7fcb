/*
 * Floats an on-screen joystick under the finger and turns its input into a push and a facing for a
 * physics body. CustomJoystick publishes itself in a JoystickRef at start; JoystickController
 * looks it up there in every OnUpdate, works out a velocity and a rotation, and OnFixedUpdate
 * hands both to the body. While the reference is empty or the joystick is off, the velocity is
 * zero.
 */
#include "game/ui/VirtualJoystick.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

using engine::ui::AnchorPreset;
using engine::ui::PointerEventData;
using engine::ui::RectTransform;

namespace {
// Null when the engine has no RenderWorld; OnUpdate then works with a heading of 0.
engine::Camera* FindMainCamera(engine::Engine& e) {
  return e.Has<engine::RenderWorld>() ? e.Get<engine::RenderWorld>().mainCamera() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// CustomJoystick

void CustomJoystick::OnStart() {
  if (joysticRef) joysticRef->joystick.Reset(this);
  StartControl();
  Colour(backgroundInactiveColor, handleInactiveColor);
  if (RectTransform* b = background.get()) {
    b->SetAnchorPreset(AnchorPreset::MiddleCenter);
    b->SetAnchoredPosition(inactivePos);
  }
  triggerImage.Reset(gameObject().GetComponent<engine::ui::Image>());
  mainCam.Reset(FindMainCamera(engine()));
  // An inactive joystick lets touches through to the game behind it.
  SetCatchesInput(activated);
}

void CustomJoystick::OnPointerDown(const PointerEventData& data) {
  if (!activated) return;
  RectTransform* b = background.get();
  // An anchored position is measured from the anchors, so the preset changes before the position
  // is set. The base class handles the press last, with the background already under the finger.
  if (b) b->SetAnchorPreset(AnchorPreset::BottomLeft);
  Colour(backgroundActiveColor, handleActiveColor);
  if (b) b->SetAnchoredPosition(ScreenPointToAnchoredPosition(data.position));
  Joystick::OnPointerDown(data);
}

void CustomJoystick::OnDrag(const PointerEventData& data) { Joystick::OnDrag(data); }

void CustomJoystick::OnPointerUp(const PointerEventData& data) {
  if (!activated) return;
  Joystick::OnPointerUp(data);
  Rest();
}

void CustomJoystick::Rest() {
  Colour(backgroundInactiveColor, handleInactiveColor);
  if (RectTransform* b = background.get()) {
    b->SetAnchorPreset(AnchorPreset::MiddleCenter);
    b->SetAnchoredPosition(inactivePos);
  }
}

void CustomJoystick::Show() {
  // Has to come before OnPointerUp, which returns at once while activated is false.
  activated = true;
  SetCatchesInput(true);
  OnPointerUp(PointerEventData{});  // input, colours and place as after a release
  RectTransform* b = background.get();
  if (!b) return;
  engine::Transform& t = b->transform();
  t.SetLocalScale(engine::Vector3(0));
  b->gameObject().SetActive(true);
  // Stops the growth of an earlier Show, so that two tweens do not scale the same transform.
  _popIn.Kill();
  _popIn = engine().Get<engine::TweenManager>().ScaleTo(t, 1.f, 1.f).SetEase(engine::Ease::OutElastic);
}

void CustomJoystick::Hide() {
  activated = false;
  SetCatchesInput(false);
  if (RectTransform* b = background.get()) b->gameObject().SetActive(false);
}

void CustomJoystick::Enable() {
  activated = true;
  SetCatchesInput(true);
}

void CustomJoystick::Disable() {
  activated = false;
  SetCatchesInput(false);
}

void CustomJoystick::Colour(const engine::Color& background, const engine::Color& handle) {
  if (engine::ui::Image* i = backgroundImage.get()) i->SetColor(background);
  if (engine::ui::Image* i = handleImage.get()) i->SetColor(handle);
}

void CustomJoystick::SetCatchesInput(bool on) {
  if (!triggerImage) triggerImage.Reset(gameObject().GetComponent<engine::ui::Image>());  // before start
  if (engine::ui::Image* i = triggerImage.get()) i->SetRaycastTarget(on);
}

// ---------------------------------------------------------------------------------------------
// JoystickController

CustomJoystick* JoystickController::Joystick() const { return joystickRef ? joystickRef->joystick.get() : nullptr; }

engine::Camera* JoystickController::MainCamera() {
  if (!mainCam) mainCam.Reset(FindMainCamera(engine()));  // a camera enabled after this body
  return mainCam.get();
}

void JoystickController::OnCreate() {
  rb.Reset(gameObject().GetComponent<engine::Rigidbody>());
  targetRotation = engine::math::Identity();
  mainCam.Reset(FindMainCamera(engine()));
}

void JoystickController::OnUpdate() {
  CustomJoystick* joystick = Joystick();
  if (!active || !joystick || !joystick->activated) {
    // targetRotation is left alone: while the controller is active, OnFixedUpdate then adds no
    // push and holds the last facing.
    inputDirection = {0, 0};
    targetVelocity = {0, 0, 0};
    return;
  }
  const engine::Vector2 d = joystick->Direction();
  const engine::Camera* cam = MainCamera();
  const float heading = cam ? engine::math::ToEuler(cam->transform().rotation()).y : 0.f;
  const float a = heading * -0.017453292f;  // minus the heading, in radians
  // Turns the input by the camera's heading. At heading 90 with the stick straight up, d is (0,
  // 1), the cosine 0 and the sine -1, which gives (1, 0): a push along +X.
  inputDirection = {std::cos(a) * d.x - std::sin(a) * d.y, std::sin(a) * d.x + std::cos(a) * d.y};
  targetVelocity = engine::Vector3(inputDirection.x, 0, inputDirection.y) * speed;
  // A velocity near zero has no usable direction to look along, so the last facing stays.
  if (glm::length(targetVelocity) > 0.1f) {
    // The share of the remaining turn made this frame: 0.02 s gives 0.2. The cap at 1 keeps frames
    // longer than 0.1 s from turning past the target.
    const float t = std::min(engine().time().deltaTime * 10.f, 1.f);
    const engine::Quaternion facing = engine::math::LookRotation(targetVelocity, engine::math::Up);
    targetRotation = glm::normalize(glm::slerp(targetRotation, facing, t));
  }
}

void JoystickController::OnFixedUpdate() {
  if (!active) return;
  engine::Rigidbody* body = rb.get();
  if (!body) return;
  // Physics steps that run between two updates reuse the same stored velocity.
  body->AddForce(targetVelocity, engine::ForceMode::Acceleration);
  body->SetRotation(targetRotation);
}

void JoystickController::ActiveController() {
  if (CustomJoystick* joystick = Joystick()) joystick->input = {0, 0};
  active = true;
}

// ---------------------------------------------------------------------------------------------
// CursorFollow

void CursorFollow::OnUpdate() {
  // Set anew each frame, so a position given to the element elsewhere does not last.
  if (RectTransform* r = rt.get()) r->SetAnchoredPosition(r->AnchoredPositionAt(engine().input().pointerPosition()));
}
