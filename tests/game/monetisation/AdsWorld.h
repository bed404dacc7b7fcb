#pragma once
// A game world with a scripted ad network behind the facade: tests say what is available, see what
// the game asked for, and deliver the network's notifications between frames, as a network would.
#include <memory>
#include <string>
#include <vector>

#include "engine/services/AdNetwork.h"
#include "engine/services/Analytics.h"
#include "tests/support/GameWorld.h"

namespace testing_support {

class ScriptedAdNetwork : public engine::AdNetwork {
 public:
  bool ready[3] = {true, true, true};  // by AdFormat
  std::vector<std::string> calls;      // "ShowInterstitial", "LoadBanner 320x50 bottom", ...
  Recorder* recorder = nullptr;        // when set, show calls are recorded there too

  bool IsReady(engine::AdFormat format, std::string_view) override { return ready[static_cast<int>(format)]; }
  void ShowInterstitial(std::string_view) override { Call("ShowInterstitial"); }
  void ShowRewarded(std::string_view) override { Call("ShowRewarded"); }
  void LoadBanner(const engine::BannerRequest& r) override {
    Call("LoadBanner " + std::to_string(static_cast<int>(r.sizeDp.x)) + "x" + std::to_string(static_cast<int>(r.sizeDp.y)) +
         (r.atTop ? " top" : " bottom"));
  }
  void ShowBanner(std::string_view) override { Call("ShowBanner"); }
  void HideBanner(std::string_view) override { Call("HideBanner"); }

  size_t Count(const std::string& call) const {
    size_t n = 0;
    for (auto& c : calls) n += c == call;
    return n;
  }

  // The notifications, delivered by the test between frames.
  void Opened() { listener()->OnInterstitialOpened(""); }
  void Closed() { listener()->OnInterstitialClosed(""); }
  void InterstitialFailed() { listener()->OnInterstitialShowFailed("", "scripted failure"); }
  void VideoStarted() { listener()->OnRewardedOpened(""); }
  void VideoPaid() { listener()->OnRewarded({"Reward", 1, ""}); }
  void VideoClosed() { listener()->OnRewardedClosed(""); }
  void VideoFailed() { listener()->OnRewardedShowFailed("", "scripted failure"); }

 private:
  void Call(std::string c) {
    if (recorder) recorder->Add(c);
    calls.push_back(std::move(c));
  }
};

inline engine::EngineDef WithScriptedAds(ScriptedAdNetwork*& out) {
  engine::EngineDef def;
  def.ads = [&out](engine::Engine&) {
    auto network = std::make_unique<ScriptedAdNetwork>();
    out = network.get();
    return network;
  };
  return def;
}

// The analytics events sent so far: design events by name, progression events as
// "progression <status> <name>" (status as its number).
inline std::vector<std::string> SentEvents(engine::Engine& engine) {
  std::vector<std::string> out;
  for (const engine::LoggedEvent& e : engine.Get<engine::Analytics>().log().Latest(1000))
    out.push_back(e.kind == "design" ? e.name : "progression " + std::to_string(e.status) + " " + e.name);
  return out;
}

}  // namespace testing_support
