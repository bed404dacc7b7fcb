#include "game/combat/Level.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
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

engine::Routine Level::TriggerEndPhaseWithDelay(float seconds) {
  co_await engine::WaitSeconds(seconds);
  TakeLists();
  for (auto* list : {_playerAgents, _enemyAgents})
    if (list)
      for (size_t i = 0; i < list->size(); ++i)
        if (CrowdAgent* a = (*list)[i].get()) a->TriggerAimingAnimation();
  co_await engine::WaitSeconds(0.5f);
  _endPhaseStarted = true;
}

void Level::OnUpdate() {
  if (!_endPhaseStarted) return;
  TakeLists();
  if (!_playerAgents || !_enemyAgents) return;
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

void Obstacle::MemberHit() {
  if (onMemberHit) onMemberHit->Raise();
}
