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
  _initialScale = transform().lossyScale();
}

void Bullet::OnFixedUpdate() {
  if (_active)
    if (engine::Rigidbody* rb = _rb.get()) rb->SetVelocity(transform().forward() * speed);
}

void Bullet::OnUpdate() {
  CrowdAgent* target = _target.get();
  if (!target) return;
  if (glm::distance(transform().position(), target->transform().position()) > 2.0f) return;
  _target.Reset();
  Collide();
  target->Die();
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
  _active = false;
  engine().Get<engine::TweenManager>().ScaleTo(transform(), 0.f, disapearTime).SetDelay(disapearDelay);
  engine::Random& rnd = engine().random();
  const float rx = rnd.Range(-0.5f, 0.5f);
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
  for (int i = 0; i < multiplier - 1; ++i) {
    const float rx = rnd.Range(-0.1f, 0.1f);
    const float ry = rnd.Range(-0.1f, 0.1f);
    if (!pool) continue;
    engine::SceneObject* copy =
        pool->Spawn(transform().position() + Vector3(rx, ry, 0), engine::math::Identity(), &pool->gameObject());
    if (!copy) continue;
    engine::Transform& t = copy->transform();
    t.SetLocalScale(Vector3(0));
    tweens.ScaleXTo(t, _initialScale.x, 0.5f).SetEase(engine::Ease::OutElastic, 1.5f);
    tweens.ScaleYTo(t, _initialScale.y, 0.5f).SetEase(engine::Ease::OutElastic, 1.5f);
    tweens.ScaleZTo(t, _initialScale.z, 0.5f).SetEase(engine::Ease::OutElastic, 1.5f);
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
void Bullet::SetTarget(CrowdAgent* target) { _target.Reset(target); }

void Bullet::DisableCollider() {
  if (engine::Collider* c = _collider.get()) c->SetEnabled(false);
}

void Bullet::OnSpawn() {
  if (collisionType == CollisionType::Bounce) {
    if (engine::Rigidbody* rb = _rb.get()) {
      rb->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
      rb->SetUseGravity(false);
    }
    transform().SetRotation(engine::math::Identity());
  }
  _active = true;
  if (engine::TrailRenderer* trail = _trailRenderer.get()) trail->Clear();
  _canMultiply = true;
  if (engine::Collider* c = _collider.get()) c->SetEnabled(true);
  gameObject().SetActive(true);
  _target.Reset();
}

void Bullet::OnDespawn() {
  if (engine::Collider* c = _collider.get()) c->SetEnabled(false);
  gameObject().SetActive(false);
  _canMultiply = false;
}

