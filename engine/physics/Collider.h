#pragma once
// Colliders: the shapes of a scene object in the physics world.
//
// - On an object with an enabled Rigidbody, the solid colliders form the body's shape (several
//   make one compound body). Without a body they are static; once code moves such an object they
//   follow its transform as a kinematic shape, pushing bodies but never pushed.
// - A trigger collider has no contact response: things pass through it and it reports their entry.
// - A disabled collider (or one on an inactive object) is hit by nothing and reports nothing.
// - The layer of a collider is its object's layer() (all colliders of an object share it); the
//   physics world's layer matrix says which layers touch.
// - Sizes are in the object's local units and follow its world scale: a box scales per axis, a
//   sphere by the largest axis, a capsule's radius by the largest of the two cross axes.
//
// Events: after each physics step, pairs that started touching call OnTriggerEnter(Collider&)
// (either side a trigger) or OnCollisionEnter(const Collision&) (both solid) on the enabled
// components of each collider's own object, with the other collider. Touching means being within
// Bullet's contact threshold (about 0.02 units). A pair that separates and touches again reports
// again, and so does one whose collider was switched off and on.
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class btCollisionShape;
class btRigidBody;

namespace engine {

class PhysicsWorld;
class Rigidbody;
class SceneObject;
namespace physics_detail {
struct Actor;
}

enum class ColliderShape : std::uint8_t { Box, Sphere, Capsule };

class Collider : public Component {
 public:
  ~Collider() override;

  // Offset of the shape from the object's origin, in local units.
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& c);
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool on);
  // The enabled body this collider is part of, or null for a static (or code-moved) collider.
  Rigidbody* attachedRigidbody() const;

  // Lifecycle (called by the engine).
  void OnEnable();
  void OnDisable();

 protected:
  explicit Collider(ColliderShape kind);  // out of line: Bullet's types are incomplete here
  void ShapeChanged();  // a size changed: rebuild the Bullet shape at the next step

  ColliderShape kind_;
  Vector3 center_{0};
  Vector3 size_{1};  // box: full extents
  float radius_ = 0.5f;
  float height_ = 2.f;  // capsule: total height, caps included
  int direction_ = 1;   // capsule: axis 0 = x, 1 = y, 2 = z
  bool isTrigger_ = false;

 private:
  friend class PhysicsWorld;

  PhysicsWorld* world_ = nullptr;
  physics_detail::Actor* actor_ = nullptr;  // while enabled
  physics_detail::Actor* home_ = nullptr;   // kept while disabled
  std::uint32_t serial_ = 0;                // new for every enable; 0 while disabled
  std::unique_ptr<btCollisionShape> bulletShape_;
  std::unique_ptr<btRigidBody> triggerObject_;  // a trigger's own Bullet object
  Vector3 builtScale_{0};
  int childIndex_ = -1;  // in the body's compound shape
  bool shapeDirty_ = true;
  bool triggerInWorld_ = false;
};

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(ColliderShape::Box) {}
  const Vector3& size() const { return size_; }
  void SetSize(const Vector3& s);  // full extents, each > 0
};

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(ColliderShape::Sphere) {}
  float radius() const { return radius_; }
  void SetRadius(float r);  // > 0
};

// A capsule along one local axis; height is the total length, caps included (a height below twice
// the radius gives a sphere).
class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(ColliderShape::Capsule) {}
  float radius() const { return radius_; }
  void SetRadius(float r);  // > 0
  float height() const { return height_; }
  void SetHeight(float h);  // >= 0
  int direction() const { return direction_; }
  void SetDirection(int axis);  // 0 = x, 1 = y, 2 = z
};

// What OnCollisionEnter receives: the other side of a contact that started this step.
struct Collision {
  Collider* thisCollider = nullptr;  // the receiving object's collider
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // the other collider's body, or null when it is static
  Vector3 point{0};                  // a contact point, world space
  Vector3 normal{0};                 // contact normal, from the other collider towards this one
  SceneObject& gameObject() const { return collider->gameObject(); }
};

}  // namespace engine
