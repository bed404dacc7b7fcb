#pragma once
// The autopilot: plays the game through the scripted pointer, as a player would. In the menu it
// taps the play button; on the track it drags toward the better gate ahead and away from
// obstacles; on a win it taps "Next", on a loss "Retry". It reports each level it finishes.
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/core/Math.h"

namespace engine {
class Engine;
class ScriptedInput;
}  // namespace engine

class Crowd;

struct LevelReport {
  int levelId = 0;
  int chapter = 0, subLevel = 0;  // from 1, as a player counts
  std::string outcome;            // "win", "fail" or "timeout"
  int membersAtDuel = -1, enemiesAtDuel = -1;
  double gameSeconds = 0;
  double wallMs = 0;
};

class Autopilot {
 public:
  Autopilot(engine::Engine& engine, engine::ScriptedInput& pointer, std::FILE* out);

  // Steers for the coming frame; call before each engine tick.
  void BeforeFrame();
  // True once `levels` levels have ended (won, lost or timed out) and the game is back in its
  // menu, so the button after the last level ("Next" or "Retry") has been tapped.
  bool Done(int levels) const { return finished_ >= levels && lastPhase_ == "Menu"; }
  void PrintSummary() const;

  double timeoutSeconds = 180;
  bool takeWorstGates = false;  // a bad route, to see the game lost  // a level that takes longer is abandoned (by a reload)

 private:
  std::string Phase() const;
  bool TapButton(const char* path);
  void Steer(Crowd& crowd);
  void Finish(const std::string& outcome);
  void StartLevel();

  engine::Engine& engine_;
  engine::ScriptedInput& pointer_;
  std::FILE* out_;
  std::string lastPhase_;
  int tapCooldown_ = 0;  // frames until the next tap may start
  bool tapping_ = false;
  bool dragging_ = false;
  engine::Vector2 finger_{0, 0};
  LevelReport current_;
  double levelStart_ = 0;
  std::chrono::steady_clock::time_point wallStart_;
  int finished_ = 0, wins_ = 0, fails_ = 0, timeouts_ = 0;
  double totalGameSeconds_ = 0, totalWallMs_ = 0;
};
