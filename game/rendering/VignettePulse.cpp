/*
 * Compares the crowd's size with the previous frame's and raises the vignette target when it
 * shrank. OnUpdate then counts the hold down, restores the resting target and tints the vignette
 * by its current power.
 */
#include "game/rendering/VignettePulse.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "game/combat/Crowd.h"
#include "game/combat/References.h"
#include "game/rendering/PostProcessor.h"

void VignettePulse::Pulse() {
  if (PostProcessor* post = postProcessor.get()) post->SetVignettePowerTarget(pulsePower);
  _hold = holdSeconds;
}

void VignettePulse::OnStart() {
  if (PostProcessor* post = postProcessor.get()) post->SetVignettePowerTarget(restPower);
}

void VignettePulse::OnUpdate() {
  Crowd* crowd = crowdRef ? crowdRef->crowd.get() : nullptr;
  const size_t members = crowd ? crowd->SpawnedAgents().size() : 0;
  // Without this branch, moving from a crowd of 30 to a new one of 5 would count as a loss.
  if (crowd != _watched.get()) {  // a new level's crowd: start counting afresh
    _watched.Reset(crowd);
  } else if (members < _members) {
    Pulse();
  }
  _members = members;

  PostProcessor* post = postProcessor.get();
  if (!post) return;
  if (_hold > 0) {
    _hold -= engine().time().deltaTime;
    if (_hold <= 0) post->SetVignettePowerTarget(restPower);
  }
  const float span = pulsePower - restPower;
  // With the defaults, a power of 0.6 gives 0.25 / 0.5, a half blend; a span of zero or less keeps
  // the rest colour.
  const float k = span > 0 ? std::clamp((post->VignettePower - restPower) / span, 0.f, 1.f) : 0.f;
  post->VignetteColor = {restColor.r + (pulseColor.r - restColor.r) * k, restColor.g + (pulseColor.g - restColor.g) * k,
                         restColor.b + (pulseColor.b - restColor.b) * k, restColor.a + (pulseColor.a - restColor.a) * k};
}
