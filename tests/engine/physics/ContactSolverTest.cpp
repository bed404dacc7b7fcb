// The contact solver against Bullet's own: its rows on the same bodies must leave the same bits in
// every body and row (bodies that turn about every axis or one, that cannot turn, the fixed body;
// whichever limit a row meets), and a world stepped with it must move every body to the same bits.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/physics/BulletExtensions.h"

using engine::physics_detail::ContactSolver;

namespace {

// Bullet's scalar rows: a solver fresh from its constructor holds them.
struct BulletRows : btSequentialImpulseConstraintSolver {
  btSingleConstraintRowSolver generic() const { return m_resolveSingleConstraintRowGeneric; }
  btSingleConstraintRowSolver lowerLimit() const { return m_resolveSingleConstraintRowLowerLimit; }
  btSingleConstraintRowSolver penetration() const { return m_resolveSplitPenetrationImpulse; }
};

bool SameBits(const void* a, const void* b, std::size_t size) { return std::memcmp(a, b, size) == 0; }

enum class Kind { Turns, TurnsAboutY, CannotTurn, Fixed };

// A body's link to its Bullet body, only ever tested against null by the rows.
btRigidBody* const kSomeBody = reinterpret_cast<btRigidBody*>(alignof(btRigidBody) * 64);

btVector3 Random3(std::mt19937& rng, float scale) {
  std::uniform_real_distribution<float> d(-scale, scale);
  return {d(rng), d(rng), d(rng)};
}

void Fill(btSolverBody& body, Kind kind, std::mt19937& rng) {
  std::memset(static_cast<void*>(&body), 0, sizeof body);
  if (kind == Kind::Fixed) {  // as Bullet sets up the body of everything static
    body.m_originalBody = nullptr;
    body.m_angularFactor.setValue(1, 1, 1);
    body.m_linearFactor.setValue(1, 1, 1);
    return;
  }
  body.m_originalBody = kSomeBody;
  body.internalSetInvMass(btVector3(0.5f, 0.f, 0.5f));
  body.m_linearFactor.setValue(1, 0, 1);
  body.m_angularFactor = kind == Kind::Turns         ? btVector3(1, 1, 1)
                         : kind == Kind::TurnsAboutY ? btVector3(0, 1, 0)
                                                     : btVector3(0, 0, 0);
  body.m_deltaLinearVelocity = Random3(rng, 2);
  body.m_pushVelocity = Random3(rng, 2);
  if (kind != Kind::CannotTurn) {
    body.m_deltaAngularVelocity = Random3(rng, 2);
    body.m_turnVelocity = Random3(rng, 2);
  }
}

// The row's case: 0 wide limits; 1 a narrow band that the sum leaves above or below; 2 no
// penetration target; 3 a lever whose dot product with a zero change is a negative zero.
void Fill(btSolverConstraint& c, std::mt19937& rng, int variant) {
  std::memset(static_cast<void*>(&c), 0, sizeof c);
  std::uniform_real_distribution<float> d(-1, 1);
  c.m_contactNormal1 = Random3(rng, 1).normalized();
  c.m_contactNormal2 = -c.m_contactNormal1;
  c.m_relpos1CrossNormal = variant == 3 ? btVector3(-0.3f, -0.2f, -0.1f) : Random3(rng, 1);
  c.m_relpos2CrossNormal = Random3(rng, 1);
  c.m_angularComponentA = Random3(rng, 1);
  c.m_angularComponentB = Random3(rng, 1);
  c.m_jacDiagABInv = 0.5f + 0.5f * std::abs(d(rng));
  c.m_rhs = 4 * d(rng);
  c.m_rhsPenetration = variant == 2 ? 0.f : 4 * d(rng);
  c.m_cfm = 0.01f * std::abs(d(rng));
  c.m_appliedImpulse = d(rng);
  c.m_appliedPushImpulse = d(rng);
  c.m_lowerLimit = variant == 1 ? -0.05f : -1e3f;
  c.m_upperLimit = variant == 1 ? 0.05f : 1e3f;
}

TEST(ContactSolver, RowsLeaveTheSameBitsAsBullets) {
  const BulletRows bullet;
  struct RowPair {
    const char* name;
    btSingleConstraintRowSolver ours, theirs;
  };
  const RowPair rows[] = {{"generic", &ContactSolver::RowGeneric, bullet.generic()},
                          {"lower limit", &ContactSolver::RowLowerLimit, bullet.lowerLimit()},
                          {"penetration", &ContactSolver::RowPenetration, bullet.penetration()}};
  const Kind kinds[] = {Kind::Turns, Kind::TurnsAboutY, Kind::CannotTurn, Kind::Fixed};
  int lowered = 0, raised = 0;
  for (const RowPair& row : rows)
    for (Kind ka : kinds)
      for (Kind kb : kinds)
        for (int variant = 0; variant < 4; ++variant)
          for (unsigned seed = 1; seed <= 25; ++seed) {
            std::mt19937 rng(seed * 977u + static_cast<unsigned>(variant));
            btSolverBody a0, b0;
            btSolverConstraint c0;
            Fill(a0, ka, rng);
            Fill(b0, kb, rng);
            Fill(c0, rng, variant);
            // Copied byte for byte, padding too, so that the comparison below sees only the rows.
            btSolverBody a1, b1;
            btSolverConstraint c1;
            std::memcpy(static_cast<void*>(&a1), &a0, sizeof a0);
            std::memcpy(static_cast<void*>(&b1), &b0, sizeof b0);
            std::memcpy(static_cast<void*>(&c1), &c0, sizeof c0);
            // Several passes, as the solver's iterations make them, so a change left behind shows.
            for (int pass = 0; pass < 3; ++pass) {
              const btScalar theirs = row.theirs(a0, b0, c0);
              const btScalar ours = row.ours(a1, b1, c1);
              ASSERT_TRUE(SameBits(&theirs, &ours, sizeof ours)) << row.name << " seed " << seed << " pass " << pass;
            }
            const auto where = [&] {
              return ::testing::Message() << row.name << ", bodies " << int(ka) << "/" << int(kb) << ", case " << variant
                                          << ", seed " << seed;
            };
            ASSERT_TRUE(SameBits(&a0, &a1, sizeof a0)) << where();
            ASSERT_TRUE(SameBits(&b0, &b1, sizeof b0)) << where();
            ASSERT_TRUE(SameBits(&c0, &c1, sizeof c0)) << where();
            lowered += c0.m_appliedImpulse == c0.m_lowerLimit;
            raised += c0.m_appliedImpulse == c0.m_upperLimit;
          }
  // The cases reach both limits.
  EXPECT_GT(lowered, 0);
  EXPECT_GT(raised, 0);
}

// A Bullet world on the given solver: a floor, a crowd of upright capsules that cannot turn
// (pushed into each other and towards a wall), balls and boxes that can, falling among them, and,
// when asked, a hinge between two boxes (a joint: the solver's own iteration leaves those to
// Bullet's).
struct World {
  explicit World(std::unique_ptr<btConstraintSolver> s, bool withJoint)
      : dispatcher(&config), solver(std::move(s)), world(&dispatcher, &broadphase, solver.get(), &config) {
    world.setGravity({0, -9.81f, 0});
    Add(&floor, 0, btVector3(0, -1, 0));
    Add(&wall, 0, btVector3(0, 1, 6));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> jitter(-0.05f, 0.05f);
    for (int i = 0; i < 64; ++i) {
      btRigidBody* b = Add(&capsule, 1, btVector3((i % 8) * 0.45f + jitter(rng), 0.5f, (i / 8) * 0.45f + jitter(rng)));
      b->setAngularFactor(0);
      b->setLinearFactor({1, 0, 1});
      b->setDamping(0.5f, 0);
      b->setLinearVelocity({jitter(rng) * 10, 0, 2});
    }
    for (int i = 0; i < 12; ++i)
      Add(i % 2 ? static_cast<btCollisionShape*>(&ball) : &box, 0.5f, btVector3(i * 0.3f, 2 + i * 0.4f, 1.5f));
    if (withJoint) {
      btRigidBody* a = Add(&box, 1, btVector3(-2, 1, 0));
      btRigidBody* b = Add(&box, 1, btVector3(-2, 1, 0.6f));
      joint = std::make_unique<btHingeConstraint>(*a, *b, btVector3(0, 0, 0.3f), btVector3(0, 0, -0.3f), btVector3(1, 0, 0),
                                                  btVector3(1, 0, 0));
      world.addConstraint(joint.get());
    }
  }
  ~World() {
    if (joint) world.removeConstraint(joint.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }
  btRigidBody* Add(btCollisionShape* shape, float mass, const btVector3& at) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform.setOrigin(at);
    bodies.push_back(std::make_unique<btRigidBody>(info));
    world.addRigidBody(bodies.back().get());
    return bodies.back().get();
  }

  btBoxShape floor{btVector3(20, 1, 20)}, wall{btVector3(20, 2, 0.5f)}, box{btVector3(0.2f, 0.2f, 0.2f)};
  btCapsuleShape capsule{0.25f, 0.5f};
  btSphereShape ball{0.2f};
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  std::unique_ptr<btConstraintSolver> solver;
  btDiscreteDynamicsWorld world;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::unique_ptr<btHingeConstraint> joint;
};

TEST(ContactSolver, AWorldMovesToTheSameBitsAsOnBulletsSolver) {
  for (bool withJoint : {false, true}) {
    World bullet(std::make_unique<btSequentialImpulseConstraintSolver>(), withJoint);
    World ours(std::make_unique<ContactSolver>(), withJoint);
    for (int step = 0; step < 150; ++step) {
      bullet.world.stepSimulation(0.02f, 0, 0.02f);
      ours.world.stepSimulation(0.02f, 0, 0.02f);
      for (size_t i = 0; i < bullet.bodies.size(); ++i) {
        const btRigidBody& a = *bullet.bodies[i];
        const btRigidBody& b = *ours.bodies[i];
        ASSERT_TRUE(SameBits(&a.getWorldTransform(), &b.getWorldTransform(), sizeof(btTransform)) &&
                    SameBits(&a.getLinearVelocity(), &b.getLinearVelocity(), sizeof(btVector3)) &&
                    SameBits(&a.getAngularVelocity(), &b.getAngularVelocity(), sizeof(btVector3)))
            << "body " << i << " at step " << step << (withJoint ? ", with the joint" : "");
      }
    }
    // The scene is a crowd pressed together, not bodies at rest: contacts were solved.
    EXPECT_GT(ours.dispatcher.getNumManifolds(), 100);
  }
}

// Bullet's set-up chooses its rows on a change of solver mode: the solver's own must be in place
// for the iterations that follow it.
TEST(ContactSolver, ItsRowsAreThoseUsedAfterTheSetUp) {
  ContactSolver solver;
  btContactSolverInfo info;
  for (int mode : {info.m_solverMode, info.m_solverMode ^ SOLVER_SIMD}) {
    info.m_solverMode = mode;
    solver.solveGroupCacheFriendlySetup(nullptr, 0, nullptr, 0, nullptr, 0, info, nullptr);
    EXPECT_EQ(solver.getActiveConstraintRowSolverGeneric(), &ContactSolver::RowGeneric) << mode;
    EXPECT_EQ(solver.getActiveConstraintRowSolverLowerLimit(), &ContactSolver::RowLowerLimit) << mode;
  }
}

}  // namespace
