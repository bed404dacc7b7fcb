// Transforms: world/local placement, parenting with and without keeping the world placement,
// look-at, Euler helpers, and change counts seen by the physics sync.
#include <gtest/gtest.h>

#include <cstring>

#include <glm/gtc/epsilon.hpp>

#include "tests/support/TestWorld.h"

using engine::Quaternion;
using engine::Vector3;
namespace math = engine::math;
using testing_support::TestWorld;

namespace {
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps))) << "(" << a.x << "," << a.y << "," << a.z << ") vs (" << b.x
                                                      << "," << b.y << "," << b.z << ")";
}
}  // namespace

TEST(Transform, ChildFollowsParentPlacement) {
  TestWorld w;
  auto* parent = w.Create("p");
  auto* child = w.Create("c", parent);
  parent->transform().SetPosition({10, 0, 0});
  parent->transform().SetLocalEulerAngles({0, 90, 0});
  parent->transform().SetLocalScale({2, 2, 2});
  child->transform().SetLocalPosition({0, 0, 1});
  ExpectNear(child->transform().position(), {12, 0, 0});  // +z turned 90 about y is +x, scaled 2
  ExpectNear(child->transform().forward(), {1, 0, 0});
  child->transform().SetPosition({10, 0, 4});
  ExpectNear(child->transform().localPosition(), {-2, 0, 0});
}

TEST(Transform, ReparentKeepsWorldOrLocalPlacement) {
  TestWorld w;
  auto* a = w.Create("a");
  a->transform().SetPosition({5, 1, 0});
  a->transform().SetLocalEulerAngles({0, 45, 0});
  auto* b = w.Create("b");
  b->transform().SetPosition({1, 2, 3});

  b->transform().SetParent(&a->transform(), /*worldPositionStays=*/true);
  ExpectNear(b->transform().position(), {1, 2, 3});
  b->transform().SetParent(nullptr, true);
  ExpectNear(b->transform().position(), {1, 2, 3});
  b->transform().SetParent(&a->transform(), /*worldPositionStays=*/false);
  ExpectNear(b->transform().localPosition(), {1, 2, 3});
  EXPECT_TRUE(b->transform().IsChildOf(a->transform()));

  engine::LogCapture log;
  a->transform().SetParent(&b->transform());  // a cycle is refused
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(Transform, LookAtFacesTheTargetWithUpHint) {
  TestWorld w;
  auto* o = w.Create("o");
  o->transform().SetPosition({0, 0, 0});
  o->transform().LookAt({0, 0, -5});
  ExpectNear(o->transform().forward(), {0, 0, -1});
  ExpectNear(o->transform().up(), {0, 1, 0});
  o->transform().LookAt({3, 0, 0});
  ExpectNear(o->transform().forward(), {1, 0, 0});
}

TEST(Transform, EulerDegreesRoundTrip) {
  const Vector3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 270, 0}, {10, 20, 30}, {350, 100, 5}};
  for (const Vector3& e : cases) {
    const Quaternion q = math::FromEuler(e);
    const Quaternion back = math::FromEuler(math::ToEuler(q));
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.f, 1e-5f) << e.x << "," << e.y << "," << e.z;
  }
  ExpectNear(math::FromEuler({0, 90, 0}) * math::Forward, {1, 0, 0});
  ExpectNear(math::FromEuler({90, 0, 0}) * math::Forward, {0, -1, 0});
}

TEST(Transform, ChangeCountMovesWithAncestors) {
  TestWorld w;
  auto* p = w.Create("p");
  auto* c = w.Create("c", p);
  (void)c->transform().position();
  const auto before = c->transform().changeCount();
  p->transform().SetLocalPosition({1, 0, 0});
  EXPECT_NE(c->transform().changeCount(), before);
  ExpectNear(c->transform().position(), {1, 0, 0});
}

// A position set on a clean transform updates its cached world matrix in place: it must hold
// exactly the bits a full rebuild gives, under turned, scaled and nested parents.
TEST(Transform, APositionSetInPlaceGivesTheBitsOfAFullRebuild) {
  TestWorld w;
  auto* root = w.Create("root");
  auto* mid = w.Create("mid", root);
  auto* leaf = w.Create("leaf", mid);
  auto* grandchild = w.Create("grandchild", leaf);
  root->transform().SetPosition({3.1f, -2.7f, 11.3f});
  root->transform().SetLocalEulerAngles({13, 71, -29});
  root->transform().SetLocalScale({1.3f, 0.7f, 2.1f});
  mid->transform().SetLocalPosition({0.3f, 1.7f, -4.2f});
  mid->transform().SetLocalEulerAngles({-37, 5, 83});
  leaf->transform().SetLocalEulerAngles({11, -123, 7});
  leaf->transform().SetLocalScale({0.9f, 1.1f, 1.0f});
  grandchild->transform().SetLocalPosition({0.5f, 0, 0});
  for (engine::SceneObject* o : {root, leaf}) {
    for (const Vector3& p : {Vector3(0.123f, -4.56f, 7.89f), Vector3(-1e3f, 2.5e-3f, 0), Vector3(0)}) {
      engine::Transform& t = o->transform();
      (void)grandchild->transform().localToWorld();  // everything clean
      const auto before = t.changeCount();
      t.SetLocalPosition(p);
      const engine::Matrix4 inPlace = t.localToWorld();
      t.SetLocalScale(t.localScale());  // dirty: the next read rebuilds
      const engine::Matrix4 rebuilt = t.localToWorld();
      EXPECT_EQ(std::memcmp(&inPlace, &rebuilt, sizeof inPlace), 0) << o->name();
      EXPECT_GT(t.changeCount(), before);
    }
  }
  // Its children follow it.
  (void)grandchild->transform().localToWorld();
  const Vector3 leafBefore = leaf->transform().position(), childBefore = grandchild->transform().position();
  leaf->transform().SetLocalPosition(leaf->transform().localPosition() + Vector3(0, 0, 1));
  const Vector3 moved = leaf->transform().position() - leafBefore;
  EXPECT_GT(glm::length(moved), 0.5f);
  ExpectNear(grandchild->transform().position() - childBefore, moved);

  // A world position set on a child after its parent moved in place is taken under the parent's
  // new placement (its inverse is cached).
  grandchild->transform().SetPosition({1, 2, 3});
  leaf->transform().SetLocalPosition(leaf->transform().localPosition() + Vector3(0, 2, 0));
  grandchild->transform().SetPosition({1, 2, 3});
  ExpectNear(grandchild->transform().position(), {1, 2, 3});
}
