/*
 * Runs one crowd member through free fire, the duel and death. Free fire is a cooldown in OnUpdate
 * that calls Shoot without a target; the duel goes through AimAt or ShootTarget, which turn the
 * member to its target before firing. The target, the bullet sent and the fired flag are kept
 * together, so AimedShotLost can tell a shot still on its way from one to repeat. Die detaches the
 * member and reports it to its crowd.
 */
#include "game/combat/CrowdAgent.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenManager.h"
#include "game/combat/Bullet.h"
#include "game/combat/Crowd.h"
#include "game/combat/Gates.h"
#include "game/combat/Level.h"
#include "game/combat/References.h"

namespace {
Crowd* CrowdOf(const CrowdReference* ref) { return ref ? ref->crowd.get() : nullptr; }
}  // namespace

void CrowdAgent::OnCreate() {
  _collider.Reset(gameObject().GetComponent<engine::Collider>());
  _impulseSource.Reset(gameObject().GetComponent<engine::ImpulseSource>());
}

// A member that joins a crowd already under way reads the crowd's state here. OnInGameEnter also
// turns firing on, so the crowd's own shooting flag must be copied after it.
void CrowdAgent::OnStart() {
  Crowd* crowd = CrowdOf(crowdRef);
  if (crowd && crowd->Active()) OnInGameEnter();
  _shoot = crowd && crowd->Shooting();
}

void CrowdAgent::OnUpdate() {
  // Counted before the _shoot test, so a member whose free fire is off still gets its duel shot
  // away.
  if (_shotPending && (_shotIn -= engine().time().deltaTime) <= 0) FirePendingShot();
  if (!_shoot) return;
  timeCpt += engine().time().deltaTime;
  if (timeCpt >= shootingCooldown) {
    Shoot(nullptr);
    // Set to zero rather than reduced by the cooldown, so the overshoot is dropped: with a
    // cooldown of 0.5 and frames of 0.2 s, shots come every 0.6 s.
    timeCpt = 0;
  }
}

void CrowdAgent::OnInGameEnter() {
  if (engine::Animator* a = animator.get()) a->SetBool("Running", true);
  _shoot = true;
}

void CrowdAgent::OnInGameExit() {
  if (engine::Animator* a = animator.get()) a->SetBool("Running", false);
  _shoot = false;
}

void CrowdAgent::TriggerAimingAnimation() {
  if (engine::Animator* a = animator.get()) a->SetTrigger("Shoot");
}

void CrowdAgent::TriggerDanceAnimation() {
  if (engine::Animator* a = animator.get()) a->SetTrigger("Dance");
}

void CrowdAgent::Shoot(CrowdAgent* target) {
  engine::ObjectPool* pool = bulletPoolRef ? bulletPoolRef->pool.get() : nullptr;
  if (!pool) return;
  const engine::Vector3 muzzle =
      bulletSpawnPos ? bulletSpawnPos->transform().position() : transform().position();
  const engine::Quaternion rotation = transform().rotation();
  engine::SceneObject* clone = pool->Spawn(muzzle, rotation, &pool->gameObject());
  if (!clone) return;
  clone->transform().SetRotation(rotation);  // a bounce-kind bullet resets it in its spawn callback
  if (shootSound) shootSound->Play();
  if (target) {
    if (auto* bullet = clone->GetComponent<Bullet>()) {
      bullet->SetTarget(target);
      bullet->DisableCollider();
      _aimedShot.Reset(bullet);
      _aimedShotFired = true;
    }
  }
}

bool CrowdAgent::AimedShotLost() const {
  const CrowdAgent* target = _targetAgent.get();
  // While the delay runs the fired flag is still cleared, which must not count as a loss.
  if (!target || _shotPending) return false;
  if (!_aimedShotFired) return true;  // the pool had no bullet: this member has not fired yet
  if (target->dead()) return false;   // hit, or killed by another shot first
  const Bullet* shot = _aimedShot.get();
  // A pooled bullet can be handed out again, so finding the object is not enough; it must still be
  // aimed at this member's target.
  return !shot || shot->Target() != target;
}

void CrowdAgent::AimAt(CrowdAgent* targetedAgent, float delay) {
  if (delay <= 0) return ShootTarget(targetedAgent);
  _targetAgent.Reset(targetedAgent);
  _aimedShot.Reset();
  _aimedShotFired = false;
  if (targetedAgent) transform().LookAt(targetedAgent->transform().position(), engine::math::Up);
  _shotPending = true;
  _shotIn = delay;
}

void CrowdAgent::FirePendingShot() {
  _shotPending = false;
  CrowdAgent* target = _targetAgent.get();
  // A member that fell first does not fire; one whose target fell to another shot still does.
  if (_dead || !target) {
    _aimedShotFired = true;  // nothing to fire: not a lost shot to aim again
    return;
  }
  ShootTarget(target);
}

void CrowdAgent::SetRunning(bool running) {
  if (engine::Animator* a = animator.get()) a->SetBool("Running", running);
}

void CrowdAgent::ShootTarget(CrowdAgent* targetedAgent) {
  // Cancels a shot still waiting from AimAt, so it is not fired a second time. The old bullet and
  // flag are cleared before Shoot because Shoot sets them only when a bullet was found.
  _shotPending = false;
  _targetAgent.Reset(targetedAgent);
  _aimedShot.Reset();
  _aimedShotFired = false;
  if (targetedAgent) transform().LookAt(targetedAgent->transform().position(), engine::math::Up);
  Shoot(targetedAgent);
}

void CrowdAgent::Die() {
  _dead = true;
  engine::TweenManager& tweens = engine().Get<engine::TweenManager>();
  if (engine::ImpulseSource* s = _impulseSource.get()) s->GenerateImpulse();
  if (engine::ParticleSystem* fx = splashFX.get()) fx->Play();
  if (deathSound) deathSound->Play();
  if (engine::Collider* c = _collider.get()) c->SetEnabled(false);
  if (engine::SceneObject* splash = splashImage.get())
    tweens.ScaleTo(splash->transform(), 1.f, 0.25f).SetEase(engine::Ease::OutElastic);
  if (engine::SceneObject* body = visualObject.get()) tweens.ScaleTo(body->transform(), 0.f, 0.1f);
  if (Crowd* crowd = CrowdOf(crowdRef)) {
    engine::Transform* crowdParent = crowd->transform().parent();
    // Moved out from under the crowd with its world position kept, so the member stays where it
    // fell while the crowd moves on.
    transform().SetParent(crowdParent, /*worldPositionStays=*/true);
    crowd->OnAgentDeath(this);
  }
  // Ends free fire only; a duel shot still waiting is dropped by the _dead test in
  // FirePendingShot.
  _shoot = false;
}

void CrowdAgent::OnCollisionEnter(const engine::Collision& collision) {
  engine::SceneObject& other = collision.gameObject();
  if (auto* obstacle = other.GetComponent<Obstacle>()) {
    Die();
    obstacle->MemberHit();
  }
  if (auto* wall = other.GetComponent<DestructibleWall>()) {
    Die();
    wall->TakeDamage();
  }
  if (!_dead)
    if (auto* post = other.GetComponent<SolidPost>()) post->StepAside(transform());
}

