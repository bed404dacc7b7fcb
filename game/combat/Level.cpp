#include "game/combat/Level.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/physics/Collider.h"
#include "engine/tween/TweenManager.h"
#include "game/combat/CrowdAgent.h"
#include "game/combat/References.h"
#include "game/framework/ScriptableEvent.h"

// ---------------------------------------------------------------------------------------------
// End phase

void Level::OnEndPhaseEnter() { StartRoutine(TriggerEndPhaseWithDelay(1.f)); }

void Level::TakeLists() {
  Crowd* player = playerCrowd ? playerCrowd->crowd.get() : nullptr;
  Crowd* enemy = enemyCrowd ? enemyCrowd->crowd.get() : nullptr;
  _playerAgents = player ? &player->SpawnedAgents() : nullptr;
  _enemyAgents = enemy ? &enemy->SpawnedAgents() : nullptr;
}

// Both crowds walk towards each other, slowing to a stop by the time they take aim: the
// player's carries on from its run, the enemy's steps forward to meet it.
void Level::CloseIn(float seconds) {
  Crowd* player = playerCrowd ? playerCrowd->crowd.get() : nullptr;
  Crowd* enemy = enemyCrowd ? enemyCrowd->crowd.get() : nullptr;
  if (!player || !enemy || closeInDistance <= 0) return;
  engine::TweenManager& tweens = engine().Get<engine::TweenManager>();
  const float towardEnemy = enemy->transform().position().z >= player->transform().position().z ? 1.f : -1.f;
  for (Crowd* c : {player, enemy}) {
    const float dir = c == player ? towardEnemy : -towardEnemy;
    engine::Transform& t = c->transform();
    tweens.LocalMoveTo(t, t.localPosition() + engine::Vector3(0, 0, dir * closeInDistance), seconds)
        .SetEase(engine::Ease::OutQuad);
  }
}

engine::Routine Level::TriggerEndPhaseWithDelay(float seconds) {
  const double start = engine().time().time;
  CloseIn(seconds);
  // The trigger that started this stops the player's crowd right after: its members walk on
  // from the next frame.
  co_await engine::NextFrame{};
  TakeLists();
  if (closeInDistance > 0)
    for (auto* list : {_playerAgents, _enemyAgents})
      if (list)
        for (size_t i = 0; i < list->size(); ++i)
          if (CrowdAgent* a = (*list)[i].get()) a->SetRunning(true);
  co_await engine::WaitSeconds(std::max(0.f, seconds - static_cast<float>(engine().time().time - start)));
  TakeLists();
  for (auto* list : {_playerAgents, _enemyAgents})
    if (list)
      for (size_t i = 0; i < list->size(); ++i)
        if (CrowdAgent* a = (*list)[i].get()) {
          a->SetRunning(false);
          a->TriggerAimingAnimation();
        }
  co_await engine::WaitSeconds(0.5f);
  _endPhaseStarted = true;
}

// The first frame of the duel: every member present takes its target as the duel's rule says
// (player i the enemy i mod E, enemy j the player j mod P) and fires in turn, a moment after
// the one before it in its list. Member k of each side is aimed at only by members that fire
// no earlier than k, so nobody falls before its own shot and the outcome is that of a volley.
void Level::AssignVolley() {
  _volleyAssigned = true;
  _duelStartedAt = engine().time().unscaledTime;
  const size_t players = _playerAgents->size(), enemies = _enemyAgents->size();
  const size_t most = std::max(players, enemies);
  const float interval = most > 1 ? std::min(maxShotInterval, volleySeconds / static_cast<float>(most - 1)) : 0.f;
  if (enemies > 0)
    for (size_t i = 0; i < players; ++i)
      if (CrowdAgent* a = (*_playerAgents)[i].get())
        if (CrowdAgent* target = (*_enemyAgents)[i % enemies].get())
          a->AimAt(target, interval * static_cast<float>(i));
  if (players > 0)
    for (size_t j = 0; j < enemies; ++j)
      if (CrowdAgent* a = (*_enemyAgents)[j].get())
        if (CrowdAgent* target = (*_playerAgents)[j % players].get())
          a->AimAt(target, interval * static_cast<float>(j));
}

void Level::OnUpdate() {
  UpdateSlowMotion();
  if (!_endPhaseStarted) return;
  TakeLists();
  if (!_playerAgents || !_enemyAgents) return;
  if (!_volleyAssigned) {
    AssignVolley();
    return;
  }
  // The last kill: one side is gone.
  if (!_slowMotionDone && (_playerAgents->empty() || _enemyAgents->empty())) StartSlowMotion();
  // Index loops over the live lists: an aimed shot never changes them in this frame (bullets
  // kill on a later frame's distance test), but a member joining by a gate may. A member whose
  // shot was lost (no bullet to give) aims again, or the duel could never end.
  auto wantsTarget = [](const CrowdAgent& a) { return !a.TargetAgent() || a.AimedShotLost(); };
  for (size_t i = 0; i < _playerAgents->size(); ++i) {
    CrowdAgent* a = (*_playerAgents)[i].get();
    if (a && wantsTarget(*a) && !_enemyAgents->empty())
      if (CrowdAgent* target = (*_enemyAgents)[i % _enemyAgents->size()].get()) a->ShootTarget(target);
  }
  for (size_t j = 0; j < _enemyAgents->size(); ++j) {
    CrowdAgent* a = (*_enemyAgents)[j].get();
    if (a && wantsTarget(*a) && !_playerAgents->empty())
      if (CrowdAgent* target = (*_playerAgents)[j % _playerAgents->size()].get()) a->ShootTarget(target);
  }
}

// Slow motion lowers the engine's time scale, which the ads manager holds at 0 during an ad; the
// pause freezes time apart (Time::paused). It counts real time only while the game is not
// frozen, and on its end gives the scale back only if it is still the one it set (whoever
// changed it since owns it now).
void Level::StartSlowMotion() {
  _slowMotionDone = true;
  engine::Time& time = engine().time();
  if (time.timeScale <= 0 || slowMotionSeconds <= 0) {
    _duelEndedAt = time.unscaledTime;
    return;
  }
  _scaleBefore = time.timeScale;
  time.timeScale = _scaleBefore * slowMotionScale;
  _slowMotion = true;
  _slowMotionLeft = slowMotionSeconds;
}

void Level::UpdateSlowMotion() {
  if (!_slowMotion) return;
  engine::Time& time = engine().time();
  if (time.timeScale <= 0 || time.paused) return;  // an ad or the pause: the slow motion waits with the game
  _slowMotionLeft -= time.unscaledDeltaTime;
  if (_slowMotionLeft <= 0) EndSlowMotion();
}

void Level::EndSlowMotion() {
  if (!_slowMotion) return;
  _slowMotion = false;
  engine::Time& time = engine().time();
  if (time.timeScale == _scaleBefore * slowMotionScale) time.timeScale = _scaleBefore;
  _duelEndedAt = time.unscaledTime;
}

void Level::OnWinEnter() {
  if (engine::SceneObject* c = confettis.get()) c->SetActive(true);
}

void EndPhaseTrigger::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().GetComponent<Crowd>()) return;
  engine::Log::Info("blblbl : 1");
  OnTrigger.Invoke();
}

void EnemyCrowd::CreationStep() {
  if (crowdRef) crowdRef->Set(this);
  // An empty entry (a null in content) could never die, so the crowd could never lose.
  for (size_t i = spawnedAgents.size(); i-- > 0;) {
    if (spawnedAgents[i]) continue;
    engine::Log::ErrorF("EnemyCrowd on \"{}\": spawnedAgents {} is an empty reference; it is left out.",
                        gameObject().name(), i);
    spawnedAgents.erase(spawnedAgents.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// ---------------------------------------------------------------------------------------------
// Obstacle

// A block death shakes the camera harder than a member's own small shake (the obstacle's source).
void Obstacle::MemberHit() {
  if (auto* shake = gameObject().GetComponent<engine::ImpulseSource>()) shake->GenerateImpulse();
  if (onMemberHit) onMemberHit->Raise();
}

// ---------------------------------------------------------------------------------------------
// Solid post

void SolidPost::StepAside(engine::Transform& runner) const {
  const auto* box = gameObject().GetComponent<engine::BoxCollider>();
  const float half = (box ? box->size().x : 1.f) * transform().lossyScale().x / 2;
  const float x = transform().position().x;
  engine::Vector3 p = runner.position();
  const float side = p.x >= x ? 1.f : -1.f;
  p.x = x + side * (half + clearance);
  if (std::abs(p.x) > edge) p.x = x - side * (half + clearance);  // no room by the rail: the other side

  runner.SetPosition(p);
}
