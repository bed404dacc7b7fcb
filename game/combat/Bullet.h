#pragma once
// The pooled projectile members fire. It flies straight at its speed; on an obstacle or wall it
// bursts (back to its pool, impact effect) or bounces (falls, tumbles and shrinks away), as its
// kind says; gates copy it; an aimed bullet flies without a collider and kills its target within
// 2 units.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/pool/ObjectPool.h"

namespace engine {
class Collider;
class Rigidbody;
class TrailRenderer;
class TypeRegistry;
struct Collision;
}  // namespace engine

class CrowdAgent;
class PoolRef;

enum class CollisionType { DestroyAndFX = 0, Bounce = 1 };

class Bullet final : public engine::Component, public engine::IPoolable {
 public:
  float speed = 0;

 private:
  // What the two calls of every frame read sit together, after the speed: a crowd's thousands of
  // bullets are walked by each.
  bool _active = true;
  bool _held = false;
  engine::Ref<engine::Rigidbody> _rb;
  engine::Ref<CrowdAgent> _target;

 public:
  PoolRef* poolRef = nullptr;
  PoolRef* FXPoolRef = nullptr;
  CollisionType collisionType = CollisionType::DestroyAndFX;
  // The "Bounce" group.
  float bounceForce = 0;
  float disapearTime = 0;
  float disapearDelay = 0;

  CrowdAgent* Target() const;
  void SetTarget(CrowdAgent* target);
  bool canMultiply() const { return _canMultiply; }
  bool flying() const { return _active; }

  void DisableCollider();
  void Multiply(int multiplier);
  void TriggerCanMultiply(float delay);

  void OnSpawn() override;
  void OnDespawn() override;

  void OnCreate();
  void OnFixedUpdate();
  void OnUpdate();
  void OnCollisionEnter(const engine::Collision& collision);


 private:
  void Collide();
  void DestroyAndFX();
  void Bounce();
  // An aimed bullet in flight is held by its pool: handing it out again would spare its target.
  void HoldInPool(bool held);

  engine::Ref<engine::Collider> _collider;
  bool _canMultiply = true;
  engine::Ref<engine::TrailRenderer> _trailRenderer;
  engine::Vector3 _initialScale{0, 0, 0};
  engine::Vector3 _lastPosition{0, 0, 0};  // where the aimed test left off: it covers the whole path
};
