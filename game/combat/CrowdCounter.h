#pragma once
// A count bubble over a crowd: a world label that follows the crowd's centre and shows how many
// members it has, punching when the number changes; a "+N" rises from it when the crowd grows (a
// gate), a "-N" when members die (deaths close together are summed into one). A pop first sits
// where it appeared for popHold seconds, then rises and fades; deaths while a "-N" still sits
// are added into it, so a stream of deaths (the duel) reads as one growing number instead of a
// stack of them. The pops are a few labels of its own, used in turn; nothing is made while the
// game runs.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/TweenManager.h"

namespace engine {
class TextLabel;
}  // namespace engine

class CrowdReference;

class CrowdCounter : public engine::Component {
 public:
  CrowdReference* crowdRef = nullptr;
  engine::Ref<engine::TextLabel> label;
  engine::Vector3 offset{0, 2.6f, 0};  // from the crowd's object to the bubble (world axes)
  std::vector<engine::Ref<engine::TextLabel>> pops;
  engine::Color gainColor{0.45f, 1.f, 0.45f, 1.f};
  engine::Color lossColor{1.f, 0.35f, 0.3f, 1.f};
  float popSeconds = 0.9f;  // the whole life of a pop, its hold included
  float popHold = 0.35f;
  float popRise = 1.8f;
  float lossGather = 0.2f;  // seconds over which deaths add up into one "-N"

  // The number on the bubble; -1 before the crowd is seen.
  int shown() const { return _shown; }

  void OnCreate();
  void OnLateUpdate();

 private:
  void Pop(int delta, const engine::Vector3& at);
  void AnimatePops(float dt);

  struct PopState {
    float age = -1;  // below 0: free
    engine::Vector3 from{0, 0, 0};
    int delta = 0;
  };
  bool Holding(const PopState& s) const { return s.age >= 0 && s.age < popHold; }
  std::vector<PopState> _popStates;
  size_t _nextPop = 0;
  size_t _lossPop = SIZE_MAX;  // the latest "-N", which may take more deaths in
  int _shown = -1;
  int _pendingLoss = 0;
  float _gatherLeft = 0;
  engine::Tween _punch;
};
