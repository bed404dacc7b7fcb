#pragma once
// The game camera's vignette at rest (soft, dark) and its red pulse when the player's crowd loses
// members: the target power jumps up for a moment and eases back, and the vignette's colour
// follows the power from the rest colour to the pulse colour. It drives the PostProcessor only
// through SetVignettePowerTarget, as wired events would.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class CrowdReference;
class Crowd;
class PostProcessor;

class VignettePulse : public engine::Component {
 public:
  engine::Ref<PostProcessor> postProcessor;
  CrowdReference* crowdRef = nullptr;  // the player's crowd; its losses pulse
  float restPower = 0.35f;
  float pulsePower = 0.85f;
  float holdSeconds = 0.12f;  // how long the target stays up before easing back
  engine::Color restColor{0, 0, 0, 1};
  engine::Color pulseColor{0.85f, 0.05f, 0.05f, 1};

  // A pulse now (also a target for wired events).
  void Pulse();

  void OnStart();
  void OnUpdate();

 private:
  engine::Ref<Crowd> _watched;
  size_t _members = 0;
  float _hold = 0;
};
