// Deferred routines: scaled and real waits, time scale 0, stopping.
#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"

using engine::Component;
using engine::NextFrame;
using engine::Routine;
using engine::WaitRealSeconds;
using engine::WaitSeconds;
using testing_support::TestWorld;

namespace {

struct Host : Component {
  std::vector<std::string> log;
  // name is taken by value because the routine outlives the call: a reference to the caller's
  // temporary would dangle after the first wait.
  Routine Steps(std::string name, float wait) {
    log.push_back(name + ":begin@" + std::to_string(engine().time().frameCount));
    co_await WaitSeconds(wait);
    log.push_back(name + ":waited@" + std::to_string(engine().time().frameCount));
    co_await NextFrame();
    log.push_back(name + ":end@" + std::to_string(engine().time().frameCount));
  }
  Routine Real(float wait) {
    co_await WaitRealSeconds(wait);
    log.push_back("real");
  }
  // Never ends by itself, so only a stop from outside ends it. It logs one "tick" per frame, which
  // lets the log size count the frames it ran.
  Routine Forever() {
    for (;;) {
      co_await NextFrame();
      log.push_back("tick");
    }
  }
};

}  // namespace

TEST(Routine, WaitEndsInFirstFrameAtOrAfterItsTime) {
  TestWorld w(0.1f);
  auto* h = w.Create("h")->AddComponent<Host>();
  w.Step();  // frame 1, time 0.1
  h->StartRoutine(h->Steps("a", 0.25f));  // due at 0.35: frame 4 (0.4)
  h->StartRoutine(h->Steps("zero", 0.f));  // next frame
  // Both routines have already run up to their first wait, before another Step.
  EXPECT_EQ(h->log, (std::vector<std::string>{"a:begin@1", "zero:begin@1"}));
  w.Step(5);
  // A wait of zero still gives up the rest of the frame: "zero" goes on in frame 2, not in frame
  // 1.
  EXPECT_EQ(h->log, (std::vector<std::string>{"a:begin@1", "zero:begin@1", "zero:waited@2", "zero:end@3",
                                              "a:waited@4", "a:end@5"}));
}

TEST(Routine, TimeScaleZeroFreezesScaledWaitsButNotRealOnes) {
  TestWorld w(0.1f);
  auto* h = w.Create("h")->AddComponent<Host>();
  w.engine().time().timeScale = 0;
  h->StartRoutine(h->Steps("a", 0.05f));
  h->StartRoutine(h->Real(0.25f));
  w.Step(10);
  // Ten frames are 1 s of real time, past the 0.25 s wait, while scaled time stays at 0 and never
  // reaches 0.05.
  EXPECT_EQ(h->log, (std::vector<std::string>{"a:begin@0", "real"}));
  w.engine().time().timeScale = 1;
  w.Step(2);
  // The first frame at scale 1 brings time to 0.1 and ends the wait; the second passes NextFrame.
  // Two more entries make 4.
  EXPECT_EQ(h->log.size(), 4u);
}

TEST(Routine, StopsWhenItsObjectIsDeactivatedOrDestroyed) {
  TestWorld w;
  auto* h = w.Create("h")->AddComponent<Host>();
  h->StartRoutine(h->Forever());
  w.Step(2);
  EXPECT_EQ(h->log.size(), 2u);
  h->gameObject().SetActive(false);
  // Switched off and on with no frame between, so it is the deactivation itself that ends the
  // routine.
  h->gameObject().SetActive(true);
  w.Step(2);
  EXPECT_EQ(h->log.size(), 2u) << "deactivation stops it for good";
  EXPECT_EQ(w.engine().liveRoutines(), 0u);

  h->StartRoutine(h->Forever());
  h->SetEnabled(false);  // disabling the component alone does not stop it
  w.Step();
  // The two earlier ticks plus one from the new routine, which runs on although its component is
  // disabled.
  EXPECT_EQ(h->log.size(), 3u);
  w.engine().Destroy(&h->gameObject());
  w.Step(2);
  EXPECT_EQ(w.engine().liveRoutines(), 0u);
}

TEST(Routine, StopAllStopsEveryRoutineOfTheComponentOnly) {
  TestWorld w;
  auto* a = w.Create("a")->AddComponent<Host>();
  auto* b = w.Create("b")->AddComponent<Host>();
  a->StartRoutine(a->Forever());
  a->StartRoutine(a->Forever());
  b->StartRoutine(b->Forever());
  w.Step();
  EXPECT_EQ(a->log.size(), 2u) << "two routines at once";
  a->StopAllRoutines();
  w.Step(2);
  EXPECT_EQ(a->log.size(), 2u);
  // One tick before the stop and two after it; the routines of "a" stay at their 2.
  EXPECT_EQ(b->log.size(), 3u);
}

TEST(Routine, RefusedOnInactiveObject) {
  TestWorld w;
  engine::LogCapture log;
  auto* o = w.Create("o");
  auto* h = o->AddComponent<Host>();
  o->SetActive(false);
  // A refused start returns 0 in place of a routine id and logs one error.
  EXPECT_EQ(h->StartRoutine(h->Forever()), 0u);
  EXPECT_EQ(log.Errors().size(), 1u);
}
