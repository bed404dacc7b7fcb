/*
 * Flies a pooled projectile, ends its flight on a hit and copies it on request. Physics contacts
 * arrive through the collision callback, while a bullet given a target is tested by distance each
 * frame and kills on arrival. Both ways end in Collide, which either returns the bullet to its
 * pool or lets it tumble. SetTarget has to follow OnSpawn, because spawning clears the target and
 * the hold flag.
 */
#include "game/combat/Bullet.h"

#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/TrailRenderer.h"
#include "engine/tween/TweenManager.h"
#include "game/combat/Crowd.h"
#include "game/combat/CrowdAgent.h"
#include "game/combat/Gates.h"
#include "game/combat/Level.h"
#include "game/combat/References.h"

using engine::Vector3;

namespace {
engine::ObjectPool* PoolOf(const PoolRef* ref) { return ref ? ref->pool.get() : nullptr; }
}  // namespace

void Bullet::OnCreate() {
  _rb.Reset(gameObject().GetComponent<engine::Rigidbody>());
  _collider.Reset(gameObject().GetComponent<engine::Collider>());
  _trailRenderer.Reset(gameObject().GetComponentInChildren<engine::TrailRenderer>(/*includeInactive=*/true));
  // Taken once, at creation: Multiply grows its copies to this size.
  _initialScale = transform().lossyScale();
}

void Bullet::OnFixedUpdate() {
  // The velocity is rewritten at each physics step, so contacts cannot slow a flying bullet. Once
  // Bounce clears _active, forces and gravity take over.
  if (_active)
    if (engine::Rigidbody* rb = _rb.get()) rb->SetVelocity(transform().forward() * speed);
}

namespace {
// The distance from p to the segment from a to b.
float DistanceToSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
  const Vector3 ab = b - a;
  const float length2 = glm::dot(ab, ab);
  // A bullet that has not moved gives a segment of zero length; t = 0 then measures to a and
  // avoids dividing by zero. For a = (0,0,0), b = (0,0,4), p = (1,0,3), t is 12 / 16 = 0.75 and
  // the distance is 1.
  const float t = length2 > 0 ? glm::clamp(glm::dot(p - a, ab) / length2, 0.f, 1.f) : 0.f;
  return glm::distance(p, a + ab * t);
}
}  // namespace

// The aimed hit. The whole way flown since the last frame is tested, so a fast bullet cannot
// jump past the 2-unit window in one frame.
void Bullet::OnUpdate() {
  CrowdAgent* target = _target.get();
  if (!target) {
    if (_held) HoldInPool(false);  // its target was removed: nothing left to arrive at
    return;
  }
  const Vector3 from = _lastPosition, to = transform().position();
  // Stored before the test can return, so the next frame's segment starts exactly where this one
  // ends.
  _lastPosition = to;
  // A bullet going from z = 0 to z = 10 in one frame past a target at z = 5 is 5 units away at
  // both ends, yet 0 from the segment, and so hits.
  if (DistanceToSegment(target->transform().position(), from, to) > 2.0f) return;
  // The target and the hold are dropped before Collide can hand the bullet back to its pool. The
  // local pointer still names the member for Die.
  _target.Reset();
  HoldInPool(false);
  Collide();
  target->Die();
}

void Bullet::HoldInPool(bool held) {
  _held = held;
  if (engine::ObjectPool* pool = PoolOf(poolRef)) pool->Hold(gameObject(), held);
}

void Bullet::OnCollisionEnter(const engine::Collision& collision) {
  engine::SceneObject& other = collision.gameObject();
  if (other.GetComponent<Obstacle>()) Collide();
  if (auto* wall = other.GetComponent<DestructibleWall>()) {
    Collide();
    wall->TakeDamage();
  }
}

void Bullet::Collide() {
  if (collisionType == CollisionType::Bounce)
    Bounce();
  else
    DestroyAndFX();
}

void Bullet::DestroyAndFX() {
  // Read before Despawn, so the effect appears at the point of impact whatever the pool does with
  // the object.
  const Vector3 where = transform().position();
  if (engine::ObjectPool* pool = PoolOf(poolRef)) pool->Despawn(gameObject());
  if (engine::ObjectPool* fx = PoolOf(FXPoolRef)) fx->Spawn(where, engine::math::Identity(), &fx->gameObject());
}

void Bullet::Bounce() {
  if (engine::ObjectPool* fx = PoolOf(FXPoolRef))
    fx->Spawn(transform().position(), engine::math::Identity(), &fx->gameObject());
  engine::Rigidbody* rb = _rb.get();
  if (rb) {
    rb->SetConstraints(engine::RigidbodyConstraints::None);
    rb->SetUseGravity(true);
    rb->SetDrag(2);
  }
  // Without this, the next OnFixedUpdate would overwrite the velocity and the bullet would fly on
  // instead of tumbling.
  _active = false;
  engine().Get<engine::TweenManager>().ScaleTo(transform(), 0.f, disapearTime).SetDelay(disapearDelay);
  engine::Random& rnd = engine().random();
  const float rx = rnd.Range(-0.5f, 0.5f);
  // The z range has no positive half, so the push goes back along the track or not at all.
  const float rz = rnd.Range(-0.5f, 0.f);
  if (rb) {
    rb->AddForce(Vector3(rx * bounceForce, 0, rz * bounceForce), engine::ForceMode::Force);
    rb->AddTorque(Vector3(rx, 0, rz), engine::ForceMode::Force);
  }
}

void Bullet::Multiply(int multiplier) {
  if (!_canMultiply) return;
  engine::ObjectPool* pool = PoolOf(poolRef);
  engine::Random& rnd = engine().random();
  engine::TweenManager& tweens = engine().Get<engine::TweenManager>();
  // This bullet counts as one of the result: a multiplier of 3 spawns 2 copies, and 1 or less
  // spawns none.
  for (int i = 0; i < multiplier - 1; ++i) {
    const float rx = rnd.Range(-0.1f, 0.1f);
    const float ry = rnd.Range(-0.1f, 0.1f);
    if (!pool) continue;
    engine::SceneObject* copy =
        pool->Spawn(transform().position() + Vector3(rx, ry, 0), engine::math::Identity(), &pool->gameObject());
    if (!copy) continue;
    engine::Transform& t = copy->transform();
    t.SetLocalScale(Vector3(0));
    // One tween for the three axes: each axis eases from 0 on the same curve, so the values are
    // those of three, for a third of the work.
    tweens.ScaleTo(t, _initialScale, 0.5f).SetEase(engine::Ease::OutElastic, 1.5f);
    // This must come after the spawn, since OnSpawn sets the flag to true. For 0.1 seconds the
    // copy ignores Multiply, so it does not multiply in turn where it was made.
    if (auto* b = copy->GetComponent<Bullet>()) b->TriggerCanMultiply(0.1f);
  }
}

void Bullet::TriggerCanMultiply(float delay) {
  _canMultiply = false;
  Crowd::Delay(delay, [self = engine::Ref<Bullet>(this)] {
    if (Bullet* b = self.get()) b->_canMultiply = true;
  });
}

CrowdAgent* Bullet::Target() const { return _target.get(); }
void Bullet::SetTarget(CrowdAgent* target) {
  _target.Reset(target);
  // The swept test starts here; otherwise its first segment would begin at a position left from an
  // earlier use. A null target releases the hold instead of taking it.
  _lastPosition = transform().position();
  HoldInPool(target != nullptr);
}

void Bullet::DisableCollider() {
  if (engine::Collider* c = _collider.get()) c->SetEnabled(false);
}

void Bullet::OnSpawn() {
  // Bounce is the only kind that frees the constraints and turns gravity on, so only that kind has
  // them set back.
  if (collisionType == CollisionType::Bounce) {
    if (engine::Rigidbody* rb = _rb.get()) {
      rb->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
      rb->SetUseGravity(false);
    }
    transform().SetRotation(engine::math::Identity());
  }
  _active = true;
  // A reused bullet jumps to its new place, and an uncleared trail would draw a streak across the
  // gap.
  if (engine::TrailRenderer* trail = _trailRenderer.get()) trail->Clear();
  _canMultiply = true;
  if (engine::Collider* c = _collider.get()) c->SetEnabled(true);
  gameObject().SetActive(true);
  _target.Reset();
  _held = false;
}

void Bullet::OnDespawn() {
  if (engine::Collider* c = _collider.get()) c->SetEnabled(false);
  gameObject().SetActive(false);
  _canMultiply = false;
  _target.Reset();  // a parked bullet hunts nobody (the pool ends its hold)
  _held = false;
}

