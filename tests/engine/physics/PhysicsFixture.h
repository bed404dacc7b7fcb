#pragma once
// A physics test world: one physics step per frame (dt 0.02), helpers that build boxes and balls,
// a component that runs code every physics step, and one that records contact events.
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/TestWorld.h"

namespace physics_test {

using engine::Vector3;

// Runs `fixed` every physics step (before the world steps).
class Driver : public engine::Component {
 public:
  std::function<void(Driver&)> fixed;
  void OnFixedUpdate() {
    if (fixed) fixed(*this);
  }
};

// Records "<object> trigger <other>" and "<object> collision <other>"; optional actions run inside.
class ContactProbe : public engine::Component {
 public:
  testing_support::Recorder* rec = nullptr;
  std::function<void(ContactProbe&, engine::Collider&)> onTrigger;
  std::function<void(ContactProbe&, const engine::Collision&)> onCollision;
  std::vector<engine::Collision> collisions;

  void OnTriggerEnter(engine::Collider& other) {
    if (rec) rec->Add(gameObject().name() + " trigger " + other.gameObject().name());
    if (onTrigger) onTrigger(*this, other);
  }
  void OnCollisionEnter(const engine::Collision& c) {
    if (rec) rec->Add(gameObject().name() + " collision " + c.gameObject().name());
    collisions.push_back(c);
    if (onCollision) onCollision(*this, c);
  }
};

class PhysicsWorldTest {
 public:
  PhysicsWorldTest() : world_(0.02f) { engine().time().fixedDeltaTime = 0.02f; }

  engine::Engine& engine() { return world_.engine(); }
  engine::PhysicsWorld& physics() { return engine().Get<engine::PhysicsWorld>(); }
  testing_support::TestWorld& world() { return world_; }
  testing_support::Recorder& rec() { return rec_; }
  void Step(int frames = 1) { world_.Step(frames); }

  engine::SceneObject* Object(const std::string& name, const Vector3& position, engine::SceneObject* parent = nullptr) {
    engine::SceneObject* o = world_.Create(name, parent);
    o->transform().SetPosition(position);
    return o;
  }
  engine::BoxCollider* Box(engine::SceneObject* o, const Vector3& size, bool trigger = false) {
    auto* b = o->AddComponent<engine::BoxCollider>();
    b->SetSize(size);
    b->SetIsTrigger(trigger);
    return b;
  }
  engine::SphereCollider* Sphere(engine::SceneObject* o, float radius) {
    auto* s = o->AddComponent<engine::SphereCollider>();
    s->SetRadius(radius);
    return s;
  }
  // A ball with a body; gravity as asked.
  engine::Rigidbody* Ball(const std::string& name, const Vector3& position, bool gravity = true, float radius = 0.25f) {
    engine::SceneObject* o = Object(name, position);
    Sphere(o, radius);
    auto* rb = o->AddComponent<engine::Rigidbody>();
    rb->SetUseGravity(gravity);
    return rb;
  }
  ContactProbe* Probe(engine::SceneObject* o) {
    auto* p = o->AddComponent<ContactProbe>();
    p->rec = &rec_;
    return p;
  }
  Driver* Drive(engine::SceneObject* o, std::function<void(Driver&)> fixed) {
    auto* d = o->AddComponent<Driver>();
    d->fixed = std::move(fixed);
    return d;
  }

 private:
  testing_support::TestWorld world_;
  testing_support::Recorder rec_;
};

}  // namespace physics_test
