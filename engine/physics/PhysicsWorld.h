#pragma once
// The physics world: Bullet behind the engine's bodies and colliders, stepped once per fixed step.
//
// One physics step (OnPhysicsStep, after every component's OnFixedUpdate):
//   1. bodies and colliders enabled, disabled or changed since the last step join or leave Bullet;
//   2. transforms changed by code (a moving parent, a teleport, a moved static collider) are
//      pushed into Bullet: dynamic bodies are teleported, kinematic ones moved (pushing bodies);
//   3. Bullet steps once by the fixed step;
//   4. dynamic bodies write their placement back to their transforms;
//   5. the pairs touching now are compared with those of the last step, and every new pair is
//      dispatched, after the step, to the components on each collider's own object. Handlers may
//      destroy, disable, enable or spawn objects: events of colliders switched off since (or of
//      destroyed objects) are skipped, and what they enable joins at the next step.
//
// The runtime adds it to every engine, with the settings of the engine's definition.
#include <cstdint>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;
namespace physics_detail {
struct Actor;
}

enum class Broadphase : std::uint8_t {
  Dbvt,       // dynamic AABB trees: the default, good when many things move
  AxisSweep,  // sweep and prune on 32-bit axes, for worlds within `worldBounds`
};

struct PhysicsSettings {
  Vector3 gravity{0, -9.81f, 0};
  int solverIterations = 10;
  bool allowSleeping = true;  // dynamic bodies at rest stop being simulated until disturbed
  Broadphase broadphase = Broadphase::Dbvt;
  // Dbvt: how many steps of its last motion a moving box's tree volume looks ahead (fewer tree
  // updates, more candidate pairs).
  float velocityPrediction = 3.f;
  float worldBounds = 2000.f;  // AxisSweep: half size of the swept cube
  int maxObjects = 1 << 16;    // AxisSweep: Bullet objects it can hold
  bool deferredCollide = false;  // Dbvt: find new pairs once per step rather than per moved box
  // Contacts (and the pair algorithms behind them) Bullet keeps in pools made up front, all of
  // whose memory is touched at start: beyond it they come from the heap one by one.
  int contactPool = 4096;
  // Dbvt: a dynamic sphere flying straight (no gravity, forces, drag or spin) with nothing solid
  // it may touch near it leaves Bullet until something is: the world moves it and tests its
  // triggers with the same results and events, for much less work.
  bool freeFlight = true;
  // Dbvt: how many dynamic bodies of its own layer a dynamic body is tested against at once (0 for
  // no limit); a further such pair waits, passing through, until one of the body's pairs ends. A
  // crowd spawned on one spot overlaps itself all at once: testing and solving every pair of it
  // (n² of them) froze a step for 170 ms and took 70 MB when 300 members joined 100, and a second
  // and 430 MB when 750 joined 250. A body in a packed crowd is near eight or so; with 32 a burst
  // of members spreads out about as fast as with no limit.
  int sameLayerPartners = 32;
  // Threads for the step's parts that can be shared (the tests of flying bodies, moving them,
  // and Bullet's contact tests of every pair), counting the calling thread. Every callback still
  // runs on the calling thread, and the results are the same, bit for bit, for any count.
  int threads = 1;
  // Contacts between dynamic capsules that cannot turn (a crowd's members) found by a closed form,
  // one a pair, and solved beside Bullet's rows without their turning half; off, Bullet's own
  // capsule test and manifolds serve them.
  bool crowdContacts = true;
};

struct PhysicsStats {
  int objectsInWorld = 0;     // Bullet objects now simulated (bodies, static shapes, triggers)
  int objectsAllocated = 0;   // Bullet objects alive, in the world or parked on disabled objects
  int touchingPairs = 0;      // collider pairs touching after the last step
  int flying = 0;             // of the objects in the world, bodies flying free (freeFlight)
  int broadphasePairs = 0;    // pairs whose bounds overlap, each tested every step
  int manifolds = 0;          // of those, pairs Bullet keeps contact points for
  int waitingPairs = 0;       // of those, pairs held back by a body's budget (sameLayerPartners)
};

class PhysicsWorld : public EngineSystem {
 public:
  static constexpr int kLayerCount = 32;

  explicit PhysicsWorld(const PhysicsSettings& settings = {});
  ~PhysicsWorld() override;


  void SetGravity(const Vector3& g);

  // Layer matrix: all layers touch each other until told otherwise. Symmetric.
  void SetLayersTouch(int layerA, int layerB, bool touch);
  bool LayersTouch(int layerA, int layerB) const;

  PhysicsStats stats() const;

  void OnPhysicsStep(float fixedDeltaTime) override;

 private:
  friend class Collider;
  friend class Rigidbody;
  struct Impl;

  void Attach(Collider& c);
  void Detach(Collider& c);
  void Release(Collider& c);
  void Attach(Rigidbody& b);
  void Detach(Rigidbody& b);
  void Release(Rigidbody& b);
  // Takes the object out of Bullet now and rebuilds it at the next step.
  void Invalidate(physics_detail::Actor& actor);
  void ApplyBodySettings(physics_detail::Actor& actor);
  // A body flying packed keeps part of its state outside its Bullet body: Unpack writes it back
  // before code reads or changes the Bullet body; velocity goes through the two below.
  void Unpack(physics_detail::Actor& actor);
  Vector3 VelocityOf(const physics_detail::Actor& actor) const;
  bool SetFlightVelocity(physics_detail::Actor& actor, const Vector3& v);  // false: not handled

  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
