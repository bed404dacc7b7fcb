#pragma once
// The ads manager: the game's one gatekeeper for advertising.
//
//   AdsManager::Instance().ShowInterstitial("Next", 0, [] { /* go on */ });
//   AdsManager::Instance().ShowRewardVideo("x3", [] { /* pay */ }, [] { /* no video */ });
//
// An interstitial may be refused (noIS, noAds, the cooldown, none available): the continuation
// then runs at once. Accepted, it waits the caller's delay, shows the ads screen, waits its delay,
// and asks the facade; the continuation runs when the ad has closed. The cooldown (IS_delay, or
// RV_delay after a rewarded video) starts at the request and counts scaled time, so time with an
// ad on screen does not count. A rewarded video pays (its success callback, then the reward
// events) only when the facade says it was earned; none available runs the fail callback. While an
// ad is on screen the time scale is 0.
//
// Both waits count the scaled frame time down frame by frame, starting in the frame of the call:
// with delay 0 the ads screen shows at once, and the ad is asked for about AdsScreen::delay later.
//
// A show the facade reports as failed runs the pending continuation (interstitial) or the fail
// callback (rewarded video), so nothing waits for an ad that never comes.
//
// The banner: shown 1 s (scaled) after creation when `banner` is on and ads are not switched off;
// hidden while the debug panel is shown or when the debug no-ads option is set, and shown again
// when either goes away.
//
// It lives on a root object that survives scene loads. A second one (its scene loaded again)
// removes itself at creation, so nothing is shown or paid twice.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/Signal.h"
#include "game/framework/Singleton.h"

struct VideoAdReward;

class AdsManager : public Singleton<AdsManager> {
 public:
  float IS_delay = 20;
  float RV_delay = 20;
  bool noIS = false;
  bool banner = false;
  bool noAds = false;

  // Raised only when they have subscribers.
  engine::Sink<> onShowInterstitial() { return onShowInterstitial_; }
  engine::Sink<> onOpenedInterstitial() { return onOpenedInterstitial_; }
  engine::Sink<> onCloseInterstitial() { return onCloseInterstitial_; }
  engine::Sink<> onShowRV() { return onShowRV_; }
  engine::Sink<> onRewardRV() { return onRewardRV_; }

  void ShowInterstitial(const std::string& name, float delay, std::function<void()> successAction);
  void ShowRewardVideo(const std::string& name, std::function<void()> successAction, std::function<void()> failAction);
  void ShowRewardVideo(const std::vector<std::string>& names, std::function<void()> successAction,
                       std::function<void()> failAction);

  // Seconds left during which interstitials are refused (may end slightly below 0).
  float cooldown() const { return IS_cooldown; }

  void OnCreate();
  void OnEnable();
  void OnUpdate();

 private:
  engine::Routine InterstitialRoutine(std::string name, float delay);
  engine::Routine RewardedRoutine(std::vector<std::string> names, std::function<void()> successAction,
                                  std::function<void()> failAction);
  engine::Routine BannerAfterStart();
  void LoadAndShowBanner();

  void OnInterstitialShown(const std::string&);
  void OnInterstitialClosed();
  void OnInterstitialShowFailed(const std::string&);
  void OnRewardedStarted(const std::string&);
  void OnRewarded(const VideoAdReward&);
  void OnRewardedClosed(const std::string&);
  void OnRewardedShowFailed(const std::string&);
  void OnNoAds(bool value);
  void OnPanelVisibility(bool visible);
  static void Raise(engine::Signal<>& notification);
  static void Run(const std::function<void()>& action);
  void SetTimeScale(float scale);

  engine::Signal<> onShowInterstitial_, onOpenedInterstitial_, onCloseInterstitial_, onShowRV_, onRewardRV_;
  float IS_cooldown = 0;
  bool rvRewarded = false;
  std::function<void()> IS_rewardAction;
  std::function<void()> RV_rewardAction;
  std::function<void()> RV_failAction;
  std::vector<std::string> RV_names;
  std::string IS_name;

  std::vector<engine::Connection> facadeConnections_;
  engine::Connection noAdsConnection_, panelConnection_;
};
