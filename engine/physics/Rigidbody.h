#pragma once
// A rigid body on its scene object: simulated by the physics world (dynamic), or moved by code and
// pushing simulated bodies out of the way (kinematic). Its shape is the object's enabled solid
// colliders; without any it still moves but touches nothing.
//
// Settings may be changed at any time, also before the object is active. Forces added during a
// physics step (OnFixedUpdate, contact handlers) act on the next Bullet step and are then cleared.
//
// Drag: the speed decays as exp(-drag * t), i.e. by the factor exp(-drag * dt) per step (Bullet's
// damping set to 1 - exp(-drag)); a falling body with drag d tends to a speed of about g / d
// (2 gives about 4.9 units/s). angularDrag does the same to the spin.
//
// Centre of mass: the centre of the object's single solid collider, or the object's origin when
// it has several.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct Actor;
}

enum class ForceMode : std::uint8_t {
  Force,           // continuous force (mass-dependent), for this step
  Acceleration,    // continuous acceleration (mass-independent), for this step
  Impulse,         // instant change of momentum
  VelocityChange,  // instant change of velocity (mass-independent)
};

// Axes a body may not move along or turn about (world axes), combinable with |.
enum class RigidbodyConstraints : std::uint8_t {
  None = 0,
  FreezePositionX = 1 << 0,
  FreezePositionY = 1 << 1,
  FreezePositionZ = 1 << 2,
  FreezeRotationX = 1 << 3,
  FreezeRotationY = 1 << 4,
  FreezeRotationZ = 1 << 5,
  FreezePosition = 0b000111,
  FreezeRotation = 0b111000,
  FreezeAll = 0b111111,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool Has(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(flag)) != 0;
}

class Rigidbody final : public Component {
 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  // --- settings (defaults: mass 1, drag 0, angularDrag 0.05, gravity on, dynamic, no constraints)
  float mass() const { return mass_; }
  void SetMass(float mass);  // > 0
  float drag() const { return drag_; }
  void SetDrag(float drag);  // >= 0
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);  // >= 0
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  // Kinematic: moved only by code (its transform), never by forces or contacts. Switching takes
  // effect at the next physics step; forces added in between act after the switch.
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool on);
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints c);

  // --- motion (world space). Frozen axes of the constraints read and stay 0.
  Vector3 velocity() const;
  void SetVelocity(const Vector3& v);
  Vector3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(const Vector3& w);
  // The object's world placement; writing teleports the body (velocity kept) at the next step.
  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  // A force applied at a world position: pushes and, off the centre of mass, turns the body.
  void AddForceAtPosition(const Vector3& force, const Vector3& worldPosition, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

  // A dynamic body at rest may sleep (no simulation until touched, pushed or moved); this wakes it.
  void WakeUp();

  // Lifecycle (called by the engine).
  void OnEnable();
  void OnDisable();

 private:
  friend class PhysicsWorld;
  void ApplySettings();  // pushes the settings into the Bullet body, if there is one

  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  // Motion set while the body is not in the world; applied when it joins.
  Vector3 pendingVelocity_{0};
  Vector3 pendingAngularVelocity_{0};

  PhysicsWorld* world_ = nullptr;
  physics_detail::Actor* actor_ = nullptr;  // the object's physics state, while enabled
  physics_detail::Actor* home_ = nullptr;   // the same, kept while disabled (released at destruction)
};

}  // namespace engine
