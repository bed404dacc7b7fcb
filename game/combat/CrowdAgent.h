#pragma once
// One member of a crowd (the player's or the enemy's): plays its run, aim and dance animations,
// fires bullets straight ahead on a cooldown while its crowd shoots, fires one aimed bullet in the
// end phase, and dies on obstacles, walls and aimed bullets: camera shake, splash, shrink, left
// behind on the track, reported to its crowd.
#include "engine/core/Component.h"
#include "engine/pool/ObjectPool.h"

namespace engine {
class Animator;
class AudioClip;
class Collider;
class ImpulseSource;
class ParticleSystem;
class TypeRegistry;
struct Collision;
}  // namespace engine

class Bullet;
class CrowdReference;
class PoolRef;

class CrowdAgent final : public engine::Component, public engine::IPoolable {
 public:
  CrowdReference* crowdRef = nullptr;
  engine::Ref<engine::Animator> animator;
  float shootingCooldown = 0;
  engine::Ref<engine::SceneObject> bulletSpawnPos;
  PoolRef* bulletPoolRef = nullptr;
  engine::Ref<engine::SceneObject> splashImage;
  engine::Ref<engine::SceneObject> visualObject;
  engine::Ref<engine::ParticleSystem> splashFX;
  float timeCpt = 0;
  engine::AudioClip* shootSound = nullptr;  // each bullet fired
  engine::AudioClip* deathSound = nullptr;

  CrowdAgent* TargetAgent() const { return _targetAgent.get(); }
  bool shooting() const { return _shoot; }
  bool dead() const { return _dead; }
  // True when this member aimed but its shot cannot arrive: the pool had no bullet to give, or
  // the bullet is gone while its target still lives. The duel lets it aim again.
  bool AimedShotLost() const;

  void OnInGameEnter();
  void OnInGameExit();
  void StartShooting() { _shoot = true; }
  void StopShooting() { _shoot = false; }
  void ShootTarget(CrowdAgent* targetedAgent);
  // The duel's volley: takes the target and turns to it now, fires `delay` seconds later (not
  // at all if it has died by then).
  void AimAt(CrowdAgent* targetedAgent, float delay);
  bool shotPending() const { return _shotPending; }
  // The run cycle alone, firing untouched (the crowds walking into the duel).
  void SetRunning(bool running);
  void Die();
  void TriggerAimingAnimation();
  void TriggerDanceAnimation();

  void OnSpawn() override {}
  void OnDespawn() override {}

  void OnCreate();
  void OnStart();
  void OnUpdate();
  void OnCollisionEnter(const engine::Collision& collision);


 private:
  void Shoot(CrowdAgent* target);
  void FirePendingShot();

  bool _shoot = false;
  engine::Ref<engine::Collider> _collider;
  engine::Ref<engine::ImpulseSource> _impulseSource;
  engine::Ref<CrowdAgent> _targetAgent;
  engine::Ref<Bullet> _aimedShot;
  bool _aimedShotFired = false;
  bool _shotPending = false;
  float _shotIn = 0;
  bool _dead = false;
};
