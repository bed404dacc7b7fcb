// The analytics event buffer: the first launch once per installation, level numbers from 1, the
// clocks on scaled time, the inactivity thresholds, scene loads, the average between
// interstitials as written, and one buffer across scene loads.
#include <gtest/gtest.h>

#include "engine/services/Analytics.h"
#include "engine/store/SettingsStore.h"
#include "game/levels/LevelsBank.h"
#include "game/monetisation/EventsBuffer.h"
#include "tests/game/monetisation/AdsWorld.h"

using testing_support::GameWorld;
using testing_support::SentEvents;
using Strings = std::vector<std::string>;

namespace {

// Runs a real EventsBuffer in a world stepped at 50 frames per second and checks what reaches the
// analytics log. Tests drive it through its Track calls, by stepping the clock or by pointer
// presses, then read the outcome back through sent() and ValueOf(). The constructor writes the
// settings first and activates the object last, so the buffer starts with its key and its bank
// already in place.
struct Buffer {
  GameWorld world{1.f / 50};
  EventsBuffer* buffer = nullptr;

  // `stored`: the first-launch key's value before the start, or none (a fresh installation).
  // `asChild`: made under another object.
  explicit Buffer(std::optional<int> stored = 1, bool asChild = false) {
    // The default of 1 keeps the first-launch event out of the log, which lets the other tests
    // compare the whole list of events.
    if (stored) store().SetInt(EventsBuffer::kFirstLaunchKey, *stored);
    auto* bank = world.engine().assets().Create<LevelsBank>("Levels");
    engine::SceneObject* o = world.Create("Analytics", asChild ? world.Create("Holder") : nullptr);
    // Inactive while the component is added, so that levelsBank is set before activation.
    o->SetActive(false);
    buffer = o->AddComponent<EventsBuffer>();
    buffer->levelsBank = bank;
    o->SetActive(true);
  }
  engine::SettingsStore& store() { return world.engine().Get<engine::SettingsStore>(); }
  Strings sent() { return SentEvents(world.engine()); }
  // The value of the last event sent under `name`.
  double ValueOf(const std::string& name) {
    // Stays -1 when nothing was sent under the name; the loop runs on after a match, so a later
    // event overwrites an earlier one.
    double v = -1;
    for (const auto& e : world.engine().Get<engine::Analytics>().log().Latest(1000))
      if (e.name == name) v = e.value;
    return v;
  }
  // One frame sees the press and the next the release, so the pointer is not left held for the
  // steps that follow.
  void Tap() {
    world.pointer().Press({10, 10});
    world.Step();
    world.pointer().Release();
    world.Step();
  }
};

TEST(EventsBuffer, TheFirstLaunchIsSentOncePerInstallation) {
  Buffer fresh(std::nullopt);
  EXPECT_EQ(fresh.sent(), Strings{"Level_Progression:First_App_Launch"});
  EXPECT_EQ(fresh.store().GetInt(EventsBuffer::kFirstLaunchKey), 1);
  // A stored 7 silences the event just as 1 does.
  for (int stored : {1, 7}) {
    Buffer later(stored);
    EXPECT_EQ(later.sent(), Strings()) << stored;
  }
}

TEST(EventsBuffer, LevelIdentifierZeroIsReportedAsLevelOneWithItsScaledDuration) {
  struct Case {
    bool completed;
    Strings end;
  };
  for (const Case& c : {Case{true, {"progression 2 Level_1", "Level_Progression:Level_1:COMPLETE"}},
                        Case{false, {"progression 3 Level_1", "Level_Progression:Level_1:FAIL"}}}) {
    Buffer b;
    b.store().SetInt("CurrentLevelID", 0);
    // These 3 s pass before the level starts and must not count: the duration expected below is 2,
    // not 5.
    b.world.StepSeconds(3);
    b.buffer->TrackLevelStart();
    b.world.StepSeconds(2);
    b.buffer->TrackLevelEnd(c.completed);
    Strings expected{"progression 1 Level_1", "Level_Progression:Level_1:START"};
    expected.insert(expected.end(), c.end.begin(), c.end.end());
    expected.push_back("Others:Level_Duration:Level_1");
    EXPECT_EQ(b.sent(), expected);
    // The tolerance is just over one 0.02 s step.
    EXPECT_NEAR(b.ValueOf("Others:Level_Duration:Level_1"), 2, 0.021);
  }
}

TEST(EventsBuffer, AnEndWithoutAStartReportsTheTimeSinceCreation) {
  Buffer b;
  b.world.StepSeconds(4);
  // The identifier is passed in here instead of read from the store, and 41 goes out as Level_42.
  b.buffer->TrackLevelEnd(41, false);
  EXPECT_EQ(b.sent().back(), "Others:Level_Duration:Level_42");
  EXPECT_NEAR(b.ValueOf("Others:Level_Duration:Level_42"), 4, 0.021);
}

TEST(EventsBuffer, APressAfterInactivitySendsTheHighestThresholdReachedAndRestartsTheCount) {
  struct Case {
    float idle;
    Strings sent;
  };
  for (const Case& c : {Case{9.99f, {}}, Case{10, {"Others:Inactivity_Time:10s"}}, Case{25, {"Others:Inactivity_Time:20s"}},
                        Case{31, {"Others:Inactivity_Time:30s"}}}) {
    SCOPED_TRACE(c.idle);
    Buffer b;
    b.world.Step();
    // Set by hand, so the press is judged on exactly this value: 9.99 plus one 0.02 s step would
    // already pass 10, yet the first case expects no event.
    b.buffer->inactivityTime = c.idle;
    b.world.pointer().Press({10, 10});
    b.world.Step();
    EXPECT_EQ(b.sent(), c.sent);
    EXPECT_EQ(b.buffer->inactivityEventRaised, !c.sent.empty());
    EXPECT_EQ(b.buffer->inactivityTime, 0);
  }
}

TEST(EventsBuffer, HoldingThePointerAddsNoInactivity) {
  Buffer b;
  b.world.pointer().Press({10, 10});
  b.world.StepSeconds(60);
  EXPECT_EQ(b.buffer->inactivityTime, 0);
  b.world.pointer().Release();
  // Only these 12 s count. Had the 60 s of holding been added, the tap would report 30s instead of
  // 10s.
  b.world.StepSeconds(12);
  b.Tap();
  EXPECT_EQ(b.sent(), Strings{"Others:Inactivity_Time:10s"});
}

TEST(EventsBuffer, NoClockRunsWhileTheTimeScaleIsZero) {
  Buffer b;
  b.world.StepSeconds(1);
  const float level = b.buffer->levelDuration, idle = b.buffer->inactivityTime, sinceIS = b.buffer->timeSpendSinceLastIS;
  // Makes sure the clocks had been running, or the comparisons below could hold with everything at
  // zero.
  EXPECT_GT(level, 0.9f);
  b.world.engine().time().timeScale = 0;
  b.world.Step(600);
  EXPECT_EQ(b.buffer->levelDuration, level);
  EXPECT_EQ(b.buffer->inactivityTime, idle);
  EXPECT_EQ(b.buffer->timeSpendSinceLastIS, sinceIS);
}

TEST(EventsBuffer, SceneLoadsAndTheAverageBetweenInterstitialsAsWritten) {
  Buffer b;
  b.buffer->TrackScenesLoading(EventsBuffer::Status::Start, "Game", 0);
  EXPECT_EQ(b.sent(), Strings{"Level_Progression:Game_Load:Start"});
  b.buffer->TrackScenesLoading(EventsBuffer::Status::End, "Game", 1.5f);
  EXPECT_EQ(b.sent(), (Strings{"Level_Progression:Game_Load:Start", "Level_Progression:Game_Load:End",
                               "Others:Load_Time:Game"}));
  EXPECT_FLOAT_EQ(b.ValueOf("Others:Load_Time:Game"), 1.5f);

  // A count of 0 divides by -1: nothing goes out.
  b.buffer->averageTimeSpendBtwIS = 12;
  b.buffer->TrackTimeSpendBtwIS(3);
  // The 3 are the scene-load events from above.
  EXPECT_EQ(b.sent().size(), 3u);
  EXPECT_EQ(b.buffer->IS_showedCount, 0);
  // Fed by hand, it divides by count - 1 and reports the level number unchanged.
  b.buffer->averageTimeSpendBtwIS = 30;
  b.buffer->IS_showedCount = 4;
  // 30 / (4 - 1) = 10, and 3 stays Level_3, unlike in TrackLevelEnd, which adds 1.
  b.buffer->TrackTimeSpendBtwIS(3);
  EXPECT_EQ(b.sent().back(), "Others:Average_Time_Btw_IS:Level_3");
  EXPECT_FLOAT_EQ(b.ValueOf("Others:Average_Time_Btw_IS:Level_3"), 10);
  EXPECT_EQ(b.buffer->IS_showedCount, 0);
}

TEST(EventsBuffer, ItDetachesToTheRootSurvivesLoadsAndASecondOneRemovesItself) {
  Buffer b(1, /*asChild=*/true);
  EXPECT_EQ(b.buffer->gameObject().parent(), nullptr);
  EXPECT_EQ(&b.buffer->gameObject().scene(), &b.world.engine().persistentScene());
  b.world.engine().LoadScene(1);
  b.world.Step();
  // The Ref turns false once the component is destroyed, where a plain pointer would dangle.
  const engine::Ref<EventsBuffer> second(b.world.Create("Again")->AddComponent<EventsBuffer>());
  b.world.Step();
  EXPECT_FALSE(second);
  EXPECT_EQ(&EventsBuffer::Instance(), b.buffer);
  // 11 s idle and one tap: a second buffer still listening would put the 10s event in the list
  // twice.
  b.world.StepSeconds(11);
  b.Tap();
  EXPECT_EQ(b.sent(), Strings{"Others:Inactivity_Time:10s"}) << "one buffer heard the press";
}

}  // namespace
