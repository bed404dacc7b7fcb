// Bodies: velocity, forces and their modes, drag, gravity and kinematic switches, constraints,
// teleports, parents, pooling, and refused settings.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/physics/PhysicsFixture.h"

using engine::ForceMode;
using engine::Rigidbody;
using engine::RigidbodyConstraints;
using engine::SceneObject;
using engine::Vector3;
using physics_test::PhysicsWorldTest;

namespace {

// Plays short physics scenes and compares where bodies end up with figures worked out by hand. A
// test builds objects through the fixture, sets velocities, forces or switches, calls Step, then
// reads the body back; what is set takes its effect on motion in the next Step, so the order of
// calls matters. A step lasts 0.02 s, so 50 make a second. Driver callbacks stand in for game
// scripts that act on every step. The physics helpers come from a second base that is not itself a
// gtest fixture, so a test can also create a separate world as a plain local.
class Bodies : public ::testing::Test, public PhysicsWorldTest {};

TEST_F(Bodies, VelocitySetEveryStepKeepsAStraightLineWhileGravityPullsAnotherDown) {
  Rigidbody* flyer = Ball("flyer", {0, 5, 0}, /*gravity=*/false);
  Drive(&flyer->gameObject(), [flyer](auto&) { flyer->SetVelocity({0, 0, 20}); });
  Rigidbody* faller = Ball("faller", {3, 5, 0});
  Step(51);  // the flyer's first step comes with its first frame's start: 50 steps of flight
  EXPECT_NEAR(flyer->position().y, 5.f, 1e-4f);
  EXPECT_NEAR(flyer->position().x, 0.f, 1e-4f);
  EXPECT_NEAR(flyer->position().z, 20.f, 0.01f);
  // One second of free fall (51 steps): about g/2, semi-implicit steps fall a little further.
  EXPECT_NEAR(faller->position().y, 5.f - 0.5f * 9.81f * 1.02f * 1.02f, 0.25f);
  // Each of the 51 steps adds 9.81 * 0.02, so the speed is about 10.0 with almost no stepping
  // error and the tolerance can be tight. The fall needs a wider one: summed step by step it is
  // about 5.20, against 5.10 from the formula.
  EXPECT_NEAR(faller->velocity().y, -9.81f * 1.02f, 0.05f);
}

TEST_F(Bodies, DragDecaysSpeedExponentially) {
  Rigidbody* rb = Ball("b", {0, 0, 0}, false);
  rb->SetDrag(2);
  rb->SetVelocity({10, 0, 0});
  Step(50);  // one second
  // The expected speed is about 1.353. The tolerance is narrow enough to tell true exponential
  // decay from a plain factor of 1 - drag * dt per step, as 0.96 to the 50th power would leave
  // about 1.299.
  EXPECT_NEAR(rb->velocity().x, 10.f * std::exp(-2.f), 0.05f);
}

TEST_F(Bodies, BounceFallsTumblesAndSlows) {
  // Flying like a bullet: rotation frozen, no gravity, velocity set every step.
  Rigidbody* rb = Ball("bullet", {0, 3, 0}, false, 0.08f);
  rb->SetConstraints(RigidbodyConstraints::FreezeRotation);
  bool flying = true;
  // The callback captures the flag by reference, so clearing it later stops the velocity writes;
  // otherwise they would overwrite the effect of drag and gravity on every step.
  Drive(&rb->gameObject(), [&](auto&) {
    if (flying) rb->SetVelocity({0, 0, 20});
  });
  Rigidbody* twin = Ball("twin", {5, 3, 0}, true, 0.08f);  // falls freely, no drag
  Step(10);
  // The bounce: constraints lifted, gravity on, drag 2, one push and one twist.
  flying = false;
  rb->SetConstraints(RigidbodyConstraints::None);
  rb->SetUseGravity(true);
  rb->SetDrag(2);
  rb->AddForce({0.5f * 100, 0, -0.25f * 100});
  rb->AddTorque({0.5f, 0, -0.25f});
  // Both heights are taken at the same moment, because the twin has already been falling for ten
  // steps and only the drops from here on are comparable.
  const float y0 = rb->position().y, twinY0 = twin->position().y;
  const float speedAtBounce = glm::length(rb->velocity());
  Step(10);
  const Vector3 v1 = rb->velocity();
  EXPECT_LT(rb->position().y, y0 - 0.1f) << "falls";
  EXPECT_GT(glm::length(rb->angularVelocity()), 0.1f) << "tumbles";
  EXPECT_LT(glm::length(rb->velocity()), speedAtBounce) << "slows";
  // These 1.8 s at drag 2 leave about exp(-3.6), or 3%, of the sideways speed, well under the 10%
  // allowed. Two seconds after the bounce the fall has also nearly settled at 9.81 / 2, about 4.9.
  Step(90);
  const Vector3 v2 = rb->velocity();
  EXPECT_LT(std::hypot(v2.x, v2.z), 0.1f * std::hypot(v1.x, v1.z)) << "its sideways and forward speed dies out";
  EXPECT_NEAR(v2.y, -9.81f / 2, 0.6f) << "falls at about g / drag";
  EXPECT_LT(twin->velocity().y, -15.f) << "without drag it would fall much faster";
  EXPECT_GT(twinY0 - twin->position().y, 2 * (y0 - rb->position().y)) << "and fall much further";
}

TEST_F(Bodies, ForceModesChangeVelocityAsDocumented) {
  struct Case {
    ForceMode mode;
    float amount;  // on a body of mass 2; each gives a velocity change of 1 over one step
  };
  // With mass 2 and a 0.02 s step: 100 / 2 * 0.02 = 1 for Force, 50 * 0.02 = 1 for Acceleration,
  // which ignores mass, 2 / 2 = 1 for Impulse, and VelocityChange is applied as given.
  const Case cases[] = {{ForceMode::Force, 100}, {ForceMode::Acceleration, 50}, {ForceMode::Impulse, 2},
                        {ForceMode::VelocityChange, 1}};
  for (const Case& c : cases) {
    // A world of its own for each mode, so no body or leftover force carries over from the
    // previous case.
    PhysicsWorldTest t;
    Rigidbody* rb = t.Ball("b", {0, 0, 0}, false);
    rb->SetMass(2);
    t.Step();
    rb->AddForce({c.amount, 0, 0}, c.mode);
    t.Step();
    EXPECT_NEAR(rb->velocity().x, 1.f, 1e-3f) << static_cast<int>(c.mode);
    // A force still stored after its step would bring the speed to 2 here.
    t.Step();
    EXPECT_NEAR(rb->velocity().x, 1.f, 1e-3f) << "a force lasts one step only";
  }
}

TEST_F(Bodies, ForceAtAPositionOffTheCentreAlsoTurns) {
  Rigidbody* rb = Ball("b", {0, 0, 0}, false);
  Step();
  // The lever (0, 1, 0) crossed with the force (0, 0, 50) gives a torque of (50, 0, 0), hence the
  // spin about +x.
  rb->AddForceAtPosition({0, 0, 50}, {0, 1, 0});  // above the centre, pushing forward
  Step();
  EXPECT_GT(rb->velocity().z, 0.5f);
  EXPECT_GT(rb->angularVelocity().x, 0.5f) << "pitches forward about +x";
  const engine::Quaternion before = rb->rotation();
  Step(5);
  // The absolute value is needed because a quaternion and its negative are the same rotation.
  EXPECT_LT(std::abs(glm::dot(rb->rotation(), before)), 0.9999f) << "and turns";
  Rigidbody* centred = Ball("c", {5, 0, 0}, false);
  Step();
  // The position is in world space: (5, 0, 0) is this body's own centre, so the lever is zero.
  // Read as a local offset it would make the body spin.
  centred->AddForceAtPosition({0, 0, 50}, {5, 0, 0});
  Step();
  EXPECT_NEAR(glm::length(centred->angularVelocity()), 0.f, 1e-5f);
}

// A size set on a body in the world (a tweened scale) keeps its shape in place and changes its
// inertia: it turns under a push as a body made at that size does.
TEST_F(Bodies, ABodyScaledInPlaceTurnsLikeOneMadeAtItsNewSize) {
  Rigidbody* scaled = Ball("scaled", {0, 0, 0}, false);
  Rigidbody* made = Ball("made", {5, 0, 0}, false);
  made->gameObject().transform().SetLocalScale(Vector3(3));
  // Puts both bodies into the world, one at size 1 and the other already at 3, so that only the
  // first is resized in place.
  Step();
  scaled->gameObject().transform().SetLocalScale(Vector3(3));
  Step();
  for (Rigidbody* rb : {scaled, made}) rb->AddTorque({0, 0, 1}, ForceMode::Impulse);
  Step();
  // Rules out both bodies standing still, which would satisfy the comparison below. A sphere's
  // inertia grows with the square of its radius, so one left at the old size would spin nine times
  // as fast.
  EXPECT_GT(made->angularVelocity().z, 0.f);
  EXPECT_NEAR(scaled->angularVelocity().z, made->angularVelocity().z, 1e-4f * made->angularVelocity().z);
}

TEST_F(Bodies, ConstraintsFreezeAxes) {
  Rigidbody* rb = Ball("b", {0, 2, 0});
  rb->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
  rb->SetVelocity({1, 5, 0});
  // Read before any step, so the constraint must already show in the velocity and not just in the
  // motion.
  EXPECT_EQ(rb->velocity(), Vector3(1, 0, 0)) << "a frozen axis reads 0";
  rb->AddTorque({0, 0, 10}, ForceMode::Impulse);
  Step(25);
  EXPECT_NEAR(rb->position().y, 2.f, 1e-5f) << "gravity cannot move it along y";
  EXPECT_NEAR(rb->position().x, 0.5f, 1e-3f);
  EXPECT_NEAR(glm::length(rb->angularVelocity()), 0.f, 1e-5f);
}

TEST_F(Bodies, KinematicUntilReleasedThenFlungByAForceAtAPosition) {
  // A wall piece: held kinematic (gravity does nothing), then released with a push at the wall's
  // centre below it, so it flies forward and up and starts to spin.
  SceneObject* piece = Object("piece", {0.5f, 1, 0});
  Box(piece, {0.5f, 0.5f, 0.2f});
  auto* rb = piece->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  // Half a second of free fall would drop it by more than a metre, yet the position must match
  // exactly.
  Step(25);
  EXPECT_EQ(piece->transform().position(), Vector3(0.5f, 1, 0));
  // No step separates the release from the push, so the force has to take hold on a body that was
  // kinematic until this moment.
  rb->SetIsKinematic(false);
  rb->AddForceAtPosition(Vector3(0, 1, 1) * 200.f, {0, 0.5f, 0});
  Step();
  EXPECT_GT(rb->velocity().z, 1.f);
  EXPECT_GT(rb->velocity().y, 1.f);
  EXPECT_GT(glm::length(rb->angularVelocity()), 0.5f);
  // Another second of gravity takes about 9.8 off the upward speed, more than the push gave.
  Step(50);
  EXPECT_LT(rb->velocity().y, 0.f) << "and falls afterwards";
}

TEST_F(Bodies, PositionAndRotationWritesTeleportAndKeepTheVelocity) {
  Rigidbody* rb = Ball("b", {0, 0, 0}, false);
  rb->SetVelocity({0, 0, 5});
  Step(5);
  rb->SetPosition({10, 0, 0});
  rb->SetRotation(engine::math::FromEuler({0, 90, 0}));
  Step();
  EXPECT_NEAR(rb->position().x, 10.f, 1e-4f);
  // The body had reached z = 0.5 before the teleport put it back to 0; one step at speed 5 adds
  // 0.1. The new rotation does not turn the velocity, which is in world space.
  EXPECT_NEAR(rb->position().z, 0.1f, 1e-4f);
  EXPECT_NEAR(rb->rotation().y, engine::math::FromEuler({0, 90, 0}).y, 1e-4f);
  EXPECT_NEAR(rb->velocity().z, 5.f, 1e-4f);
}

TEST_F(Bodies, UnderAMovingParentABodyFollowsAndStillMeetsWhatIsInItsWay) {
  SceneObject* crowd = Object("crowd", {0, 0, 0});
  Drive(crowd, [](physics_test::Driver& d) { d.transform().Translate({0, 0, 0.1f}); });
  Rigidbody* member = Ball("member", {1, 0, 0}, false);
  member->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
  member->gameObject().transform().SetParent(&crowd->transform());
  physics_test::ContactProbe* probe = Probe(&member->gameObject());
  Step(11);  // 10 steps of the parent's motion
  EXPECT_NEAR(member->position().z, 1.f, 1e-4f);
  EXPECT_NEAR(member->position().x, 1.f, 1e-4f);
  // A local offset of zero shows that the parent carried the body, not a speed of its own.
  EXPECT_NEAR(member->gameObject().transform().localPosition().z, 0.f, 1e-4f);

  SceneObject* wall = Object("wall", {1, 0, 3});  // in the member's way only
  Box(wall, {1, 2, 1});
  // The crowd goes on to z = 4, past the wall's centre at 3, while the member has to stop in front
  // of it.
  Step(30);
  // Exactly one entry although the body stays pressed against the wall for many steps. The
  // assertion also ends the test before the first collision is read if none was recorded.
  ASSERT_EQ(rec().Count("member collision wall"), 1u);
  EXPECT_EQ(probe->collisions[0].gameObject().name(), "wall");
  EXPECT_LT(member->position().z, crowd->transform().position().z) << "held back by the wall";
}

TEST_F(Bodies, PooledObjectsAreReusedWithoutNewBulletObjects) {
  Rigidbody* rb = Ball("bullet", {0, 0, 0}, false);
  SceneObject& o = rb->gameObject();
  Step();
  // The baseline is taken after a step, once the body is in the world.
  const engine::PhysicsStats first = physics().stats();
  for (int i = 0; i < 50; ++i) {
    rb->SetVelocity({0, 0, 10});
    Step();
    o.SetActive(false);
    Step();
    // Deactivating takes the body out of the world but does not free it; the allocation count
    // after the loop confirms that.
    EXPECT_EQ(physics().stats().objectsInWorld, first.objectsInWorld - 1);
    o.transform().SetPosition({float(i), 0, 0});
    o.SetActive(true);
    // Checked before the next step: the speed of 10 from the previous use must already be gone, or
    // the reused body would drift from its new place.
    EXPECT_EQ(rb->velocity(), Vector3(0)) << "a reused body starts at rest";
    Step();
  }
  EXPECT_EQ(physics().stats().objectsAllocated, first.objectsAllocated);
  EXPECT_EQ(physics().stats().objectsInWorld, first.objectsInWorld);
  EXPECT_NEAR(o.transform().position().x, 49.f, 1e-4f) << "placed where it was reactivated";
  engine().Destroy(&o);
  // The counts are read after a step that follows Destroy, and only then must the allocation be
  // gone as well.
  Step();
  EXPECT_EQ(physics().stats().objectsAllocated, 0);
  EXPECT_EQ(physics().stats().objectsInWorld, 0);
}

TEST_F(Bodies, RefusedSettingsAreReportedWithTheObjectAndKeepTheOldValue) {
  // Must exist before the setters run, so that their messages are captured.
  engine::LogCapture log;
  Rigidbody* rb = Ball("crate", {0, 0, 0});
  rb->SetMass(0);
  rb->SetDrag(-1);
  auto* sphere = rb->gameObject().GetComponent<engine::SphereCollider>();
  sphere->SetRadius(-2);
  rb->gameObject().SetLayer(40);
  Step();
  // The values that Ball left in place: mass 1, no drag, radius 0.25.
  EXPECT_EQ(rb->mass(), 1.f);
  EXPECT_EQ(rb->drag(), 0.f);
  EXPECT_EQ(sphere->radius(), 0.25f);
  for (const char* message : {"Rigidbody on \"crate\": mass must be more than zero, got 0",
                              "Rigidbody on \"crate\": drag must be zero or more, got -1",
                              "Collider on \"crate\": radius must be more than zero, got -2",
                              "\"crate\" is on layer 40"})
    EXPECT_TRUE(log.Contains(message)) << message;
}

}  // namespace
