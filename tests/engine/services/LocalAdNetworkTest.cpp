// The local ad network: availability from fill and load time on real time, notifications that
// come after the call and once per ad, the interstitial's countdown and close button, the rewarded
// video's payout at its end, the banner strip, and the settings text.
#include "engine/services/LocalAdNetwork.h"

#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "tests/support/TestWorld.h"

using engine::AdFormat;
using engine::LocalAdNetwork;
using engine::LocalAdSettings;
using testing_support::Recorder;
using testing_support::TestWorld;
using Strings = std::vector<std::string>;

namespace {

// Turns each callback into one line of text, so a single comparison checks wording, order and
// number of notifications. The two failure callbacks keep the error and drop the placement.
struct Heard : engine::AdListener {
  Recorder rec;
  void OnInterstitialOpened(const std::string& p) override { rec.Add("interstitial opened " + p); }
  void OnInterstitialShowFailed(const std::string&, const std::string& e) override { rec.Add("interstitial failed: " + e); }
  void OnInterstitialClosed(const std::string& p) override { rec.Add("interstitial closed " + p); }
  void OnRewardedOpened(const std::string& p) override { rec.Add("video opened " + p); }
  void OnRewardedShowFailed(const std::string&, const std::string& e) override { rec.Add("video failed: " + e); }
  void OnRewarded(const engine::AdReward& r) override { rec.Add("video paid " + r.placementName); }
  void OnRewardedClosed(const std::string& p) override { rec.Add("video closed " + p); }
};

// The settings are captured by value, because the factory runs later, when the engine is built,
// and the parameter is gone by then.
engine::EngineDef WithLocalAds(LocalAdSettings settings) {
  engine::EngineDef def;
  def.ads = [settings](engine::Engine& e) { return std::make_unique<LocalAdNetwork>(e, settings); };
  return def;
}

// The member order matters: the initialiser of network looks the service up in the engine of
// world, so world has to come first.
struct Ads {
  TestWorld world;
  LocalAdNetwork& network;
  Heard heard;

  // Frames last 1/50 s, so the tests count 50 frames to a second. The reference cast throws if the
  // engine holds another kind of ad network.
  explicit Ads(LocalAdSettings settings = {})
      : world(1.f / 50, WithLocalAds(settings)),
        network(dynamic_cast<LocalAdNetwork&>(world.engine().Get<engine::AdNetwork>())) {
    network.SetListener(&heard);
  }
  const Strings& heardSoFar() { return heard.rec.entries(); }
  // Seconds of frames; with the time scale at 0, as the ads manager holds it during an ad.
  void Frozen(float seconds) {
    // Nothing here sets the scale back, so the frames a test steps after this call run frozen too.
    world.engine().time().timeScale = 0;
    // Adding a half rounds to the nearest frame, so a product just under a whole number loses
    // none: 0.2 s is 10 frames.
    world.Step(static_cast<int>(seconds * 50 + 0.5f));
  }
  // Press and release each get a frame of their own, so the button sees both. A missing button
  // ends only this helper; the test goes on, with a failure recorded.
  void Tap(const char* path) {
    engine::SceneObject* button = world.engine().persistentScene().Find(path);
    ASSERT_NE(button, nullptr) << path;
    world.pointer().Press(button->GetComponent<engine::ui::RectTransform>()->screenRect().center());
    world.Step();
    world.pointer().Release();
    world.Step();
  }
};

TEST(LocalAdNetwork, AFormatIsReadyAfterItsLoadTimeOfRealTimeWhenFilled) {
  Ads ads({.interstitial = {1, 2}, .rewarded = {0, 0.5f}});
  // 1.9 s is 95 frames, short of the 2 s load. The 10 frames that follow bring it to 2.1 s.
  ads.Frozen(1.9f);
  EXPECT_FALSE(ads.network.IsReady(AdFormat::Interstitial, ""));
  ads.Frozen(0.2f);
  EXPECT_TRUE(ads.network.IsReady(AdFormat::Interstitial, "")) << "loads count real time, not the frozen game's";
  // 30 s is room for 60 loads of half a second, so a fill of 0 has had many chances to go wrong.
  ads.Frozen(30);
  EXPECT_FALSE(ads.network.IsReady(AdFormat::Rewarded, "")) << "a fill of 0 never brings an ad";

  // A fill of one half: some loads come back empty, and the next try follows one load time later.
  Ads half({.interstitial = {0.5f, 1}});
  // Each pass steps one second, which is one load time. The cap of 40 turns a network that never
  // fills into a failed test instead of an endless loop.
  int tries = 0;
  while (!half.network.IsReady(AdFormat::Interstitial, "") && tries < 40) half.Frozen(1), ++tries;
  EXPECT_LT(tries, 40);
}

TEST(LocalAdNetwork, AnInterstitialReportsAfterTheCallAndClosesByItsButtonOnceTheCountdownEnds) {
  Ads ads({.interstitial = {1, 0}, .closeAfter = 3});
  ads.world.Step();
  ads.network.ShowInterstitial("Next");
  // The state changes inside the call, as the next check shows, but the listener hears of it only
  // in the following frame.
  EXPECT_EQ(ads.heardSoFar(), Strings()) << "nothing from inside the show call";
  EXPECT_EQ(ads.network.showing(), LocalAdNetwork::Showing::Interstitial);
  ads.world.Step();
  EXPECT_EQ(ads.heardSoFar(), Strings{"interstitial opened Next"});
  EXPECT_FALSE(ads.network.closeShown());
  // One frame has passed since the show, so these 145 make 2.92 s, just under the countdown of 3.
  // The next 10 make 3.12 s.
  ads.Frozen(2.9f);
  EXPECT_FALSE(ads.network.closeShown());
  ads.Frozen(0.2f);
  EXPECT_TRUE(ads.network.closeShown());
  ads.Tap(LocalAdNetwork::kInterstitialClose);
  // The extra frames would bring out a second close notification if one were sent.
  ads.world.Step(10);
  EXPECT_EQ(ads.heardSoFar(), (Strings{"interstitial opened Next", "interstitial closed Next"}));
  EXPECT_EQ(ads.network.showing(), LocalAdNetwork::Showing::None);
}

TEST(LocalAdNetwork, ARewardedVideoPaysAtItsEndAndClosedEarlyPaysNothing) {
  for (bool early : {false, true}) {
    SCOPED_TRACE(early ? "closed early" : "watched");
    Ads ads({.rewarded = {1, 0}, .videoSeconds = 4});
    ads.world.Step();
    ads.network.ShowRewarded("x3");
    ads.world.Step();
    // With the frame already stepped, closing early comes at 3.52 s and the full watch at 4.12 s,
    // on either side of the 4 s video. The two frames of the tap keep the early case below 4 s.
    ads.Frozen(early ? 3.5f : 4.1f);
    EXPECT_TRUE(ads.network.closeShown()) << "a video can always be closed";
    ads.Tap(LocalAdNetwork::kRewardedClose);
    ads.world.Step(10);
    // The payout is reported before the close, and closing early leaves out just the payout.
    const Strings expected = early ? Strings{"video opened x3", "video closed x3"}
                                   : Strings{"video opened x3", "video paid x3", "video closed x3"};
    EXPECT_EQ(ads.heardSoFar(), expected);
  }
}

TEST(LocalAdNetwork, AShowWithNothingLoadedOrAnAdOnScreenFailsOnceInTheNextFrame) {
  Ads ads({.interstitial = {1, 0}, .rewarded = {0, 1}});
  ads.world.Step();
  ads.network.ShowRewarded("");
  EXPECT_EQ(ads.heardSoFar(), Strings());
  // Five frames are stepped although the failure is due in the first, so that a repeated report
  // would show up in the list.
  ads.world.Step(5);
  EXPECT_EQ(ads.heardSoFar(), Strings{"video failed: no rewarded video loaded"});
  ads.heard.rec.Clear();
  ads.network.ShowInterstitial("");
  // The second request is neither queued nor allowed to disturb the first: the ad on screen opens
  // as usual and the later call fails.
  ads.network.ShowInterstitial("");
  EXPECT_FALSE(ads.network.IsReady(AdFormat::Interstitial, "")) << "not while one is on screen";
  ads.world.Step(5);
  EXPECT_EQ(ads.heardSoFar(), (Strings{"interstitial opened ", "interstitial failed: an ad is already on screen"}));
}

TEST(LocalAdNetwork, TheBannerShowsOnceLoadedAndAskedForAndItsTapsAreNotTheGames) {
  Ads ads({.banner = {1, 1}});
  ads.world.Step();
  ads.network.LoadBanner({{320, 50}, false, "", engine::Color::Clear()});
  ads.network.ShowBanner("");
  // 45 frames are 0.9 s, under the banner's load time of 1 s; 10 more take it past.
  ads.world.Step(45);
  EXPECT_FALSE(ads.network.bannerShown());
  ads.world.Step(10);
  ASSERT_TRUE(ads.network.bannerShown());
  const engine::ui::Rect strip =
      ads.world.engine().persistentScene().Find("LocalAds/Banner")->GetComponent<engine::ui::RectTransform>()->screenRect();
  EXPECT_EQ(strip.y, 0) << "at the bottom edge";
  EXPECT_NEAR(strip.height, 75, 1) << "50 points: 150 reference units, half a pixel each on this screen";
  // Half the strip's height is about 37 pixels above the bottom edge, so the press lands inside
  // the banner.
  ads.world.pointer().Press({270, strip.height / 2});
  ads.world.Step();
  EXPECT_TRUE(ads.world.engine().input().pointerClaimed());
  ads.world.pointer().Release();
  ads.network.HideBanner("");
  // Hiding takes effect within the call; no frame is stepped in between.
  EXPECT_FALSE(ads.network.bannerShown());
  EXPECT_EQ(ads.heardSoFar(), Strings());
}

TEST(LocalAdNetwork, TheSettingsTextReadsEveryKeyAndSaysWhatIsWrong) {
  LocalAdSettings s;
  // A bare key sets every format and a prefixed one then replaces it for its own: fill=0.8 reaches
  // the interstitial while rv.fill leaves the rewarded video at 0.25, and load=2 stays in force
  // for the rewarded video.
  EXPECT_EQ(engine::ParseLocalAdSettings("fill=0.8,load=2,rv.fill=0.25,banner.load=0.5,close=3,video=6,seed=9", s), "");
  EXPECT_FLOAT_EQ(s.interstitial.fill, 0.8f);
  EXPECT_FLOAT_EQ(s.rewarded.fill, 0.25f);
  EXPECT_FLOAT_EQ(s.banner.loadSeconds, 0.5f);
  EXPECT_FLOAT_EQ(s.rewarded.loadSeconds, 2);
  EXPECT_FLOAT_EQ(s.closeAfter, 3);
  EXPECT_FLOAT_EQ(s.videoSeconds, 6);
  EXPECT_EQ(s.seed, 9u);
  struct Bad {
    const char* text;
    const char* error;
  };
  // NaN needs its own refusal: comparisons with it are false, so a test for below 0 or above 1
  // would let it through.
  for (Bad b : {Bad{"fill=2", "fill=2: fill is a share between 0 and 1"}, Bad{"fill", "'fill' is not key=value"},
                Bad{"load=soon", "load=soon: 'soon' is not a number"}, Bad{"load=-1", "load=-1: load is seconds between 0 and 3600"},
                Bad{"tv.fill=1", "tv.fill=1: unknown format 'tv' (is, rv or banner)"},
                Bad{"fill=nan", "fill=nan: 'nan' is not a number"},
                Bad{"is.close=3", "is.close=3: unknown key 'is.close' (fill, load, close, video, seed)"}}) {
    // The copy starts from the values read above, so a fill written before the error was noticed
    // would no longer be 0.8.
    LocalAdSettings kept = s;
    EXPECT_EQ(engine::ParseLocalAdSettings(b.text, kept), b.error);
    EXPECT_FLOAT_EQ(kept.interstitial.fill, 0.8f) << "a bad text changes nothing";
  }
}

}  // namespace
