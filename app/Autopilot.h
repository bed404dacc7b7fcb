#pragma once
// The autopilot: plays the game through the scripted pointer, as a player would. In the menu it
// taps the play button; on the track it drags toward the better gate ahead and away from
// obstacles; on a win it watches the reward counted into the wallet, then taps "Next" (on every
// second win it first watches the bonus video); on a loss "Retry". An interstitial it closes once
// its close button is up; a rewarded video it watches to the end. It reports each level it
// finishes, with the ads shown before the next level began and the money in the wallet then.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Signal.h"

namespace engine {
class Engine;
class ScriptedInput;
}  // namespace engine

class Crowd;
namespace engine {
class SceneObject;
}

struct LevelReport {
  int levelId = 0;
  int chapter = 0, subLevel = 0;  // from 1, as a player counts
  std::string outcome;            // "win", "fail" or "timeout"
  int membersAtDuel = -1, enemiesAtDuel = -1;
  double gameSeconds = 0;
  double wallMs = 0;
  std::string ads;  // the ads shown after the level, "" for none
  int moneyBefore = 0;  // in the wallet when the level started
};

class Autopilot {
 public:
  Autopilot(engine::Engine& engine, engine::ScriptedInput& pointer, std::FILE* out);
  // Prints the last level's line if it still waits for its ads (the game rebuilt under it, say).
  ~Autopilot();

  // Steers for the coming frame; call before each engine tick.
  void BeforeFrame();
  // True once `levels` levels have ended (won, lost or timed out) and the game has left the last
  // one's outcome, so the button after it has been tapped: "Next" leads to the menu, "Retry"
  // straight into the level again.
  bool Done(int levels);
  // Prints the last level's line if it is still waiting, then the totals.
  void PrintSummary();

  double timeoutSeconds = 180;
  bool takeWorstGates = false;  // a bad route, to see the game lost  // a level that takes longer is abandoned (by a reload)

 private:
  std::string Phase() const;
  bool TapButton(const char* path);
  bool Tap(engine::SceneObject* button);
  // True while an ad has the screen (the autopilot then only closes it).
  bool HandleAds();
  void NoteAd(const char* what);
  void PrintLine();
  void Steer(Crowd& crowd);
  void Finish(const std::string& outcome);
  void StartLevel();
  int Money() const;

  engine::Engine& engine_;
  engine::ScriptedInput& pointer_;
  std::FILE* out_;
  std::string lastPhase_;
  int tapCooldown_ = 0;  // frames until the next tap may start
  bool tapping_ = false;
  bool dragging_ = false;
  engine::Vector2 finger_{0, 0};
  LevelReport current_;
  bool linePending_ = false;  // the finished level's line waits for its ads
  bool rewardEarned_ = false;
  bool bonusTapped_ = false;  // this win's bonus video was asked for
  std::vector<engine::Connection> adEvents_;
  double levelStart_ = 0;
  std::chrono::steady_clock::time_point wallStart_;
  int finished_ = 0, wins_ = 0, fails_ = 0, timeouts_ = 0;
  bool done_ = false;  // Done said so: a level a retry has just begun is not one cut short
  double totalGameSeconds_ = 0, totalWallMs_ = 0;
};
