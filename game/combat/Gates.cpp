/*
 * Runs the gates and walls of the track, which react to contact and flash on a timer counted down
 * in OnUpdate. A gate multiplies the bullet or crowd that enters it, and a crowd also switches off
 * the gate's twin. A wall records its pieces and their materials in OnCreate and loses a point per
 * TakeDamage call; at zero, Break frees the pieces, hides the counter and raises the events.
 */
#include "game/combat/Gates.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/services/Haptics.h"
#include "engine/tween/TweenManager.h"
#include "game/combat/Bullet.h"
#include "game/combat/Crowd.h"
#include "game/framework/ScriptableEvent.h"

// ---------------------------------------------------------------------------------------------
// Multiplier gate

void Multiplier::OnCreate() {
  if (engine::TextLabel* label = multiplyAmountText.get()) label->text = "x" + std::to_string(multiplyAmount);
  _collider.Reset(gameObject().GetComponent<engine::Collider>());
}

void Multiplier::Disable() {
  if (engine::Collider* c = _collider.get()) c->SetEnabled(false);
}

bool Multiplier::isOn() const {
  const engine::Collider* c = _collider.get();
  return c && c->enabled();
}

// Looks only at the entering collider's own object.
void Multiplier::OnTriggerEnter(engine::Collider& other) {
  engine::SceneObject& o = other.gameObject();
  if (auto* bullet = o.GetComponent<Bullet>()) bullet->Multiply(multiplyAmount);
  if (auto* crowd = o.GetComponent<Crowd>()) {
    Multiplier* twin = multiplierToDisable.get();
    // Switched off before the crowd grows, so the same crowd does not take both gates of the pair.
    if (twin) twin->Disable();
    crowd->Multiply(multiplyAmount);
    Flash();
    if (passSound) passSound->PlayPitched(PassPitch(multiplyAmount));
    // Taking x2 beside an x3 twin sends true, two equal gates send false, and a lone x1 sends
    // true.
    if (onCrowdPassed) onCrowdPassed->Invoke(twin ? twin->multiplyAmount > multiplyAmount : multiplyAmount <= 1);
  }
}

void Multiplier::Flash() {
  engine().Get<engine::Haptics>().LightImpact();
  if (engine::MeshRenderer* r = flashRenderer.get(); r && flashMaterial) {
    // Only a panel at rest shows its own material; saving during a flash would store the flash
    // material, and the panel would not change back.
    if (_flashLeft <= 0) _restMaterial = r->material.get();
    r->material.Reset(flashMaterial);
    _flashLeft = flashSeconds;
  }
  if (engine::TextLabel* label = multiplyAmountText.get(); label && !_punch.IsActive())
    _punch = engine().Get<engine::TweenManager>().PunchScale(label->transform(), {0.6f, 0.6f, 0.6f}, 0.4f, 6, 0.6f);
}

void Multiplier::OnUpdate() {
  if (_flashLeft <= 0) return;
  if ((_flashLeft -= engine().time().deltaTime) > 0) return;
  if (engine::MeshRenderer* r = flashRenderer.get()) r->material.Reset(_restMaterial);
}

float Multiplier::PassPitch(int factor) {
  // x2 plays at pitch 1, x5 at about 1.41 and x8 at 2, an octave up; x1 drops to about 0.89, and
  // x10 sounds like x8.
  return std::exp2(static_cast<float>(std::clamp(factor, 1, 8) - 2) / 6.f);
}

// ---------------------------------------------------------------------------------------------
// Destructible wall

void DestructibleWall::OnCreate() {
  _collider.Reset(gameObject().GetComponent<engine::Collider>());
  _impulseSource.Reset(gameObject().GetComponent<engine::ImpulseSource>());
  // Pieces on active objects only, in hierarchy order.
  if (engine::SceneObject* pieces = fracturedWall.get()) {
    std::vector<engine::SceneObject*> stack{pieces};
    while (!stack.empty()) {
      engine::SceneObject* o = stack.back();
      stack.pop_back();
      if (!o->activeInHierarchy()) continue;
      if (auto* rb = o->GetComponent<engine::Rigidbody>()) _rigidbodies.emplace_back(rb);
      if (auto* brick = o->GetComponent<engine::MeshRenderer>()) {
        _bricks.emplace_back(brick);
        _brickMaterials.push_back(brick->material.get());
      }
      // Pushed in reverse so that the first child is popped first, which keeps hierarchy order.
      for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(it->get());
    }
  }
  _currentHealth = maxHealth;
  UpdateHealthText();
}

void DestructibleWall::UpdateHealthText() {
  if (engine::TextLabel* label = healthText.get()) label->text = std::to_string(_currentHealth);
}

void DestructibleWall::TakeDamage() {
  _currentHealth -= 1;
  UpdateHealthText();
  // Only the hit that lands exactly on zero breaks the wall: with 3 points the third hit breaks
  // it, and a fourth goes to -1 and returns below, so the events are not raised again.
  if (_currentHealth == 0) return Break();
  if (_currentHealth < 0) return;  // already broken: the hit reached a wall no one sees
  if (hitSound) hitSound->Play();
  Flash(true);
  engine::Engine& e = engine();
  if (engine::TextLabel* label = healthText.get(); label && !_punch.IsActive())
    _punch = e.Get<engine::TweenManager>().PunchScale(label->transform(), {0.35f, 0.35f, 0.35f}, 0.18f, 4, 0.5f);
  // _lastPulse starts far in the past, so the first hit pulses at once.
  if (e.time().time - _lastPulse >= hapticInterval) {
    e.Get<engine::Haptics>().LightImpact();
    _lastPulse = e.time().time;
  }
}

void DestructibleWall::Flash(bool on) {
  if (!flashMaterial) return;
  _flashLeft = on ? flashSeconds : 0;
  // The wall's own materials were recorded in OnCreate, so a hit during a flash just restarts the
  // timer and cannot lose them.
  for (size_t i = 0; i < _bricks.size(); ++i)
    if (engine::MeshRenderer* r = _bricks[i].get()) r->material.Reset(on ? flashMaterial : _brickMaterials[i]);
}

void DestructibleWall::OnUpdate() {
  if (_flashLeft > 0 && (_flashLeft -= engine().time().deltaTime) <= 0) Flash(false);
}

void DestructibleWall::Break() {
  _broken = true;
  Flash(false);
  if (engine::ImpulseSource* s = _impulseSource.get()) s->GenerateImpulse();
  engine().Get<engine::Haptics>().LightImpact();
  if (breakSound) breakSound->Play();
  if (engine::Collider* c = _collider.get()) c->SetEnabled(false);
  if (engine::TextLabel* label = healthText.get()) label->gameObject().SetActive(false);
  engine::TweenManager& tweens = engine().Get<engine::TweenManager>();
  engine::Random& rnd = engine().random();
  const engine::Vector3 at = transform().position();
  for (auto& ref : _rigidbodies) {
    engine::Rigidbody* rb = ref.get();
    if (!rb) continue;
    // A kinematic body does not respond to forces, so this comes before the push.
    rb->SetIsKinematic(false);
    const float r = rnd.Range(-0.5f, 0.5f);
    // Applied at the wall's position rather than the piece's own centre, so pieces away from it
    // can also spin. A force of 100 gives 100 up, 100 along z and between -50 and 50 sideways.
    rb->AddForceAtPosition(ejectionForce * engine::Vector3(r, 1, 1), at, engine::ForceMode::Force);
    engine::SceneObject* piece = &rb->gameObject();
    // The piece waits a second, shrinks for another and is then destroyed; the callback holds a
    // Ref because the piece may already be gone by then.
    tweens.ScaleTo(piece->transform(), 0.f, 1.f).SetDelay(1.f).OnComplete([p = engine::Ref<engine::SceneObject>(piece)] {
      if (engine::SceneObject* o = p.get()) o->engine().Destroy(o);
    });
  }
  if (lastOfLevel && onLastWallDestroyed) onLastWallDestroyed->Raise();
  if (onBroken) onBroken->Raise();
}
