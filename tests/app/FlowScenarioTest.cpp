// The game's flow as a player meets it, the whole game from the content folder: RETRY straight
// into the run, the panels during the transition screen's fade, pausing, the first level's drag
// hint, and where each level's crowd starts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/anim/Animator.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/render/Camera.h"
#include "engine/services/LocalAdNetwork.h"
#include "engine/ui/Canvas.h"
#include "game/combat/Bullet.h"
#include "game/combat/CrowdAgent.h"
#include "game/combat/Level.h"
#include "game/flow/Pause.h"
#include "game/flow/StateTransitionManager.h"
#include "game/framework/StateMachineDescription.h"
#include "game/framework/StateMachineRunner.h"
#include "game/levels/DebugOptions.h"
#include "game/monetisation/AdsManager.h"
#include "tests/app/WholeGame.h"

namespace {

struct FlowGame : testing_support::WholeGame {
  using WholeGame::WholeGame;

  std::string phase() {
    auto* flow = engine.assets().Find<StateMachineDescription>("GameFlow");
    StateMachineRunner* runner = flow ? flow->Runner() : nullptr;
    return runner && runner->CurrentState() ? runner->CurrentState()->Name() : "";
  }
  template <typename T>
  std::vector<T*> All() {
    std::vector<T*> out;
    for (auto& root : engine.activeScene().roots()) root->GetComponentsInChildren(out);
    return out;
  }
  engine::SceneObject* Find(std::string_view path) { return engine.activeScene().Find(path); }
  // Frames until `done`, at most `limit` of them, with the autopilot playing or not; false when
  // it never came.
  template <typename F>
  bool Until(F done, int limit, bool playing) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      playing ? Frame() : Idle();
    }
    return done();
  }
  template <typename F>
  bool PlayUntil(F done, int limit = 9000) { return Until(done, limit, true); }
  template <typename F>
  bool IdleUntil(F done, int limit = 3000) { return Until(done, limit, false); }
  // How much of a panel shows: nothing with its canvas off, else its group's opacity.
  float Shown(std::string_view path) {
    engine::SceneObject* o = Find(path);
    if (!o || !o->activeInHierarchy()) return 0;
    auto* canvas = o->GetComponent<engine::ui::Canvas>();
    if (canvas && !canvas->enabled()) return 0;
    auto* group = o->GetComponent<engine::ui::CanvasGroup>();
    return group ? group->alpha : 1;
  }
  // The transition screen's cover: 1 hides everything under it.
  float Cover() { return Shown("Transition/Screen"); }
  PauseManager& pause() { return *Find("Flow")->GetComponent<PauseManager>(); }
  void PressKey(const char* button) {
    pointer->HoldButton(button, true);
    Idle();
    pointer->HoldButton(button, false);
    Idle();
  }
};

constexpr const char* kPanels[] = {"HUD/MenuPanel", "HUD/RunPanel", "HUD/WinPanel", "HUD/FailPanel", "HUD/PausePanel"};

}  // namespace

// A loss, RETRY: the transition screen covers, the level is made again behind it and the run
// starts at once, without the menu. The new level's crowd got the run's start: it runs and fires,
// and the camera stands behind it, not blending back from the duel.
TEST(FlowScenario, RetryStartsTheLevelAgainBehindTheCoverWithoutTheMenu) {
  FlowGame g;
  g.autopilot->takeWorstGates = true;
  std::vector<std::string> phases;
  const auto note = [&] {
    if (!g.phase().empty() && (phases.empty() || phases.back() != g.phase())) phases.push_back(g.phase());
  };
  ASSERT_TRUE(g.PlayUntil([&] { return note(), g.phase() == "Fail"; }));
  ASSERT_TRUE(g.PlayUntil([&] { return note(), g.phase() != "Fail"; }, 1200));
  EXPECT_EQ(phases, (std::vector<std::string>{"Menu", "InGame", "Fail", "InGame"}));
  EXPECT_GT(g.Cover(), 0.95f) << "the change is made while the screen covers the view";

  // The frame the run began: the new level stands alone, its crowd at the start and running.
  g.Idle();
  ASSERT_EQ(g.All<Level>().size(), 1u) << "the lost level is gone";
  Crowd* crowd = g.crowd();
  ASSERT_NE(crowd, nullptr);
  EXPECT_TRUE(crowd->Active());
  EXPECT_LT(crowd->transform().position().z, 1);
  ASSERT_EQ(crowd->SpawnedAgents().size(), 4u);
  for (size_t i = 0; i < crowd->SpawnedAgents().size(); ++i) {
    CrowdAgent* a = crowd->SpawnedAgents()[i].get();
    EXPECT_TRUE(a->shooting()) << "member " << i;
    EXPECT_TRUE(a->animator && a->animator->GetBool("Running")) << "member " << i;
  }
  auto* mix = g.Find("Cameras")->GetComponent<engine::MixingCamera>();
  EXPECT_FLOAT_EQ(mix->GetWeight(0), 1) << "the run camera at once";
  const float cameraZ = g.engine.FindWithTag("MainCamera")->transform().position().z;
  EXPECT_NEAR(cameraZ, crowd->transform().position().z - 8.5f, 0.5f) << "behind the new crowd, not flying back to it";

  // Half a second on: bullets fly and the crowd has moved up the track.
  g.Idle(30);
  int flying = 0;
  for (Bullet* b : g.All<Bullet>()) flying += b->gameObject().activeInHierarchy();
  EXPECT_GT(flying, 0);
  EXPECT_GT(crowd->transform().position().z, 2);
}

// Through a loss and its RETRY, then a win and its NEXT into the menu and PLAY: in no frame do two
// panels show at once where the player can see them (under the transition screen's cover, what
// shows is what the cover lets through).
TEST(FlowScenario, NoTwoPanelsShowTogetherDuringTheTransitionScreensFade) {
  FlowGame g;
  g.autopilot->takeWorstGates = true;
  int frames = 0, fadeFrames = 0, retried = 0;
  std::string last = g.phase();
  std::vector<std::string> trouble;
  const auto look = [&] {
    const std::string now = g.phase();
    if (last == "Fail" && now == "InGame") ++retried, g.autopilot->takeWorstGates = false;
    last = now;
    const float through = 1 - g.Cover();
    if (through < 1 && through > 0) ++fadeFrames;
    std::string seen;
    int showing = 0;
    for (const char* panel : kPanels)
      if (g.Shown(panel) * through > 0.02f) ++showing, seen += std::string(" ") + panel;
    if (showing > 1 && trouble.size() < 5) trouble.push_back("frame " + std::to_string(frames) + ":" + seen);
    ++frames;
  };
  // Lost, retried, won, NEXT, and the next level begun from the menu.
  ASSERT_TRUE(g.PlayUntil([&] { return look(), g.autopilot->Done(2) && g.phase() == "InGame"; }, 12000));
  EXPECT_EQ(retried, 1);
  EXPECT_GT(fadeFrames, 30) << "the test watched the screen fade in and out at least twice";
  EXPECT_TRUE(trouble.empty()) << ::testing::PrintToString(trouble);
}

// Paused by the button, by the P key and by the window losing its focus; scaled time stands still
// until RESUME. An ad that holds the time scale at 0 and the pause do not undo each other: the
// game runs again only once both have let go, and then at the scale it had.
TEST(FlowScenario, PausedByTheButtonTheKeyOrALostFocusAndTheAdsTimeScaleLeftAlone) {
  FlowGame g(nullptr, engine::LocalAdSettings{.closeAfter = 1});
  g.Idle(40);  // the menu fades in
  ASSERT_TRUE(g.Tap("HUD/MenuPanel/Play"));
  ASSERT_EQ(g.phase(), "InGame");
  g.Idle(40);
  const auto time = [&] { return g.engine.time().time; };
  const auto frozen = [&] {
    const double before = time();
    g.Idle(20);
    return time() == before;
  };

  ASSERT_TRUE(g.Tap("HUD/RunPanel/Pause"));
  EXPECT_TRUE(g.pause().paused());
  EXPECT_EQ(g.Shown("HUD/PausePanel"), 1);
  const float z = g.crowd()->transform().position().z;
  EXPECT_TRUE(frozen());
  EXPECT_EQ(g.crowd()->transform().position().z, z);
  EXPECT_EQ(g.engine.time().timeScale, 1) << "the scale is not the pause's to write";
  ASSERT_TRUE(g.Tap("HUD/PausePanel/Resume"));
  EXPECT_FALSE(g.pause().paused());
  EXPECT_EQ(g.Shown("HUD/PausePanel"), 0);
  EXPECT_FALSE(frozen());
  EXPECT_GT(g.crowd()->transform().position().z, z);

  // The window loses its focus: paused, and still paused when it comes back, until RESUME.
  g.pointer->SetFocused(false);
  g.Idle();
  EXPECT_TRUE(g.pause().paused());
  g.pointer->SetFocused(true);
  EXPECT_TRUE(frozen());
  g.PressKey("Pause");
  EXPECT_FALSE(g.pause().paused()) << "P resumes";
  EXPECT_FALSE(frozen());

  // An interstitial holds the scale at 0; a pause and a resume under it leave it at 0.
  AdsManager::Instance().ShowInterstitial("Test", 0, [] {});
  auto& network = dynamic_cast<engine::LocalAdNetwork&>(g.engine.Get<engine::AdNetwork>());
  ASSERT_TRUE(g.IdleUntil([&] { return network.showing() == engine::LocalAdNetwork::Showing::Interstitial; }));
  g.Idle();  // the ad's start is told in the next frame
  EXPECT_EQ(g.engine.time().timeScale, 0);
  g.PressKey("Pause");
  ASSERT_TRUE(g.pause().paused());
  g.PressKey("Pause");
  ASSERT_FALSE(g.pause().paused());
  EXPECT_EQ(g.engine.time().timeScale, 0) << "the ad still holds it";
  EXPECT_TRUE(frozen());
  // Paused again; the ad ends and sets the scale back to 1: still paused, still frozen.
  g.pointer->SetFocused(false);
  g.Idle();
  g.pointer->SetFocused(true);
  ASSERT_TRUE(g.pause().paused());
  ASSERT_TRUE(g.IdleUntil([&] { return network.closeShown(); }));
  engine::SceneObject* close = g.engine.persistentScene().Find(engine::LocalAdNetwork::kInterstitialClose);
  ASSERT_NE(close, nullptr);
  g.pointer->Press(close->GetComponent<engine::ui::RectTransform>()->screenRect().center());
  g.Idle();
  g.pointer->Release();
  g.Idle();
  ASSERT_EQ(network.showing(), engine::LocalAdNetwork::Showing::None);
  EXPECT_EQ(g.engine.time().timeScale, 1);
  EXPECT_TRUE(frozen()) << "the pause holds";
  ASSERT_TRUE(g.Tap("HUD/PausePanel/Resume"));
  EXPECT_FALSE(frozen());

  // Outside the run nothing pauses.
  g.crowd()->OnInGameExit();
  StateTransitionManager::Instance().SetState(StateTransitionManager::States::Fail);
  ASSERT_EQ(g.phase(), "Fail");
  g.pointer->SetFocused(false);
  g.Idle();
  EXPECT_FALSE(g.pause().paused());
  EXPECT_FALSE(frozen());
}

// Level 1, never steered: the hint shows through the whole run and the level is won all the same.
// Level 2 shows no hint. Back on level 1, the first drag puts the hint away for the run; a press
// that stays put, or one the interface takes, does not.
TEST(FlowScenario, TheFirstLevelShowsTheDragHintUntilTheFirstDragAndForgivesNoSteering) {
  {
    FlowGame g;
    engine::SceneObject* hint = g.Find("HUD/RunPanel/DragHint");
    ASSERT_NE(hint, nullptr);
    g.Idle(40);
    EXPECT_FALSE(hint->activeInHierarchy()) << "not in the menu";
    ASSERT_TRUE(g.Tap("HUD/MenuPanel/Play"));
    int hintFrames = 0, runFrames = 0;
    ASSERT_TRUE(g.IdleUntil([&] {
      if (g.phase() != "InGame") return true;
      ++runFrames, hintFrames += hint->activeInHierarchy();
      return false;
    }, 6000));
    EXPECT_EQ(g.phase(), "Win") << "a level the player did not steer through is won";
    EXPECT_EQ(hintFrames, runFrames);
    EXPECT_FALSE(hint->activeInHierarchy()) << "gone with the run";

    g.Idle(60);
    ASSERT_TRUE(g.Tap("HUD/WinPanel/Next"));
    ASSERT_TRUE(g.IdleUntil([&] { return g.phase() == "Menu"; }));
    g.Idle(40);
    ASSERT_TRUE(g.Tap("HUD/MenuPanel/Play"));
    ASSERT_EQ(g.phase(), "InGame");
    g.Idle(10);
    EXPECT_FALSE(hint->activeInHierarchy()) << "level 2 needs no hint";
  }
  FlowGame g;
  engine::SceneObject* hint = g.Find("HUD/RunPanel/DragHint");
  g.Idle(40);
  ASSERT_TRUE(g.Tap("HUD/MenuPanel/Play"));
  g.Idle(10);
  ASSERT_TRUE(hint->activeInHierarchy());
  // The pause button's press, slid across: the interface's, not a drag.
  engine::SceneObject* pauseButton = g.Find("HUD/RunPanel/Pause");
  const engine::Vector2 onPause = pauseButton->GetComponent<engine::ui::RectTransform>()->screenRect().center();
  g.pointer->Press(onPause);
  g.Idle();
  g.pointer->MoveTo(onPause - engine::Vector2(80, 0));
  g.Idle();
  g.pointer->Release();
  g.Idle();
  EXPECT_TRUE(hint->activeInHierarchy());
  // A press that stays put.
  g.pointer->Press({270, 100});
  g.Idle(10);
  g.pointer->Release();
  g.Idle();
  EXPECT_TRUE(hint->activeInHierarchy());
  // A drag.
  g.pointer->Press({270, 100});
  g.Idle();
  for (int i = 1; i <= 6; ++i) g.pointer->MoveTo({270.f + 10.f * static_cast<float>(i), 100}), g.Idle();
  EXPECT_FALSE(hint->activeInHierarchy());
  g.pointer->Release();
  g.Idle(30);
  EXPECT_FALSE(hint->activeInHierarchy()) << "for the rest of the run";
}

// In every level's menu the crowd stands in sight: neither PLAY nor the hint under it covers a
// member, from its feet to its head.
TEST(FlowScenario, InEveryLevelsMenuPlayAndTheHintLeaveTheCrowdInSight) {
  FlowGame g;
  auto* camera = g.Find("Main Camera")->GetComponent<engine::Camera>();
  const char* covers[] = {"HUD/MenuPanel/Play", "HUD/MenuPanel/Hint", "HUD/MenuPanel/Hand"};
  for (int level = 0; level < 15; ++level) {
    DebugOptions::Instance().SetLevelID(level);
    DebugOptions::Instance().LoadLevel();
    ASSERT_TRUE(g.IdleUntil([&] { return g.phase() == "Menu" && g.crowd() && g.Cover() == 0; })) << level;
    g.Idle(60);
    ASSERT_FALSE(g.crowd()->SpawnedAgents().empty());
    for (auto& member : g.crowd()->SpawnedAgents()) {
      const engine::Vector3 feet = member->transform().position();
      for (float up : {0.f, 0.8f, 1.6f}) {
        const engine::Vector3 p = camera->WorldToScreenPoint(feet + engine::Vector3(0, up, 0), 540, 960);
        for (const char* cover : covers) {
          const engine::ui::Rect r = g.Find(cover)->GetComponent<engine::ui::RectTransform>()->screenRect();
          EXPECT_FALSE(r.Contains({p.x, p.y})) << "level " << level + 1 << ": " << cover << " covers a member at ("
                                               << p.x << ", " << 960 - p.y << ") from the top";
        }
      }
    }
  }
}

// Every level's crowd starts in front of one gate of its first row, well inside it, never on the
// divider between two gates where it would split.
TEST(FlowScenario, EveryLevelsCrowdStartsInFrontOfAGateOfItsFirstRow) {
  const std::filesystem::path folder = THRONG_SOURCE_DIR "/content/templates/levels";
  int levels = 0;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(file.path());
    std::stringstream text;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("//", 0) != 0) text << line << '\n';
    const nlohmann::json level = nlohmann::json::parse(text.str());
    float crowdX = 99;
    const nlohmann::json* row = nullptr;
    for (const auto& child : level["root"]["children"]) {
      const std::string name = child.value("name", "");
      if (name == "Crowd") crowdX = child.contains("position") ? child["position"][0].get<float>() : 0.f;
      if (!row && name.rfind("Gates", 0) == 0) row = &child;
    }
    ASSERT_NE(row, nullptr) << file.path();
    bool inFront = false;
    for (const auto& gate : (*row)["children"]) {
      const float x = gate["position"][0].get<float>();
      float width = 3.4f;  // the gate template's
      for (const auto& o : gate.value("overrides", nlohmann::json::array()))
        if (o["path"] == "." && o["components"].contains("BoxCollider")) width = o["components"]["BoxCollider"]["size"][0];
      // The starting members stand within about 0.6 of the crowd's centre.
      inFront = inFront || std::abs(crowdX - x) <= width / 2 - 0.8f;
    }
    EXPECT_TRUE(inFront) << file.path().filename() << ": the crowd starts at x " << crowdX;
    ++levels;
  }
  EXPECT_EQ(levels, 15);
}
