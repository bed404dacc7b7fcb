/*
 * Advances the clip players first and the animators second, so where both drive the same property
 * in a frame the value written by the animator is the one that stays.
 */
#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"
#include "engine/anim/ClipPlayer.h"

namespace engine {

int& AnimationSystem::SlotOf(ClipPlayer* player) { return player->animationSlot_; }
int& AnimationSystem::SlotOf(Animator* animator) { return animator->animationSlot_; }

void AnimationSystem::OnTweens() {
  const Time& t = engine_.time();
  for (ClipPlayer* p : players_.Walk()) p->Advance(p->unscaledTime ? t.unscaledDeltaTime : t.deltaTime);
  for (Animator* a : animators_.Walk()) a->Advance(a->unscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

}  // namespace engine
