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
  // The duel's staging: during the first pause both crowds walk this far towards each other;
  // the shots of each side leave one after another over at most volleySeconds (at most
  // maxShotInterval apart), so the counts tick down; the last kill plays in slow motion
  // (slowMotionScale for slowMotionSeconds of real time).
  float closeInDistance = 2.5f;
  float volleySeconds = 1.4f;
  float maxShotInterval = 0.3f;
  float slowMotionScale = 0.3f;
  float slowMotionSeconds = 0.9f;

  void OnEndPhaseEnter();
  void OnWinEnter();
  bool endPhaseStarted() const { return _endPhaseStarted; }
  bool slowMotion() const { return _slowMotion; }
  // Real seconds from the first shot of the duel to the end of its last kill's slow motion;
  // negative until then.
  double duelSeconds() const { return _duelEndedAt >= 0 ? _duelEndedAt - _duelStartedAt : -1; }

  void OnUpdate();
  void OnDisable() { EndSlowMotion(); }


 private:
  engine::Routine TriggerEndPhaseWithDelay(float seconds);
  void TakeLists();
  void CloseIn(float seconds);
  void AssignVolley();
  void StartSlowMotion();
  void UpdateSlowMotion();
  void EndSlowMotion();

  bool _endPhaseStarted = false;
  bool _volleyAssigned = false;
  bool _slowMotion = false;
  bool _slowMotionDone = false;
  float _slowMotionLeft = 0;
  float _scaleBefore = 1;
  double _duelStartedAt = -1;
  double _duelEndedAt = -1;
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
class Obstacle final : public engine::Component {
 public:
  ScriptableEvent* onMemberHit = nullptr;
  // Called by the member that dies on it.
  void MemberHit();
};
// A solid post on the track (a gate's): runners go round it. The crowd carries its members
// along, faster than contacts can push one out of a thin post, so a runner that touches it
// steps aside at once to the nearer side, clear of its box collider.
class SolidPost final : public engine::Component {
 public:
  float clearance = 0.27f;  // a runner's radius and a hair
  float edge = 3.7f;        // the farthest from the track's centre line a runner may stand
  void StepAside(engine::Transform& runner) const;
};

// A label for enemy members; nothing reads it.
class EnemyAgent : public engine::Component {};
