/*
 * Keeps a list of live particles and steps it once a frame: Simulate ages, moves and removes them,
 * then emits new ones, so a newborn is first moved in the next step. Two flags drive it: emitting_
 * means the cycle is running, while playing_ lasts until the final particle has died. Play and
 * Stop set these flags, and OnEnable and OnDisable tie the system to the RenderWorld.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderWorld.h"

namespace engine {

std::vector<ParticleSystem*> ParticleSystem::Children() const {
  std::vector<ParticleSystem*> all;
  gameObject().GetComponentsInChildren(all, true);
  // The search covers this system too; left in the list, it would be counted twice by
  // ParticleCountWithChildren.
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  return all;
}

void ParticleSystem::Play(bool withChildren) {
  // A system already emitting keeps its place in the cycle. One that was stopped starts over, with
  // its surviving particles left alone.
  if (!emitting_) {
    playing_ = emitting_ = true;
    time_ = 0;
    emitCarry_ = 0;
    delayLeft_ = std::max(0.f, startDelay);
  }
  if (withChildren)
    for (ParticleSystem* c : Children()) c->Play(false);
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  emitting_ = false;
  if (clear) particles_.clear();
  if (particles_.empty()) playing_ = false;
  if (withChildren)
    for (ParticleSystem* c : Children()) c->Stop(false, clear);
}

void ParticleSystem::Clear(bool withChildren) {
  particles_.clear();
  // Emission is untouched: a system still emitting goes on and fills up again.
  if (!emitting_) playing_ = false;
  if (withChildren)
    for (ParticleSystem* c : Children()) c->Clear(false);
}

int ParticleSystem::ParticleCountWithChildren() const {
  int n = particleCount();
  for (ParticleSystem* c : Children()) n += c->particleCount();
  return n;
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  if (emitting_ || !particles_.empty()) return true;
  if (withChildren)
    for (ParticleSystem* c : Children())
      if (c->emitting_ || !c->particles_.empty()) return true;
  return false;
}

float ParticleSystem::RandomIn(const FloatRange& r) {
  if (r.max == r.min) return r.min;
  // The ends may come in either order: {5, 2} draws between 2 and 5.
  return engine().random().Range(std::min(r.min, r.max), std::max(r.min, r.max));
}

void ParticleSystem::EmitOne() {
  // At the cap a birth is dropped, not put off until there is room.
  if (static_cast<int>(particles_.size()) >= std::max(0, maxParticles)) return;
  engine::Random& rng = engine().random();
  Vector3 offset{0, 0, 0}, dir{0, 1, 0};
  constexpr float kTwoPi = 6.2831853f;
  switch (shape) {
    case EmitShape::Point: break;
    case EmitShape::Cone: {
      // The square root spreads births evenly over the disc; without it they would crowd the
      // centre.
      const float a = rng.Value() * kTwoPi, r = shapeRadius * std::sqrt(rng.Value());
      offset = {std::cos(a) * r, 0, std::sin(a) * r};
      // Uniform over the cone's cap of directions.
      const float cosMax = std::cos(glm::radians(std::clamp(shapeAngle, 0.f, 180.f)));
      // Drawing the cosine evenly gives each equal area of the cap the same chance. At 90 degrees
      // cosMax is 0, which covers the upper half sphere.
      const float cosT = 1 - rng.Value() * (1 - cosMax), sinT = std::sqrt(std::max(0.f, 1 - cosT * cosT));
      const float b = rng.Value() * kTwoPi;
      dir = {std::cos(b) * sinT, cosT, std::sin(b) * sinT};
      break;
    }
    case EmitShape::Sphere: {
      const float z = rng.Range(-1.f, 1.f), a = rng.Value() * kTwoPi, s = std::sqrt(std::max(0.f, 1 - z * z));
      dir = {std::cos(a) * s, z, std::sin(a) * s};
      // The cube root fills the volume evenly: a draw of 0.125 lands at half the radius, the ball
      // that holds an eighth of the volume.
      offset = dir * (shapeRadius * std::cbrt(rng.Value()));
      break;
    }
  }
  Particle p;
  const float speed = RandomIn(startSpeed);
  if (simulationSpace == SimulationSpace::World) {
    // World particles are placed once, at birth, so moving the object later does not drag them
    // along.
    p.position = transform().TransformPoint(offset);
    p.velocity = transform().TransformDirection(dir) * speed;
  } else {
    p.position = offset;
    p.velocity = dir * speed;
  }
  p.lifetime = std::max(1e-3f, RandomIn(startLifetime));
  p.size = RandomIn(startSize);
  p.color = startPalette.empty() ? startColor
                                 : startPalette[static_cast<size_t>(rng.Range(0, static_cast<int>(startPalette.size())))];
  particles_.push_back(p);
}

void ParticleSystem::Emit(int count) {
  // Room for this emission in one allocation, growing by doubling up to the cap: a system that
  // bursts a few particles (a splash on each of hundreds of fallen members) holds a few, not the
  // cap's worth, and one that emits steadily reaches its size in a few steps and keeps it.
  const size_t cap = static_cast<size_t>(std::max(0, maxParticles));
  const size_t wanted = std::min(cap, particles_.size() + static_cast<size_t>(std::max(0, count)));
  // With room for 10 and 11 wanted, it reserves 20, or the cap if that is lower.
  if (particles_.capacity() < wanted) particles_.reserve(std::min(cap, std::max(wanted, 2 * particles_.capacity())));
  for (int i = 0; i < count; ++i) EmitOne();
  if (count > 0 && !particles_.empty()) playing_ = true;
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  // Age and move the live particles.
  Vector3 gravity = Vector3(0, -9.81f, 0) * gravityModifier;
  // Local velocities live in the object's frame, so world-down is turned into that frame, anew
  // each step as the object may rotate.
  if (simulationSpace == SimulationSpace::Local && gravityModifier != 0) gravity = transform().InverseTransformDirection(gravity);
  // Drag 2 over 0.1 s keeps 0.8 of the speed; the floor at 0 stops a long step from reversing it.
  const float keep = drag > 0 ? std::max(0.f, 1 - drag * dt) : 1.f;
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap and i stays put, so that one is handled next. Order in the
      // list is not kept.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position += p.velocity * dt;
    ++i;
  }

  // Emission over the cycle, bursts at their times, across loop boundaries.
  if (emitting_) {
    if (delayLeft_ > 0) {
      // Only the part of the step after the delay emits: 0.05 s left and a step of 0.08 leave
      // 0.03.
      delayLeft_ -= dt;
      if (delayLeft_ > 0) dt = 0;
      else dt = -delayLeft_;
    }
    const float cycle = std::max(duration, 0.01f);
    float from = time_, left = dt;
    while (emitting_ && left > 0) {
      // The step is cut at the cycle's end: with duration 1, time 0.9 and a step of 0.3, it covers
      // 0.9 to 1, then 0 to 0.2.
      const float to = std::min(cycle, from + left);
      if (to <= from) break;  // what is left is below float resolution
      // The end is excluded so no burst fires twice; one timed at or past the cycle's length never
      // fires.
      for (const Burst& b : bursts)
        if (b.time >= from && b.time < to) Emit(b.count);
      // Fractions carry over: 2.5 due emits 2 and keeps 0.5, so the next 2.5 emits 3.
      emitCarry_ += rateOverTime * (to - from);
      const int n = static_cast<int>(emitCarry_);
      emitCarry_ -= static_cast<float>(n);
      Emit(n);
      left -= to - from;
      from = to;
      if (from >= cycle) {
        if (looping) {
          from = 0;
        } else {
          emitting_ = false;
        }
      }
    }
    time_ = from;
  }
  if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::OnEnable() {
  engine().Get<RenderWorld>().particleSystems.Add(this);
  if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  engine().Get<RenderWorld>().particleSystems.Remove(this);
  // Particles are dropped at once, since a disabled system should not come back with old ones.
  Stop(false, true);
}

void ParticleSystem::OnUpdate() {
  if (!playing_ && particles_.empty()) return;
  Simulate(useUnscaledTime ? engine().time().unscaledDeltaTime : engine().time().deltaTime);
}

}  // namespace engine
