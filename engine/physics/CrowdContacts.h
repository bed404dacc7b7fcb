#pragma once
// The contacts between a crowd's members, found and solved outside Bullet's generic pipeline.
//
// A member is a dynamic capsule that cannot turn (frozen rotation), usually moving in a plane.
// Bullet would give each touching pair of them a persistent manifold of up to four points, found
// by its general capsule test, and three rows of 3-D work a point in its solver: for bodies that
// never turn, the contact's position on them does not matter and one point a pair says all a
// manifold would. Here a pair of members gets one contact a step, from the closed form for the
// two capsules' axes, kept in a plain list; the solver (ContactSolver) adds a normal, a friction
// and a penetration row for each beside Bullet's own, with the same constants (error reduction,
// split impulse, warm starting by the pair's last impulse, combined friction and restitution).
//
// The pair stays Bullet's in every other way: its broadphase pair, the island it joins, when it is
// tested (never between two sleeping bodies), the contact-breaking distance. A pair whose bodies
// stop qualifying (one starts to turn, becomes kinematic or stops responding), and a capsule that
// is part of a compound body, are handed to Bullet's own test, the first until they qualify again.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

// Reads the solver's bodies and the companion ids Bullet's solver sets up.
static_assert(BT_BULLET_VERSION == 324, "written against Bullet 3.24's internals: review CrowdContacts.h");

namespace engine {
class Collider;
}

namespace engine::physics_detail {

class CrowdPairAlgorithm;

// One member-member contact of this step.
struct CrowdContact {
  btRigidBody* a;  // the pair's first body (Bullet's body 0)
  btRigidBody* b;
  CrowdPairAlgorithm* pair;
  btVector3 normalOnB;  // from b towards a
  btScalar distance;    // negative when they overlap
  btScalar friction;    // combined as Bullet combines them
  btScalar restitution;
};

// Whether any axis of an angular factor is other than a zero of either sign, read as bits: three
// float comparisons cost about what the solver's angular half they spare does.
inline bool Turns(const btVector3& angularFactor) {
  std::uint64_t xy;
  std::uint32_t z;
  std::memcpy(&xy, &angularFactor.m_floats[0], sizeof xy);
  std::memcpy(&z, &angularFactor.m_floats[2], sizeof z);
  return ((xy | z) & 0x7fffffff7fffffffull) != 0;
}

// Whether a Bullet object takes part as a member: a dynamic body that responds to contacts and
// cannot turn about any axis.
inline bool IsCrowdBody(const btCollisionObject* o) {
  if (o->getCollisionFlags() & (btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK))
    return false;
  const btRigidBody* rb = btRigidBody::upcast(o);
  return rb && rb->getInvMass() > 0 && !Turns(rb->getAngularFactor());
}

// The crowd's contacts: this step's list and the pairs touching now (kept across steps, as a
// manifold keeps its points while its bodies sleep, so touching pairs are not told they touched
// anew when they wake).
class CrowdContacts {
 public:
  std::vector<CrowdContact> step;  // this step's, in the order of the pairs
  std::vector<CrowdPairAlgorithm*> touching;
  // With the pairs' tests shared out, each part's contacts go to its own list, joined in order.
  static inline thread_local std::vector<CrowdContact>* partSink = nullptr;
  std::vector<CrowdContact>& Sink() { return partSink ? *partSink : step; }

  // After the tests: lists pairs that began touching and drops those that stopped.
  inline void Settle();
  inline void Forget(CrowdPairAlgorithm* pair);

  // -- the solver's rows, for the bodies of one group (ContactSolver) --
  struct Row {
    int a, b;  // solver bodies
    btVector3 normal, toA, toB;  // toA, toB: a unit impulse's change to each body's velocity
    btVector3 tangent, tangentToA, tangentToB;
    btScalar jacobianInverse, rhs, rhsPenetration, cfm, applied, appliedPush;
    btScalar tangentJacobianInverse, tangentRhs, friction, tangentApplied;
    CrowdPairAlgorithm* pair;
  };
  std::vector<Row> rows;
  // The rows of the contacts whose islands are in this group (`objects`, Bullet's bodies of it).
  inline void Setup(btSolverBody* bodies, btCollisionObject* const* objects, int count, const btContactSolverInfo& info);
  btScalar SolveNormals(btSolverBody* bodies) { return SolveNormalRows<false>(bodies); }
  inline btScalar SolveFrictions(btSolverBody* bodies);
  btScalar SolvePenetrations(btSolverBody* bodies) { return SolveNormalRows<true>(bodies); }
  inline void Finish();  // keeps each pair's impulses for the next step's warm start

 private:
  template <bool kPush>
  btScalar SolveNormalRows(btSolverBody* bodies);

  // This step's contacts by island, made at its first group: Bullet solves islands in groups (a
  // group closes once it holds more than 128 manifolds and joints; a member pair has none), each
  // group until its rows stop changing, and a group sets up only its own islands' contacts.
  // Within an island they keep the list's order; rows of separate islands share no body, so their
  // order between islands changes nothing.
  struct Island {
    int tag, begin, end;  // Bullet's island tag; the island's contacts in byIsland_
    bool done;            // its group has been set up
  };
  inline void IndexIslands();
  std::vector<std::pair<int, int>> byIsland_;  // (island tag, index in step), sorted
  std::vector<Island> islands_;
  bool indexed_ = false;
};

// Bullet's algorithm slot of a member pair: finds its contact and keeps what outlives the step.
class CrowdPairAlgorithm : public btCollisionAlgorithm {
 public:
  CrowdPairAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0,
                     const btCollisionObjectWrapper* w1, CrowdContacts& owner, btCollisionAlgorithmCreateFunc& bullets)
      : btCollisionAlgorithm(ci), owner_(owner), bullets_(bullets), body0_(w0->getCollisionObject()),
        body1_(w1->getCollisionObject()) {
    // Bullet's manifold takes the smaller of the shapes' breaking distances when it is made.
    threshold_ = btMin(w0->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
                       w1->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold));
  }
  ~CrowdPairAlgorithm() override {
    DropFallback();
    owner_.Forget(this);
  }

  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                        const btDispatcherInfo& info, btManifoldResult* result) override {
    // A capsule inside a compound body comes with its own shape and placement: Bullet's test takes it.
    const btCollisionObject* o0 = w0->getCollisionObject();
    const btCollisionObject* o1 = w1->getCollisionObject();
    const bool whole = w0->getCollisionShape() == o0->getCollisionShape() &&
                       w1->getCollisionShape() == o1->getCollisionShape();
    if (whole && Touch(o0, o1)) return;
    if (!whole) Separate();
    if (!fallback_) {
      btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 0);
      ci.m_manifold = nullptr;  // the constructor leaves it unset; Bullet's test makes its own
      fallback_ = bullets_.CreateCollisionAlgorithm(ci, w0, w1);
    }
    fallback_->processCollision(w0, w1, info, result);
  }

  // The pair's test when both bodies are members, each a capsule of its own (the dispatcher calls
  // it directly, without the wrappers and result Bullet's tests take); false when they are not,
  // and the pair is then Bullet's.
  bool Touch(const btCollisionObject* o0, const btCollisionObject* o1) {
    if (!IsCrowdBody(o0) || !IsCrowdBody(o1)) {
      Separate();
      return false;
    }
    DropFallback();
    const auto* s0 = static_cast<const btCapsuleShape*>(o0->getCollisionShape());
    const auto* s1 = static_cast<const btCapsuleShape*>(o1->getCollisionShape());
    const btTransform& t0 = o0->getWorldTransform();
    const btTransform& t1 = o1->getWorldTransform();
    btVector3 normalOnB, pointOnB;
    const btScalar distance = Closest(t0.getOrigin(), t0.getBasis().getColumn(s0->getUpAxis()), s0->getHalfHeight(),
                                      s0->getRadius(), t1.getOrigin(), t1.getBasis().getColumn(s1->getUpAxis()),
                                      s1->getHalfHeight(), s1->getRadius(), normalOnB, pointOnB);
    if (!(distance < threshold_)) {
      Separate();
      return true;
    }
    touching_ = true;
    normalOnB_ = normalOnB;
    pointOnB_ = pointOnB;
    btScalar friction = o0->getFriction() * o1->getFriction();
    friction = btClamped(friction, btScalar(-10), btScalar(10));
    owner_.Sink().push_back({const_cast<btRigidBody*>(btRigidBody::upcast(o0)),
                             const_cast<btRigidBody*>(btRigidBody::upcast(o1)), this, normalOnB, distance, friction,
                             o0->getRestitution() * o1->getRestitution()});
    return true;
  }
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }
  void getAllContactManifolds(btManifoldArray& out) override {
    if (fallback_) fallback_->getAllContactManifolds(out);
  }

  // The closest points of two capsules (centre, unit axis, half length of the axis, radius): the
  // distance between their surfaces, the normal on the second towards the first and the point on
  // the second's surface. Axes that cross in the same spot take a normal across the first's axis.
  static btScalar Closest(const btVector3& c0, const btVector3& u0, btScalar h0, btScalar r0, const btVector3& c1,
                          const btVector3& u1, btScalar h1, btScalar r1, btVector3& normalOnB, btVector3& pointOnB) {
    const btVector3 d = c1 - c0;
    const btScalar u01 = u0.dot(u1), du0 = u0.dot(d), du1 = u1.dot(d);
    const btScalar denominator = 1 - u01 * u01;
    btScalar s0 = denominator == 0 ? btScalar(0) : btClamped((du0 - u01 * du1) / denominator, -h0, h0);
    btScalar s1 = s0 * u01 - du1;
    if (s1 < -h1 || s1 > h1) {
      s1 = btClamped(s1, -h1, h1);
      s0 = btClamped(s1 * u01 + du0, -h0, h0);
    }
    const btVector3 between = d + u1 * s1 - u0 * s0;  // from the first's axis to the second's
    const btScalar length2 = between.length2();
    if (length2 <= SIMD_EPSILON * SIMD_EPSILON) {
      btVector3 other;
      btPlaneSpace1(u0, normalOnB, other);
    } else {
      normalOnB = between * (-1 / btSqrt(length2));
    }
    pointOnB = c1 + u1 * s1 + normalOnB * r1;
    return btSqrt(length2) - r0 - r1;
  }

  const btCollisionObject* body0() const { return body0_; }
  const btCollisionObject* body1() const { return body1_; }
  const btVector3& normalOnB() const { return normalOnB_; }
  const btVector3& pointOnB() const { return pointOnB_; }

  // The world's record of the pair's colliders, made when it first touches: they stay for the
  // algorithm's life (a collider that comes or goes takes its body out of the world, and its pairs).
  struct Colliders {
    std::uint64_t key = 0;  // 0 until made
    Collider* a = nullptr;
    Collider* b = nullptr;
    bool aIsBody0 = false;
  };
  Colliders colliders;

 private:
  friend class CrowdContacts;
  void Separate() {
    touching_ = false;
    impulse_ = tangentImpulse_ = 0;
  }
  void DropFallback() {
    if (!fallback_) return;
    fallback_->~btCollisionAlgorithm();
    m_dispatcher->freeCollisionAlgorithm(fallback_);
    fallback_ = nullptr;
  }

  CrowdContacts& owner_;
  btCollisionAlgorithmCreateFunc& bullets_;  // Bullet's own test for this pair of shapes
  btCollisionAlgorithm* fallback_ = nullptr;
  const btCollisionObject* body0_;
  const btCollisionObject* body1_;
  btVector3 normalOnB_{0, 0, 0}, pointOnB_{0, 0, 0};  // of its last contact
  btScalar threshold_;
  btScalar impulse_ = 0, tangentImpulse_ = 0;  // its last step's, for warm starting
  int touchingIndex_ = -1;  // in the owner's list of touching pairs
  bool touching_ = false;
};

// Makes the member pairs' algorithms: capsule against capsule.
struct CrowdPairCreateFunc : btCollisionAlgorithmCreateFunc {
  CrowdContacts* owner = nullptr;
  btCollisionAlgorithmCreateFunc* bullets = nullptr;
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* w0,
                                                 const btCollisionObjectWrapper* w1) override {
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CrowdPairAlgorithm));
    return new (memory) CrowdPairAlgorithm(ci, w0, w1, *owner, *bullets);
  }
};

// ---------------------------------------------------------------------------------------------

inline void CrowdContacts::Settle() {
  indexed_ = false;  // a new list: its islands are indexed at the solver's first group
  for (const CrowdContact& c : step) {
    CrowdPairAlgorithm* p = c.pair;
    if (p->touchingIndex_ >= 0) continue;
    p->touchingIndex_ = static_cast<int>(touching.size());
    touching.push_back(p);
  }
  for (size_t i = 0; i < touching.size();) {
    if (touching[i]->touching_) {
      ++i;
      continue;
    }
    Forget(touching[i]);
  }
}

inline void CrowdContacts::Forget(CrowdPairAlgorithm* pair) {
  const int i = pair->touchingIndex_;
  if (i < 0) return;
  pair->touchingIndex_ = -1;
  CrowdPairAlgorithm* last = touching.back();
  touching.pop_back();
  if (last == pair) return;
  touching[static_cast<size_t>(i)] = last;
  last->touchingIndex_ = i;
}

inline void CrowdContacts::IndexIslands() {
  indexed_ = true;
  byIsland_.clear();
  islands_.clear();
  const int count = static_cast<int>(step.size());
  for (int i = 0; i < count; ++i) byIsland_.emplace_back(step[static_cast<size_t>(i)].a->getIslandTag(), i);
  // Mostly every contact is of one island (one blob), so already in order: no sorting then.
  if (!std::is_sorted(byIsland_.begin(), byIsland_.end())) std::sort(byIsland_.begin(), byIsland_.end());
  for (int i = 0; i < count; ++i) {
    const int tag = byIsland_[static_cast<size_t>(i)].first;
    if (islands_.empty() || islands_.back().tag != tag) islands_.push_back({tag, i, i, false});
    islands_.back().end = i + 1;
  }
}

// Bullet's contact set-up (its normal row, one friction row along the sliding direction, split
// impulse for deep overlaps, warm starting) for bodies that do not turn.
inline void CrowdContacts::Setup(btSolverBody* bodies, btCollisionObject* const* objects, int count,
                                 const btContactSolverInfo& info) {
  rows.clear();
  if (!indexed_) IndexIslands();
  if (islands_.empty()) return;
  const btScalar invStep = 1 / info.m_timeStep;
  const btScalar cfm = info.m_globalCfm * invStep;
  const bool warm = info.m_solverMode & SOLVER_USE_WARMSTARTING;
  auto setUp = [&](const CrowdContact& c) {
    // Both bodies of an island in the group have solver bodies; this guards the index.
    const int ia = c.a->getCompanionId(), ib = c.b->getCompanionId();
    if (ia < 0 || ib < 0) return;
    btSolverBody& A = bodies[ia];
    btSolverBody& B = bodies[ib];
    Row& r = rows.emplace_back();
    r.a = ia;
    r.b = ib;
    r.pair = c.pair;
    const btVector3& n = c.normalOnB;
    r.normal = n;
    r.toA = n * A.internalGetInvMass() * A.m_linearFactor;
    r.toB = -n * B.internalGetInvMass() * B.m_linearFactor;
    const btScalar masses = c.a->getInvMass() + c.b->getInvMass();
    r.jacobianInverse = info.m_sor / (masses + cfm);
    r.cfm = cfm * r.jacobianInverse;

    const btVector3 velocity = A.m_linearVelocity + A.m_externalForceImpulse - B.m_linearVelocity -
                               B.m_externalForceImpulse;
    const btScalar normalSpeed = n.dot(velocity);
    const btScalar approach = n.dot(A.m_linearVelocity - B.m_linearVelocity);
    btScalar restitution = 0;
    if (btFabs(approach) >= info.m_restitutionVelocityThreshold) restitution = btMax(btScalar(0), c.restitution * -approach);
    const btScalar penetration = c.distance + info.m_linearSlop;
    btScalar velocityError = restitution - normalSpeed, positionalError = 0;
    const bool split = info.m_splitImpulse && penetration <= info.m_splitImpulsePenetrationThreshold;
    if (penetration > 0)
      velocityError -= penetration * invStep;
    else
      positionalError = -penetration * info.m_erp2 * invStep;
    const btScalar velocityImpulse = velocityError * r.jacobianInverse;
    const btScalar positionalImpulse = positionalError * r.jacobianInverse;
    r.rhs = split ? velocityImpulse : velocityImpulse + positionalImpulse;
    r.rhsPenetration = split ? positionalImpulse : 0;
    r.applied = warm ? c.pair->impulse_ * info.m_warmstartingFactor : 0;
    r.appliedPush = 0;
    A.m_deltaLinearVelocity += r.toA * r.applied;
    B.m_deltaLinearVelocity += r.toB * r.applied;

    // Friction along the sliding direction, or any direction across the normal when there is none.
    btVector3 tangent = velocity - n * normalSpeed;
    const btScalar slide2 = tangent.length2();
    if (slide2 > SIMD_EPSILON) {
      tangent *= 1 / btSqrt(slide2);
    } else {
      btVector3 other;
      btPlaneSpace1(n, tangent, other);
    }
    r.tangent = tangent;
    r.tangentToA = tangent * A.internalGetInvMass() * A.m_linearFactor;
    r.tangentToB = -tangent * B.internalGetInvMass() * B.m_linearFactor;
    r.tangentJacobianInverse = info.m_sor / masses;
    r.tangentRhs = -tangent.dot(velocity) * r.tangentJacobianInverse;
    r.friction = c.friction;
    r.tangentApplied = warm ? c.pair->tangentImpulse_ * info.m_warmstartingFactor : 0;
    A.m_deltaLinearVelocity += r.tangentToA * r.tangentApplied;
    B.m_deltaLinearVelocity += r.tangentToB * r.tangentApplied;
  };
  // The group's bodies come island by island.
  int last = -1;
  for (int i = 0; i < count; ++i) {
    const int tag = objects[i]->getIslandTag();
    if (tag < 0 || tag == last) continue;
    last = tag;
    auto it = std::lower_bound(islands_.begin(), islands_.end(), tag,
                               [](const Island& island, int t) { return island.tag < t; });
    if (it == islands_.end() || it->tag != tag || it->done) continue;
    it->done = true;
    for (int k = it->begin; k < it->end; ++k) {
      const int contact = byIsland_[static_cast<size_t>(k)].second;
      setUp(step[static_cast<size_t>(contact)]);
    }
  }
}

// A normal row works on the bodies' velocities towards its target; a penetration row (split
// impulse) on their separate push velocities, and only when it has a target.
template <bool kPush>
btScalar CrowdContacts::SolveNormalRows(btSolverBody* bodies) {
  btScalar largest = 0;
  for (Row& r : rows) {
    const btScalar target = kPush ? r.rhsPenetration : r.rhs;
    if (kPush && !target) continue;
    btScalar& applied = kPush ? r.appliedPush : r.applied;
    btVector3& va = kPush ? bodies[r.a].m_pushVelocity : bodies[r.a].m_deltaLinearVelocity;
    btVector3& vb = kPush ? bodies[r.b].m_pushVelocity : bodies[r.b].m_deltaLinearVelocity;
    btScalar delta = target - applied * r.cfm - r.jacobianInverse * (r.normal.dot(va) - r.normal.dot(vb));
    const btScalar sum = applied + delta;
    if (sum < 0) {
      delta = -applied;
      applied = 0;
    } else {
      applied = sum;
    }
    va += r.toA * delta;
    vb += r.toB * delta;
    const btScalar change = delta / r.jacobianInverse;
    largest = btMax(largest, change * change);
  }
  return largest;
}

inline btScalar CrowdContacts::SolveFrictions(btSolverBody* bodies) {
  btScalar largest = 0;
  for (Row& r : rows) {
    if (!(r.applied > 0)) continue;
    const btScalar limit = r.friction * r.applied;
    btVector3& va = bodies[r.a].m_deltaLinearVelocity;
    btVector3& vb = bodies[r.b].m_deltaLinearVelocity;
    btScalar delta =
        r.tangentRhs - r.tangentJacobianInverse * (r.tangent.dot(va) - r.tangent.dot(vb));
    const btScalar sum = btClamped(r.tangentApplied + delta, -limit, limit);
    delta = sum - r.tangentApplied;
    r.tangentApplied = sum;
    va += r.tangentToA * delta;
    vb += r.tangentToB * delta;
    const btScalar change = delta / r.tangentJacobianInverse;
    largest = btMax(largest, change * change);
  }
  return largest;
}

inline void CrowdContacts::Finish() {
  for (const Row& r : rows) {
    r.pair->impulse_ = r.applied;
    r.pair->tangentImpulse_ = r.tangentApplied;
  }
  rows.clear();
}

}  // namespace engine::physics_detail
