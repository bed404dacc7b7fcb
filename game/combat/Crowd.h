#pragma once
// The player's crowd: runs forward while the game is in its in-game phase, slides sideways by the
// player's horizontal drag (clamped so its outermost member stays on the track), spawns members
// from the object pool on its own object, multiplies at gates, forgets members that die, raises
// onLose when none is left, and switches its members between running, shooting and dancing.
// EnemyCrowd (Level.h) replaces the creation and per-frame steps.
#include <vector>

#include "engine/content/WiredEvent.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/TweenManager.h"

namespace engine {
class ObjectPool;
class TypeRegistry;
}  // namespace engine

class CrowdAgent;
class CrowdReference;

class Crowd : public engine::Component {
 public:
  // The most members a crowd holds: a bound on memory against runaway gate factors, well above
  // the hundreds the game's levels reach. Content that asks for more (a big factor on a gate) gets
  // the rest not spawned, with one line in the log.
  static constexpr int kMaxMembers = 2000;

  CrowdReference* crowdRef = nullptr;
  float sensitivity = 0;
  float xLimit = 0;
  float crowdSpeed = 0;
  std::vector<engine::Ref<CrowdAgent>> spawnedAgents;
  engine::WiredEvent<> onLose;
  float hapticDelay = 0;
  int nbStartAgent = 1;

  bool Active() const { return _active; }
  bool Shooting() const { return _shooting; }
  // The list itself: the level's duel holds on to it.
  std::vector<engine::Ref<CrowdAgent>>& SpawnedAgents() { return spawnedAgents; }

  void Multiply(int multiplier);
  void OnAgentDeath(CrowdAgent* deadAgent);
  void StopShooting();
  void StartShooting();
  void OnInGameEnter();
  void OnInGameExit();
  void TriggerWin();
  // Runs onComplete once after `delay` seconds of game time, during the tween update.
  static void Delay(float delay, engine::TweenCallback onComplete);

  // Engine hooks: creation, before the first frame, every frame.
  void OnCreate() { CreationStep(); }
  void OnStart();
  void OnUpdate() { FrameStep(); }


 protected:
  virtual void CreationStep();
  virtual void FrameStep();

  bool _active = false;
  bool _shooting = false;

 private:
  void SpawnAgent(const engine::Vector3& spawnPos);
  void SpawnAround();
  void FindMostLeftAgent();
  void FindMostRightAgent();
  void FindFursthestAgents();
  void RefreshLater();
  bool CheckRightCollision(float deltaX) const;
  bool CheckLeftCollision(float deltaX) const;
  engine::Vector2 GetScreenRatioPos(engine::Vector2 pixelPos) const;
  float RightReferenceX() const;
  float LeftReferenceX() const;

  bool _dragStarted = false;
  engine::Vector2 _dragPreviousPos{0, 0};
  engine::Vector2 _currentDragPos{0, 0};
  engine::Vector2 _dragDelta{0, 0};
  float _hapticTimeCpt = 0;
  engine::Ref<engine::ObjectPool> _agentsPool;
  engine::Ref<CrowdAgent> _mostLeftAgent;
  engine::Ref<CrowdAgent> _mostRightAgent;
  // How far the outermost members stood from the centre when last found: a member pushed
  // inwards since (by a post, a neighbour) does not let the crowd slide its spread over the rail.
  float _leftSpread = 0;
  float _rightSpread = 0;
  bool _capReported = false;
};
