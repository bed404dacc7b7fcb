/*
 * Walks a crowd down the track, steers it by dragging, and keeps the list of its members as they
 * are spawned, multiplied and killed. Creation announces the crowd through its reference and fills
 * it; the phase calls then switch the walking on or off and pass the change to the members.
 * Steering is limited by the outermost members, which are cached rather than searched for each
 * frame, so a change of membership schedules a delayed refresh.
 */
#include "game/combat/Crowd.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/pool/ObjectPool.h"
#include "engine/services/Haptics.h"
#include "game/combat/CrowdAgent.h"
#include "game/combat/References.h"

using engine::Vector2;
using engine::Vector3;

// ---------------------------------------------------------------------------------------------
// Creation and frames

void Crowd::CreationStep() {
  // Set before any member is spawned here, so a listener can use the crowd's transform but should
  // not count on its members.
  if (crowdRef) crowdRef->Set(this);  // the follow cameras listen
  _agentsPool.Reset(gameObject().GetComponent<engine::ObjectPool>());
  if (nbStartAgent < 1) return;
  // The first member stands at the centre and gives both searches something to find at once. With
  // nbStartAgent 5, four more are scattered around it and picked up by the later refresh.
  SpawnAgent(transform().position());
  FindMostLeftAgent();
  FindMostRightAgent();
  for (int i = 1; i < nbStartAgent; ++i) SpawnAround();
  RefreshLater();
}

void Crowd::OnStart() {
  // Covers members listed by content when nbStartAgent is 0, where CreationStep returns before its
  // own search.
  FindMostLeftAgent();
  FindMostRightAgent();
}

void Crowd::FrameStep() {
  if (!_active) return;
  engine::Engine& e = engine();
  const float dt = e.time().deltaTime;
  const engine::Input& input = e.input();

  transform().Translate(Vector3(0, 0, 1) * crowdSpeed * dt);

  // A press the interface took is not a steering drag.
  if (input.GetPointerDown() && !input.pointerClaimed()) {
    _dragStarted = true;
    // Each drag measures from its own press; otherwise the first step would include the jump from
    // where the last drag ended.
    _dragPreviousPos = GetScreenRatioPos(input.pointerPosition());
  }
  if (input.GetPointer() && _dragStarted) {
    _currentDragPos = GetScreenRatioPos(input.pointerPosition());
    _dragDelta = (_currentDragPos - _dragPreviousPos) * (sensitivity * dt);
    float shift = 0;
    // A step that would cross the limit is shortened, not refused: with xLimit 4, the right edge
    // at 3.5 and a step of 1, the shift is 0.5. If the edge is already at 4.2, the shift is -0.2
    // and brings it back.
    if (_dragDelta.x > 0)
      shift = CheckRightCollision(_dragDelta.x) ? xLimit - RightReferenceX() : _dragDelta.x;
    else if (_dragDelta.x < 0)
      shift = CheckLeftCollision(_dragDelta.x) ? -xLimit - LeftReferenceX() : _dragDelta.x;
    if (shift != 0) transform().Translate(Vector3(shift, 0, 0));
    _dragPreviousPos = _currentDragPos;
  }
  if (input.GetPointerUp()) _dragStarted = false;
  _hapticTimeCpt += dt;
}

Vector2 Crowd::GetScreenRatioPos(Vector2 pixelPos) const {
  // Working in fractions of the screen makes a drag independent of resolution: 540 pixels on a
  // 1080-wide screen is 0.5.
  const engine::Input& input = engine().input();
  return {pixelPos.x / static_cast<float>(input.screenWidth()), pixelPos.y / static_cast<float>(input.screenHeight())};
}

// ---------------------------------------------------------------------------------------------
// Members

void Crowd::SpawnAgent(const Vector3& spawnPos) {
  engine::ObjectPool* pool = _agentsPool.get();
  if (!pool) return;
  if (static_cast<int>(spawnedAgents.size()) >= kMaxMembers) {
    if (!_capReported)
      engine::Log::ErrorF("Crowd \"{}\" holds {} members, the most a crowd can; no more are spawned.",
                          gameObject().name(), kMaxMembers);
    _capReported = true;
    return;
  }
  engine::SceneObject* clone = pool->Spawn(spawnPos, engine::math::Identity(), &gameObject());
  if (!clone) return;
  if (auto* agent = clone->GetComponent<CrowdAgent>()) spawnedAgents.emplace_back(agent);
}

void Crowd::SpawnAround() {
  engine::Random& rnd = engine().random();
  const float rx = rnd.Range(-0.1f, 0.1f);
  const float rz = rnd.Range(-0.1f, 0.1f);
  SpawnAgent(transform().position() + Vector3(rx, 0, rz));
}

void Crowd::Multiply(int multiplier) {
  // In 64 bits: a big crowd times a big factor must not wrap. Past the cap nothing spawns.
  const long long wanted = static_cast<long long>(spawnedAgents.size()) * (static_cast<long long>(multiplier) - 1);
  // One attempt more than the cap is allowed, so an oversized request reaches the limit in
  // SpawnAgent and is logged there, while the loop stays short. 10 members times 3 asks for 20
  // more; a factor of 0 gives -10 and spawns none.
  const int n = static_cast<int>(std::min<long long>(wanted, kMaxMembers + 1));
  for (int i = 0; i < n; ++i) SpawnAround();
  RefreshLater();
}

void Crowd::OnAgentDeath(CrowdAgent* deadAgent) {
  auto it = std::find_if(spawnedAgents.begin(), spawnedAgents.end(),
                         [&](const engine::Ref<CrowdAgent>& a) { return a.get() == deadAgent; });
  if (it != spawnedAgents.end()) spawnedAgents.erase(it);
  if (spawnedAgents.empty()) onLose.Invoke();
  // Deaths close together share one pulse: with a hapticDelay of 0.1, ten in the same frame give a
  // single tap.
  if (_hapticTimeCpt >= hapticDelay) {
    engine().Get<engine::Haptics>().LightImpact();
    _hapticTimeCpt = 0;
  }
  RefreshLater();
}

void Crowd::RefreshLater() {
  // The crowd may be removed before the delay ends, so the callback holds a reference and checks
  // it instead of capturing this.
  Delay(0.25f, [self = engine::Ref<Crowd>(this)] {
    if (Crowd* c = self.get()) c->FindFursthestAgents();
  });
}

void Crowd::FindFursthestAgents() {
  FindMostLeftAgent();
  FindMostRightAgent();
}

// Ties keep the earlier member: only a strictly smaller (larger) x replaces the candidate.
void Crowd::FindMostLeftAgent() {
  _mostLeftAgent.Reset();
  float best = 0;
  for (auto& ref : spawnedAgents) {
    CrowdAgent* a = ref.get();
    if (!a) continue;
    const float x = a->transform().position().x;
    // The empty reference marks that there is no candidate yet. Comparing with the starting 0
    // alone would miss members at x = 2 and 3.
    if (!_mostLeftAgent || x < best) _mostLeftAgent.Reset(a), best = x;
  }
  _leftSpread = _mostLeftAgent ? best - transform().position().x : 0.f;
}

void Crowd::FindMostRightAgent() {
  _mostRightAgent.Reset();
  float best = 0;
  for (auto& ref : spawnedAgents) {
    CrowdAgent* a = ref.get();
    if (!a) continue;
    const float x = a->transform().position().x;
    if (!_mostRightAgent || x > best) _mostRightAgent.Reset(a), best = x;
  }
  _rightSpread = _mostRightAgent ? best - transform().position().x : 0.f;
}

// The cached outermost member, but never less far out than the spread it had when found.
float Crowd::RightReferenceX() const {
  const CrowdAgent* a = _mostRightAgent.get();
  const float centre = transform().position().x;
  // With the centre at 1, a spread of 1.5 and the member now at 2, the edge is max(2, 2.5) = 2.5.
  // A crowd without members is limited by its centre.
  return a ? std::max(a->transform().position().x, centre + _rightSpread) : centre;
}
float Crowd::LeftReferenceX() const {
  const CrowdAgent* a = _mostLeftAgent.get();
  const float centre = transform().position().x;
  return a ? std::min(a->transform().position().x, centre + _leftSpread) : centre;
}
bool Crowd::CheckRightCollision(float deltaX) const { return RightReferenceX() + deltaX > xLimit; }
bool Crowd::CheckLeftCollision(float deltaX) const { return LeftReferenceX() + deltaX < -xLimit; }

// ---------------------------------------------------------------------------------------------
// Phases

void Crowd::StopShooting() {
  _shooting = false;
  for (auto& a : spawnedAgents)
    if (a) a->StopShooting();
}
void Crowd::StartShooting() {
  _shooting = true;
  for (auto& a : spawnedAgents)
    if (a) a->StartShooting();
}
void Crowd::OnInGameEnter() {
  _active = _shooting = true;
  // Walked by index because a member's handler might change the list, which could invalidate the
  // iterators of a range loop.
  for (size_t i = 0; i < spawnedAgents.size(); ++i)
    if (CrowdAgent* a = spawnedAgents[i].get()) a->OnInGameEnter();
}
void Crowd::OnInGameExit() {
  _active = _shooting = false;
  for (size_t i = 0; i < spawnedAgents.size(); ++i)
    if (CrowdAgent* a = spawnedAgents[i].get()) a->OnInGameExit();
}
void Crowd::TriggerWin() {
  for (size_t i = 0; i < spawnedAgents.size(); ++i)
    if (CrowdAgent* a = spawnedAgents[i].get()) a->TriggerDanceAnimation();
}

void Crowd::Delay(float delay, engine::TweenCallback onComplete) {
  // Without a running engine the callback is dropped, not called at once, so callers cannot rely
  // on it to run.
  engine::Engine* e = engine::Engine::Current();
  if (!e) return;
  e->Get<engine::TweenManager>().Sequence().SetDelay(delay).AppendCallback(std::move(onComplete));
}
