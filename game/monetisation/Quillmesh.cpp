/*
 * Forwards the game's ad and analytics calls to engine services and turns the ad network's
 * callbacks into signals on events_. The constructor looks the network up once and registers the
 * facade as its listener; network_ stays null when the engine has none, and each ad method tests
 * it first. A show request takes one of two paths: through the network and back by the listener
 * overrides, or through FailLater and DeliverFailures into the same overrides. Subscribers
 * therefore get the same failure signal either way.
 */
#include "game/monetisation/Quillmesh.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/Analytics.h"
#include "engine/tween/TweenManager.h"

const char* ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Undefined: return "Undefined";
    case ProgressionStatus::Start: return "Start";
    case ProgressionStatus::Complete: return "Complete";
    case ProgressionStatus::Fail: return "Fail";
  }
  return "?";
}

namespace {

// Banner sizes in points, as ad networks define them; the smart banner spans the screen.
engine::Vector2 BannerPoints(BannerSize size) {
  switch (size) {
    case BannerSize::BANNER: return {320, 50};
    case BannerSize::LARGE: return {320, 100};
    case BannerSize::RECTANGLE: return {300, 250};
    // Width 0 stands for the full screen width here, so it must not be read as an empty banner.
    case BannerSize::SMART: return {0, 50};
  }
  return {320, 50};
}

}  // namespace

Quillmesh::Quillmesh(engine::Engine& engine) : engine_(engine), analytics_(engine.Get<engine::Analytics>()) {
  if (engine.Has<engine::AdNetwork>()) {
    // Has is asked before Get because the network is optional, unlike analytics, which the
    // initialiser list fetches unconditionally.
    network_ = &engine.Get<engine::AdNetwork>();
    network_->SetListener(this);
  }
}

Quillmesh::~Quillmesh() {
  // The listener is cleared only while it is still this object, so a listener registered later by
  // someone else keeps its notifications.
  if (network_ && network_->listener() == this) network_->SetListener(nullptr);
}

Quillmesh& Quillmesh::Instance() { return engine::Engine::Current()->Get<Quillmesh>(); }

// ---------------------------------------------------------------------------------------------
// Analytics

void Quillmesh::TrackDesignEvent(const std::string& eventName, float eventValue) {
  engine::Log::InfoF("Analytics: design {} {}", eventName, eventValue);
  analytics_.Record("design", eventName, eventValue);
}

void Quillmesh::TrackProgressionEvent(ProgressionStatus progressionStatus, const std::string& progression01, int score) {
  engine::Log::InfoF("Analytics: progression {} {} {}", ProgressionStatusName(progressionStatus), progression01, score);
  // The status travels as its number, so Complete is recorded as 2; renumbering the enum would
  // change what the recorded events mean.
  analytics_.Record("progression", progression01, score, static_cast<int>(progressionStatus));
}

// ---------------------------------------------------------------------------------------------
// Ads

bool Quillmesh::IsInterstitialAvailable(const std::string& placementId) {
  return network_ && network_->IsReady(engine::AdFormat::Interstitial, placementId);
}

void Quillmesh::ShowInsterstitial(const std::string& placementId) {
  if (network_) return network_->ShowInterstitial(placementId);
  // The placement is not kept on this path: the failure signal later carries an empty one,
  // whatever the caller asked for.
  FailLater(engine::AdFormat::Interstitial);
}

bool Quillmesh::IsRewardedVideoAdAvailable(const std::string& placementId) {
  return network_ && network_->IsReady(engine::AdFormat::Rewarded, placementId);
}

void Quillmesh::ShowRewardedVideoAd(const std::string& placementId) {
  if (network_) return network_->ShowRewarded(placementId);
  FailLater(engine::AdFormat::Rewarded);
}

void Quillmesh::LoadBanner(BannerSize size, BannerPosition position, const std::string& placementId,
                           engine::Color bannerBackgroundColor) {
  if (!network_) return;
  // Anything other than TOP is passed as false, which places the banner at the bottom.
  network_->LoadBanner({BannerPoints(size), position == BannerPosition::TOP, placementId, bannerBackgroundColor});
}

void Quillmesh::ShowBanner(const std::string& placementId) {
  if (network_) network_->ShowBanner(placementId);
}

void Quillmesh::HideBanner(const std::string& placementId) {
  if (network_) network_->HideBanner(placementId);
}

void Quillmesh::FailLater(engine::AdFormat format) {
  // Only the first failure of a batch schedules a delivery, so this test must come before the
  // push. An interstitial and a rewarded video asked for in one frame share one delayed call and
  // are reported in that order. Unscaled time lets the report arrive even while the game's time
  // scale is zero.
  if (failures_.empty())
    engine_.Get<engine::TweenManager>().DelayedCall(0, [this] { DeliverFailures(); }).SetUnscaledTime();
  failures_.push_back(format);
}

void Quillmesh::DeliverFailures() {
  std::vector<engine::AdFormat> due;
  // Taking the list out first leaves failures_ empty, so a subscriber that answers a failure with
  // another show call queues a fresh delivery instead of growing the vector under this loop.
  due.swap(failures_);
  for (engine::AdFormat f : due)
    if (f == engine::AdFormat::Interstitial)
      OnInterstitialShowFailed("", "ads are switched off");
    else
      OnRewardedShowFailed("", "ads are switched off");
}

// ---------------------------------------------------------------------------------------------
// The network's notifications, passed on to the hub

void Quillmesh::OnInterstitialOpened(const std::string& placement) { events_.showSucceeded_.Emit(placement); }

void Quillmesh::OnInterstitialShowFailed(const std::string& placement, const std::string& error) {
  engine::Log::InfoF("Ads: interstitial show failed: {}", error);
  events_.showFailed_.Emit(placement);
}

// The closed signal has no argument, so subscribers cannot tell which placement was closed.
void Quillmesh::OnInterstitialClosed(const std::string&) { events_.closed_.Emit(); }

void Quillmesh::OnRewardedOpened(const std::string& placement) { events_.videoStarted_.Emit(placement); }

void Quillmesh::OnRewardedShowFailed(const std::string& placement, const std::string& error) {
  engine::Log::InfoF("Ads: rewarded video show failed: {}", error);
  events_.videoShowFailed_.Emit(placement);
}

void Quillmesh::OnRewarded(const engine::AdReward& reward) {
  events_.videoRewarded_.Emit(VideoAdReward{reward.rewardName, reward.rewardAmount, reward.placementName});
}

void Quillmesh::OnRewardedClosed(const std::string& placement) { events_.videoClosed_.Emit(placement); }
