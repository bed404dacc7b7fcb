/*
 * Turns an accepted ad request into a routine that covers the screen, waits, and asks Quillmesh
 * for the ad. The routine ends there, so the callbacks are parked in members, and the facade's
 * events, connected in OnEnable, run them later. There is one set of pending members for each kind
 * of ad. Both kinds set the same cooldown, which OnUpdate counts down and only interstitials obey.
 * The banner is separate and follows the no-ads option and the debug panel.
 */
#include "game/monetisation/AdsManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/services/DebugPanelVisibility.h"
#include "game/levels/DebugOptions.h"
#include "game/monetisation/AdsScreen.h"
#include "game/monetisation/EventsBuffer.h"
#include "game/monetisation/Quillmesh.h"

void AdsManager::OnCreate() {
  // A duplicate returns before it connects to anything or starts the banner routine.
  if (&Instance() != this) {
    gameObject().SetActive(false);
    engine().Destroy(&gameObject());
    return;
  }
  engine().DontDestroyOnLoad(gameObject());
  noAdsConnection_ = DebugOptions::Instance().onNoAds().Connect([this](bool value) { OnNoAds(value); });
  panelConnection_ =
      engine().Get<engine::DebugPanelVisibility>().changed().Connect([this](bool visible) { OnPanelVisibility(visible); });
  if (!noAds && banner) StartRoutine(BannerAfterStart());
}

// Connections end with the manager; enabling again replaces them, so no handler runs twice.
void AdsManager::OnEnable() {
  if (gameObject().doomed()) return;  // a second manager on its way out
  QuillmeshEvents& events = Quillmesh::Events();
  facadeConnections_.clear();
  facadeConnections_.push_back(events.onInterstitialAdClosedEvent().Connect([this] { OnInterstitialClosed(); }));
  facadeConnections_.push_back(
      events.onInterstitialAdShowSucceededEvent().Connect([this](const std::string& s) { OnInterstitialShown(s); }));
  facadeConnections_.push_back(
      events.onRewardedVideoAdStartedEvent().Connect([this](const std::string& s) { OnRewardedStarted(s); }));
  facadeConnections_.push_back(
      events.onRewardedVideoAdRewardedEvent().Connect([this](const VideoAdReward& r) { OnRewarded(r); }));
  facadeConnections_.push_back(
      events.onRewardedVideoAdClosedEvent().Connect([this](const std::string& s) { OnRewardedClosed(s); }));
  facadeConnections_.push_back(
      events.onInterstitialAdShowFailedEvent().Connect([this](const std::string& s) { OnInterstitialShowFailed(s); }));
  facadeConnections_.push_back(
      events.onRewardedVideoAdShowFailedEvent().Connect([this](const std::string& s) { OnRewardedShowFailed(s); }));
}

void AdsManager::OnUpdate() {
  // Values at or below 0 count as no cooldown, so the overshoot of the last frame, such as 0.010 -
  // 0.016 = -0.006, needs no clamp.
  if (IS_cooldown > 0) IS_cooldown -= engine().time().deltaTime;
}

void AdsManager::Raise(engine::Signal<>& notification) {
  if (notification.size() > 0) notification.Emit();
}

// Calling an empty std::function throws, so this test is what lets callers pass no callback.
void AdsManager::Run(const std::function<void()>& action) {
  if (action) action();
}

void AdsManager::SetTimeScale(float scale) { engine().time().timeScale = scale; }

// ---------------------------------------------------------------------------------------------
// Interstitials

void AdsManager::ShowInterstitial(const std::string& name, float delay, std::function<void()> successAction) {
  // A refused request runs the continuation inside this call, before it returns, so the caller
  // must be ready for that.
  if (noIS || noAds || IS_cooldown > 0) return Run(successAction);
  if (Quillmesh::Instance().IsInterstitialAvailable()) {
    engine::Log::Info("IS Available");
    IS_rewardAction = std::move(successAction);
    StartRoutine(InterstitialRoutine(name, delay));
  } else {
    Run(successAction);
    engine::Log::Info("No IS Available");
  }
}

// The name is taken by value because the coroutine outlives the call; a reference could dangle
// after the first co_await.
engine::Routine AdsManager::InterstitialRoutine(std::string name, float delay) {
  // The delta is taken off before the wait, so the current frame counts. A delay of 0.1 at 0.04 a
  // frame goes 0.06, 0.02, -0.02: three waits. While the time scale is 0 the countdown stands
  // still.
  for (float t = delay; t > 0;) {
    t -= engine().time().deltaTime;
    co_await engine::NextFrame{};
  }
  AdsScreen::Instance().Show();
  for (float t = AdsScreen::Instance().delay; t > 0;) {
    t -= engine().time().deltaTime;
    co_await engine::NextFrame{};
  }
  Raise(onShowInterstitial_);
  Quillmesh::Instance().ShowInsterstitial();
  EventsBuffer::Instance().Track_IS_Show(name);
  // Set at the request and not taken back if the show fails, so a failed ad also holds off the
  // next one.
  IS_cooldown = IS_delay;
  // Kept for the close event, as the facade's closed notification carries no name.
  IS_name = name;
}

void AdsManager::OnInterstitialShown(const std::string&) {
  AdsScreen::Instance().Close();
  Raise(onOpenedInterstitial_);
  SetTimeScale(0);
}

// Subscribers are told while the time scale is still 0. It is set to 1 before the continuation
// runs, so scaled waits started there can advance. The value is a plain 1, not the scale in force
// before the ad.
void AdsManager::OnInterstitialClosed() {
  Raise(onCloseInterstitial_);
  EventsBuffer::Instance().Track_IS_Close(IS_name);
  SetTimeScale(1);
  Run(IS_rewardAction);
}

// The time scale is left alone, since it is stopped only when an ad reports that it is showing.
void AdsManager::OnInterstitialShowFailed(const std::string&) {
  AdsScreen::Instance().Close();
  Run(IS_rewardAction);
}

// ---------------------------------------------------------------------------------------------
// Rewarded videos

void AdsManager::ShowRewardVideo(const std::string& name, std::function<void()> successAction,
                                 std::function<void()> failAction) {
  ShowRewardVideo(std::vector<std::string>{name}, std::move(successAction), std::move(failAction));
}

void AdsManager::ShowRewardVideo(const std::vector<std::string>& names, std::function<void()> successAction,
                                 std::function<void()> failAction) {
  // With ads off the reward is granted without a video. Neither noIS nor the cooldown is consulted
  // for rewarded videos.
  if (noAds) return Run(successAction);
  if (Quillmesh::Instance().IsRewardedVideoAdAvailable())
    StartRoutine(RewardedRoutine(names, std::move(successAction), std::move(failAction)));
  else
    Run(failAction);
}

engine::Routine AdsManager::RewardedRoutine(std::vector<std::string> names, std::function<void()> successAction,
                                            std::function<void()> failAction) {
  AdsScreen::Instance().Show();
  for (float t = AdsScreen::Instance().delay; t > 0;) {
    t -= engine().time().deltaTime;
    co_await engine::NextFrame{};
  }
  // Cleared before the ad is asked for, so a reward left from an earlier video cannot pay for this
  // one.
  rvRewarded = false;
  Raise(onShowRV_);
  Quillmesh::Instance().ShowRewardedVideoAd();
  for (const std::string& name : names) EventsBuffer::Instance().Track_RV_Click(name);
  // Replaces whatever is left of the interstitial cooldown, so an interstitial does not follow
  // closely on a video.
  IS_cooldown = RV_delay;
  RV_rewardAction = std::move(successAction);
  RV_failAction = std::move(failAction);
  RV_names = std::move(names);
}

void AdsManager::OnRewardedStarted(const std::string&) {
  AdsScreen::Instance().Close();
  SetTimeScale(0);
}

// Only marks the reward as earned; the success callback waits for OnRewardedClosed, so the reward
// event has to arrive before the closed one.
void AdsManager::OnRewarded(const VideoAdReward&) {
  Raise(onRewardRV_);
  rvRewarded = true;
}

void AdsManager::OnRewardedClosed(const std::string&) {
  SetTimeScale(1);
  // A video closed without a reward runs neither the success nor the fail callback.
  if (!rvRewarded) return;
  Run(RV_rewardAction);
  for (const std::string& name : RV_names) EventsBuffer::Instance().Track_RV_Reward(name);
  rvRewarded = false;
}

void AdsManager::OnRewardedShowFailed(const std::string&) {
  AdsScreen::Instance().Close();
  Run(RV_failAction);
}

// ---------------------------------------------------------------------------------------------
// Banner

engine::Routine AdsManager::BannerAfterStart() {
  co_await engine::WaitSeconds{1};
  LoadAndShowBanner();
}

void AdsManager::LoadAndShowBanner() {
  Quillmesh& ads = Quillmesh::Instance();
  ads.LoadBanner(BannerSize::BANNER, BannerPosition::BOTTOM, {}, engine::Color(0, 0, 0, 0));
  ads.ShowBanner();
}

// This handler and OnPanelVisibility each check the other's condition before showing the banner,
// so turning ads back on with the debug panel open keeps it hidden until the panel closes. The
// value also replaces noAds, which the two Show methods read.
void AdsManager::OnNoAds(bool value) {
  noAds = value;
  if (value)
    Quillmesh::Instance().HideBanner();
  else if (!engine().Get<engine::DebugPanelVisibility>().visible())
    LoadAndShowBanner();
}

void AdsManager::OnPanelVisibility(bool visible) {
  if (visible)
    Quillmesh::Instance().HideBanner();
  else if (!noAds)
    LoadAndShowBanner();
}
