#pragma once
// The local ad network: no servers, ads drawn by the interface kit over the game, on real
// (unscaled) time, so they run while the game's time scale is 0.
//
// - Availability: each format loads for `loadSeconds`, then is filled with probability `fill`
//   (a draw of its own generator, so the game's random numbers are untouched); an unfilled load
//   tries again after another `loadSeconds`. A shown ad starts the next load.
// - Interstitial: a full-screen card ("Advertisement") with a countdown; after `closeAfter`
//   seconds a CLOSE button appears, and tapping it closes the ad.
// - Rewarded video: a full-screen player with a progress bar over `videoSeconds`; the reward is
//   reported when the bar is full. CLOSE is there from the start: closing early earns nothing.
// - Banner: a strip at the bottom (or top) edge, shown once loaded and asked for.
//
// The overlay is one hidden object in the persistent scene (kRootName), made at the first ad, with
// a root canvas drawn above the game's (sortingOrder). Its buttons take taps like any other
// interface element, from a player or the autopilot; kInterstitialClose and kRewardedClose are
// their paths in the persistent scene.
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/services/AdNetwork.h"

namespace engine {

class SceneObject;
namespace ui {
class RectTransform;
class Text;
}  // namespace ui

struct LocalAdFormatSettings {
  float fill = 1;         // share of loads that bring an ad, 0 to 1
  float loadSeconds = 2;  // real seconds a load takes
};

struct LocalAdSettings {
  LocalAdFormatSettings interstitial{};
  LocalAdFormatSettings rewarded{};
  LocalAdFormatSettings banner{1, 1};
  float closeAfter = 5;     // real seconds before the interstitial can be closed
  float videoSeconds = 15;  // length of a rewarded video
  std::uint64_t seed = 1;   // of the fill draws
  int sortingOrder = 1000;  // of the overlay's canvas
};

// Reads settings written as comma-separated key=value pairs over `out` (which keeps what the text
// does not mention): fill and load set every format, is.fill, is.load, rv.fill, rv.load,
// banner.fill and banner.load one format; close and video the two lengths; seed. An empty result
// means it read; otherwise it says what is wrong ("fill=2: fill is a share between 0 and 1").
std::string ParseLocalAdSettings(std::string_view text, LocalAdSettings& out);

class LocalAdNetwork : public AdNetwork {
 public:
  static constexpr const char* kRootName = "LocalAds";
  static constexpr const char* kInterstitialClose = "LocalAds/Interstitial/Card/Close";
  static constexpr const char* kRewardedClose = "LocalAds/Rewarded/Close";

  enum class Showing : std::uint8_t { None, Interstitial, Rewarded };

  explicit LocalAdNetwork(Engine& engine, LocalAdSettings settings = {});
  ~LocalAdNetwork() override;

  const LocalAdSettings& settings() const { return settings_; }

  bool IsReady(AdFormat format, std::string_view placement) override;
  void ShowInterstitial(std::string_view placement) override;
  void ShowRewarded(std::string_view placement) override;
  void LoadBanner(const BannerRequest& request) override;
  void ShowBanner(std::string_view placement) override;
  void HideBanner(std::string_view placement) override;

  // Counts the shown ad's time, then delivers the notifications queued since the last frame.
  void OnFrameStart() override;

  Showing showing() const { return showing_; }
  bool closeShown() const;   // the CLOSE button of the ad on screen is up
  bool bannerShown() const;  // the strip is on screen
  // The overlay's root (null before the first ad).
  SceneObject* overlay() const { return root_.get(); }

 private:
  struct Load {
    bool ready = false;
    double readyAt = 0;  // unscaled seconds
  };
  Load& LoadOf(AdFormat format) { return loads_[static_cast<int>(format)]; }
  const LocalAdFormatSettings& SettingsOf(AdFormat format) const;
  void StartLoad(AdFormat format);
  bool Poll(AdFormat format);
  void Queue(std::function<void(AdListener&)> notification);
  // Puts an ad of `format` on screen; false (its failure queued) when none can be shown now.
  bool BeginShow(AdFormat format, std::string_view placement);
  void Build();
  void BuildInterstitial(SceneObject& root);
  void BuildRewarded(SceneObject& root);
  void BuildBanner(SceneObject& root);
  void Close();
  void RefreshBanner();
  void SetCountdown(int seconds);

  Engine& engine_;
  LocalAdSettings settings_;
  std::mt19937_64 draws_;
  Load loads_[3];
  std::vector<std::function<void(AdListener&)>> queued_, delivering_;

  Showing showing_ = Showing::None;
  std::string placement_;  // of the ad on screen
  float shownFor_ = 0;     // real seconds on screen
  bool rewarded_ = false;
  int countdownShown_ = -1;

  BannerRequest bannerRequest_;
  bool bannerRequested_ = false, bannerWanted_ = false;

  Ref<SceneObject> root_, interstitial_, interstitialClose_, rewardedScreen_, banner_;
  Ref<ui::Text> countdown_, rewardStatus_;
  Ref<ui::RectTransform> progressFill_, bannerRect_;
};

}  // namespace engine
