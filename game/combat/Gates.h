#pragma once
// Track furniture the crowd and its bullets meet: multiplier gates (a trigger volume labelled
// "x2": bullets that enter are copied, a crowd that enters is multiplied and switches the gate's
// twin off) and destructible walls (a hit counter; each bullet strike or member that runs in takes
// a point; at zero the wall breaks into pieces flung forward that shrink away).
#include <vector>

#include "engine/core/Component.h"
#include "engine/tween/TweenManager.h"

namespace engine {
class AudioClip;
class Collider;
class Material;
class MeshRenderer;
class ImpulseSource;
class Rigidbody;
class TextLabel;
class TypeRegistry;
}  // namespace engine

class BoolScriptableEvent;
class ScriptableEvent;

class Multiplier final : public engine::Component {
 public:
  static constexpr int kMaxFactor = 10;  // the largest factor content may give a gate

  int multiplyAmount = 0;
  engine::Ref<engine::TextLabel> multiplyAmountText;
  engine::Ref<Multiplier> multiplierToDisable;
  engine::AudioClip* passSound = nullptr;  // a crowd passing; pitched up with the factor (PassPitch)

  // Two semitones higher for each step of the factor above 2, within x1 to x8.
  static float PassPitch(int factor);

  // Raised after a crowd has passed, with true when the twin's factor was the larger (the crowd
  // took the worse gate of the pair, or a lone gate that adds nothing).
  BoolScriptableEvent* onCrowdPassed = nullptr;
  // Feedback when a crowd passes: the panel shows flashMaterial for flashSeconds, the label
  // punches, the phone pulses.
  engine::Ref<engine::MeshRenderer> flashRenderer;
  engine::Material* flashMaterial = nullptr;
  float flashSeconds = 0.18f;

  void Disable();
  bool isOn() const;
  bool flashing() const { return _flashLeft > 0; }

  void OnCreate();
  void OnUpdate();
  void OnTriggerEnter(engine::Collider& other);


 private:
  void Flash();

  engine::Ref<engine::Collider> _collider;
  engine::Material* _restMaterial = nullptr;
  float _flashLeft = 0;
  engine::Tween _punch;
};

class DestructibleWall final : public engine::Component {
 public:
  int maxHealth = 0;
  engine::Ref<engine::TextLabel> healthText;
  engine::Ref<engine::SceneObject> fracturedWall;
  float ejectionForce = 0;
  bool lastOfLevel = false;
  ScriptableEvent* onLastWallDestroyed = nullptr;
  engine::AudioClip* hitSound = nullptr;    // a point taken, short of breaking
  engine::AudioClip* breakSound = nullptr;  // shattering
  ScriptableEvent* onBroken = nullptr;  // raised by every wall when it breaks
  // Feedback on every hit: the bricks show flashMaterial for flashSeconds, the counter punches,
  // the phone pulses (at most every hapticInterval seconds: bullets hit many times a second).
  engine::Material* flashMaterial = nullptr;
  float flashSeconds = 0.07f;
  float hapticInterval = 0.12f;

  void TakeDamage();
  int currentHealth() const { return _currentHealth; }
  bool broken() const { return _broken; }
  bool flashing() const { return _flashLeft > 0; }

  void OnCreate();
  void OnUpdate();


 private:
  void Break();
  void UpdateHealthText();
  void Flash(bool on);

  std::vector<engine::Ref<engine::MeshRenderer>> _bricks;
  std::vector<engine::Material*> _brickMaterials;
  float _flashLeft = 0;
  double _lastPulse = -1e9;
  engine::Tween _punch;

  int _currentHealth = 0;
  bool _broken = false;
  engine::Ref<engine::Collider> _collider;
  engine::Ref<engine::ImpulseSource> _impulseSource;
  std::vector<engine::Ref<engine::Rigidbody>> _rigidbodies;
};
