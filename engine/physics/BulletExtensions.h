#pragma once
// Subclasses of Bullet's own classes that make crowds cheap: a pair cache that drops a leaving
// box's pairs by lookup, a tree broadphase that handles moving boxes with less work, a contact
// solver that spares bodies that cannot turn the angular half of its work (and solves the crowd's
// contacts beside Bullet's), and a dynamics world with constant-time removal of moving bodies.
// They override Bullet's internals (protected members and the order of its calls), so they are
// tied to the version they were written and measured against: a new Bullet must be checked
// against them (and CrowdContacts.h) before the number below is changed.
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include "engine/physics/CrowdContacts.h"

static_assert(BT_BULLET_VERSION == 324, "written against Bullet 3.24's internals: review BulletExtensions.h");

namespace engine::physics_detail {

// The pair cache, with the broadphase's boxes listed by layer (kept by CrowdBroadphase). A box
// that leaves drops its pairs by looking each up against the boxes of the layers its mask
// admits, when those are fewer than the pairs: Bullet walks every pair, twice, for each box that
// leaves, which for pooled bullets among a crowd's many pairs dominated the cost of despawning.
// Pairs exist only where both boxes' group and mask admit each other (the filter's first test),
// so the pairs dropped are the same.
class LayeredPairCache : public btHashedOverlappingPairCache {
 public:
  void Track(btBroadphaseProxy* p) {
    cleaned_ = nullptr;  // a new box may take a freed one's address
    std::vector<btBroadphaseProxy*>& list = ListOf(p->m_collisionFilterGroup);
    ClientOf(p)->setUserIndex3(static_cast<int>(list.size()));
    list.push_back(p);
  }
  void Untrack(btBroadphaseProxy* p) {
    std::vector<btBroadphaseProxy*>& list = ListOf(p->m_collisionFilterGroup);
    const int i = ClientOf(p)->getUserIndex3();
    list[static_cast<size_t>(i)] = list.back();
    ClientOf(list[static_cast<size_t>(i)])->setUserIndex3(i);
    list.pop_back();
    ClientOf(p)->setUserIndex3(-1);
  }

  void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
    if (!FewPartners(proxy)) {
      btHashedOverlappingPairCache::cleanProxyFromPairs(proxy, dispatcher);
      return;
    }
    cleaned_ = proxy;
    partners_.clear();
    ForEachCandidate(proxy, [&](btBroadphaseProxy* other) {
      if (btBroadphasePair* pair = findPair(proxy, other)) {
        cleanOverlappingPair(*pair, dispatcher);
        partners_.push_back(other);
      }
    });
  }
  // A pair's standing against the bodies' budgets of partners of their own kind (the world's
  // `sameLayerPartners`), kept in the pair's spare field (Bullet zeroes it when it adds a pair and
  // reads it nowhere). A counted pair hands its place back when its contact test ends.
  enum PairMark : int { kUnmarked = 0, kExempt = 1, kCounted = 2, kWaiting = 3 };
  void (*onCountedEnd)(const btBroadphasePair&) = nullptr;
  void cleanOverlappingPair(btBroadphasePair& pair, btDispatcher* dispatcher) override {
    if (pair.m_internalTmpValue == kCounted) {
      onCountedEnd(pair);
      pair.m_internalTmpValue = kUnmarked;
    }
    btHashedOverlappingPairCache::cleanOverlappingPair(pair, dispatcher);
  }

  // A pair already in the table passed the filter when it was added, and stays whatever the filter
  // would say now (pairs leave when their boxes part or their bodies go): looking it up first spares
  // the filter's reads of both bodies for each known partner a moved box meets again in the tree.
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override {
    if (btBroadphasePair* known = findPair(proxy0, proxy1)) return known;
    return btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
  }

  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
    // Bullet cleans a leaving box's pairs and then removes them: the partners just found serve.
    if (proxy == std::exchange(cleaned_, nullptr)) {
      for (btBroadphaseProxy* other : partners_) removeOverlappingPair(proxy, other, dispatcher);
      return;
    }
    if (!FewPartners(proxy)) {
      btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
      return;
    }
    ForEachCandidate(proxy, [&](btBroadphaseProxy* other) { removeOverlappingPair(proxy, other, dispatcher); });
  }

  // Bullet's table of pairs only ever grows. A crowd spawned on one spot overlaps itself all at
  // once (n² pairs for a moment: half a million for 1000 members, 20 MB of table), and the table
  // stays that size, mostly empty, for the rest of the run. Rebuilt smaller once the pairs are far
  // fewer; the pairs keep their order in the array, so nothing downstream sees a difference.
  void ShrinkIfSparse() {
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    const int count = pairs.size();
    const int capacity = pairs.capacity();
    if (capacity <= kSmallestTable || count * 8 > capacity) return;
    int fitted = kSmallestTable;
    while (fitted < count * 2) fitted *= 2;
    btBroadphasePairArray kept;
    kept.copyFromArray(pairs);
    pairs.clear();  // frees the storage; reserve takes the smaller block
    pairs.reserve(fitted);
    pairs.copyFromArray(kept);
    m_hashTable.clear();
    m_next.clear();
    m_hashTable.resize(fitted, BT_NULL_PAIR);
    m_next.resize(fitted, BT_NULL_PAIR);
    for (int i = 0; i < count; ++i) {
      const unsigned hash = Hash(static_cast<unsigned>(pairs[i].m_pProxy0->getUid()),
                                 static_cast<unsigned>(pairs[i].m_pProxy1->getUid())) &
                            static_cast<unsigned>(fitted - 1);
      m_next[i] = m_hashTable[static_cast<int>(hash)];
      m_hashTable[static_cast<int>(hash)] = i;
    }
  }

 private:
  static constexpr int kSmallestTable = 1024;
  // Bullet's pair hash (private in its class), which the rebuilt table must match.
  static unsigned Hash(unsigned id0, unsigned id1) {
    unsigned key = id0 | (id1 << 16);
    key += ~(key << 15);
    key ^= (key >> 10);
    key += (key << 3);
    key ^= (key >> 6);
    key += ~(key << 11);
    key ^= (key >> 16);
    return key;
  }
  static btCollisionObject* ClientOf(btBroadphaseProxy* p) { return static_cast<btCollisionObject*>(p->m_clientObject); }
  // Groups are one layer bit; anything else goes to a list every box looks through.
  std::vector<btBroadphaseProxy*>& ListOf(int group) {
    const auto bits = static_cast<std::uint32_t>(group);
    if (bits == 0 || (bits & (bits - 1)) != 0) return mixed_;
    return byLayer_[std::countr_zero(bits)];
  }
  bool Admits(const btBroadphaseProxy* a, const btBroadphaseProxy* b) const {
    return (a->m_collisionFilterGroup & b->m_collisionFilterMask) && (b->m_collisionFilterGroup & a->m_collisionFilterMask);
  }
  template <typename F>
  void ForEachCandidate(btBroadphaseProxy* proxy, F&& visit) {
    auto scan = [&](const std::vector<btBroadphaseProxy*>& list) {
      for (btBroadphaseProxy* other : list)
        if (other != proxy && Admits(proxy, other)) visit(other);
    };
    auto mask = static_cast<std::uint32_t>(proxy->m_collisionFilterMask);
    for (; mask; mask &= mask - 1) scan(byLayer_[std::countr_zero(mask)]);
    scan(mixed_);
  }
  // Whether looking up each possible partner beats walking every pair (a lookup costs a few
  // steps of the walk).
  bool FewPartners(const btBroadphaseProxy* proxy) const {
    size_t candidates = mixed_.size();
    auto mask = static_cast<std::uint32_t>(proxy->m_collisionFilterMask);
    for (; mask; mask &= mask - 1) candidates += byLayer_[std::countr_zero(mask)].size();
    return candidates * 4 < static_cast<size_t>(getNumOverlappingPairs());
  }

  std::vector<btBroadphaseProxy*> byLayer_[32];
  std::vector<btBroadphaseProxy*> mixed_;
  btBroadphaseProxy* cleaned_ = nullptr;         // the box whose pairs were last cleaned one by one
  std::vector<btBroadphaseProxy*> partners_;     // its partners then
};

// The tree broadphase with two changes to its handling of moving boxes:
// - a box that leaves its tree volume gets a new volume stretched along its last motion, by
//   `lookAhead` steps of it (Bullet's own stretches by the box's size, which for small fast
//   bodies means a tree update every step);
// - a moved box looks for new partners among the moving boxes only when its layer mask
//   admits a layer that some moving box is on (bullets that touch only static walls and
//   triggers skip the search through the crowd and each other).
// Pairs found are the same; they are only found with less work.
class CrowdBroadphase : public btDbvtBroadphase {
 public:
  CrowdBroadphase(float lookAhead, LayeredPairCache* pairs) : btDbvtBroadphase(pairs), pairs_(pairs), lookAhead_(lookAhead) {}

  // When set, the next box made takes this id instead of a new one: a body that rejoins the world
  // keeps the id it had, and with it its side in every pair (which body is Bullet's first, so
  // which way its contact points and normals are taken).
  int keepId = 0;

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* client,
                                 int group, int mask, btDispatcher* d) override {
    NoteChange(group);
    if (!keepId) {
      btBroadphaseProxy* p = btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, client, group, mask, d);
      pairs_->Track(p);
      return p;
    }
    // Bullet's own, with the id set before the new box looks for its partners.
    const bool deferred = m_deferedcollide;
    m_deferedcollide = true;
    auto* p = static_cast<btDbvtProxy*>(btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, client, group, mask, d));
    m_deferedcollide = deferred;
    p->m_uniqueId = std::exchange(keepId, 0);
    pairs_->Track(p);
    if (!m_deferedcollide) {
      Finder finder(*this, p);
      m_sets[0].collideTV(m_sets[0].m_root, p->leaf->volume, finder);
      m_sets[1].collideTV(m_sets[1].m_root, p->leaf->volume, finder);
    }
    return p;
  }
  void destroyProxy(btBroadphaseProxy* p, btDispatcher* d) override {
    NoteChange(p->m_collisionFilterGroup);
    pairs_->Untrack(p);
    btDbvtBroadphase::destroyProxy(p, d);
  }

  // The layer bits of every box in the moving set (and perhaps of some that left it this step).
  int movingGroups() const { return movingGroups_; }

  // A count that grows whenever a box of one of the layers in `groups` is made, moved, resized or
  // removed: equal counts mean the boxes of those layers are where they were.
  std::uint32_t ChangesOf(int groups) const {
    std::uint32_t sum = 0;
    for (auto bits = static_cast<std::uint32_t>(groups); bits; bits &= bits - 1) sum += changes_[std::countr_zero(bits)];
    return sum;
  }
  void NoteEverythingChanged() {
    for (std::uint32_t& c : changes_) ++c;
  }

  // Before each step: the layers on boxes in the moving set.
  void NoteMovingLayers() {
    movingGroups_ = 0;
    for (int stage = 0; stage < STAGECOUNT; ++stage)
      for (const btDbvtProxy* p = m_stageRoots[stage]; p; p = p->links[1]) movingGroups_ |= p->m_collisionFilterGroup;
  }

  void setAabb(btBroadphaseProxy* base, const btVector3& aabbMin, const btVector3& aabbMax, btDispatcher* d) override {
    auto* proxy = static_cast<btDbvtProxy*>(base);
    // A kinematic body standing still is not moving: it settles into the resting set instead of
    // keeping its layer among the moving ones (Bullet updates every kinematic box every step).
    // Dynamic bodies stay where they are (they often stop for a step and go on).
    if (Same(aabbMin, proxy->m_aabbMin) && Same(aabbMax, proxy->m_aabbMax) &&
        (proxy->stage == STAGECOUNT ||
         static_cast<const btCollisionObject*>(proxy->m_clientObject)->isStaticOrKinematicObject()))
      return;
    if (!Same(aabbMin, proxy->m_aabbMin) || !Same(aabbMax, proxy->m_aabbMax)) NoteChange(proxy->m_collisionFilterGroup);
    if (proxy->stage == STAGECOUNT) {  // a resting box starts moving: Bullet's path
      movingGroups_ |= proxy->m_collisionFilterGroup;
      btDbvtBroadphase::setAabb(base, aabbMin, aabbMax, d);
      return;
    }
    ATTRIBUTE_ALIGNED16(btDbvtVolume) box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    bool search = false;
    ++m_updates_call;
    if (!proxy->leaf->volume.Contain(box)) {
      if (Intersect(proxy->leaf->volume, box)) {
        box.SignedExpand((aabbMin - proxy->m_aabbMin) * lookAhead_);
        m_sets[0].update(proxy->leaf, box);
      } else {
        m_sets[0].update(proxy->leaf, box);  // a teleport: no stretch
      }
      ++m_updates_done;
      search = true;
    }
    Unlink(proxy);
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    proxy->stage = m_stageCurrent;
    Link(proxy);
    if (!search) return;
    m_needcleanup = true;
    if (m_deferedcollide) return;
    Finder finder(*this, proxy);
    m_sets[1].collideTTpersistentStack(m_sets[1].m_root, proxy->leaf, finder);
    if (proxy->m_collisionFilterMask & movingGroups_)
      m_sets[0].collideTTpersistentStack(m_sets[0].m_root, proxy->leaf, finder);
  }

 private:
  struct Finder : btDbvt::ICollide {
    Finder(CrowdBroadphase& b, btDbvtProxy* p) : bp(b), proxy(p) {}
    void Process(const btDbvtNode* a, const btDbvtNode* b) override {
      if (a == b) return;
      bp.m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(a->data), static_cast<btDbvtProxy*>(b->data));
      ++bp.m_newpairs;
    }
    void Process(const btDbvtNode* n) override { Process(n, proxy->leaf); }
    CrowdBroadphase& bp;
    btDbvtProxy* proxy;
  };
  static bool Same(const btVector3& a, const btVector3& b) {
    return a.x() == b.x() && a.y() == b.y() && a.z() == b.z();
  }
  // The stage lists are doubly linked through links[0] (previous) and links[1] (next).
  void Unlink(btDbvtProxy* p) {
    btDbvtProxy*& head = m_stageRoots[p->stage];
    if (p->links[0]) p->links[0]->links[1] = p->links[1];
    else head = p->links[1];
    if (p->links[1]) p->links[1]->links[0] = p->links[0];
  }
  void Link(btDbvtProxy* p) {
    btDbvtProxy*& head = m_stageRoots[p->stage];
    p->links[0] = nullptr;
    p->links[1] = head;
    if (head) head->links[0] = p;
    head = p;
  }

  void NoteChange(int groups) {
    for (auto bits = static_cast<std::uint32_t>(groups); bits; bits &= bits - 1) ++changes_[std::countr_zero(bits)];
  }

  LayeredPairCache* pairs_;
  float lookAhead_;
  int movingGroups_ = -1;
  std::uint32_t changes_[32] = {};  // per layer bit, see ChangesOf
};

// Bullet's sequential-impulse solver, with its scalar rows (the inner loop: one contact's normal,
// friction or penetration row against its two bodies) and, for an island of contacts only, its
// iterations over them, written here with one change: a body that cannot turn (a zero angular
// factor: every body with frozen rotation) is not given the angular half of an impulse. Bullet
// adds that half as the row's angular part times the zero factor, a signed zero, to a change of
// angular velocity that starts at zero and so stays zero: leaving it out gives the same bits, for
// finite values. The angular dot products are still taken, in Bullet's order. The iterations call
// the rows directly instead of through Bullet's pointers. Together they take an eighth off a
// crowd's solve.
class ContactSolver : public btSequentialImpulseConstraintSolver {
 public:
  btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                        int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                        const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override {
    const btScalar r = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    // Bullet's set-up picks its row solvers whenever the solver mode changes: ours go in after it.
    m_resolveSingleConstraintRowGeneric = &RowGeneric;
    m_resolveSingleConstraintRowLowerLimit = &RowLowerLimit;
    m_resolveSplitPenetrationImpulse = &RowPenetration;
    if (crowd) crowd->Setup(SolverBodies(), bodies, numBodies, info);
    return r;
  }
  btScalar solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies, const btContactSolverInfo& info) override {
    if (crowd) crowd->Finish();
    return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyFinish(bodies, numBodies, info);
  }

  CrowdContacts* crowd = nullptr;  // the crowd's contacts, solved beside Bullet's own rows

  // One iteration over an island with contacts only, in Bullet's order (every normal row, then
  // every friction row within the normal impulse times the friction). Anything else (joints,
  // rolling friction, a random or interleaved order) goes Bullet's way.
  btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override {
    if (numConstraints != 0 || m_tmpSolverNonContactConstraintPool.size() != 0 ||
        m_tmpSolverContactRollingFrictionConstraintPool.size() != 0 ||
        (info.m_solverMode & (SOLVER_RANDMIZE_ORDER | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS))) {
      btScalar largest = btSequentialImpulseConstraintSolver::solveSingleIteration(
          iteration, bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
      if (crowd && iteration < info.m_numIterations) {
        largest = btMax(largest, crowd->SolveNormals(SolverBodies()));
        largest = btMax(largest, crowd->SolveFrictions(SolverBodies()));
      }
      return largest;
    }
    btScalar largest = 0.f;  // the largest squared change, which Bullet's early exit reads
    if (iteration >= info.m_numIterations) return largest;
    btSolverBody* const solverBodies = SolverBodies();
    const int contacts = m_tmpSolverContactConstraintPool.size();
    for (int j = 0; j < contacts; ++j) {
      const btSolverConstraint& c = m_tmpSolverContactConstraintPool[m_orderTmpConstraintPool[j]];
      const btScalar change = Row<Kind::Normal>(solverBodies[c.m_solverBodyIdA], solverBodies[c.m_solverBodyIdB], c);
      largest = btMax(largest, change * change);
    }
    if (crowd) largest = btMax(largest, crowd->SolveNormals(solverBodies));
    const int frictions = m_tmpSolverContactFrictionConstraintPool.size();
    for (int j = 0; j < frictions; ++j) {
      btSolverConstraint& c = m_tmpSolverContactFrictionConstraintPool[m_orderFrictionConstraintPool[j]];
      const btScalar total = m_tmpSolverContactConstraintPool[c.m_frictionIndex].m_appliedImpulse;
      if (!(total > btScalar(0))) continue;
      c.m_lowerLimit = -(c.m_friction * total);
      c.m_upperLimit = c.m_friction * total;
      const btScalar change = Row<Kind::Friction>(solverBodies[c.m_solverBodyIdA], solverBodies[c.m_solverBodyIdB], c);
      largest = btMax(largest, change * change);
    }
    if (crowd) largest = btMax(largest, crowd->SolveFrictions(solverBodies));
    return largest;
  }

  // Bullet's penetration pass (split impulse) over the contacts, its row called directly.
  void solveGroupCacheFriendlySplitImpulseIterations(btCollisionObject**, int, btPersistentManifold**, int,
                                                     btTypedConstraint**, int, const btContactSolverInfo& info,
                                                     btIDebugDraw*) override {
    if (!info.m_splitImpulse) return;
    btSolverBody* const solverBodies = SolverBodies();
    const int contacts = m_tmpSolverContactConstraintPool.size();
    for (int iteration = 0; iteration < info.m_numIterations; ++iteration) {
      btScalar largest = 0.f;
      for (int j = 0; j < contacts; ++j) {
        const btSolverConstraint& c = m_tmpSolverContactConstraintPool[m_orderTmpConstraintPool[j]];
        const btScalar change = Row<Kind::Penetration>(solverBodies[c.m_solverBodyIdA], solverBodies[c.m_solverBodyIdB], c);
        largest = btMax(largest, change * change);
      }
      if (crowd) largest = btMax(largest, crowd->SolvePenetrations(solverBodies));
      if (largest <= info.m_leastSquaresResidualThreshold || iteration >= info.m_numIterations - 1) break;
    }
  }

  // A row with lower and upper limits (friction), one with a lower limit only (a contact's
  // normal), and a contact's penetration row (split impulse).
  static btScalar RowGeneric(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    return Row<Kind::Friction>(a, b, c);
  }
  static btScalar RowLowerLimit(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    return Row<Kind::Normal>(a, b, c);
  }
  static btScalar RowPenetration(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    return Row<Kind::Penetration>(a, b, c);
  }

 private:
  // The three differ in their limits and in what they work on: a penetration row pushes the
  // bodies' separate push velocities towards its own target, and only when it has one.
  enum class Kind { Friction, Normal, Penetration };
  template <Kind kKind>
  [[gnu::always_inline]] static btScalar Row(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    constexpr bool kPush = kKind == Kind::Penetration;
    btScalar deltaImpulse = 0.f;
    if (kPush && !c.m_rhsPenetration) return deltaImpulse * (1. / c.m_jacDiagABInv);
    btScalar& applied = kPush ? c.m_appliedPushImpulse : c.m_appliedImpulse;
    btVector3& linearA = kPush ? a.m_pushVelocity : a.m_deltaLinearVelocity;
    btVector3& angularA = kPush ? a.m_turnVelocity : a.m_deltaAngularVelocity;
    btVector3& linearB = kPush ? b.m_pushVelocity : b.m_deltaLinearVelocity;
    btVector3& angularB = kPush ? b.m_turnVelocity : b.m_deltaAngularVelocity;
    deltaImpulse = (kPush ? c.m_rhsPenetration : c.m_rhs) - btScalar(applied) * c.m_cfm;
    const btScalar deltaVel1Dotn = c.m_contactNormal1.dot(linearA) + c.m_relpos1CrossNormal.dot(angularA);
    const btScalar deltaVel2Dotn = c.m_contactNormal2.dot(linearB) + c.m_relpos2CrossNormal.dot(angularB);
    deltaImpulse -= deltaVel1Dotn * c.m_jacDiagABInv;
    deltaImpulse -= deltaVel2Dotn * c.m_jacDiagABInv;
    const btScalar sum = btScalar(applied) + deltaImpulse;
    if (sum < c.m_lowerLimit) {
      deltaImpulse = c.m_lowerLimit - applied;
      applied = c.m_lowerLimit;
    } else if (kKind == Kind::Friction && sum > c.m_upperLimit) {
      deltaImpulse = c.m_upperLimit - applied;
      applied = c.m_upperLimit;
    } else {
      applied = sum;
    }
    Apply(a, linearA, angularA, c.m_contactNormal1 * a.internalGetInvMass(), c.m_angularComponentA, deltaImpulse);
    Apply(b, linearB, angularB, c.m_contactNormal2 * b.internalGetInvMass(), c.m_angularComponentB, deltaImpulse);
    return deltaImpulse * (1. / c.m_jacDiagABInv);
  }
  btSolverBody* SolverBodies() { return m_tmpSolverBodyPool.size() ? &m_tmpSolverBodyPool[0] : nullptr; }
  // Bullet's btSolverBody::internalApplyImpulse (and its push twin), without the angular half for
  // a body that cannot turn.
  [[gnu::always_inline]] static void Apply(const btSolverBody& body, btVector3& linearVelocity, btVector3& angularVelocity,
                                           const btVector3& linearComponent, const btVector3& angularComponent,
                                           btScalar impulse) {
    if (!body.m_originalBody) return;
    linearVelocity += linearComponent * impulse * body.m_linearFactor;
    if (Turns(body.m_angularFactor)) angularVelocity += angularComponent * (impulse * body.m_angularFactor);
  }
};

// Bullet's integration of a body over one step. A body that does not turn (no angular velocity:
// every body with frozen rotation, every flying bullet) keeps its basis as it is; Bullet's own
// rebuilds it through a quaternion every step, which costs a tenth of a crowd's step and, for a
// basis other than the identity, drifts it in the last bits. The position is Bullet's expression.
inline void PredictMotion(btRigidBody& body, btScalar dt, btTransform& predicted) {
  const btVector3& w = body.getAngularVelocity();
  if (w.x() != 0 || w.y() != 0 || w.z() != 0) {
    body.predictIntegratedTransform(dt, predicted);
    return;
  }
  const btTransform& current = body.getWorldTransform();
  predicted.setOrigin(current.getOrigin() + body.getLinearVelocity() * dt);
  predicted.setBasis(current.getBasis());
}

// Told by the world, once per step, when every box in Bullet is up to date for the step and
// before Bullet looks for pairs: bodies may join or leave the world there.
struct StepListener {
  virtual void BoundsUpdated() = 0;

 protected:
  ~StepListener() = default;
};

// Bullet's world with constant-time removal of moving bodies: its own removal searches the list
// of every moving body, once per pooled bullet that leaves. Each body in that list keeps its
// place in it in user index 2. Its integration leaves the basis of a body that does not turn as
// it is, and only bodies with a continuous-collision threshold have their motion predicted for it.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  StepListener* listener = nullptr;

  // Bullet calls this from its collision detection, after the start-of-step motion prediction.
  void updateAabbs() override {
    btDiscreteDynamicsWorld::updateAabbs();
    if (listener) listener->BoundsUpdated();
  }

  // Bullet's two integration passes, with PredictMotion for each body (continuous collision,
  // which sweeps fast bodies, and speculative restitution take Bullet's own path).
  void predictUnconstraintMotion(btScalar dt) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (body->isStaticOrKinematicObject()) continue;
      body->applyDamping(dt);
      PredictMotion(*body, dt, body->getInterpolationWorldTransform());
    }
  }
  void integrateTransforms(btScalar dt) override {
    if (m_applySpeculativeContactRestitution) return btDiscreteDynamicsWorld::integrateTransforms(dt);
    btTransform predicted;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (getDispatchInfo().m_useContinuous && body->getCcdSquareMotionThreshold() != 0) {
        integrateTransformsInternal(&body, 1, dt);
        continue;
      }
      body->setHitFraction(1.f);
      if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
      PredictMotion(*body, dt, predicted);
      body->proceedToTransform(predicted);
    }
  }

  // Bullet predicts every moving body's motion here only to compare it with the body's threshold
  // for continuous collision: a body without one (every member and bullet) is passed over, with
  // the hit fraction Bullet would have reset.
  void createPredictiveContacts(btScalar dt) override {
    releasePredictiveContacts();
    sweptBodies_.clear();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (body->getCcdSquareMotionThreshold() != 0)
        sweptBodies_.push_back(body);
      else
        body->setHitFraction(1.f);
    }
    if (!sweptBodies_.empty()) createPredictiveContactsInternal(sweptBodies_.data(), int(sweptBodies_.size()), dt);
  }

  void addRigidBody(btRigidBody* body) override {
    const int before = m_nonStaticRigidBodies.size();
    btDiscreteDynamicsWorld::addRigidBody(body);
    NoteAdded(body, before);
  }
  void addRigidBody(btRigidBody* body, int group, int mask) override {
    const int before = m_nonStaticRigidBodies.size();
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    NoteAdded(body, before);
  }
  void removeRigidBody(btRigidBody* body) override {
    btAlignedObjectArray<btRigidBody*>& list = m_nonStaticRigidBodies;
    const int i = body->getUserIndex2();
    if (i >= 0 && i < list.size() && list[i] == body) {  // the same swap with the last that Bullet does
      list.swap(i, list.size() - 1);
      list.pop_back();
      if (i < list.size()) list[i]->setUserIndex2(i);
    }
    body->setUserIndex2(-1);
    btCollisionWorld::removeCollisionObject(body);
  }

 private:
  void NoteAdded(btRigidBody* body, int before) {
    if (m_nonStaticRigidBodies.size() > before) body->setUserIndex2(before);
  }
  std::vector<btRigidBody*> sweptBodies_;  // this step's bodies with a continuous-collision threshold
};

}  // namespace engine::physics_detail
