#pragma once
// The ad network behind the game's ad facade: what a mediation SDK offers, reduced to what a game
// of this kind uses. The local back-end (LocalAdNetwork) draws its ads with the interface kit; an
// Android SDK would implement the same interface, so the game never changes with the network.
//
//   AdNetwork& ads = engine.Get<AdNetwork>();      // present unless ads are switched off
//   ads.SetListener(&facade);
//   if (ads.IsReady(AdFormat::Interstitial, "")) ads.ShowInterstitial("");
//
// The outcome of a show call arrives at the listener, never from inside the call: on the main
// thread, in a later call into the network's frame hook (or, for a tap on the ad, after the
// interface has routed the tap). Each shown ad reports each of its notifications once: opened,
// then for a rewarded video possibly rewarded, then closed; a show that cannot be honoured
// reports one show failure instead.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace engine {

enum class AdFormat : std::uint8_t { Interstitial, Rewarded, Banner };
const char* AdFormatName(AdFormat format);

// A banner's size in density-independent points (a phone is about 360 wide); width 0 spans the
// screen. `atTop` puts it at the top edge instead of the bottom.
struct BannerRequest {
  Vector2 sizeDp{320, 50};
  bool atTop = false;
  std::string placement;
  Color background{0, 0, 0, 0};
};

struct AdReward {
  std::string rewardName;
  int rewardAmount = 0;
  std::string placementName;
};

class AdListener {
 public:
  virtual ~AdListener() = default;
  virtual void OnInterstitialOpened(const std::string& placement) = 0;
  virtual void OnInterstitialShowFailed(const std::string& placement, const std::string& error) = 0;
  virtual void OnInterstitialClosed(const std::string& placement) = 0;
  virtual void OnRewardedOpened(const std::string& placement) = 0;
  virtual void OnRewardedShowFailed(const std::string& placement, const std::string& error) = 0;
  // Before the closed notification of the same video.
  virtual void OnRewarded(const AdReward& reward) = 0;
  virtual void OnRewardedClosed(const std::string& placement) = 0;
};

// An engine system so that a network can report from its frame hook; it runs at frame start,
// after the interface has routed the pointer (engine/runtime/Schedule.h). An empty placement
// means the network's default one.
class AdNetwork : public EngineSystem {
 public:
  // One listener (the facade); null stops the notifications.
  void SetListener(AdListener* listener) { listener_ = listener; }
  AdListener* listener() const { return listener_; }

  // True when an ad of this format could be shown now.
  virtual bool IsReady(AdFormat format, std::string_view placement) = 0;
  virtual void ShowInterstitial(std::string_view placement) = 0;
  virtual void ShowRewarded(std::string_view placement) = 0;
  // Loads a banner (replacing one loaded before); it appears once it is loaded and shown.
  virtual void LoadBanner(const BannerRequest& request) = 0;
  virtual void ShowBanner(std::string_view placement) = 0;
  virtual void HideBanner(std::string_view placement) = 0;

 private:
  AdListener* listener_ = nullptr;
};

}  // namespace engine
