// The ads manager against a scripted network: refusals, the cooldown on scaled time, the two
// waits counted from the calling frame, the interstitial's and the rewarded video's steps, show
// failures, the banner's switches, and a second manager from a reloaded scene.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Log.h"
#include "engine/services/DebugPanelVisibility.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "game/levels/DebugOptions.h"
#include "game/monetisation/AdsManager.h"
#include "game/monetisation/AdsScreen.h"
#include "tests/game/monetisation/AdsWorld.h"

using testing_support::GameWorld;
using testing_support::Recorder;
using testing_support::ScriptedAdNetwork;
using testing_support::SentEvents;
using testing_support::WithScriptedAds;
using Strings = std::vector<std::string>;

namespace {

// A world with one ads screen and one manager, and a network that the test plays by hand: nothing
// opens, pays or closes until the test says so. Calls and callbacks go into one recorder, so their
// order can be compared.
struct Ads {
  // Placed after world, its nullptr initialiser would run later and wipe the pointer that was
  // filled in.
  ScriptedAdNetwork* network = nullptr;  // before the world, which fills it in
  GameWorld world{1.f / 60, WithScriptedAds(network)};
  Recorder rec;
  AdsManager* manager = nullptr;
  AdsScreen* screen = nullptr;
  int done = 0, paid = 0, failed = 0;

  struct Setup {
    bool banner = false;
    bool noAds = false;
  };
  Ads() : Ads(Setup{}) {}
  explicit Ads(Setup setup) {
    DebugOptions::Instance().SetNoAds(false);  // process-wide: start from ads on
    network->recorder = &rec;
    world.engine().Get<engine::SettingsStore>().SetInt("First_App_Launched", 1);  // not a first launch
    // The canvas and its group are added before the AdsScreen that works on them.
    engine::SceneObject* s = world.Create("AdsScreen");
    s->AddComponent<engine::ui::Canvas>();
    s->AddComponent<engine::ui::CanvasGroup>();
    screen = s->AddComponent<AdsScreen>();
    manager = AddManager(setup);
  }
  AdsManager* AddManager(Setup setup) {
    engine::SceneObject* m = world.Create("AdsManager");
    // Kept inactive while the fields are set, so the manager wakes up with its final banner and
    // noAds. Added to an active object, it would start with the defaults, and the choice about the
    // banner made at creation would miss the setup.
    m->SetActive(false);
    AdsManager* added = m->AddComponent<AdsManager>();
    added->banner = setup.banner;
    added->noAds = setup.noAds;
    m->SetActive(true);
    return added;
  }

  // Both counts and records: the counter shows that it ran exactly once, the recorder shows when.
  std::function<void()> Continuation() {
    return [this] {
      ++done;
      rec.Add("continuation");
    };
  }
  void Interstitial(const std::string& name = "Next", float delay = 0) { manager->ShowInterstitial(name, delay, Continuation()); }
  void Video(const Strings& names) {
    manager->ShowRewardVideo(
        names,
        [this] {
          ++paid;
          rec.Add("paid");
        },
        [this] {
          ++failed;
          rec.Add("failed");
        });
  }
  // Frames until the network has been asked `call` `times` times in all; -1 when it never is.
  int FramesUntil(const std::string& call, size_t times = 1, int limit = 600) {
    // The check comes before the step, so 0 means that the network was asked by the time of the
    // call, without a further frame. The count covers the network's whole life: to wait for a
    // second show, ask for 2.
    for (int frames = 0; frames <= limit; ++frames) {
      if (network->Count(call) >= times) return frames;
      world.Step();
    }
    return -1;
  }
  float timeScale() { return world.engine().time().timeScale; }
  // Looks at the canvas, not at its opacity: a screen that has faded out still counts as covering
  // until it is closed.
  bool screenCovering() { return screen->gameObject().GetComponent<engine::ui::Canvas>()->enabled(); }
  // One whole interstitial: asked for, on screen, closed.
  void WatchInterstitial(const std::string& name = "Next") {
    Interstitial(name);
    // One more than the shows so far, so the helper can be used several times in one test.
    ASSERT_GE(FramesUntil("ShowInterstitial", network->Count("ShowInterstitial") + 1), 0);
    world.Step();
    network->Opened();
    world.Step();
    network->Closed();
  }
};

TEST(AdsManager, AnInterstitialIsRefusedFor20SecondsOfScaledTimeAfterTheRequestAndAdTimeDoesNotCount) {
  Ads ads;
  ads.WatchInterstitial();
  // Less than the full 20 s, because the cooldown starts with the request and game time went by
  // before the ad opened.
  const float cooldownAtClose = ads.manager->cooldown();
  EXPECT_EQ(ads.done, 1);

  // An ad on screen holds the time scale at 0: the cooldown does not run down.
  ads.Interstitial();  // refused: at once, nothing asked
  EXPECT_EQ(ads.done, 2);
  EXPECT_EQ(ads.network->Count("ShowInterstitial"), 1u);
  ads.network->Opened();  // as if another ad were on screen
  // Ten seconds of frames; with the time scale at 0 none of them counts.
  ads.world.Step(600);
  EXPECT_EQ(ads.timeScale(), 0);
  EXPECT_FLOAT_EQ(ads.manager->cooldown(), cooldownAtClose);
  ads.network->Closed();
  EXPECT_EQ(ads.timeScale(), 1);

  // Leaves about 0.1 s of cooldown, so the next request must still be refused.
  ads.world.StepSeconds(cooldownAtClose - 0.1);
  // Created only now, so the "IS Available" line of the first interstitial is not in it.
  engine::LogCapture log;
  ads.Interstitial();
  EXPECT_EQ(ads.network->Count("ShowInterstitial"), 1u);
  EXPECT_EQ(log.Texts(engine::LogLevel::Info), Strings()) << "a cooldown refusal logs nothing";
  // Takes the wait past the end of the cooldown. That this is enough also shows that a refused
  // request does not start the 20 seconds again.
  ads.world.StepSeconds(0.15);
  ads.Interstitial();
  EXPECT_EQ(log.Count("IS Available"), 1u);
  EXPECT_GE(ads.FramesUntil("ShowInterstitial", 2), 0);
}

TEST(AdsManager, TheCallersDelayAndTheScreensDelayAreCountedDownFromTheCallingFrame) {
  struct Case {
    float delay;
    int screenFrame;  // frames after the call: 0 is the calling frame
  };
  // The ads screen's 0.1 s is counted down frame by frame: at 1/60 s it runs out after 6 frames
  // (or 7, as the float sum rounds).
  for (Case c : {Case{0, 0}, Case{0.5f, 30}}) {
    SCOPED_TRACE(c.delay);
    Ads ads;
    ads.world.Step();  // a game asks from within a frame, which has a frame time
    ads.Interstitial("Next", c.delay);
    int frames = 0;
    while (!ads.screenCovering() && frames < 100) ads.world.Step(), ++frames;
    // A delay of 0.5 s at 60 frames a second is 30 frames. One frame either way is allowed for the
    // rounding of the float sum.
    EXPECT_NEAR(frames, c.screenFrame, 1);
    // Counted from the frame in which the screen came up, not from the call, so the caller's delay
    // is not part of it.
    const int adFrames = ads.FramesUntil("ShowInterstitial");
    EXPECT_GE(adFrames, 6);
    EXPECT_LE(adFrames, 7);
  }
}

TEST(AdsManager, RefusedInterstitialsRunTheContinuationAtOnceAndOnlyAnUnavailableOneLogs) {
  // The expected logs also give the order: with none available, the continuation runs first and
  // the message follows.
  struct Case {
    const char* name;
    bool noIS, noAds, available;
    Strings logs;
  };
  for (const Case& c : {Case{"noIS", true, false, true, {"continuation"}}, Case{"noAds", false, true, true, {"continuation"}},
                        Case{"none available", false, false, false, {"continuation", "No IS Available"}},
                        Case{"accepted", false, false, true, {"IS Available"}}}) {
    SCOPED_TRACE(c.name);
    Ads ads;
    ads.manager->noIS = c.noIS;
    ads.manager->noAds = c.noAds;
    // Index 0 is the readiness of interstitials, index 1 that of rewarded videos.
    ads.network->ready[0] = c.available;
    engine::LogCapture log;
    // The continuation writes into the log too, so the order of the two shows.
    ads.manager->ShowInterstitial("Next", 0, [&] {
      ++ads.done;
      engine::Log::Info("continuation");
    });
    EXPECT_EQ(log.Texts(engine::LogLevel::Info), c.logs);
    // Half a second, well beyond the screen's 0.1 s, so a refused request that was still pending
    // would have reached the network by now.
    ads.world.Step(30);
    const bool accepted = c.logs == Strings{"IS Available"};
    // An accepted request has not run its continuation either, since the ad never closes in this
    // test.
    EXPECT_EQ(ads.done, accepted ? 0 : 1);
    EXPECT_EQ(ads.network->Count("ShowInterstitial"), accepted ? 1u : 0u);
  }
}

TEST(AdsManager, AnInterstitialFreezesTimeWhileOnScreenAndRunsTheContinuationWhenItCloses) {
  Ads ads;
  // Release keeps the listener connected after the temporary connection is gone at the end of the
  // statement.
  ads.manager->onShowInterstitial().Connect([&] { ads.rec.Add("onShowInterstitial"); }).Release();
  ads.manager->onOpenedInterstitial().Connect([&] { ads.rec.Add("onOpenedInterstitial"); }).Release();
  ads.manager->onCloseInterstitial().Connect([&] { ads.rec.Add("onCloseInterstitial"); }).Release();
  ads.Interstitial("Next");
  ASSERT_GE(ads.FramesUntil("ShowInterstitial"), 0);
  // The Show event is already out when the network is asked, before the ad has opened.
  EXPECT_EQ(SentEvents(ads.world.engine()), Strings{"IS:Next:Show"});
  EXPECT_TRUE(ads.screenCovering());
  ads.world.Step();
  ads.network->Opened();
  EXPECT_FALSE(ads.screenCovering()) << "the ads screen goes when the ad is up";
  EXPECT_EQ(ads.timeScale(), 0);
  // The game clock must read exactly the same after 120 frames, so the comparison is made without
  // a tolerance.
  const double frozen = ads.world.engine().time().time;
  ads.world.Step(120);
  EXPECT_EQ(ads.world.engine().time().time, frozen);
  EXPECT_EQ(ads.done, 0);
  ads.network->Closed();
  EXPECT_EQ(ads.timeScale(), 1);
  // The listeners of the close event come before the caller's continuation, so they have finished
  // when the game moves on.
  EXPECT_EQ(ads.rec.entries(), (Strings{"onShowInterstitial", "ShowInterstitial", "onOpenedInterstitial",
                                        "onCloseInterstitial", "continuation"}));
  EXPECT_EQ(SentEvents(ads.world.engine()), (Strings{"IS:Next:Show", "IS:Next:Close"}));
}

TEST(AdsManager, ARewardedVideoClicksEachNameAtTheRequestAndRewardsEachAfterTheSuccessCallback) {
  Ads ads;
  ads.manager->onRewardRV().Connect([&] { ads.rec.Add("onRewardRV"); }).Release();
  // A snapshot taken inside the callback. Three events mean that the clicks were sent and no
  // reward was yet, because rewards would bring it up to six.
  size_t eventsAtCallback = 0;
  ads.manager->ShowRewardVideo(Strings{"a", "b", "c"}, [&] {
    ads.rec.Add("paid");
    eventsAtCallback = SentEvents(ads.world.engine()).size();
  }, [] {});
  ASSERT_GE(ads.FramesUntil("ShowRewarded"), 0);
  EXPECT_EQ(SentEvents(ads.world.engine()), (Strings{"RV:a:Click", "RV:b:Click", "RV:c:Click"}));
  // Still the full 20 s in the frame in which the network is asked for the video.
  EXPECT_FLOAT_EQ(ads.manager->cooldown(), 20) << "a video starts the interstitials' cooldown too";
  ads.network->VideoStarted();
  EXPECT_EQ(ads.timeScale(), 0);
  ads.world.Step(10);
  ads.network->VideoPaid();
  // A marker between the two network calls. It shows that onRewardRV fires on payment, while the
  // caller's own callback waits for the video to close.
  ads.rec.Add("closing");
  ads.network->VideoClosed();
  EXPECT_EQ(ads.timeScale(), 1);
  EXPECT_EQ(ads.rec.entries(), (Strings{"ShowRewarded", "onRewardRV", "closing", "paid"}));
  EXPECT_EQ(eventsAtCallback, 3u) << "the reward events follow the callback";
  EXPECT_EQ(SentEvents(ads.world.engine()),
            (Strings{"RV:a:Click", "RV:b:Click", "RV:c:Click", "RV:a:Reward", "RV:b:Reward", "RV:c:Reward"}));
}

TEST(AdsManager, AVideoClosedBeforePayingRunsNoCallbackAndALaterPaidOneRunsOnlyItsOwn) {
  Ads ads;
  ads.Video({"first"});
  ASSERT_GE(ads.FramesUntil("ShowRewarded"), 0);
  ads.network->VideoStarted();
  // Closed with no payment before it: the player gave up. That is not a failure either, so neither
  // callback runs and only the click event remains.
  ads.network->VideoClosed();
  EXPECT_EQ(ads.paid + ads.failed, 0);
  EXPECT_EQ(SentEvents(ads.world.engine()), Strings{"RV:first:Click"});

  int second = 0;
  // The overload for a single name. The first request left its callbacks unused, and this one has
  // to replace them, or closing would pay for the wrong video.
  ads.manager->ShowRewardVideo("second", [&] { ++second; }, [] {});
  ASSERT_GE(ads.FramesUntil("ShowRewarded", 2), 0);
  ads.network->VideoStarted();
  ads.network->VideoPaid();
  ads.network->VideoClosed();
  EXPECT_EQ(second, 1);
  EXPECT_EQ(ads.paid, 0) << "the first video's callback stays unrun";
  EXPECT_EQ(SentEvents(ads.world.engine()), (Strings{"RV:first:Click", "RV:second:Click", "RV:second:Reward"}));
}

TEST(AdsManager, RewardedVideosPayAtOnceWithAdsOffFailAtOnceWhenNoneIsAvailableAndIgnoreNoIS) {
  Ads off;
  // With ads off the reward is given without a video, so a button that offers one still works for
  // the player.
  off.manager->noAds = true;
  off.Video({"x3"});
  EXPECT_EQ(off.paid, 1);
  Ads none;
  none.network->ready[1] = false;
  none.Video({"x3"});
  EXPECT_EQ(none.failed, 1);
  // In both cases the request ends inside the call. Half a second of frames would bring out a show
  // still waiting for the screen's delay, and not even a click event is sent.
  for (Ads* a : {&off, &none}) {
    a->world.Step(30);
    EXPECT_EQ(a->network->Count("ShowRewarded"), 0u);
    EXPECT_EQ(SentEvents(a->world.engine()), Strings());
  }
  Ads noIS;
  // This switch stops interstitials only; the video still reaches the network.
  noIS.manager->noIS = true;
  noIS.Video({"x3"});
  EXPECT_GE(noIS.FramesUntil("ShowRewarded"), 0);
}

TEST(AdsManager, AShowTheFacadeReportsFailedRunsThePendingContinuationOrTheFailCallback) {
  Ads ads;
  ads.Interstitial();
  ASSERT_GE(ads.FramesUntil("ShowInterstitial"), 0);
  // Lets a frame pass, so the failure arrives later than the request, with the ads screen still
  // up.
  ads.world.Step();
  // The ad never opened, yet the game is waiting for it. The continuation has to run here too, or
  // the player would stay behind the ads screen.
  ads.network->InterstitialFailed();
  EXPECT_EQ(ads.done, 1);
  EXPECT_FALSE(ads.screenCovering());
  EXPECT_EQ(ads.timeScale(), 1);

  // Asked for while the interstitial's cooldown is still running, which does not hold back videos.
  ads.Video({"x3"});
  ASSERT_GE(ads.FramesUntil("ShowRewarded"), 0);
  ads.world.Step();
  ads.network->VideoFailed();
  EXPECT_EQ(ads.failed, 1);
  EXPECT_EQ(ads.paid, 0);
  EXPECT_FALSE(ads.screenCovering());
}

TEST(AdsManager, TheBannerComesOneSecondAfterCreationAndFollowsTheNoAdsOptionAndTheDebugPanel) {
  // The banner is loaded anew each time it comes back, not just made visible again.
  const Strings shown{"LoadBanner 320x50 bottom", "ShowBanner"};
  {
    Ads ads({.banner = true, .noAds = true});
    // Three times the banner's delay, so a banner that was merely late would show up here.
    ads.world.StepSeconds(3);
    EXPECT_EQ(ads.network->calls, Strings()) << "no banner with ads off at creation";
    // Opening the panel sends the hide call even though no banner was ever shown.
    ads.world.engine().Get<engine::DebugPanelVisibility>().SetVisible(true);
    ads.world.engine().Get<engine::DebugPanelVisibility>().SetVisible(false);
    EXPECT_EQ(ads.network->calls, Strings{"HideBanner"}) << "closing the panel shows nothing while ads are off";
  }
  Ads ads({.banner = true});
  // Just short of the one second; the 0.1 s below takes it to 1.05 s.
  ads.world.StepSeconds(0.95);
  EXPECT_EQ(ads.network->calls, Strings());
  ads.world.StepSeconds(0.1);
  EXPECT_EQ(ads.network->calls, shown);

  struct Step {
    const char* what;
    std::function<void(Ads&)> act;
    Strings calls;
  };
  auto& panel = ads.world.engine().Get<engine::DebugPanelVisibility>();
  // The rows build on each other. Turning ads back on under the open panel makes no call, because
  // the panel still hides the banner; closing the panel then brings it up.
  const Step steps[] = {
      {"no-ads on", [](Ads&) { DebugOptions::Instance().SetNoAds(true); }, {"HideBanner"}},
      {"no-ads off", [](Ads&) { DebugOptions::Instance().SetNoAds(false); }, shown},
      {"panel open", [&](Ads&) { panel.SetVisible(true); }, {"HideBanner"}},
      {"no-ads off under the panel", [](Ads&) { DebugOptions::Instance().SetNoAds(false); }, {}},
      {"panel closed", [&](Ads&) { panel.SetVisible(false); }, shown},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Each row is compared with the calls it caused itself, not with the whole history.
    ads.network->calls.clear();
    s.act(ads);
    EXPECT_EQ(ads.network->calls, s.calls);
  }
  // The manager's own field has followed the option back to off.
  EXPECT_FALSE(ads.manager->noAds);
}

TEST(AdsManager, ASecondManagerFromAReloadedSceneRemovesItselfAndTheFirstKeepsWorking) {
  Ads ads;
  ads.world.engine().LoadScene(1);  // the first survives the load
  ads.world.Step();
  // A Ref turns empty when its object is destroyed, so it can be tested after the frame in which a
  // raw pointer would dangle.
  const engine::Ref<AdsManager> second(ads.AddManager({}));
  ads.world.Step();
  EXPECT_FALSE(second) << "gone at the end of its first frame";
  EXPECT_EQ(&AdsManager::Instance(), ads.manager);
  // The ads screen lived in the first scene: the manager gets a new one through its Instance.
  ads.WatchInterstitial();
  EXPECT_EQ(ads.done, 1) << "one manager heard the close";
}

}  // namespace
