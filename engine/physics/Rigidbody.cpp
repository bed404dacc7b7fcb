/*
 * Keeps a body's settings and hands them, with velocities, forces and wake-ups, to the Bullet body
 * the physics world holds for it. actor_ decides the path: while it is null, settings stay in the
 * fields, velocities in the pending ones, and forces are dropped. Forces, spin changes and
 * wake-ups call Unpack first, because a flying body keeps part of its state outside Bullet; linear
 * velocity goes through VelocityOf and SetFlightVelocity instead. Position and rotation live in
 * the transform, and writing them marks the actor for a teleport.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
using physics_detail::FromBt;
using physics_detail::Motion;
using physics_detail::ToBt;

namespace {
// Returns false for NaN, infinities and negatives, and for zero unless allowZero. Callers test
// before they assign, so a refused value changes nothing.
bool CheckSetting(const Rigidbody& b, const char* what, float value, bool allowZero) {
  if (std::isfinite(value) && (value > 0 || (allowZero && value == 0))) return true;
  // Settings may be given before the component is created, when there is no object to take a name
  // from.
  const std::string name = b.created() ? b.gameObject().name() : std::string("(an object not yet active)");
  Log::ErrorF("Rigidbody on \"{}\": {} must be {}, got {}; the old value stays.", name, what,
              allowZero ? "zero or more" : "more than zero", value);
  return false;
}

// Multiplied into a velocity, this clears the frozen axes: with FreezePositionY, (3, 5, 1) becomes
// (3, 0, 1).
Vector3 LinearFactor(RigidbodyConstraints c) {
  using RC = RigidbodyConstraints;
  return {Has(c, RC::FreezePositionX) ? 0.f : 1.f, Has(c, RC::FreezePositionY) ? 0.f : 1.f,
          Has(c, RC::FreezePositionZ) ? 0.f : 1.f};
}
Vector3 AngularFactor(RigidbodyConstraints c) {
  using RC = RigidbodyConstraints;
  return {Has(c, RC::FreezeRotationX) ? 0.f : 1.f, Has(c, RC::FreezeRotationY) ? 0.f : 1.f,
          Has(c, RC::FreezeRotationZ) ? 0.f : 1.f};
}
}  // namespace

Rigidbody::~Rigidbody() {
  // Tests world_ rather than actor_: a disabled body has no actor_ but may still have its home_ to
  // release.
  if (world_) world_->Release(*this);
}

void Rigidbody::OnEnable() { engine().Get<PhysicsWorld>().Attach(*this); }

void Rigidbody::OnDisable() {
  if (world_ && actor_) world_->Detach(*this);
}

void Rigidbody::ApplySettings() {
  if (actor_) world_->ApplyBodySettings(*actor_);
}

void Rigidbody::SetMass(float mass) {
  if (!CheckSetting(*this, "mass", mass, false)) return;
  mass_ = mass;
  ApplySettings();
}

void Rigidbody::SetDrag(float drag) {
  if (!CheckSetting(*this, "drag", drag, true)) return;
  drag_ = drag;
  ApplySettings();
}

void Rigidbody::SetAngularDrag(float drag) {
  if (!CheckSetting(*this, "angularDrag", drag, true)) return;
  angularDrag_ = drag;
  ApplySettings();
}

void Rigidbody::SetUseGravity(bool on) {
  useGravity_ = on;
  ApplySettings();
}

void Rigidbody::SetIsKinematic(bool on) {
  // Setting the same kind again must not cost a rebuild in Bullet.
  if (isKinematic_ == on) return;
  isKinematic_ = on;
  if (!actor_) return;
  world_->Invalidate(*actor_);  // joins Bullet again as its new kind at the next step
  ApplySettings();
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
  constraints_ = c;
  // Writing each velocity back through its setter strips the part along axes frozen just now. It
  // works for pending velocities too.
  SetVelocity(velocity());
  SetAngularVelocity(angularVelocity());
  ApplySettings();
}

Vector3 Rigidbody::velocity() const {
  return actor_ ? world_->VelocityOf(*actor_) : pendingVelocity_;
}

void Rigidbody::SetVelocity(const Vector3& v) {
  // Masked here because Bullet's setLinearVelocity does not apply the body's linear factor.
  const Vector3 kept = v * LinearFactor(constraints_);
  if (!actor_) {
    pendingVelocity_ = kept;
    return;
  }
  // A flying body's velocity is changed where the world keeps it, so it need not be unpacked.
  if (world_->SetFlightVelocity(*actor_, kept)) return;
  actor_->main->setLinearVelocity(ToBt(kept));
  // A sleeping body would not move with its new velocity until woken; a zero velocity leaves it
  // asleep.
  if (kept != Vector3(0)) actor_->main->activate();
}

Vector3 Rigidbody::angularVelocity() const {
  return actor_ ? FromBt(actor_->main->getAngularVelocity()) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
  const Vector3 kept = w * AngularFactor(constraints_);
  if (!actor_) {
    pendingAngularVelocity_ = kept;
    return;
  }
  world_->Unpack(*actor_);
  actor_->main->setAngularVelocity(ToBt(kept));
  if (kept != Vector3(0)) actor_->main->activate();
}

Vector3 Rigidbody::position() const { return transform().position(); }

// The transform changes at once, so position() reads the new value straight away; the Bullet body
// follows at the next step.
void Rigidbody::SetPosition(const Vector3& p) {
  transform().SetPosition(p);
  if (actor_) actor_->teleport = true;
}

Quaternion Rigidbody::rotation() const { return transform().rotation(); }

void Rigidbody::SetRotation(const Quaternion& q) {
  transform().SetRotation(q);
  if (actor_) actor_->teleport = true;
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  // Without an actor the force is lost, unlike a velocity, which is kept as pending.
  if (!actor_ || actor_->motion != Motion::Dynamic) return;  // kinematic bodies ignore forces
  world_->Unpack(*actor_);
  btRigidBody& m = *actor_->main;
  switch (mode) {
    case ForceMode::Force: m.applyCentralForce(ToBt(force)); break;
    // Bullet divides the force by the mass, so multiplying first cancels it: 3 units/s² on mass 2
    // is a force of 6 and accelerates by 3 again.
    case ForceMode::Acceleration: m.applyCentralForce(ToBt(force * mass_)); break;
    case ForceMode::Impulse: m.applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange:
      // The force calls apply the linear factor themselves, but setting the velocity does not,
      // hence the mask.
      m.setLinearVelocity(m.getLinearVelocity() + ToBt(force * LinearFactor(constraints_)));
      break;
  }
  m.activate(true);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPosition, ForceMode mode) {
  if (!actor_ || actor_->motion != Motion::Dynamic) return;
  world_->Unpack(*actor_);
  btRigidBody& m = *actor_->main;
  // Bullet wants the point relative to the centre of mass, in world axes. A zero arm gives a pure
  // push without spin.
  const btVector3 arm = ToBt(worldPosition) - m.getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: m.applyForce(ToBt(force), arm); break;
    case ForceMode::Acceleration: m.applyForce(ToBt(force * mass_), arm); break;
    case ForceMode::Impulse: m.applyImpulse(ToBt(force), arm); break;
    // Scaling by the mass makes the linear change exactly `force`; the spin gained still depends
    // on the arm and the inertia.
    case ForceMode::VelocityChange: m.applyImpulse(ToBt(force * mass_), arm); break;
  }
  m.activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  if (!actor_ || actor_->motion != Motion::Dynamic) return;
  world_->Unpack(*actor_);
  btRigidBody& m = *actor_->main;
  // Mass-independent modes scale by the inertia about the world axes: R * I * R^T * t.
  auto byInertia = [&](const btVector3& t) {
    const btMatrix3x3& r = m.getWorldTransform().getBasis();
    // Bullet multiplies a torque by the inverse inertia, which this cancels. The local inertia is
    // a diagonal, so the vector is turned into body axes, scaled per axis and turned back.
    return r * (m.getLocalInertia() * (r.transpose() * t));
  };
  switch (mode) {
    case ForceMode::Force: m.applyTorque(ToBt(torque)); break;
    case ForceMode::Acceleration: m.applyTorque(byInertia(ToBt(torque))); break;
    case ForceMode::Impulse: m.applyTorqueImpulse(ToBt(torque)); break;
    case ForceMode::VelocityChange:
      m.setAngularVelocity(m.getAngularVelocity() + ToBt(torque * AngularFactor(constraints_)));
      break;
  }
  m.activate(true);
}

void Rigidbody::WakeUp() {
  if (!actor_) return;
  world_->Unpack(*actor_);
  // The forced form also sets kinematic bodies active, which plain activate() skips.
  actor_->main->activate(true);
}

}  // namespace engine
