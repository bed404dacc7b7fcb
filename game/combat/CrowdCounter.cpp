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
    _shown = -1;
    return;
  }
  const engine::Vector3 at = crowd->transform().position() + offset;
  transform().SetPosition(at);
  const int count = static_cast<int>(crowd->SpawnedAgents().size());
  if (count != _shown) {
    if (_shown >= 0) {
      if (count > _shown) Pop(count - _shown, at);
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
  const size_t i = _nextPop;
  _nextPop = (_nextPop + 1) % _popStates.size();
  engine::TextLabel* l = pops[i].get();
  if (!l) return;
  l->text = (delta > 0 ? "+" : "-") + std::to_string(delta > 0 ? delta : -delta);
  l->color = delta > 0 ? gainColor : lossColor;
  _popStates[i] = {0.f, at + engine::Vector3(delta > 0 ? 0.9f : -0.9f, 0.3f, 0)};
  l->transform().SetPosition(_popStates[i].from);
  l->gameObject().SetActive(true);
}

// Each pop rises and fades out; a finished one is switched off until its next turn.
void CrowdCounter::AnimatePops(float dt) {
  for (size_t i = 0; i < _popStates.size(); ++i) {
    PopState& s = _popStates[i];
    if (s.age < 0) continue;
    engine::TextLabel* l = pops[i].get();
    s.age += dt;
    const float t = popSeconds > 0 ? std::min(1.f, s.age / popSeconds) : 1.f;
    if (!l) continue;
    if (t >= 1) {
      s.age = -1;
      l->gameObject().SetActive(false);
      continue;
    }
    const float rise = 1 - (1 - t) * (1 - t);
    l->transform().SetPosition(s.from + engine::Vector3(0, popRise * rise, 0));
    l->transform().SetLocalScale(engine::Vector3(std::min(1.f, 0.5f + t * 4)));
    l->color.a = t < 0.6f ? 1.f : 1 - (t - 0.6f) / 0.4f;
  }
}
