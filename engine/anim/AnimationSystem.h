#pragma once
// Evaluates every enabled clip player and animation controller once per frame, in the engine's
// tweens phase: after the every-frame calls and the routines (so parameters set and clips played
// there show in the same frame) and before the late-frame calls (so cameras see the animated pose).
// One list walk instead of an every-frame call per component; the list survives components that
// disable themselves or others while it is walked (a clip that animates "active"), and one enabled
// during the walk is first advanced in the next frame.
#include <cstddef>

#include "engine/core/Engine.h"
#include "engine/core/StableList.h"

namespace engine {

class Animator;
class ClipPlayer;

class AnimationSystem : public EngineSystem {
 public:
  explicit AnimationSystem(Engine& engine) : engine_(engine) {}

  void OnTweens() override;

  void Add(ClipPlayer& player) { players_.Add(&player); }
  void Remove(ClipPlayer& player) { players_.Remove(&player); }
  void Add(Animator& animator) { animators_.Add(&animator); }
  void Remove(Animator& animator) { animators_.Remove(&animator); }

 private:
  // Each member keeps its place in the list (animationSlot_).
  struct AnimationSlot {
    int& operator()(ClipPlayer* player) const { return SlotOf(player); }
    int& operator()(Animator* animator) const { return SlotOf(animator); }
  };
  template <typename T>
  using List = StableList<T*, AnimationSlot>;

  static int& SlotOf(ClipPlayer* player);
  static int& SlotOf(Animator* animator);

  Engine& engine_;
  List<ClipPlayer> players_;
  List<Animator> animators_;
};

}  // namespace engine
