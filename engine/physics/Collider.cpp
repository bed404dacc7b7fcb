/*
 * Turns changes to a collider into work for the physics world. Enabling attaches it and disabling
 * detaches it; setters store the value and, while the collider has an actor, invalidate that
 * actor. Size setters check their input first, and a refused value changes nothing.
 */
#include "engine/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Collider::Collider(ColliderShape kind) : kind_(kind) {}

Collider::~Collider() {
  // Tests world_ alone, because a disabled collider has no actor_ but may still hold home_.
  if (world_) world_->Release(*this);
}

void Collider::OnEnable() { engine().Get<PhysicsWorld>().Attach(*this); }

void Collider::OnDisable() {
  if (world_ && actor_) world_->Detach(*this);
}

Rigidbody* Collider::attachedRigidbody() const { return actor_ ? actor_->body : nullptr; }

void Collider::SetCenter(const Vector3& c) {
  center_ = c;
  // Relies on world_ being set whenever actor_ is.
  if (actor_) world_->Invalidate(*actor_);
}

void Collider::SetIsTrigger(bool on) {
  if (isTrigger_ == on) return;
  isTrigger_ = on;
  if (actor_) world_->Invalidate(*actor_);
}

void Collider::ShapeChanged() {
  // Set even without an actor, so a size changed while disabled is still marked for rebuilding.
  shapeDirty_ = true;
  if (actor_) world_->Invalidate(*actor_);
}

namespace {
// Sizes from code or content: refused with an error that names the object.
bool CheckSize(const Component& c, const char* what, float value, bool allowZero) {
  // Infinity would pass value > 0, so finiteness is tested too.
  if (std::isfinite(value) && (value > 0 || (allowZero && value == 0))) return true;
  const std::string name = c.created() ? c.gameObject().name() : std::string("(an object not yet active)");
  Log::ErrorF("Collider on \"{}\": {} must be {}, got {}; the old value stays.", name, what,
              allowZero ? "zero or more" : "more than zero", value);
  return false;
}
}  // namespace

void BoxCollider::SetSize(const Vector3& s) {
  // Stops at the first bad axis: (1, 0, -2) logs only size.y, and all three old extents stay.
  if (!CheckSize(*this, "size.x", s.x, false) || !CheckSize(*this, "size.y", s.y, false) ||
      !CheckSize(*this, "size.z", s.z, false))
    return;
  size_ = s;
  ShapeChanged();
}

void SphereCollider::SetRadius(float r) {
  if (!CheckSize(*this, "radius", r, false)) return;
  radius_ = r;
  ShapeChanged();
}

void CapsuleCollider::SetRadius(float r) {
  if (!CheckSize(*this, "radius", r, false)) return;
  radius_ = r;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
  // Not compared with the radius, so either can be set first.
  if (!CheckSize(*this, "height", h, true)) return;
  height_ = h;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  if (axis < 0 || axis > 2) {
    Log::ErrorF("CapsuleCollider: direction must be 0 (x), 1 (y) or 2 (z), got {}; the old value stays.", axis);
    return;
  }
  direction_ = axis;
  ShapeChanged();
}

}  // namespace engine
