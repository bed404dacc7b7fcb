#pragma once
// Particle effects: bursts and emission over time, lifetime, speed, gravity, size and colour over
// life, simulated in world or local space. Simulation runs every frame on scaled time whether or
// not anything is drawn (headless runs count particles the same). Systems on descendant objects
// are child effects: Play, Stop and Clear reach them too, and the count can include them.
//
// Shapes emit around the object's up axis (+y): a cone of `shapeAngle` degrees from a disc of
// `shapeRadius`, or a sphere of `shapeRadius` in every direction.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"

namespace engine {

enum class SimulationSpace { Local, World };
enum class EmitShape { Point, Cone, Sphere };

struct FloatRange {
  float min = 0, max = 0;  // a random value between the two at each birth
};

class ParticleSystem : public Component {
 public:
  struct Burst {
    float time = 0;  // seconds into each cycle
    int count = 10;
  };
  struct Particle {
    Vector3 position, velocity;  // in the simulation space
    float age = 0, lifetime = 1, size = 1;
    Color color;
  };

  // Main settings.
  float duration = 1;  // one cycle of emission, seconds
  bool looping = true;
  bool playOnAwake = true;  // play each time the object becomes active
  float startDelay = 0;
  FloatRange startLifetime{1, 1};
  FloatRange startSpeed{3, 3};
  FloatRange startSize{0.2f, 0.2f};
  Color startColor = Color::White();
  std::vector<Color> startPalette;  // when set, each particle takes one of these instead
  float gravityModifier = 0;        // times 9.81 down, in world space
  float drag = 0;                   // fraction of speed lost per second
  SimulationSpace simulationSpace = SimulationSpace::Local;
  int maxParticles = 1000;
  bool useUnscaledTime = false;

  // Emission.
  float rateOverTime = 10;  // particles per second while emitting
  std::vector<Burst> bursts;

  // Shape.
  EmitShape shape = EmitShape::Cone;
  float shapeAngle = 25;
  float shapeRadius = 0;

  // Over the particle's life, multipliers from birth to death.
  Vector2 sizeOverLifetime{1, 1};  // x at birth, y at death (not a random range: it may shrink)
  Color colorAtBirth = Color::White(), colorAtDeath = Color::White();

  Ref<Material> material;  // none: the render world's default particle material

  // Starts emitting (restarting the cycle) unless it is emitting already. Without an argument,
  // child effects too (the argument-less forms are the ones content calls).
  void Play() { Play(true); }
  void Play(bool withChildren);
  // Stops emitting; live particles finish their lives unless `clear`.
  void Stop() { Stop(true, false); }
  void Stop(bool withChildren, bool clear = false);
  // Removes every live particle.
  void Clear() { Clear(true); }
  void Clear(bool withChildren);
  // Emits `count` particles now, playing or not.
  void Emit(int count);
  // Advances the simulation by `seconds` (OnUpdate calls it with the frame time).
  void Simulate(float seconds);

  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Live particles of this system and of its child effects.
  int ParticleCountWithChildren() const;
  bool IsAlive(bool withChildren = true) const;
  const std::vector<Particle>& particles() const { return particles_; }

  void OnEnable();
  void OnDisable();
  void OnUpdate();

 private:
  friend struct RenderSlot;
  // This system's child effects (systems on descendant objects), not itself.
  std::vector<ParticleSystem*> Children() const;
  void EmitOne();
  float RandomIn(const FloatRange& r);

  std::vector<Particle> particles_;
  float time_ = 0, delayLeft_ = 0, emitCarry_ = 0;
  bool playing_ = false, emitting_ = false;
  int renderSlot_ = -1;
};

}  // namespace engine
