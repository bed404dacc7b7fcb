// The frame: clocks, physics steps from the accumulator, and the order of the phases.
#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"

using testing_support::Recorder;
using testing_support::TestWorld;

namespace {
// The hooks use rec without a null check, so it must be set before the first Step. Setting it
// after AddComponent is early enough, as none of these hooks runs there.
struct Phases : engine::Component {
  Recorder* rec = nullptr;
  void OnFixedUpdate() { rec->Add("fixed"); }
  void OnUpdate() { rec->Add("update"); }
  void OnLateUpdate() { rec->Add("late"); }
};
struct PhaseSystem : engine::EngineSystem {
  Recorder* rec;
  explicit PhaseSystem(Recorder* r) : rec(r) {}
  void OnPhysicsStep(float) override { rec->Add("physics"); }
  void OnTweens() override { rec->Add("tweens"); }
  void OnLateFrame() override { rec->Add("lateSystems"); }
  void OnRender() override { rec->Add("render"); }
  void OnEndOfFrame() override { rec->Add("end"); }
};
}  // namespace

TEST(Frame, PhasesRunInOrder) {
  // Declared before the world, so it is destroyed after it and outlives the system and component
  // that point to it.
  Recorder rec;
  // 0.02 s is one physics step of 1/50 s, so a frame holds a single "fixed" and "physics" pair.
  TestWorld w(0.02f);
  w.engine().AddSystem(std::make_unique<PhaseSystem>(&rec),
                       {{engine::FramePhase::PhysicsStep, 100}, {engine::FramePhase::Tweens, 100},
                        {engine::FramePhase::LateFrame, 100}, {engine::FramePhase::Render, 100},
                        {engine::FramePhase::EndOfFrame, 100}});
  w.Create("o")->AddComponent<Phases>()->rec = &rec;
  w.Step();
  // The first frame starts the component and differs from later ones, so its entries are dropped
  // and the second frame is compared.
  rec.Clear();
  w.Step();
  EXPECT_EQ(rec.entries(), (std::vector<std::string>{"fixed", "physics", "update", "tweens", "late", "lateSystems",
                                                     "render", "end"}));
}

TEST(Frame, PhysicsStepsFollowScaledTime) {
  struct Case {
    float dt, scale;
    int frames, steps;
  };
  // Expected steps are dt * scale * frames * 50. For half speed that is 0.02 * 0.5 * 100 * 50 =
  // 50. The last case would need 0.3 * 50 = 15 steps, but the cap leaves 8.
  const Case cases[] = {
      {1.f / 60, 1, 60, 50},   // 1 s at 60 fps: 50 steps of 1/50
      {1.f / 30, 1, 30, 50},   // 1 s at 30 fps
      {0.02f, 0.5f, 100, 50},  // half speed
      {0.1f, 0, 10, 0},        // frozen
      {0.3f, 1, 1, 8},         // a long frame is capped at maxPhysicsStepsPerFrame
  };
  for (const Case& c : cases) {
    Recorder rec;
    TestWorld w(c.dt);
    w.engine().time().timeScale = c.scale;
    w.Create("o")->AddComponent<Phases>()->rec = &rec;
    w.Step(c.frames + 1);  // the first frame starts the component
    // One step of tolerance, because summed float times can fall just short of or just past a step
    // boundary.
    EXPECT_NEAR(static_cast<int>(rec.Count("fixed")), c.steps, 1) << "dt " << c.dt << " scale " << c.scale;
  }
}

TEST(Frame, ClocksScaleAndClamp) {
  TestWorld w(0.5f);  // above the 1/3 s clamp
  w.engine().time().timeScale = 2;
  w.Step();
  const engine::Time& t = w.engine().time();
  // The clamp comes before the scale: 0.5 s becomes 1/3 s, then times 2 gives 2/3 s, not 1 s.
  EXPECT_FLOAT_EQ(t.unscaledDeltaTime, 1.f / 3.f);
  EXPECT_FLOAT_EQ(t.deltaTime, 2.f / 3.f);
  EXPECT_EQ(t.frameCount, 1u);
  w.engine().time().timeScale = 0;
  w.Step();
  EXPECT_FLOAT_EQ(t.deltaTime, 0);
  // Both clocks reach 2/3 by different ways: scaled time is 2/3 + 0, unscaled time is 1/3 + 1/3.
  EXPECT_NEAR(t.time, 2.0 / 3.0, 1e-6);
  EXPECT_NEAR(t.unscaledTime, 2.0 / 3.0, 1e-6);
}

TEST(Input, PointerEdgesLastOneFrame) {
  TestWorld w;
  w.pointer().Press({100, 200});
  w.Step();
  EXPECT_TRUE(w.engine().input().GetPointerDown());
  EXPECT_TRUE(w.engine().input().GetPointer());
  // The pointer is still held, so the position changes while the down edge from the frame before
  // is gone.
  w.pointer().MoveTo({150, 200});
  w.Step();
  EXPECT_FALSE(w.engine().input().GetPointerDown());
  EXPECT_EQ(w.engine().input().pointerPosition(), engine::Vector2(150, 200));
  w.pointer().Release();
  w.Step();
  EXPECT_TRUE(w.engine().input().GetPointerUp());
  w.pointer().HoldButton("Fire1", true);
  w.Step();
  EXPECT_TRUE(w.engine().input().GetButtonDown("Fire1"));
  w.Step();
  EXPECT_FALSE(w.engine().input().GetButtonDown("Fire1"));
  EXPECT_TRUE(w.engine().input().GetButton("Fire1"));
}

TEST(Random, SeedReproducesAndRangesHold) {
  engine::Random a(42), b(42);
  for (int i = 0; i < 1000; ++i) {
    const float f = a.Range(-2.f, 3.f);
    EXPECT_EQ(f, b.Range(-2.f, 3.f));
    EXPECT_GE(f, -2.f);
    EXPECT_LE(f, 3.f);
    const int n = a.Range(0, 5);
    // The result is unused, but b must draw as often as a, or the next float comparison would use
    // different states.
    b.Range(0, 5);
    EXPECT_GE(n, 0);
    // The int range leaves out its upper end, giving 0 to 4, while the float check above admits
    // both ends.
    EXPECT_LT(n, 5);
  }
  // An empty int range gives its lower bound.
  EXPECT_EQ(a.Range(3, 3), 3);
}
