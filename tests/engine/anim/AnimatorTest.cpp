// The animation controller: triggers taken once, bool-driven loops, any-state transitions, exit
// times, cross-fades, disabling, rebinding, and unknown parameters.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "tests/support/TestWorld.h"

using engine::AnimationClip;
using engine::Animator;
using engine::AnimatorController;
using engine::AnimatorParameterType;
using engine::AnimatorTransition;
using engine::ConditionMode;
using engine::Interpolation;
using testing_support::TestWorld;

namespace {

// A figure whose child "Part" shows the state by its x: Idle 0, Run sweeps 0 -> 1 every second
// (looping), Aim 2 (0.25 s, holds), Dance 3. Only Aim turns the part (to 90 degrees about x).
struct Figure {
  // A step of 1/16 s is exact in binary, so times add up without rounding: four steps are exactly
  // the 0.25 s of the Aim clip, and the tests can count steps up to an exit time or the end of a
  // fade.
  TestWorld world{1.f / 16};
  AnimatorController* controller = nullptr;
  engine::SceneObject* root = nullptr;
  engine::SceneObject* part = nullptr;
  Animator* animator = nullptr;

  // Makes a clip that moves the part's x from x0 to x1 in a straight line; each key is a time
  // followed by x, y and z. Equal ends give a constant pose, and the second key is still needed
  // then, because its time is what gives the clip its length.
  AnimationClip* Clip(const std::string& name, float x0, float x1, float length, bool loop) {
    auto* c = world.engine().assets().Create<AnimationClip>(name);
    c->AddTrack("Part", "localPosition", {{0, x0, 0, 0}, {length, x1, 0, 0}}, Interpolation::Linear);
    c->loop = loop;
    return c;
  }
  // Builds a transition with one condition, or with none when the parameter is empty; Resolve
  // accepts the latter only if the caller also sets an exit time. Thresholds are left to the
  // caller as well. The default duration of 0 switches states at once, without a fade.
  static AnimatorTransition Go(std::string from, std::string to, std::string parameter,
                               ConditionMode mode = ConditionMode::True, float duration = 0) {
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    if (!parameter.empty()) t.conditions.push_back({std::move(parameter), mode});
    t.duration = duration;
    return t;
  }

  Figure() {
    controller = world.engine().assets().Create<AnimatorController>("FigureController");
    AnimationClip* aim = Clip("Aim", 2, 2, 0.25f, false);
    // A single key holds the rotation for the whole clip. No other clip has a rotation track, so
    // leaving Aim shows whether an unanimated property returns to rest.
    aim->AddTrack("Part", "localRotation", {{0, 90, 0, 0}});
    controller->parameters = {{"Running", AnimatorParameterType::Bool},
                              {"Shoot", AnimatorParameterType::Trigger},
                              {"Dance", AnimatorParameterType::Trigger},
                              {"Speed", AnimatorParameterType::Float, 0.25f}};
    // The order counts: the animator starts in the first state, Idle.
    controller->states = {{"Idle", Clip("Idle", 0, 0, 1, true)},
                          {"Run", Clip("Run", 0, 1, 1, true)},
                          {"Aim", aim},
                          {"Dance", Clip("Dance", 3, 3, 1, true)}};
    // Tests change these by index, and index 2 is the one from any state to Aim, so a new entry
    // belongs at the end.
    controller->transitions = {Go("Idle", "Run", "Running"),
                               Go("Run", "Idle", "Running", ConditionMode::False),
                               Go("Any", "Aim", "Shoot"),
                               Go("Any", "Dance", "Dance")};
    // Resolve looks up the names used by the transitions and returns the problems it finds. Tests
    // that replace or add transitions call it again before stepping.
    EXPECT_TRUE(controller->Resolve().empty());
    root = world.Create("Figure");
    part = world.Create("Part", root);
    animator = root->AddComponent<Animator>();
    animator->controller = controller;
  }
  float x() const { return part->transform().localPosition().x; }
  float pitch() const { return engine::math::ToEuler(part->transform().localRotation()).x; }
};

}  // namespace

TEST(Animator, StartsInTheFirstStateWithDefaults) {
  Figure f;
  // The state and the parameter defaults can already be read before the first step.
  EXPECT_EQ(f.animator->currentStateName(), "Idle");
  EXPECT_FALSE(f.animator->GetBool("Running"));
  EXPECT_FLOAT_EQ(f.animator->GetFloat("Speed"), 0.25f);
  f.world.Step();
  EXPECT_FLOAT_EQ(f.x(), 0);
}

TEST(Animator, TriggerIsTakenOnce) {
  Figure f;
  // A way out of Aim with no condition, so that only the exit time decides when it is taken.
  f.controller->transitions.push_back([] {
    AnimatorTransition back = Figure::Go("Aim", "Idle", "");
    back.hasExitTime = true;  // after the whole aim clip
    return back;
  }());
  ASSERT_TRUE(f.controller->Resolve().empty());
  f.world.Step();
  f.animator->SetTrigger("Shoot");
  f.animator->SetTrigger("Shoot");  // still one trigger
  EXPECT_TRUE(f.animator->GetBool("Shoot"));
  f.world.Step();
  EXPECT_EQ(f.animator->currentStateName(), "Aim");
  EXPECT_FALSE(f.animator->GetBool("Shoot")) << "consumed by the transition";
  EXPECT_FLOAT_EQ(f.x(), 2);
  EXPECT_NEAR(f.pitch(), 90, 1e-3f);
  // The step that entered Aim left its time at 0, so three more make 3/16 = 0.1875 s. The fourth
  // reaches 0.25 s, the whole clip, and the exit is taken in that same step.
  f.world.Step(3);
  EXPECT_EQ(f.animator->currentStateName(), "Aim") << "exit time not reached (0.1875 of 0.25 s)";
  f.world.Step();
  EXPECT_EQ(f.animator->currentStateName(), "Idle");
  EXPECT_NEAR(f.pitch(), 0, 1e-3f) << "a property the new state does not animate goes back to rest";
  f.world.Step(10);
  EXPECT_EQ(f.animator->currentStateName(), "Idle") << "the consumed trigger does not fire again";

  // No step comes between setting and resetting, so the animator never gets to evaluate the
  // trigger.
  f.animator->SetTrigger("Shoot");
  f.animator->ResetTrigger("Shoot");
  f.world.Step();
  EXPECT_EQ(f.animator->currentStateName(), "Idle") << "a reset trigger fires nothing";
}

TEST(Animator, BoolDrivesALoopingState) {
  Figure f;
  f.animator->SetBool("Running", true);
  f.world.Step();
  EXPECT_EQ(f.animator->currentStateName(), "Run");
  // Run was entered at time 0, so 20 steps of 1/16 s bring it to 1.25 s. The one-second loop wraps
  // that to 0.25 s, where the sweep from 0 to 1 puts x at 0.25.
  f.world.Step(20);  // 1.25 s into the run loop
  EXPECT_NEAR(f.x(), 0.25f, 1e-4f) << "the run clip loops";
  EXPECT_EQ(f.animator->currentStateName(), "Run") << "a bool stays set";
  f.animator->SetBool("Running", false);
  f.world.Step();
  EXPECT_EQ(f.animator->currentStateName(), "Idle");
  EXPECT_FLOAT_EQ(f.x(), 0);
}

TEST(Animator, AnyStateTransitions) {
  Figure f;
  f.animator->SetBool("Running", true);
  f.world.Step();
  f.animator->SetTrigger("Dance");
  f.world.Step();
  EXPECT_EQ(f.animator->currentStateName(), "Dance") << "from Run";
  f.animator->SetTrigger("Shoot");
  f.world.Step();
  EXPECT_EQ(f.animator->currentStateName(), "Aim") << "from Dance";

  // Into the state it is already in: only when allowed, and then it restarts the state.
  f.world.Step(2);
  f.animator->SetTrigger("Shoot");
  f.world.Step();
  EXPECT_EQ(f.animator->currentStateName(), "Aim");
  // Two steps after entering Aim and one more with the trigger set make 3/16 s; a restart would
  // have put the time back to 0.
  EXPECT_FLOAT_EQ(f.animator->stateTime(), 3.f / 16) << "not restarted";
  EXPECT_TRUE(f.animator->GetBool("Shoot")) << "an untaken trigger stays set";
  // Index 2 is the transition from any state to Aim. The trigger refused above is still set, so
  // the next step takes it without another SetTrigger.
  f.controller->transitions[2].canTransitionToSelf = true;
  f.world.Step();
  EXPECT_FLOAT_EQ(f.animator->stateTime(), 0) << "restarted";
  EXPECT_FALSE(f.animator->GetBool("Shoot"));
}

TEST(Animator, FloatConditions) {
  Figure f;
  // Two thresholds with a gap between them: the figure starts running above 0.5 and stops only
  // below 0.1, and in between it keeps the state it is in.
  f.controller->transitions = {Figure::Go("Idle", "Run", "Speed", ConditionMode::Greater),
                               Figure::Go("Run", "Idle", "Speed", ConditionMode::Less)};
  f.controller->transitions[0].conditions[0].threshold = 0.5f;
  f.controller->transitions[1].conditions[0].threshold = 0.1f;
  ASSERT_TRUE(f.controller->Resolve().empty());
  // Each row starts from the state the row before left. Both comparisons are strict, so a speed of
  // exactly 0.5 does not start the run and exactly 0.1 does not end it.
  const struct {
    float speed;
    const char* state;
  } steps[] = {{0.5f, "Idle"}, {0.51f, "Run"}, {0.1f, "Run"}, {0.05f, "Idle"}};
  for (auto& s : steps) {
    f.animator->SetFloat("Speed", s.speed);
    f.world.Step();
    EXPECT_EQ(f.animator->currentStateName(), s.state) << "speed " << s.speed;
  }
}

TEST(Animator, CrossFadeBlendsThePoses) {
  Figure f;
  // The fade lasts four steps of 1/16 s. The step that takes the trigger starts it at 0, so two
  // more bring it to one half, the third to three quarters and the fourth to its end.
  f.controller->transitions[2].duration = 0.25f;  // Any -> Aim
  f.world.Step();
  f.animator->SetTrigger("Shoot");
  f.world.Step();  // the fade starts
  EXPECT_TRUE(f.animator->isInTransition());
  EXPECT_EQ(f.animator->nextStateName(), "Aim");
  f.world.Step(2);  // half way
  // Half way between Idle and Aim: x is the middle of 0 and 2, and the pitch the middle of 0 and
  // 90 degrees.
  EXPECT_NEAR(f.x(), 1, 1e-4f);
  EXPECT_NEAR(f.pitch(), 45, 1e-2f) << "rotations blend as rotations";
  f.animator->SetTrigger("Dance");
  f.world.Step();
  EXPECT_TRUE(f.animator->isInTransition()) << "no transition is taken during a fade";
  EXPECT_TRUE(f.animator->GetBool("Dance"));
  f.world.Step();  // the fade ends, and the waiting trigger is taken in the same frame
  EXPECT_EQ(f.animator->currentStateName(), "Dance");
  EXPECT_FALSE(f.animator->isInTransition());
}

TEST(Animator, DisabledControllerStopsEvaluating) {
  Figure f;
  f.world.Step();
  f.animator->SetEnabled(false);
  f.animator->SetBool("Running", true);
  // No clip ever puts the part at 7, so any pose written while the animator is disabled would
  // show.
  f.part->transform().SetLocalPosition({7, 0, 0});
  f.world.Step(5);
  EXPECT_EQ(f.animator->currentStateName(), "Idle");
  EXPECT_FLOAT_EQ(f.x(), 7) << "nothing written while disabled";
  f.animator->SetEnabled(true);
  f.world.Step();
  EXPECT_EQ(f.animator->currentStateName(), "Run") << "parameters set while disabled are kept";
}

TEST(Animator, RebindReturnsToTheInitialStateAndDefaults) {
  Figure f;
  // Leaves something for Rebind to undo in every place: a bool, a float away from its default of
  // 0.25, a state with a pose of its own and, last, a trigger still waiting.
  f.animator->SetBool("Running", true);
  f.animator->SetFloat("Speed", 3);
  f.world.Step(2);
  f.animator->SetTrigger("Shoot");
  f.world.Step();
  ASSERT_EQ(f.animator->currentStateName(), "Aim");
  f.animator->SetTrigger("Dance");

  f.animator->Rebind();
  // Checked without a step in between: Rebind itself must restore the state, the parameters and
  // the pose. The steps at the end show that neither Running nor the waiting Dance survived to
  // start a transition.
  EXPECT_EQ(f.animator->currentStateName(), "Idle");
  EXPECT_FALSE(f.animator->GetBool("Running"));
  EXPECT_FALSE(f.animator->GetBool("Dance"));
  EXPECT_FLOAT_EQ(f.animator->GetFloat("Speed"), 0.25f);
  EXPECT_FLOAT_EQ(f.x(), 0);
  EXPECT_NEAR(f.pitch(), 0, 1e-3f) << "the rest pose, not the aim's";
  f.world.Step(3);
  EXPECT_EQ(f.animator->currentStateName(), "Idle");
}

TEST(Animator, UnknownOrMistypedParameterLogsOnceAndChangesNothing) {
  Figure f;
  engine::LogCapture log;
  f.animator->SetBool("Jump", true);
  // Comparing the whole list also proves that the error was logged exactly once.
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Parameter 'Jump' does not exist."}));
  log.Clear();
  f.animator->SetTrigger("Running");
  f.animator->SetBool("Shoot", true);
  f.animator->SetFloat("Running", 1);
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Parameter 'Running' is a bool, not a trigger.",
                                                    "Parameter 'Shoot' is a trigger, not a bool.",
                                                    "Parameter 'Running' is a bool, not a float."}));
  // The refused calls must not have stored anything either: a Running or Shoot set by mistake
  // would move the figure out of Idle in these steps.
  f.world.Step(2);
  EXPECT_EQ(f.animator->currentStateName(), "Idle");
  EXPECT_FALSE(f.animator->GetBool("Running"));
  EXPECT_FALSE(f.animator->GetBool("Shoot"));
}

TEST(Animator, ControllerProblemsNameTheirPlace) {
  Figure f;
  // Added after the four states of the figure, so it is reported as /states/4. Its missing clip is
  // not a problem of its own, as the full list below shows.
  f.controller->states.push_back({"Any", nullptr});
  // One mistake per transition, in order: an unknown state, an unknown parameter, a mode that a
  // trigger does not allow, and neither a condition nor an exit time.
  f.controller->transitions = {Figure::Go("Idel", "Run", "Running"), Figure::Go("Idle", "Run", "Runing"),
                               Figure::Go("Idle", "Run", "Shoot", ConditionMode::False),
                               Figure::Go("Idle", "Run", "")};
  std::vector<std::string> got;
  for (auto& p : f.controller->Resolve()) got.push_back(p.place + ": " + p.message);
  // The lists are compared whole, so the order is checked as well, states before transitions, and
  // one mistake must not bring up a second message.
  EXPECT_EQ(got, (std::vector<std::string>{
                     "/states/4/name: \"Any\" names transitions from any state and cannot name a state",
                     "/transitions/0/from: no state named \"Idel\" (or \"Any\"), did you mean \"Idle\"?",
                     "/transitions/1/conditions/0/parameter: no parameter named \"Runing\", did you mean \"Running\"?",
                     "/transitions/2/conditions/0/mode: \"Shoot\" is a trigger parameter: use \"True\" (or leave the "
                     "mode out)",
                     "/transitions/3: a transition needs a condition or an exit time, or it would be taken every frame"}));
}
