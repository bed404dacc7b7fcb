// The standard engine: every system made up front in its declared place of the frame.
#include <gtest/gtest.h>

#include "engine/anim/AnimatedProperty.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/content/TypeRegistry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Schedule.h"
#include "engine/tween/TweenManager.h"
#include "tests/support/TestWorld.h"

using engine::FramePhase;
using Names = std::vector<std::string>;

// Checks how an engine is put together and in what order its systems run within a frame. Schedules
// are compared as lists of names in running order, so a system that moves within its phase fails
// the test just as a missing one does. The later tests cover what rests on that: refusing a second
// system of a type, ordering by number and then by insertion, clips overriding tweens, and
// registries kept apart between engines.
TEST(Runtime, EverySystemIsInItsDeclaredPlace) {
  const auto e = engine::CreateEngine();
  EXPECT_EQ(e->ScheduleOf(FramePhase::FrameStart),
            (Names{"engine::FrameTimingManager", "engine::DebugPanel", "engine::ui::UiSystem"}));
  EXPECT_EQ(e->ScheduleOf(FramePhase::PhysicsStep), Names{"engine::PhysicsWorld"});
  EXPECT_EQ(e->ScheduleOf(FramePhase::Tweens), (Names{"engine::TweenManager", "engine::AnimationSystem"}));
  EXPECT_EQ(e->ScheduleOf(FramePhase::LateFrame), Names{"engine::CameraSystem"});
  EXPECT_TRUE(e->ScheduleOf(FramePhase::Render).empty()) << "no window, no renderer";
  // A system may take part in several phases: FrameTimingManager is also in FrameStart above.
  EXPECT_EQ(e->ScheduleOf(FramePhase::EndOfFrame),
            (Names{"engine::Audio", "engine::FrameTimingManager", "engine::AutoResolutionSystem"}));
  // These are in none of the schedules above, so their presence is checked directly.
  EXPECT_TRUE(e->Has<engine::SettingsStore>());
  EXPECT_TRUE(e->Has<engine::Haptics>());
  EXPECT_TRUE(e->Has<engine::TypeRegistry>());
}

TEST(Runtime, ASecondSystemOfATypeIsRefusedAndNeverSteps) {
  const auto e = engine::CreateEngine();
  engine::LogCapture log;
  // The refusal is both thrown and logged, and the schedule keeps its single entry, so the
  // rejected system is never stepped.
  EXPECT_THROW(e->AddSystem(std::make_unique<engine::PhysicsWorld>(), {engine::schedule::kPhysics}),
               engine::EngineSetupError);
  EXPECT_EQ(e->ScheduleOf(FramePhase::PhysicsStep).size(), 1u);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("engine::PhysicsWorld"), std::string::npos) << log.Errors()[0];
}

TEST(Runtime, SystemsOfEqualOrderRunInTheOrderAdded) {
  struct Mark : engine::EngineSystem {
    std::string* out;
    char c;
    Mark(std::string* o, char ch) : out(o), c(ch) {}
    void OnEndOfFrame() override { *out += c; }
  };
  // Separate types with the same behaviour, because an engine takes only one system of each type.
  struct MarkB : Mark { using Mark::Mark; };
  struct MarkC : Mark { using Mark::Mark; };
  engine::Engine e;
  std::string order;
  e.AddSystem(std::make_unique<Mark>(&order, 'a'), {{FramePhase::EndOfFrame, 5}});
  e.AddSystem(std::make_unique<MarkB>(&order, 'b'), {{FramePhase::EndOfFrame, 1}});
  e.AddSystem(std::make_unique<MarkC>(&order, 'c'), {{FramePhase::EndOfFrame, 5}});
  e.Tick(0.02f);
  // Order 1 runs first, which gives "b"; "a" and "c" share order 5 and keep the order in which
  // they were added.
  EXPECT_EQ(order, "bac");
}

// Tweens run before clips in one phase, so a clip's pose wins over a tween on the same property,
// whichever was used first.
TEST(Runtime, AClipWinsOverATweenOnTheSameProperty) {
  for (const bool clipFirst : {false, true}) {
    testing_support::TestWorld w(1.f / 16);
    auto* clip = w.engine().assets().Create<engine::AnimationClip>("Slide");
    // The keys hold a time followed by x, y and z, so x goes from 0 to 8 within one second.
    clip->AddTrack("", "localPosition", {{0, 0, 0, 0}, {1, 8, 0, 0}}, engine::Interpolation::Linear);
    engine::SceneObject* o = w.Create("o");
    // Kept inactive while the player is set up, so it first becomes active with its clip list
    // already filled.
    o->SetActive(false);
    auto* player = o->AddComponent<engine::ClipPlayer>();
    player->clips = {clip};
    o->SetActive(true);
    auto& tweens = w.engine().Get<engine::TweenManager>();
    if (clipFirst) player->Play("Slide");
    tweens.LocalMoveTo(o->transform(), {-100, 0, 0}, 1).SetEase(engine::Ease::Linear);
    if (!clipFirst) player->Play("Slide");
    w.Step(4);  // 0.25 s
    // After four steps of 1/16 s the clip gives 8 × 0.25 = 2. Had the tween won, x would be near
    // -25.
    EXPECT_NEAR(o->transform().localPosition().x, 2, 1e-4f) << (clipFirst ? "clip used first" : "tween used first");
  }
}

TEST(Runtime, AnimatedPropertiesBelongToTheirEnginesRegistry) {
  const auto a = engine::CreateEngine();
  const auto b = engine::CreateEngine();
  auto& inA = engine::AnimatedProperties::Of(a->Get<engine::TypeRegistry>());
  EXPECT_NE(inA.Find("opacity"), nullptr) << "the interface's properties are in every standard engine";
  // The getter and setter do nothing useful, since only finding the property by name matters here.
  inA.Register(engine::AnimatedProperties::ForComponent<engine::ClipPlayer>(
      "speed", 1, [](const engine::ClipPlayer&, float* v) { v[0] = 0; }, [](engine::ClipPlayer&, const float*) {}));
  EXPECT_NE(inA.Find("speed"), nullptr);
  EXPECT_EQ(engine::AnimatedProperties::Of(b->Get<engine::TypeRegistry>()).Find("speed"), nullptr);
  auto* clipA = a->assets().Create<engine::AnimationClip>("A");
  auto* clipB = b->assets().Create<engine::AnimationClip>("B");
  engine::LogCapture log;
  // A clip looks up properties in the engine whose assets created it, so the same track is
  // accepted in one and refused in the other.
  EXPECT_TRUE(clipA->AddTrack("", "speed", {{0, 1}}));
  EXPECT_FALSE(clipB->AddTrack("", "speed", {{0, 1}}));
}
