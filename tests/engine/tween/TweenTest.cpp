// Tweens in the engine's frame: timing, delays and loops under time scale changes, kill and
// complete, punches, handles, targets, sequences, callbacks that change tweens.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/tween/TweenManager.h"
#include "tests/support/TestWorld.h"

using engine::Ease;
using engine::Tween;
using engine::Vector3;
using testing_support::Recorder;
using testing_support::TestWorld;

namespace {

// Quarter-second frames keep the arithmetic exact.
struct TweenWorld : TestWorld {
  TweenWorld() : TestWorld(0.25f) {}
  engine::TweenManager& tweens() { return engine().Get<engine::TweenManager>(); }
  // Runs `frames` frames and records the value after each.
  std::vector<float> Trace(const float& value, int frames) {
    std::vector<float> out;
    for (int i = 0; i < frames; ++i) {
      Step();
      out.push_back(value);
    }
    return out;
  }
};

using Floats = std::vector<float>;

struct Tweened : engine::Component {
  float value = 0;
  Recorder* rec = nullptr;
  bool startInUpdate = false;
  void OnUpdate() {
    if (rec) rec->Add("update sees " + std::to_string(value));
    if (std::exchange(startInUpdate, false)) engine().Get<engine::TweenManager>().To(this, value, 1.f, 1.f).SetEase(Ease::Linear);
  }
  void OnLateUpdate() {
    if (rec) rec->Add("late sees " + std::to_string(value));
  }
};

}  // namespace

TEST(Tween, MovesFromTheFrameAfterItsStartAndEndsExactly) {
  TweenWorld w;
  float v = 0;
  int completions = 0;
  Tween t = w.tweens().To(nullptr, v, 1.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(w.Trace(v, 5), (Floats{0.25f, 0.5f, 0.75f, 1, 1}));
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(w.tweens().activeCount(), 0);
}

TEST(Tween, DefaultEaseIsQuadraticEaseOut) {
  TweenWorld w;
  float v = 0;
  w.tweens().To(nullptr, v, 4.f, 1.f);
  w.Step(2);
  EXPECT_FLOAT_EQ(v, 4 * 0.75f);
  w.tweens().defaultEase = Ease::Linear;
  float u = 0;
  w.tweens().To(nullptr, u, 4.f, 1.f);
  w.Step(2);
  EXPECT_FLOAT_EQ(u, 2);
}

TEST(Tween, AdvancesInTheTweenPhaseBetweenUpdateAndLateUpdate) {
  Recorder rec;
  TweenWorld w;
  auto* c = w.Create("o")->AddComponent<Tweened>();
  w.Step();  // starts the component
  c->rec = &rec;
  w.tweens().To(c, c->value, 1.f, 1.f).SetEase(Ease::Linear);
  w.Step();
  EXPECT_EQ(rec.entries(), (std::vector<std::string>{"update sees 0.000000", "late sees 0.250000"}));

  // Started in a frame's update, a tween first moves in the next frame: its time starts then.
  auto* d = w.Create("d")->AddComponent<Tweened>();
  w.Step();
  d->startInUpdate = true;
  w.Step();
  EXPECT_EQ(d->value, 0.f);
  w.Step();
  EXPECT_EQ(d->value, 0.25f);
}

TEST(Tween, StartValueIsReadWhenItStartsPlaying) {
  TweenWorld w;
  float v = 0;
  w.tweens().To(nullptr, v, 10.f, 0.5f).SetEase(Ease::Linear).SetDelay(0.5f);
  w.Step();
  v = 6;  // changed during the delay: the tween starts from here
  EXPECT_EQ(w.Trace(v, 3), (Floats{6, 8, 10}));

  float u = 3;
  w.tweens().To(nullptr, u, 5.f, 0.5f).SetEase(Ease::Linear).From(1.f);
  EXPECT_EQ(w.Trace(u, 2), (Floats{3, 5}));  // From() replaces the getter's value (3 is 1 + half the way)
}

TEST(Tween, DelaysAndDurationsFollowTheTimeScaleUnlessUnscaled) {
  struct Case {
    const char* name;
    bool unscaled;
    std::vector<float> scales;  // time scale of each frame
    Floats expected;            // value after each frame
  };
  // Each tween: start delay 0.5 s, then 0 to 1 linearly over 1 s.
  const Case cases[] = {
      {"scaled, normal", false, {1, 1, 1, 1, 1, 1}, {0, 0, 0.25f, 0.5f, 0.75f, 1}},
      {"scaled, frozen in the delay", false, {1, 0, 0, 1, 1, 1}, {0, 0, 0, 0, 0.25f, 0.5f}},
      {"scaled, frozen while playing", false, {1, 1, 1, 0, 0, 1}, {0, 0, 0.25f, 0.25f, 0.25f, 0.5f}},
      {"scaled, double speed", false, {2, 2, 2}, {0, 0.5f, 1}},
      {"scaled, half speed", false, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 0, 0.125f}},
      {"unscaled, frozen game", true, {0, 0, 0, 0, 0, 0}, {0, 0, 0.25f, 0.5f, 0.75f, 1}},
  };
  for (const Case& c : cases) {
    TweenWorld w;
    float v = 0;
    w.tweens().To(nullptr, v, 1.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f).SetUnscaledTime(c.unscaled);
    Floats got;
    for (float scale : c.scales) {
      w.engine().time().timeScale = scale;
      w.Step();
      got.push_back(v);
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(Tween, LoopsReplayFromTheStartWithTheirDelay) {
  TweenWorld w;
  float v = 0;
  Recorder rec;
  w.tweens()
      .To(nullptr, v, 1.f, 0.5f)
      .SetEase(Ease::Linear)
      .SetDelay(0.25f)
      .SetLoops(2)
      .OnStart([&] { rec.Add("start"); })
      .OnComplete([&] { rec.Add("complete"); });
  // delay, half, end (then back to the start value), delay, half, end.
  EXPECT_EQ(w.Trace(v, 7), (Floats{0, 0.5f, 0, 0, 0.5f, 1, 1}));
  EXPECT_EQ(rec.entries(), (std::vector<std::string>{"start", "start", "complete"}));

  // For ever, and frozen with the game.
  float u = 0;
  Tween forever = w.tweens().To(nullptr, u, 1.f, 0.5f).SetEase(Ease::Linear).SetLoops(-1);
  EXPECT_EQ(w.Trace(u, 5), (Floats{0.5f, 0, 0.5f, 0, 0.5f}));
  w.engine().time().timeScale = 0;
  EXPECT_EQ(w.Trace(u, 3), (Floats{0.5f, 0.5f, 0.5f}));
  EXPECT_TRUE(forever.IsActive());
  forever.Kill();
  EXPECT_FALSE(forever.IsActive());
}

TEST(Tween, LongFramesCarryOverIntoTheNextLoop) {
  TestWorld w(0.3f);
  float v = 0;
  int loops = 0;
  w.engine().Get<engine::TweenManager>().To(nullptr, v, 1.f, 0.2f).SetEase(Ease::Linear).SetLoops(3).OnStart([&] { ++loops; });
  w.Step();  // 0.3 s: one loop done, 0.1 s into the second
  EXPECT_EQ(loops, 2);
  EXPECT_NEAR(v, 0.5f, 1e-5);
  w.Step(2);
  EXPECT_EQ(loops, 3);
  EXPECT_FLOAT_EQ(v, 1);
}

TEST(Tween, KillStopsWhereItIsCompleteJumpsToTheEnd) {
  TweenWorld w;
  struct Case {
    const char* name;
    int framesBefore;  // frames before the call (the tween has a 0.25 s delay, then 1 s)
    bool complete;
    float expected;
    int completions;
  };
  const Case cases[] = {
      {"kill while playing", 2, false, 0.25f, 0},
      {"kill during the delay", 0, false, 5, 0},  // never started: the value is untouched
      {"complete while playing", 2, true, 1, 1},
      {"complete during the delay", 0, true, 1, 1},
  };
  for (const Case& c : cases) {
    float v = 5;
    int completions = 0, updates = 0;
    Tween t = w.tweens()
                  .To(nullptr, v, 1.f, 1.f)
                  .SetEase(Ease::Linear)
                  .From(0.f)
                  .SetDelay(0.25f)
                  .SetLoops(3)
                  .OnUpdate([&] { ++updates; })
                  .OnComplete([&] { ++completions; });
    w.Step(c.framesBefore);
    t.Kill(c.complete);
    EXPECT_FALSE(t.IsActive()) << c.name;
    w.Step(8);  // no further loops either way
    EXPECT_FLOAT_EQ(v, c.expected) << c.name;
    EXPECT_EQ(completions, c.completions) << c.name;
    const int updatesAfter = updates;
    w.Step(2);
    EXPECT_EQ(updates, updatesAfter) << c.name;
  }
  // Complete() is Kill(true); on a finished tween both do nothing.
  float v = 0;
  int completions = 0;
  Tween t = w.tweens().To(nullptr, v, 2.f, 0.25f).OnComplete([&] { ++completions; });
  w.Step();
  t.Complete();
  t.Kill();
  EXPECT_EQ(completions, 1);
  EXPECT_FLOAT_EQ(v, 2);
}

TEST(Tween, PunchReturnsExactlyToRest) {
  struct Case {
    Vector3 rest, punch;
    float dt;
    int vibrato;
    float elasticity;
    float minPeak;  // the furthest sampled point, in units of the punch
  };
  const Case cases[] = {
      {{1, 1, 1}, {0.4f, 0.4f, 0.4f}, 1.f / 60, 1, 0.1f, 0.99f},      // the wallet's growing punch
      {{1, 1, 1}, {-0.25f, -0.25f, -0.25f}, 1.f / 60, 1, 0.1f, 0.99f},  // and its shrinking one
      {{2, 3, 0.5f}, {1, 0, -0.5f}, 0.007f, 10, 1, 0.5f},  // frames that do not divide the duration
  };
  for (const Case& c : cases) {
    TestWorld w(c.dt);
    engine::SceneObject* label = w.Create("label");
    label->transform().SetLocalScale(c.rest);
    w.engine().Get<engine::TweenManager>().PunchScale(label->transform(), c.punch, 0.2f, c.vibrato, c.elasticity);
    float furthest = 0, pastRest = 0;  // along the punch, in units of it
    const float len2 = glm::dot(c.punch, c.punch);
    for (int i = 0; i < 40; ++i) {
      w.Step();
      const float along = glm::dot(label->transform().localScale() - c.rest, c.punch) / len2;
      furthest = std::max(furthest, along);
      pastRest = std::min(pastRest, along);
    }
    EXPECT_EQ(label->transform().localScale(), c.rest);  // exactly, not nearly
    EXPECT_GT(furthest, c.minPeak);
    EXPECT_LE(furthest, 1.f + 1e-5f);
    EXPECT_LT(pastRest, 0.f);
    EXPECT_GE(pastRest, -c.elasticity);
  }
}

TEST(Tween, HandlesAreSafeAfterTheEndAndAfterTheirSlotIsReused) {
  TweenWorld w;
  float a = 0, b = 0;
  Tween first = w.tweens().To(nullptr, a, 1.f, 0.25f);
  w.Step(2);
  ASSERT_FALSE(first.IsActive());
  // The next tween takes the recycled slot; the old handle must not reach it.
  Tween second = w.tweens().To(nullptr, b, 1.f, 1.f).SetEase(Ease::Linear);
  EXPECT_EQ(w.tweens().slotCount(), 1);
  first.Kill();
  first.SetDelay(5).SetEase(Ease::InBack).Restart();
  EXPECT_TRUE(second.IsActive());
  w.Step();
  EXPECT_FLOAT_EQ(b, 0.25f);
  EXPECT_FALSE(Tween{}.IsActive());
  Tween{}.Kill();  // a default handle names nothing
}

TEST(Tween, TargetDeletionStopsItsTweensSilently) {
  TweenWorld w;
  engine::SceneObject* o = w.Create("o");
  int calls = 0;
  Tween scale = w.tweens().ScaleTo(o->transform(), 3.f, 1.f).OnUpdate([&] { ++calls; }).OnComplete([&] { ++calls; });
  w.Step();
  ASSERT_EQ(calls, 1);
  w.engine().Destroy(o);
  w.Step();  // the object lives to the end of this frame and is still tweened
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(scale.IsActive());
  w.Step(4);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(w.tweens().activeCount(), 0);
}

TEST(Tween, KillTargetStopsEveryTweenBoundToIt) {
  TweenWorld w;
  auto* group = w.Create("panel")->AddComponent<Tweened>();
  auto* other = w.Create("other")->AddComponent<Tweened>();
  int completions = 0;
  Tween fadeIn = w.tweens().To(group, group->value, 1.f, 0.5f);
  Tween fadeOut = w.tweens().To(group, group->value, 0.f, 0.2f).SetDelay(1).OnStart([&] { ++completions; });
  Tween unrelated = w.tweens().To(other, other->value, 1.f, 0.5f);
  w.Step();
  EXPECT_EQ(w.tweens().KillTarget(*group), 2);
  EXPECT_FALSE(fadeIn.IsActive());
  EXPECT_FALSE(fadeOut.IsActive());
  EXPECT_TRUE(unrelated.IsActive());
  w.Step(8);
  EXPECT_EQ(completions, 0);  // the pending fade-out never started
  // With complete, each bound tween ends at its end value.
  w.tweens().To(group, group->value, 7.f, 5.f);
  EXPECT_EQ(w.tweens().KillTarget(*group, true), 1);
  EXPECT_FLOAT_EQ(group->value, 7);
}

TEST(Tween, KillTreeReachesDescendantsAndTheirComponents) {
  TweenWorld w;
  engine::SceneObject* root = w.Create("root");
  engine::SceneObject* child = w.Create("child", root);
  auto* onChild = child->AddComponent<Tweened>();
  engine::SceneObject* outside = w.Create("outside");
  Tween a = w.tweens().ScaleTo(root->transform(), 2.f, 1.f);
  Tween b = w.tweens().To(onChild, onChild->value, 1.f, 1.f);
  Tween c = w.tweens().ScaleTo(outside->transform(), 2.f, 1.f);
  EXPECT_EQ(w.tweens().KillTree(*root), 2);
  EXPECT_FALSE(a.IsActive());
  EXPECT_FALSE(b.IsActive());
  EXPECT_TRUE(c.IsActive());
}

TEST(Tween, SequencesRunTheirCallbacksAfterTheStartDelay) {
  TweenWorld w;
  Recorder rec;
  w.tweens().DelayedCall(1.f, [&] { rec.Add("delayed"); });
  w.tweens()
      .Sequence()
      .SetDelay(0.5f)
      .AppendCallback([&] { rec.Add("first"); })
      .AppendCallback([&] { rec.Add("second"); })
      .OnComplete([&] { rec.Add("complete"); });
  w.Step();
  EXPECT_TRUE(rec.entries().empty());
  w.Step();
  EXPECT_EQ(rec.entries(), (std::vector<std::string>{"first", "second", "complete"}));
  w.engine().time().timeScale = 0;  // the delayed call waits with the game
  w.Step(10);
  EXPECT_EQ(rec.Count("delayed"), 0u);
  w.engine().time().timeScale = 1;
  w.Step();
  EXPECT_EQ(rec.Count("delayed"), 0u);
  w.Step();
  EXPECT_EQ(rec.Count("delayed"), 1u);

  engine::LogCapture log;
  float v = 0;
  w.tweens().To(nullptr, v, 1.f, 1.f).AppendCallback([] {});
  EXPECT_TRUE(log.Contains("only sequences take appended callbacks"));
}

TEST(Tween, RestartFromOnCompleteRepeatsWithTheDelay) {
  TweenWorld w;
  float scale = 0;
  int pulses = 0;
  Tween pulse;
  pulse = w.tweens().To(nullptr, scale, 1.f, 0.5f).SetEase(Ease::Linear).From(0.5f).SetDelay(0.25f).OnComplete([&] {
    ++pulses;
    pulse.Restart();
  });
  // delay and start, half way, end (restart writes the start value), delay and start, ...
  EXPECT_EQ(w.Trace(scale, 7), (Floats{0.5f, 0.75f, 0.5f, 0.5f, 0.75f, 0.5f, 0.5f}));
  EXPECT_EQ(pulses, 2);
  EXPECT_TRUE(pulse.IsActive());
  pulse.Kill();
  w.Step(4);
  EXPECT_EQ(pulses, 2);
}

TEST(Tween, SpeedBasedZeroDurationAndAuthoredCurves) {
  TweenWorld w;
  float moved = 0;
  w.tweens().To(nullptr, moved, 10.f, 5.f).SetSpeedBased().SetEase(Ease::Linear);  // 10 units at 5 per second
  EXPECT_EQ(w.Trace(moved, 8).back(), 10.f);
  EXPECT_FLOAT_EQ(moved, 10);

  float weight = 0.3f;  // a blend of time 0 sets the value at the next update, even with the game frozen
  w.engine().time().timeScale = 0;
  w.tweens().To(nullptr, weight, 1.f, 0.f);
  w.Step();
  EXPECT_EQ(weight, 1.f);
  w.engine().time().timeScale = 1;

  // A pulse curve rises and falls back: the tween ends where the curve ends, at the start value.
  const engine::Curve rise{{{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}}};
  float pulse = 0;
  w.tweens().To(nullptr, pulse, 2.f, 1.f).SetEase(rise);
  EXPECT_EQ(w.Trace(pulse, 5), (Floats{1, 2, 1, 0, 0}));
}

TEST(Tween, VectorColorAndAxisTweens) {
  TweenWorld w;
  engine::SceneObject* o = w.Create("o");
  o->transform().SetLocalScale({1, 2, 3});
  w.tweens().ScaleXTo(o->transform(), 5.f, 0.5f).SetEase(Ease::Linear);
  w.tweens().LocalMoveTo(o->transform(), {4, 0, -4}, 0.5f).SetEase(Ease::Linear);
  engine::Vector2 anchored{0, 0};
  w.tweens().To(nullptr, anchored, engine::Vector2{2, -2}, 0.5f).SetEase(Ease::Linear);
  engine::Color tint = engine::Color::Black();
  w.tweens().To(nullptr, tint, engine::Color::Clear(), 0.5f).SetEase(Ease::Linear);
  w.Step();
  EXPECT_EQ(o->transform().localScale(), Vector3(3, 2, 3));
  EXPECT_EQ(o->transform().localPosition(), Vector3(2, 0, -2));
  EXPECT_EQ(anchored, engine::Vector2(1, -1));
  EXPECT_EQ(tint, engine::Color(0, 0, 0, 0.5f));
}

TEST(Tween, CallbacksMayStartAndKillTweensDuringTheUpdate) {
  TweenWorld w;
  float a = 0, b = 0, c = 0;
  Tween victim;
  // Started first, so updated first: it kills the victim before its turn and starts a follow-up.
  w.tweens().To(nullptr, a, 1.f, 0.25f).OnComplete([&] {
    victim.Kill();
    w.tweens().To(nullptr, b, 1.f, 0.5f).SetEase(Ease::Linear);
  });
  victim = w.tweens().To(nullptr, c, 1.f, 1.f).SetEase(Ease::Linear);
  w.Step();
  EXPECT_EQ(c, 0.f);
  EXPECT_EQ(b, 0.f);  // a tween started during the update first moves in the next one
  w.Step();
  EXPECT_FLOAT_EQ(b, 0.5f);
}

TEST(Tween, LaterTweensWinWhenTwoDriveOneValue) {
  TweenWorld w;
  float opacity = 0.5f;
  int fadeOutDone = 0;
  w.tweens().To(nullptr, opacity, 0.f, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++fadeOutDone; });
  w.Step();
  w.tweens().To(nullptr, opacity, 1.f, 1.f).SetEase(Ease::Linear);  // reopened while fading out
  w.Step();
  // The fade-out still completes (writing 0); the fade-in, updated after it, starts from there.
  EXPECT_EQ(fadeOutDone, 1);
  EXPECT_FLOAT_EQ(opacity, 0.25f);
}

TEST(Tween, StartingAndFinishingRecyclesSlots) {
  TweenWorld w;
  std::vector<float> values(50);
  for (int round = 0; round < 5; ++round) {
    for (float& v : values) w.tweens().To(nullptr, v, 1.f, 0.25f);
    w.Step(2);
  }
  EXPECT_EQ(w.tweens().activeCount(), 0);
  EXPECT_EQ(w.tweens().slotCount(), 50);
}
