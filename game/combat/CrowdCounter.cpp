/*
 * Keeps the bubble over the crowd and turns changes in its member count into pops. Each late
 * update first ages the running pops, then compares the size of the crowd's list with _shown: a
 * gain pops at once, while losses join a held loss pop or wait in _pendingLoss until the gather
 * time is up. Pop takes the labels in rotation, and pops and _popStates share their indices.
 */
#include "game/combat/CrowdCounter.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/TextLabel.h"
#include "game/combat/Crowd.h"
#include "game/combat/References.h"

void CrowdCounter::OnCreate() {
  _popStates.assign(pops.size(), PopState{});
  for (auto& p : pops)
    if (engine::TextLabel* l = p.get()) l->gameObject().SetActive(false);
}

void CrowdCounter::OnLateUpdate() {
  const float dt = engine().time().deltaTime;
  AnimatePops(dt);
  Crowd* crowd = crowdRef ? crowdRef->crowd.get() : nullptr;
  engine::TextLabel* bubble = label.get();
  if (!crowd) {
    if (bubble && bubble->gameObject().activeSelf()) bubble->gameObject().SetActive(false);
    // Back to -1, so the first count of a crowd seen later is only taken as the baseline, without
    // a pop.
    _shown = -1;
    return;
  }
  const engine::Vector3 at = crowd->transform().position() + offset;
  transform().SetPosition(at);
  const int count = static_cast<int>(crowd->SpawnedAgents().size());
  if (count != _shown) {
    if (_shown >= 0) {
      // The gather time starts with the first loss and later ones do not extend it: going from 20
      // to 18 and then 15 within 0.2 s gives one "-5".
      if (count > _shown) Pop(count - _shown, at);
      else if (_lossPop < _popStates.size() && Holding(_popStates[_lossPop])) Pop(count - _shown, at);
      else _pendingLoss += _shown - count, _gatherLeft = _gatherLeft > 0 ? _gatherLeft : lossGather;
      if (bubble && !_punch.IsActive())
        _punch = engine().Get<engine::TweenManager>().PunchScale(bubble->transform(), {0.3f, 0.3f, 0.3f}, 0.2f, 4, 0.5f);
    }
    _shown = count;
    if (bubble) {
      bubble->text = std::to_string(count);
      if (bubble->gameObject().activeSelf() != (count > 0)) bubble->gameObject().SetActive(count > 0);
    }
  }
  if (_pendingLoss > 0 && (_gatherLeft -= dt) <= 0) {
    Pop(-_pendingLoss, at);
    _pendingLoss = 0;
  }
}

void CrowdCounter::Pop(int delta, const engine::Vector3& at) {
  if (_popStates.empty()) return;
  // A "-N" still sitting where it appeared takes the new deaths in and starts its hold again.
  if (delta < 0 && _lossPop < _popStates.size() && Holding(_popStates[_lossPop])) {
    PopState& s = _popStates[_lossPop];
    s.delta += delta;
    s.age = 0;
    if (engine::TextLabel* l = pops[_lossPop].get()) l->text = "-" + std::to_string(-s.delta);
    return;
  }
  const size_t i = _nextPop;
  _nextPop = (_nextPop + 1) % _popStates.size();
  // This slot is about to be reused; without the reset, later deaths could be added to a pop that
  // now shows a gain.
  if (_lossPop == i) _lossPop = SIZE_MAX;
  engine::TextLabel* l = pops[i].get();
  if (!l) return;
  l->text = (delta > 0 ? "+" : "-") + std::to_string(delta > 0 ? delta : -delta);
  l->color = delta > 0 ? gainColor : lossColor;
  // A gain beside the bubble; a loss above it, to its left: held beside the digits, a "-7" by a
  // "5" would read as "-75".
  const engine::Vector3 side = delta > 0 ? engine::Vector3(0.9f, 0.3f, 0) : engine::Vector3(-0.9f, 1.f, 0);
  _popStates[i] = {0.f, at + side, delta};
  if (delta < 0) _lossPop = i;
  l->transform().SetPosition(_popStates[i].from);
  l->gameObject().SetActive(true);
}

// Each pop grows in and sits for popHold, then rises and fades out; a finished one is switched off
// until its next turn.
void CrowdCounter::AnimatePops(float dt) {
  for (size_t i = 0; i < _popStates.size(); ++i) {
    PopState& s = _popStates[i];
    if (s.age < 0) continue;
    engine::TextLabel* l = pops[i].get();
    s.age += dt;
    if (!l) continue;
    if (s.age >= popSeconds) {
      s.age = -1;
      l->gameObject().SetActive(false);
      continue;
    }
    const float grow = popSeconds > 0 ? s.age / popSeconds : 1.f;
    const float hold = std::clamp(popHold, 0.f, popSeconds);
    // With the default times the hold lasts 0.35 s and the climb 0.55 s: at age 0.625 t is 0.5 and
    // rise 0.75, so the label stands 1.35 up with an alpha of about 0.83.
    const float t = popSeconds > hold ? std::max(0.f, s.age - hold) / (popSeconds - hold) : 1.f;
    const float rise = 1 - (1 - t) * (1 - t);
    l->transform().SetPosition(s.from + engine::Vector3(0, popRise * rise, 0));
    // Starts near half size and is full after an eighth of its life.
    l->transform().SetLocalScale(engine::Vector3(std::min(1.f, 0.5f + grow * 4)));
    l->color.a = t < 0.4f ? 1.f : 1 - (t - 0.4f) / 0.6f;
  }
}
