#pragma once
// Ads asked for from content: the game flow's buttons call Request() through their wired events,
// and the outcome comes back as wired events. The requests reach the ads manager through its
// Instance each time, so they keep working when the scene that holds them is loaded again.
//
//   NEXT: onClick -> InterstitialRequest.Request(); onDone -> the level change
//   x3:   onClick -> RewardedVideoRequest.Request(); onRewarded -> the bonus; onFailed -> a hint
//
// The outcome events do nothing once the request's object is gone.
#include <string>
#include <vector>

#include "engine/content/WiredEvent.h"
#include "engine/core/Component.h"


class InterstitialRequest : public engine::Component {
 public:
  std::string adName = "Interstitial";  // for analytics: "IS:" + adName + ":Show"
  float delay = 0;                       // scaled seconds before the ads screen
  engine::WiredEvent<> onDone;           // the ad closed, or none was shown

  void Request();
};

class RewardedVideoRequest : public engine::Component {
 public:
  std::vector<std::string> names{"Reward"};  // for analytics: "RV:" + name + ":Click" and ":Reward"
  engine::WiredEvent<> onRewarded;           // the video paid out (or ads are switched off)
  engine::WiredEvent<> onFailed;             // no video to show

  void Request();
};
