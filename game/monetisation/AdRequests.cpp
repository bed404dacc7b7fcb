#include "game/monetisation/AdRequests.h"

#include "engine/content/TypeRegistry.h"
#include "game/monetisation/AdsManager.h"

void InterstitialRequest::Request() {
  AdsManager::Instance().ShowInterstitial(adName, delay, [self = engine::Ref<InterstitialRequest>(this)] {
    if (self) self->onDone.Invoke();
  });
}

void RewardedVideoRequest::Request() {
  const engine::Ref<RewardedVideoRequest> self(this);
  AdsManager::Instance().ShowRewardVideo(
      names, [self] { if (self) self->onRewarded.Invoke(); }, [self] { if (self) self->onFailed.Invoke(); });
}

void RegisterAdRequestTypes(engine::TypeRegistry& r) {
  r.Component<InterstitialRequest>("InterstitialRequest")
      .Field("adName", &InterstitialRequest::adName)
      .Field("delay", &InterstitialRequest::delay)
      .Field("onDone", &InterstitialRequest::onDone)
      .Method("Request", &InterstitialRequest::Request);
  r.Component<RewardedVideoRequest>("RewardedVideoRequest")
      .Field("names", &RewardedVideoRequest::names)
      .Field("onRewarded", &RewardedVideoRequest::onRewarded)
      .Field("onFailed", &RewardedVideoRequest::onFailed)
      .Method("Request", &RewardedVideoRequest::Request);
}
