// The facade: events into analytics, banner sizes as networks know them, and without an ad network
// nothing available and a show asked anyway failing in the next frame.
#include <gtest/gtest.h>

#include "game/monetisation/Quillmesh.h"
#include "tests/game/monetisation/AdsWorld.h"

using testing_support::GameWorld;
using testing_support::ScriptedAdNetwork;
using testing_support::SentEvents;
using testing_support::WithScriptedAds;
using Strings = std::vector<std::string>;

namespace {

// Checks the facade from both ends: what its calls leave in the analytics log and in a scripted
// network's call list, and what listeners hear when no network exists. The facade is reached
// through Instance() and Events() only after a GameWorld has been made.
TEST(Quillmesh, EventsGoToAnalyticsAndBannersAsNetworksSizeThem) {
  // Declared before the world because WithScriptedAds keeps a reference to this pointer and fills
  // it in when the engine creates the network.
  ScriptedAdNetwork* network = nullptr;
  GameWorld world(1.f / 60, WithScriptedAds(network));
  Quillmesh& facade = Quillmesh::Instance();
  facade.TrackDesignEvent("IS:Next:Show", 0);
  facade.TrackProgressionEvent(ProgressionStatus::Fail, "Level_3", 0);
  EXPECT_EQ(SentEvents(world.engine()), (Strings{"IS:Next:Show", "progression 3 Level_3"}));

  facade.LoadBanner(BannerSize::BANNER, BannerPosition::BOTTOM, {}, {0, 0, 0, 0});
  facade.LoadBanner(BannerSize::RECTANGLE, BannerPosition::TOP, {}, {0, 0, 0, 0});
  facade.LoadBanner(BannerSize::SMART, BannerPosition::BOTTOM, {}, {0, 0, 0, 0});
  // The smart banner asks for width 0 and a height of 50.
  EXPECT_EQ(network->calls, (Strings{"LoadBanner 320x50 bottom", "LoadBanner 300x250 top", "LoadBanner 0x50 bottom"}));
}

TEST(Quillmesh, WithoutAnAdNetworkNothingIsAvailableAndAShowFailsInTheNextFrame) {
  GameWorld world;
  Quillmesh& facade = Quillmesh::Instance();
  EXPECT_FALSE(facade.hasAdNetwork());
  EXPECT_FALSE(facade.IsInterstitialAvailable());
  EXPECT_FALSE(facade.IsRewardedVideoAdAvailable());
  Strings heard;
  auto a = Quillmesh::Events().onInterstitialAdShowFailedEvent().Connect([&](const std::string&) { heard.push_back("IS"); });
  auto b = Quillmesh::Events().onRewardedVideoAdShowFailedEvent().Connect([&](const std::string&) { heard.push_back("RV"); });
  world.Step();
  facade.ShowInsterstitial();
  facade.ShowRewardedVideoAd();
  facade.ShowBanner();  // nothing to show, nothing to report
  EXPECT_EQ(heard, Strings()) << "never from inside the show call";
  world.Step(3);
  // The failures arrive in the order of the show calls, and ShowBanner adds no third entry.
  EXPECT_EQ(heard, (Strings{"IS", "RV"}));
}

}  // namespace
