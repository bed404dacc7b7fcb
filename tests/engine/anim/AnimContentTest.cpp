// Clips and controllers as content: precise errors for bad files, and the crowd member's rig loaded
// from the game's own content playing its four clips.
#include <gtest/gtest.h>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animator.h"
#include "engine/content/Content.h"
#include "tests/support/GameContent.h"
#include "tests/support/TestWorld.h"

using engine::Content;
using engine::ContentFile;
using testing_support::TestWorld;

namespace {

// Wraps the body in a clip file held in memory. The body follows a comma, so it must hold at least
// one JSON member. The path given here is the one the expected errors begin with.
ContentFile Clip(const std::string& body) {
  return {"assets/Clip.json", R"({"type": "AnimationClip", "name": "Wave", )" + body + "}"};
}
// The same wrapping for a controller, under its own path so that an error shows which kind of file
// it came from.
ContentFile Controller(const std::string& body) {
  return {"assets/Controller.json", R"({"type": "AnimatorController", "name": "C", )" + body + "}"};
}
// Valid parameters and states for the transition cases, so that the transition is the only thing
// wrong in them. There is no comma at the end, which is why each case appends text starting with
// one. Having both a bool and a trigger lets the cases test modes and misspelled names.
const char* kTwoStates = R"("parameters": [{"name": "Go", "type": "Bool"}, {"name": "Hit", "type": "Trigger"}],
                            "states": [{"name": "A"}, {"name": "B"}])";

}  // namespace

TEST(AnimContent, BadClipsAndControllersNameFileAndPlace) {
  struct BadCase {
    const char* what;
    ContentFile file;
    std::string expected;
  };
  // Places are paths into the JSON with indices from 0: /tracks/0/keys/1/t is the time of the
  // second key in the first track. Each expected text is only a part of the whole message, so some
  // rows leave out the file name or the end of the sentence.
  const BadCase cases[] = {
      {"unknown property", Clip(R"("tracks": [{"property": "localPositon", "keys": [{"t": 0, "v": [0, 0, 0]}]}])"),
       R"(assets/Clip.json: at /tracks/0/property: no animated property named "localPositon", did you mean "localPosition"?)"},
      {"too few channels", Clip(R"("tracks": [{"property": "localScale", "keys": [{"t": 0, "v": [1, 1]}]}])"),
       "at /tracks/0/keys/0/v: expected a list of 3 numbers, got [1,1]"},
      {"keys out of order",
       Clip(R"("tracks": [{"property": "active", "keys": [{"t": 0.5, "v": 1}, {"t": 0.2, "v": 0}]}])"),
       "at /tracks/0/keys/1/t: keys must be in increasing time order; the key before is at 0.5"},
      {"misspelled key field", Clip(R"("tracks": [{"property": "active", "keys": [{"t": 0, "value": 1}]}])"),
       R"(at /tracks/0/keys/0/value: a key has no "value")"},
      {"unknown interpolation",
       Clip(R"("tracks": [{"property": "active", "interpolation": "Cubic", "keys": [{"t": 0, "v": 1}]}])"),
       R"(at /tracks/0/interpolation: "Cubic" is not a value of Interpolation)"},
      {"no keys", Clip(R"("tracks": [{"property": "active", "keys": []}])"), "at /tracks/0/keys: a track needs"},
      {"negative length", Clip(R"("length": -1)"), "at /length: a clip's length cannot be negative"},
      {"parameter without a type", Controller(R"("parameters": [{"name": "Go"}])"),
       "at /parameters/0/type: a parameter needs a type"},
      {"bool default on a float", Controller(R"("parameters": [{"name": "S", "type": "Float", "default": true}])"),
       "at /parameters/0/default: expected a number, got true"},
      {"transition to a missing state",
       Controller(std::string(kTwoStates) + R"(, "transitions": [{"from": "A", "to": "C", "conditions": [{"parameter": "Go"}]}])"),
       R"(assets/Controller.json: at /transitions/0/to: no state named "C")"},
      {"unknown parameter in a condition",
       Controller(std::string(kTwoStates) + R"(, "transitions": [{"from": "Any", "to": "B", "conditions": [{"parameter": "Hti"}]}])"),
       R"(at /transitions/0/conditions/0/parameter: no parameter named "Hti", did you mean "Hit"?)"},
      {"float mode on a bool",
       Controller(std::string(kTwoStates) +
                  R"(, "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Go", "mode": "Greater"}]}])"),
       R"(at /transitions/0/conditions/0/mode: "Go" is a bool parameter: use "True" or "False")"},
      {"unknown condition mode",
       Controller(std::string(kTwoStates) +
                  R"(, "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Go", "mode": "Yes"}]}])"),
       R"(at /transitions/0/conditions/0/mode: "Yes" is not a value of ConditionMode)"},
  };
  for (const BadCase& c : cases) {
    // A new registry and world for each case, so nothing a bad file left behind can affect the
    // next one.
    engine::TypeRegistry types;
    engine::RegisterAnimTypes(types);
    TestWorld w;
    const auto loaded = Content::LoadFiles(w.engine(), types, {c.file});
    // The assertion has to stop the test here if a bad file loads, since the next line reads an
    // error that exists only on failure.
    ASSERT_FALSE(loaded) << c.what;
    const std::string errors = loaded.error().ToString();
    EXPECT_NE(errors.find(c.expected), std::string::npos)
        << c.what << "\nwanted: " << c.expected << "\ngot:\n" << errors;
  }
}

// ---------------------------------------------------------------------------------------------
// The member rig from the game's content

namespace {

// Only the rig's template and the animation assets are taken, which is why Member can load them
// with nothing but the animation types registered.
std::vector<ContentFile> MemberRigFiles() {
  return testing_support::GameContentFiles({"templates/MemberRig.json", "assets/anim/"});
}

// A signed Euler angle in (-180, 180].
float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

// The rig in a world of its own, stepping at 1/60 s. The constructor registers the types, loads
// the content and then instantiates the template. If the template is missing, rig and animator
// stay null, so each test asserts the animator before it calls the helpers, which use the rig
// unchecked.
struct Member {
  TestWorld world{1.f / 60};
  engine::TypeRegistry types;
  engine::SceneObject* rig = nullptr;
  engine::Animator* animator = nullptr;

  Member() {
    engine::RegisterAnimTypes(types);
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns from the function and
    // cannot be used in a constructor.
    const auto loaded = Content::LoadFiles(world.engine(), types, MemberRigFiles());
    EXPECT_TRUE(loaded) << loaded.error().ToString();
    engine::Template* t = world.engine().templates().Find("MemberRig");
    if (!t) return;
    rig = t->Instantiate(world.engine());
    animator = rig->GetComponent<engine::Animator>();
  }
  // The path is relative to the rig and must name an existing part, because the lookup's result is
  // used directly.
  engine::Transform& Part(const char* path) { return rig->FindChild(path)->transform(); }
  // The angles are relative to the parent and made signed, so a swing through zero stays
  // continuous: 350 degrees reads as -10, and minimum and maximum can be compared around 0.
  engine::Vector3 Euler(const char* path) {
    const engine::Vector3 e = engine::math::ToEuler(Part(path).localRotation());
    return {Signed(e.x), Signed(e.y), Signed(e.z)};
  }
  // Where a limb points from its joint, in the body's frame.
  engine::Vector3 Pointing(const char* path) { return Part(path).localRotation() * engine::Vector3(0, -1, 0); }
};

}  // namespace

TEST(MemberRig, PlaysIdleRunAimAndDanceFromContent) {
  Member m;
  ASSERT_NE(m.animator, nullptr);
  for (const char* part : {"Body", "Body/Head", "Body/ArmL", "Body/ArmR", "Body/LegL", "Body/LegR"})
    EXPECT_NE(m.rig->FindChild(part), nullptr) << part;
  EXPECT_TRUE(m.animator->HasParameter("Running") && m.animator->HasParameter("Shoot") &&
              m.animator->HasParameter("Dance"));

  // Idle: arms hang a little outwards, legs straight.
  m.world.StepSeconds(1);
  EXPECT_EQ(m.animator->currentStateName(), "Idle");
  // Outwards has opposite signs on the two sides: negative z for the left arm, positive z for the
  // right.
  EXPECT_LT(m.Euler("Body/ArmL").z, -4);
  EXPECT_GT(m.Euler("Body/ArmR").z, 4);
  EXPECT_NEAR(m.Euler("Body/LegL").x, 0, 1e-3f);

  // Run: over one cycle the legs swing through +-35 degrees against each other and the arms
  // against the legs, and the body bobs.
  m.animator->SetBool("Running", true);
  m.world.StepSeconds(0.3);  // past the cross-fade
  ASSERT_EQ(m.animator->currentStateName(), "Run");
  // The legs swing to both sides of 0, so both of their extremes can start there. The body's start
  // the wrong way round, 1 for the minimum and 0 for the maximum, so that the first height
  // replaces both; this works for heights between 0 and 1.
  float legMin = 0, legMax = 0, bodyMin = 1, bodyMax = 0;
  for (int frame = 0; frame < 30; ++frame) {  // 0.5 s, one cycle
    m.world.Step();
    const float legL = m.Euler("Body/LegL").x, legR = m.Euler("Body/LegR").x, armL = m.Euler("Body/ArmL").x;
    EXPECT_NEAR(legL, -legR, 1e-2f);
    // The arms swing 30 degrees where the legs swing 35, in the opposite direction: a left leg at
    // 35 means a left arm at -30, and a leg at 14 an arm at -12.
    EXPECT_NEAR(armL, -legL * 30 / 35, 1e-2f);
    legMin = std::min(legMin, legL), legMax = std::max(legMax, legL);
    const float y = m.Part("Body").localPosition().y;
    bodyMin = std::min(bodyMin, y), bodyMax = std::max(bodyMax, y);
  }
  // The limit is 33 and not the full 35 because 30 samples of the cycle need not fall exactly on
  // its peaks.
  EXPECT_LT(legMin, -33);
  EXPECT_GT(legMax, 33);
  EXPECT_NEAR(bodyMax - bodyMin, 0.06f, 0.01f);

  // Aim: arms raised forward and held there.
  m.animator->SetTrigger("Shoot");
  m.world.StepSeconds(0.5);
  EXPECT_EQ(m.animator->currentStateName(), "Aim");
  // The direction has length 1, so a z above 0.95 means the arm is within about 18 degrees of
  // straight ahead.
  EXPECT_GT(m.Pointing("Body/ArmL").z, 0.95f);
  EXPECT_GT(m.Pointing("Body/ArmR").z, 0.95f);
  m.world.StepSeconds(2);
  EXPECT_GT(m.Pointing("Body/ArmL").z, 0.95f) << "the pose is held";
  EXPECT_NEAR(m.Euler("Body/LegL").x, 0, 1e-3f) << "no more running legs";

  // Dance: arms up, and the loop comes round again after its second.
  m.animator->SetTrigger("Dance");
  m.world.StepSeconds(0.5);
  EXPECT_EQ(m.animator->currentStateName(), "Dance");
  // The pose half a second after the trigger is kept for comparison. The 60 steps below are one
  // second, a whole loop, so the same arm angle and body twist must return, within half a degree.
  const engine::Vector3 arm = m.Euler("Body/ArmL"), twist = m.Euler("Body");
  // A y above 0.3 puts the arm at least 17 degrees above the horizontal.
  EXPECT_GT(m.Pointing("Body/ArmL").y, 0.3f);
  EXPECT_GT(m.Pointing("Body/ArmR").y, 0.3f);
  m.world.Step(60);
  EXPECT_NEAR(m.Euler("Body/ArmL").z, arm.z, 0.5f);
  EXPECT_NEAR(m.Euler("Body").y, twist.y, 0.5f);
}

TEST(MemberRig, RunStopsWhenRunningGoesOff) {
  Member m;
  ASSERT_NE(m.animator, nullptr);
  m.animator->SetBool("Running", true);
  m.world.StepSeconds(1);
  m.animator->SetBool("Running", false);
  // Half a second leaves time for the fade back to Idle to finish. Read too early, the angles
  // would still hold part of the run.
  m.world.StepSeconds(0.5);
  EXPECT_EQ(m.animator->currentStateName(), "Idle");
  EXPECT_NEAR(m.Euler("Body/LegL").x, 0, 1e-3f);
  EXPECT_NEAR(m.Euler("Body").x, 0, 1e-3f) << "the run's lean is gone";
}
