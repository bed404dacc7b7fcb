/*
 * Registers the advertising and analytics components under string names, with the fields content
 * can set and the methods its wired events can call. The strings are separate from the C++ names:
 * a member can be renamed in code while its string, which content refers to, stays the same.
 * Members left out here, such as the analytics clocks, are not exposed by this registration.
 */
#include "game/monetisation/MonetisationTypes.h"

#include "engine/content/TypeRegistry.h"
#include "game/monetisation/AdRequests.h"
#include "game/monetisation/AdsManager.h"
#include "game/monetisation/AdsScreen.h"
#include "game/levels/LevelsBank.h"
#include "game/monetisation/EventsBuffer.h"

// AdsManager gets fields but no methods, so wired events ask for ads through the two request
// components below.
void RegisterMonetisationTypes(engine::TypeRegistry& r) {
  // Ads manager
  r.Component<AdsManager>("AdsManager")
      .Field("IS_delay", &AdsManager::IS_delay)
      .Field("RV_delay", &AdsManager::RV_delay)
      .Field("noIS", &AdsManager::noIS)
      .Field("banner", &AdsManager::banner)
      .Field("noAds", &AdsManager::noAds);

  // Ads screen
  r.Component<AdsScreen>("AdsScreen")
      .Field("delay", &AdsScreen::delay)
      .Method("Show", &AdsScreen::Show)
      .Method("Close", &AdsScreen::Close);

  // Analytics event buffer
  r.Enum<EventsBuffer::Status>("EventsBuffer.Status",
                               {{"Start", EventsBuffer::Status::Start}, {"End", EventsBuffer::Status::End}});
  // TrackLevelStart and TrackLevelEnd are overloaded, so a bare member pointer would be ambiguous;
  // the casts pick the versions that take the ID from levelsBank.
  r.Component<EventsBuffer>("EventsBuffer")
      .Field("levelsBank", &EventsBuffer::levelsBank)
      .Field("reportFailsCount", &EventsBuffer::reportFailsCount)
      .Method("TrackDesignEvent", &EventsBuffer::TrackDesignEvent)
      .Method("TrackLevelStart", static_cast<void (EventsBuffer::*)()>(&EventsBuffer::TrackLevelStart))
      .Method("TrackLevelEnd", static_cast<void (EventsBuffer::*)(bool)>(&EventsBuffer::TrackLevelEnd))
      .Method("Track_RV_Impression", &EventsBuffer::Track_RV_Impression)
      .Method("Track_RV_Click", &EventsBuffer::Track_RV_Click)
      .Method("Track_RV_Reward", &EventsBuffer::Track_RV_Reward)
      .Method("Track_IS_Show", &EventsBuffer::Track_IS_Show)
      .Method("Track_IS_Close", &EventsBuffer::Track_IS_Close);

  // Ad requests of the game flow
  r.Component<InterstitialRequest>("InterstitialRequest")
      .Field("adName", &InterstitialRequest::adName)
      .Field("delay", &InterstitialRequest::delay)
      .Field("onDone", &InterstitialRequest::onDone)
      .Method("Request", &InterstitialRequest::Request);
  // Request returns nothing, so the outcome reaches content through the two events, which are
  // registered as fields.
  r.Component<RewardedVideoRequest>("RewardedVideoRequest")
      .Field("names", &RewardedVideoRequest::names)
      .Field("onRewarded", &RewardedVideoRequest::onRewarded)
      .Field("onFailed", &RewardedVideoRequest::onFailed)
      .Method("Request", &RewardedVideoRequest::Request);
}
