#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/core/SceneObject.h"

namespace engine {

void Transform::MarkDirty() {
  ++changeCount_;
  inverseValid_ = false;
  if (dirty_) return;  // a dirty node's subtree is dirty already
  dirty_ = true;
  for (auto& child : owner_.children_) child->transform_.MarkDirty();
}

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  if (dirty_) return MarkDirty();
  // Clean, so the parent is clean too (a dirty node's subtree is dirty). A new position changes
  // only the world matrix's last column, and to the same bits the full product gives (the rotation
  // and scale columns end in 0, the translation in 1): set in place. Bodies write positions back
  // every step and are read every step; rebuilding the matrix each time was the bulk of both.
  world_[3] = owner_.parent_ ? owner_.parent_->transform_.world_ * Vector4(p, 1.f) : Vector4(p, 1.f);
  ++changeCount_;
  inverseValid_ = false;
  for (auto& child : owner_.children_) child->transform_.MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = glm::normalize(q);
  MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  MarkDirty();
}

const Matrix4& Transform::localToWorld() const {
  if (dirty_) {
    Matrix4 local = glm::translate(Matrix4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(Matrix4(1.f), localScale_);
    world_ = owner_.parent_ ? owner_.parent_->transform_.localToWorld() * local : local;
    dirty_ = false;
  }
  return world_;
}

// Cached: every position set on a child goes through its parent's inverse, and a pool's or a
// crowd's hundreds of children are written back every step under a parent that rarely moves.
const Matrix4& Transform::worldToLocal() const {
  if (!inverse_) inverse_ = std::make_unique<Matrix4>();
  if (dirty_ || !inverseValid_) {
    *inverse_ = glm::inverse(localToWorld());
    inverseValid_ = true;
  }
  return *inverse_;
}

Vector3 Transform::position() const { return Vector3(localToWorld()[3]); }

Quaternion Transform::rotation() const {
  Quaternion q = localRotation_;
  for (const SceneObject* p = owner_.parent_; p; p = p->parent_) q = p->transform_.localRotation_ * q;
  return q;
}

Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (const SceneObject* p = owner_.parent_; p; p = p->parent_) s *= p->transform_.localScale_;
  return s;
}

void Transform::SetPosition(const Vector3& p) {
  if (owner_.parent_) {
    SetLocalPosition(Vector3(owner_.parent_->transform_.worldToLocal() * Vector4(p, 1.f)));
  } else {
    SetLocalPosition(p);
  }
}

void Transform::SetRotation(const Quaternion& q) {
  if (owner_.parent_) {
    SetLocalRotation(glm::inverse(owner_.parent_->transform_.rotation()) * q);
  } else {
    SetLocalRotation(q);
  }
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetRotation(q);
  SetPosition(p);
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(localToWorld() * Vector4(p, 1.f)); }
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }

void Transform::LookAt(const Vector3& target, const Vector3& up) {
  const Vector3 dir = target - position();
  if (glm::length(dir) < 1e-6f) return;
  SetRotation(math::LookRotation(dir, up));
}

Transform* Transform::parent() const { return owner_.parent_ ? &owner_.parent_->transform_ : nullptr; }

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  owner_.SetParentInternal(parent ? &parent->owner_ : nullptr, worldPositionStays);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const SceneObject* o = &owner_; o; o = o->parent_)
    if (&o->transform_ == &ancestor) return true;
  return false;
}

}  // namespace engine
