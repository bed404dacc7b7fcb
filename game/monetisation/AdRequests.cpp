/*
 * Passes ad requests from content to the ads manager; the callbacks hold a Ref and test it,
 * because an ad can end after the component is gone.
 */
#include "game/monetisation/AdRequests.h"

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
