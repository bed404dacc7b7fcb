#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/services/LocalAdNetwork.h"
#include "engine/ui/RectTransform.h"
#include "game/combat/Crowd.h"
#include "game/combat/CrowdAgent.h"
#include "game/combat/Gates.h"
#include "game/combat/Level.h"
#include "game/combat/References.h"
#include "game/economy/Wallet.h"
#include "game/framework/StateMachineDescription.h"
#include "game/framework/StateMachineRunner.h"
#include "game/levels/LevelsBank.h"
#include "game/monetisation/Quillmesh.h"

namespace {

template <typename T>
void FindAll(engine::Engine& engine, std::vector<T*>& out) {
  out.clear();
  for (auto& root : engine.activeScene().roots()) root->GetComponentsInChildren(out);
}

Crowd* CrowdIn(engine::Engine& engine, const char* reference) {
  auto* ref = engine.assets().Find<CrowdReference>(reference);
  return ref ? ref->crowd.get() : nullptr;
}

}  // namespace

Autopilot::Autopilot(engine::Engine& engine, engine::ScriptedInput& pointer, std::FILE* out)
    : engine_(engine), pointer_(pointer), out_(out) {
  QuillmeshEvents& ads = Quillmesh::Events();
  adEvents_.push_back(ads.onInterstitialAdShowSucceededEvent().Connect([this](const std::string&) { NoteAd("interstitial"); }));
  adEvents_.push_back(ads.onRewardedVideoAdStartedEvent().Connect([this](const std::string&) { rewardEarned_ = false; }));
  adEvents_.push_back(ads.onRewardedVideoAdRewardedEvent().Connect([this](const VideoAdReward&) { rewardEarned_ = true; }));
  adEvents_.push_back(ads.onRewardedVideoAdClosedEvent().Connect([this](const std::string&) {
    NoteAd(rewardEarned_ ? "rewarded video (paid)" : "rewarded video (closed early)");
  }));
}

Autopilot::~Autopilot() { PrintLine(); }

void Autopilot::NoteAd(const char* what) {
  if (!current_.ads.empty()) current_.ads += " + ";
  current_.ads += what;
}

std::string Autopilot::Phase() const {
  auto* flow = engine_.assets().Find<StateMachineDescription>("GameFlow");
  StateMachineRunner* runner = flow ? flow->Runner() : nullptr;
  IStateBehaviour* state = runner ? runner->CurrentState() : nullptr;
  return state ? state->Name() : "";
}

bool Autopilot::TapButton(const char* path) { return Tap(engine_.activeScene().Find(path)); }

// A tap is a press on one frame and a release on the next, at the button's centre.
bool Autopilot::Tap(engine::SceneObject* button) {
  if (tapping_) {
    pointer_.Release();
    tapping_ = false;
    tapCooldown_ = 30;
    return true;
  }
  if (tapCooldown_ > 0) {
    --tapCooldown_;
    return false;
  }
  if (!button || !button->activeInHierarchy()) return false;
  auto* rect = button->GetComponent<engine::ui::RectTransform>();
  if (!rect) return false;
  const engine::ui::Rect r = rect->screenRect();
  pointer_.Press(r.center());
  tapping_ = true;
  return false;
}

void Autopilot::StartLevel() {
  PrintLine();
  current_ = {};
  if (auto* bank = engine_.assets().Find<LevelsBank>("Levels")) {
    current_.levelId = bank->CurrentLevelID();
    current_.chapter = bank->CurrentChapterID() + 1;
    current_.subLevel = bank->CurrentSubLevelID() + 1;
  }
  current_.moneyBefore = Money();
  levelStart_ = engine_.time().time;
  wallStart_ = std::chrono::steady_clock::now();
}

int Autopilot::Money() const {
  auto* money = engine_.assets().Find<MoneyData>("Money");
  int value = 0;
  return money && money->TryGetValue(value) ? value : 0;
}

void Autopilot::Finish(const std::string& outcome) {
  current_.outcome = outcome;
  current_.gameSeconds = engine_.time().time - levelStart_;
  current_.wallMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart_).count();
  linePending_ = true;
  ++finished_;
  wins_ += outcome == "win";
  fails_ += outcome == "fail";
  timeouts_ += outcome == "timeout";
  totalGameSeconds_ += current_.gameSeconds;
  totalWallMs_ += current_.wallMs;
}

void Autopilot::PrintLine() {
  if (!linePending_) return;
  linePending_ = false;
  // Printed once the level is left, so a win's reward is all in the wallet.
  const int money = Money();
  std::fprintf(out_,
               "level %d (chapter %d, sub-level %d): %s, %d members at the duel vs %d enemies, %.1f s of game, %.0f ms, "
               "ads: %s, money %d (%+d)\n",
               current_.levelId, current_.chapter, current_.subLevel, current_.outcome.c_str(), current_.membersAtDuel,
               current_.enemiesAtDuel, current_.gameSeconds, current_.wallMs,
               current_.ads.empty() ? "none" : current_.ads.c_str(), money, money - current_.moneyBefore);
  std::fflush(out_);
}

bool Autopilot::Done(int levels) {
  done_ = finished_ >= levels && (lastPhase_ == "Menu" || lastPhase_ == "InGame");
  return done_;
}

void Autopilot::PrintSummary() {
  PrintLine();
  // A run cut short by --frames still played something: say what, without totals of nothing. A
  // level a retry has just begun, once Done said so, is not one cut short.
  const bool playing = lastPhase_ == "InGame" && !done_;
  if (finished_ > 0 || !playing)
    std::fprintf(out_, "%d levels: %d won, %d lost, %d timed out; %.1f s of game in %.0f ms; money %d\n", finished_,
                 wins_, fails_, timeouts_, totalGameSeconds_, totalWallMs_, Money());
  if (playing)
    std::fprintf(out_, "level %d (chapter %d, sub-level %d) was still being played when the run ended, after %.1f s "
                 "of game\n",
                 current_.levelId, current_.chapter, current_.subLevel, engine_.time().time - levelStart_);
}

// The local network's ads, closed as a player would: the interstitial once it can be, the
// rewarded video once it has paid.
bool Autopilot::HandleAds() {
  if (!engine_.Has<engine::AdNetwork>()) return false;
  auto* network = dynamic_cast<engine::LocalAdNetwork*>(&engine_.Get<engine::AdNetwork>());
  if (!network || network->showing() == engine::LocalAdNetwork::Showing::None) return false;
  if (dragging_) pointer_.Release(), dragging_ = false;
  engine::Scene& overlay = engine_.persistentScene();
  if (network->showing() == engine::LocalAdNetwork::Showing::Interstitial) {
    if (network->closeShown()) Tap(overlay.Find(engine::LocalAdNetwork::kInterstitialClose));
  } else if (rewardEarned_) {
    Tap(overlay.Find(engine::LocalAdNetwork::kRewardedClose));
  }
  return true;
}

void Autopilot::BeforeFrame() {
  if (HandleAds()) return;
  const std::string phase = Phase();
  if (phase != lastPhase_) {
    if (phase == "Menu") PrintLine();
    if (phase == "InGame") StartLevel();
    if (lastPhase_ == "InGame" && (phase == "Win" || phase == "Fail")) Finish(phase == "Win" ? "win" : "fail");
    if (dragging_) pointer_.Release();
    dragging_ = tapping_ = false;
    tapCooldown_ = phase == "Win" ? 130 : 40;  // let the panel fade in (and a win's coins land)
    bonusTapped_ = false;
    lastPhase_ = phase;
  }
  if (phase == "Menu") {
    TapButton("HUD/MenuPanel/Play");
  } else if (phase == "Win") {
    // Every second win it watches the video for the bonus first, then moves on.
    engine::SceneObject* bonus = engine_.activeScene().Find("HUD/WinPanel/Bonus");
    if (wins_ % 2 == 0 && !bonusTapped_ && bonus && bonus->activeInHierarchy())
      bonusTapped_ = Tap(bonus);
    else
      TapButton("HUD/WinPanel/Next");
  } else if (phase == "Fail") {
    TapButton("HUD/FailPanel/Retry");
  } else if (phase == "InGame") {
    if (engine_.time().time - levelStart_ > timeoutSeconds) {
      Finish("timeout");
      PrintLine();
      engine_.ReloadActiveScene();
      lastPhase_.clear();
      return;
    }
    Crowd* crowd = CrowdIn(engine_, "PlayerCrowd");
    if (crowd && crowd->Active()) {
      Steer(*crowd);
    } else if (dragging_) {
      pointer_.Release();
      dragging_ = false;
    }
    std::vector<Level*> levels;
    FindAll(engine_, levels);
    Crowd* enemies = CrowdIn(engine_, "EnemyCrowd");
    if (current_.membersAtDuel < 0 && !levels.empty() && levels[0]->endPhaseStarted() && crowd && enemies) {
      current_.membersAtDuel = static_cast<int>(crowd->SpawnedAgents().size());
      current_.enemiesAtDuel = static_cast<int>(enemies->SpawnedAgents().size());
    }
  }
}

// Aims at the better gate of the next pair still ahead, sidesteps obstacles in the path, and
// otherwise heads for the middle; drags the finger by what that takes this frame.
void Autopilot::Steer(Crowd& crowd) {
  const engine::Vector3 at = crowd.transform().position();
  float targetX = 0;
  std::vector<Multiplier*> gates;
  FindAll(engine_, gates);
  float nextPairZ = std::numeric_limits<float>::max();
  int best = std::numeric_limits<int>::min();
  for (Multiplier* g : gates) {
    const engine::Vector3 p = g->transform().position();
    if (!g->isOn() || p.z < at.z + 0.5f) continue;
    if (p.z < nextPairZ - 1) nextPairZ = p.z, best = std::numeric_limits<int>::min();
    const int score = takeWorstGates ? -g->multiplyAmount : g->multiplyAmount;
    if (std::abs(p.z - nextPairZ) <= 1 && score > best) best = score, targetX = p.x;
  }
  std::vector<Obstacle*> obstacles;
  FindAll(engine_, obstacles);
  for (Obstacle* o : obstacles) {
    const engine::Vector3 p = o->transform().position();
    if (p.z < at.z - 1 || p.z > at.z + 14 || p.z > nextPairZ) continue;
    if (std::abs(p.x - targetX) < 2.2f) targetX = p.x > 0 ? p.x - 3.f : p.x + 3.f;
  }
  // A wall across one lane ahead: go round it by the other side (a wall across the track is shot
  // down and run through).
  std::vector<DestructibleWall*> walls;
  FindAll(engine_, walls);
  for (DestructibleWall* w : walls) {
    if (w->broken()) continue;
    const auto* box = w->gameObject().GetComponent<engine::BoxCollider>();
    const float half = box ? box->size().x * w->transform().lossyScale().x / 2 : 0;
    if (half <= 0 || half > 3) continue;
    const engine::Vector3 p = w->transform().position();
    if (p.z < at.z - 1 || p.z > at.z + 12) continue;
    if (std::abs(p.x - targetX) < half + 0.9f) targetX = p.x > 0 ? p.x - half - 1.2f : p.x + half + 1.2f;
  }
  targetX = std::clamp(targetX, -crowd.xLimit, crowd.xLimit);

  const engine::Input& input = engine_.input();
  const float width = static_cast<float>(input.screenWidth());
  const float dt = engine_.time().deltaTime > 0 ? engine_.time().deltaTime : 1.f / 60;
  // The crowd moves by (finger motion in screen widths) x sensitivity x frame time.
  const float want = targetX - at.x;
  float dx = want / std::max(crowd.sensitivity * dt, 1e-3f) * width;
  dx = std::clamp(dx, -width * 0.04f, width * 0.04f);  // a finger's speed
  // A press the interface took steers nothing: lift and press again.
  if (!dragging_ || input.pointerClaimed() || finger_.x + dx < width * 0.05f || finger_.x + dx > width * 0.95f) {
    // Lift and put the finger down again in the middle of the screen.
    if (dragging_) {
      pointer_.Release();
      dragging_ = false;
      return;
    }
    finger_ = {width * 0.5f, static_cast<float>(input.screenHeight()) * 0.12f};  // below the buttons
    pointer_.Press(finger_);
    dragging_ = true;
    return;
  }
  finger_.x += dx;
  pointer_.MoveTo(finger_);
}
