#pragma once
// What belongs to a level as a whole: the end-phase trigger across the track, the end phase (a
// duel in which every member of each crowd fires one aimed bullet at a member of the other), the
// enemy crowd that neither spawns nor moves, the win confetti, and two marker components.
#include <vector>

#include "engine/content/WiredEvent.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/combat/Crowd.h"

namespace engine {
class Collider;
class TypeRegistry;
}  // namespace engine

class CrowdAgent;
class CrowdReference;

class Level : public engine::Component {
 public:
  CrowdReference* playerCrowd = nullptr;
  CrowdReference* enemyCrowd = nullptr;
  engine::Ref<engine::SceneObject> confettis;

  void OnEndPhaseEnter();
  void OnWinEnter();
  bool endPhaseStarted() const { return _endPhaseStarted; }

  void OnUpdate();


 private:
  engine::Routine TriggerEndPhaseWithDelay(float seconds);
  void TakeLists();

  bool _endPhaseStarted = false;
  std::vector<engine::Ref<CrowdAgent>>* _playerAgents = nullptr;
  std::vector<engine::Ref<CrowdAgent>>* _enemyAgents = nullptr;
};

// A trigger volume across the track that reports a crowd reaching it.
class EndPhaseTrigger : public engine::Component {
 public:
  engine::WiredEvent<> OnTrigger;
  void OnTriggerEnter(engine::Collider& other);
};

// The crowd of the end phase: its members are placed in the level and listed in spawnedAgents.
class EnemyCrowd : public Crowd {
 protected:
  void CreationStep() override;
  void FrameStep() override {}
};

class ScriptableEvent;

// Kills a member and stops a bullet on contact; raises onMemberHit for every member it kills.
class Obstacle : public engine::Component {
 public:
  ScriptableEvent* onMemberHit = nullptr;
  // Called by the member that dies on it.
  void MemberHit();
};
// A label for enemy members; nothing reads it.
class EnemyAgent : public engine::Component {};
