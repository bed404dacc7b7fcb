#pragma once
// Quillmesh: the one object through which the game asks whether ads are available, shows
// interstitials, rewarded videos and banners, hears how they went, and sends design and progression
// events. Behind it sit the engine's ad network (engine/services/AdNetwork.h: the local back-end,
// or a real network's SDK on a phone) and analytics (engine/services/Analytics.h).
//
//   Quillmesh::Instance().ShowInsterstitial();
//   auto c = Quillmesh::Events().onInterstitialAdClosedEvent().Connect([] { ... });
//
// One per engine, installed by InstallGame; Instance() always yields the current engine's. Without
// an ad network (ads switched off) nothing is ever available, and a show call asked anyway reports
// its failure in the next frame.
//
// The notifications on Events come on the main thread, once per shown ad, after the show call has
// returned and never from inside it (the network's contract): callers record what they need after
// the call and before the outcome arrives.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Signal.h"
#include "engine/services/AdNetwork.h"

namespace engine {
class Analytics;
class Engine;
}  // namespace engine

enum class ProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };
enum class BannerSize { BANNER = 0, LARGE = 1, RECTANGLE = 2, SMART = 3 };
enum class BannerPosition { TOP = 0, BOTTOM = 1 };

const char* ProgressionStatusName(ProgressionStatus status);

struct VideoAdReward {
  std::string rewardName;
  int rewardAmount = 0;
  std::string placementName;
};

// The facade's notification hub: the facade raises, anyone connects. The two show failures are
// heard by the ads manager so that no caller waits for ever on an ad that never came.
class QuillmeshEvents {
 public:
  engine::Sink<const std::string&> onInterstitialAdShowSucceededEvent() { return showSucceeded_; }
  engine::Sink<> onInterstitialAdClosedEvent() { return closed_; }
  engine::Sink<const std::string&> onInterstitialAdShowFailedEvent() { return showFailed_; }
  engine::Sink<const std::string&> onRewardedVideoAdStartedEvent() { return videoStarted_; }
  engine::Sink<const VideoAdReward&> onRewardedVideoAdRewardedEvent() { return videoRewarded_; }
  engine::Sink<const std::string&> onRewardedVideoAdClosedEvent() { return videoClosed_; }
  engine::Sink<const std::string&> onRewardedVideoAdShowFailedEvent() { return videoShowFailed_; }

 private:
  friend class Quillmesh;
  engine::Signal<const std::string&> showSucceeded_, showFailed_, videoStarted_, videoClosed_, videoShowFailed_;
  engine::Signal<> closed_;
  engine::Signal<const VideoAdReward&> videoRewarded_;
};

class Quillmesh : private engine::AdListener {
 public:
  explicit Quillmesh(engine::Engine& engine);
  ~Quillmesh() override;
  Quillmesh(const Quillmesh&) = delete;
  Quillmesh& operator=(const Quillmesh&) = delete;

  // The current engine's facade.
  static Quillmesh& Instance();
  static QuillmeshEvents& Events() { return Instance().events_; }

  // Analytics: fire and forget.
  void TrackDesignEvent(const std::string& eventName, float eventValue);
  void TrackProgressionEvent(ProgressionStatus progressionStatus, const std::string& progression01, int score);

  // Ads. An empty placement is the network's default one.
  bool IsInterstitialAvailable(const std::string& placementId = {});
  void ShowInsterstitial(const std::string& placementId = {});
  bool IsRewardedVideoAdAvailable(const std::string& placementId = {});
  void ShowRewardedVideoAd(const std::string& placementId = {});
  void LoadBanner(BannerSize size, BannerPosition position, const std::string& placementId,
                  engine::Color bannerBackgroundColor);
  void ShowBanner(const std::string& placementId = {});
  void HideBanner(const std::string& placementId = {});

  // Whether an ad network is behind the facade.
  bool hasAdNetwork() const { return network_ != nullptr; }

 private:
  void OnInterstitialOpened(const std::string& placement) override;
  void OnInterstitialShowFailed(const std::string& placement, const std::string& error) override;
  void OnInterstitialClosed(const std::string& placement) override;
  void OnRewardedOpened(const std::string& placement) override;
  void OnRewardedShowFailed(const std::string& placement, const std::string& error) override;
  void OnRewarded(const engine::AdReward& reward) override;
  void OnRewardedClosed(const std::string& placement) override;
  // With no network: the failure of a show call, delivered in the next frame.
  void FailLater(engine::AdFormat format);
  void DeliverFailures();

  engine::Engine& engine_;
  engine::AdNetwork* network_ = nullptr;
  engine::Analytics& analytics_;
  std::vector<engine::AdFormat> failures_;
  QuillmeshEvents events_;
};
