#pragma once
// Placement of a scene object: local position, rotation and scale under its parent, with the world
// placement computed on demand and cached. Any change marks the subtree dirty and bumps each
// node's change count, which the physics module reads to push code-moved transforms into bodies.
#include <cstdint>
#include <memory>

#include "engine/core/Math.h"

namespace engine {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& gameObject() const { return owner_; }

  // Local placement.
  const Vector3& localPosition() const { return localPosition_; }
  const Quaternion& localRotation() const { return localRotation_; }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vector3& p);
  void SetLocalRotation(const Quaternion& q);
  void SetLocalScale(const Vector3& s);
  Vector3 localEulerAngles() const { return math::ToEuler(localRotation_); }
  void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(math::FromEuler(degrees)); }

  // World placement.
  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 lossyScale() const;
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& q);
  void SetEulerAngles(const Vector3& degrees) { SetRotation(math::FromEuler(degrees)); }
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

  Vector3 forward() const { return rotation() * math::Forward; }
  Vector3 right() const { return rotation() * math::Right; }
  Vector3 up() const { return rotation() * math::Up; }

  const Matrix4& localToWorld() const;
  const Matrix4& worldToLocal() const;
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const;
  Vector3 InverseTransformDirection(const Vector3& d) const;

  void Translate(const Vector3& worldDelta) { SetPosition(position() + worldDelta); }
  // Turns so that forward points at the target, with `up` as the up hint.
  void LookAt(const Vector3& target, const Vector3& up = math::Up);

  // Hierarchy (the tree is owned by SceneObject; these are views of it).
  Transform* parent() const;
  // Re-parents; keeps the world placement when worldPositionStays, else keeps the local one.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  bool IsChildOf(const Transform& ancestor) const;

  std::uint32_t changeCount() const { return changeCount_; }

 private:
  friend class SceneObject;
  void MarkDirty();

  // What a sync reads first (the change count) and what a write-back sets (position, flags) lead.
  SceneObject& owner_;
  std::uint32_t changeCount_ = 0;
  mutable bool dirty_ = true;
  mutable bool inverseValid_ = false;          // inverse_ is the inverse of world_
  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
  mutable Matrix4 world_{1.f};
  mutable std::unique_ptr<Matrix4> inverse_;  // made on first use: only parents need one
};

}  // namespace engine
