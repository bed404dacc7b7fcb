// Bodies, colliders and the layer matrix as content: precise errors for bad values, and a
// template whose settings and layers reach the physics world.
#include <gtest/gtest.h>

#include "engine/content/Content.h"
#include "engine/core/Template.h"
#include "engine/physics/PhysicsTypes.h"
#include "tests/engine/physics/PhysicsFixture.h"

using engine::Content;
using engine::ContentFile;
using engine::RigidbodyConstraints;
using physics_test::PhysicsWorldTest;

namespace {

// The fragments are pasted in as raw JSON. body and collider each follow a comma, so they must
// hold at least one member and no trailing comma; layer is pasted without added quotes, so "2"
// becomes the number 2. The Rigidbody stays at index 0 and the SphereCollider at index 1, because
// the expected error paths count on it: a bad radius is reported at /root/components/1/radius.
ContentFile Ball(const std::string& layer, const std::string& body, const std::string& collider) {
  return {"templates/Ball.json", R"({"root": {"name": "Ball", "layer": )" + layer +
                                     R"(, "components": [{"type": "Rigidbody", )" + body +
                                     R"(}, {"type": "SphereCollider", )" + collider + "}]}}"};
}
// As in Ball, body lands after a comma and must be one or more complete JSON members.
ContentFile Layers(const std::string& body) {
  return {"assets/Layers.json", R"({"type": "PhysicsLayers", "name": "Layers", )" + body + "}"};
}
// A layer's number is its place in the list: Default is 0, Members 1, Bullets 2. The test below
// uses these numbers directly, so reordering the names changes what it checks.
const char* kLayers = R"("layers": ["Default", "Members", "Bullets"], "ignore": [{"a": "Bullets", "b": "Bullets"}])";

}  // namespace

TEST(PhysicsContent, BadValuesNameFileAndPlace) {
  struct BadCase {
    const char* what;
    ContentFile file;
    // Searched for as a substring of the whole error text, so a case may leave out the file name
    // or the end of the message.
    std::string expected;
  };
  const BadCase cases[] = {
      {"negative mass", Ball("0", R"("mass": -1)", R"("radius": 1)"),
       "templates/Ball.json: at /root/components/0/mass: must be more than zero, got -1"},
      {"negative drag", Ball("0", R"("drag": -2)", R"("radius": 1)"), "at /root/components/0/drag: must be zero or more"},
      {"zero radius", Ball("0", R"("mass": 1)", R"("radius": 0)"), "at /root/components/1/radius: must be more than zero"},
      {"misspelled constraint", Ball("0", R"("constraints": ["FreezePositonY"])", R"("radius": 1)"),
       R"(at /root/components/0/constraints/0: "FreezePositonY" is not a constraint, did you mean "FreezePositionY"?)"},
      {"capsule axis", {"templates/C.json", R"({"root": {"components": [{"type": "CapsuleCollider", "direction": 3}]}})"},
       "at /root/components/0/direction: must be 0 (x), 1 (y) or 2 (z), got 3"},
      {"base collider", {"templates/C.json", R"({"root": {"components": [{"type": "Collider"}]}})"},
       R"("Collider" is a base type)"},
      {"unknown layer in a pair", Layers(R"("layers": ["Default", "Bullets"], "ignore": [{"a": "Bullets", "b": "Bulets"}])"),
       R"(assets/Layers.json: at /ignore/0/b: no layer named "Bulets", did you mean "Bullets"?)"},
      {"layer named twice", Layers(R"("layers": ["Default", "Walls", "Walls"])"),
       R"(at /layers/2: layer "Walls" is named twice)"},
  };
  for (const BadCase& c : cases) {
    // Each case gets its own registry and world, so nothing loaded by one case can affect the
    // next.
    engine::TypeRegistry types;
    engine::RegisterPhysicsTypes(types);
    testing_support::TestWorld w;
    const auto loaded = Content::LoadFiles(w.engine(), types, {c.file});
    // A case that loads by mistake ends the whole test here, since there is no error to read; a
    // wrong message below only fails its own case and the loop goes on.
    ASSERT_FALSE(loaded) << c.what;
    const std::string errors = loaded.error().ToString();
    EXPECT_NE(errors.find(c.expected), std::string::npos)
        << c.what << "\nwanted: " << c.expected << "\ngot:\n" << errors;
  }
}

TEST(PhysicsContent, SettingsAndTheLayerMatrixReachTheWorld) {
  PhysicsWorldTest t;
  engine::TypeRegistry types;
  engine::RegisterPhysicsTypes(types);
  const ContentFile ball = Ball("2", R"("mass": 2, "drag": 0.5, "useGravity": false,
                                        "constraints": ["FreezePositionY", "FreezeRotation"])",
                                R"("radius": 0.5, "center": [0, 1, 0])");
  const auto loaded = Content::LoadFiles(t.engine(), types, {ball, Layers(kLayers)});
  ASSERT_TRUE(loaded) << loaded.error().ToString();
  t.engine().assets().EnableAll();

  engine::PhysicsWorld& world = t.physics();
  // Only the pair listed under "ignore" is switched off; 1 with 2 and 0 with 0 are not listed and
  // still touch.
  EXPECT_FALSE(world.LayersTouch(2, 2));
  EXPECT_TRUE(world.LayersTouch(1, 2));
  EXPECT_TRUE(world.LayersTouch(0, 0));

  engine::Template* tmpl = t.engine().templates().Find("Ball");
  ASSERT_NE(tmpl, nullptr);
  // Neither copy is given a position, so both start in the same place and their spheres overlap
  // from the first step.
  engine::SceneObject* a = tmpl->Instantiate(t.engine());
  engine::SceneObject* b = tmpl->Instantiate(t.engine());
  auto* rb = a->GetComponent<engine::Rigidbody>();
  EXPECT_EQ(rb->mass(), 2);
  EXPECT_EQ(rb->drag(), 0.5f);
  EXPECT_FALSE(rb->useGravity());
  EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
  EXPECT_EQ(a->GetComponent<engine::SphereCollider>()->center(), engine::Vector3(0, 1, 0));

  // Two bullets placed on one another pass through each other; a member does not.
  t.Probe(a);
  t.Step(3);
  // The message calls front() on the list, which is fine when it is empty: gtest evaluates the
  // streamed part only on failure.
  EXPECT_TRUE(t.rec().entries().empty()) << t.rec().entries().front();
  // The pair is now layer 2 against layer 1, which is not ignored.
  b->SetLayer(1);
  t.Step(3);
  // Only a carries a probe, so the contact is recorded from one side, and once over the three
  // steps.
  EXPECT_EQ(t.rec().Count("Ball collision Ball"), 1u);
}
