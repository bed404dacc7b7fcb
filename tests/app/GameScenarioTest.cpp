// The whole game in one process, from the content folder: the autopilot plays level 1 through the
// scripted pointer while the test watches the cameras and the phases.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/camera/VirtualCamera.h"
#include "engine/services/Analytics.h"
#include "engine/services/LocalAdNetwork.h"
#include "engine/ui/Graphic.h"
#include "game/combat/Level.h"
#include "game/ui/EmojiFeedback.h"
#include "game/ui/VirtualJoystick.h"
#include "tests/app/WholeGame.h"

namespace {

struct Game : testing_support::WholeGame {
  engine::SceneObject* camera() { return engine.FindWithTag("MainCamera"); }
  engine::MixingCamera* mix() { return engine.activeScene().Find("Cameras")->GetComponent<engine::MixingCamera>(); }
};

}  // namespace

TEST(GameScenario, TheCameraRunsWithTheCrowdThenBlendsToTheDuelAndTheLevelIsWon) {
  Game g;
  ASSERT_NE(g.camera(), nullptr);
  // Run until the crowd has gone 30 units: the real camera keeps behind it.
  int frames = 0;
  while ((!g.crowd() || g.crowd()->transform().position().z < 30) && frames++ < 3000) g.Frame();
  ASSERT_NE(g.crowd(), nullptr);
  const float crowdZ = g.crowd()->transform().position().z;
  EXPECT_NEAR(g.camera()->transform().position().z, crowdZ - 8.5f, 1.5f) << "the run camera follows the crowd";
  EXPECT_FLOAT_EQ(g.mix()->GetWeight(0), 1);

  // The end line: the end camera's weight rises over the blend time, not at once.
  while (g.crowd()->Active() && frames++ < 6000) g.Frame();
  ASSERT_FALSE(g.crowd()->Active()) << "the crowd reached the end line";
  g.Frame();
  const float early = g.mix()->GetWeight(1);
  for (int i = 0; i < 36; ++i) g.Frame();  // 0.6 s of the 1.2 s blend
  const float half = g.mix()->GetWeight(1);
  for (int i = 0; i < 48; ++i) g.Frame();
  EXPECT_LT(early, 0.1f);
  EXPECT_NEAR(half, 0.5f, 0.1f);
  EXPECT_FLOAT_EQ(g.mix()->GetWeight(1), 1);
  EXPECT_FLOAT_EQ(g.mix()->GetWeight(0), 0);

  // The duel is won, "Next" is tapped, and the stored level moves on.
  while (!g.autopilot->Done(1) && frames++ < 9000) g.Frame();
  ASSERT_TRUE(g.autopilot->Done(1));
  EXPECT_EQ(g.engine.Get<engine::SettingsStore>().GetInt("CurrentLevelID", -1), 1);
}

// With ads: the win's NEXT brings an interstitial, during which game time stands still; the
// autopilot closes it once it can, the next level follows, and analytics have the whole story.
TEST(GameScenario, NextShowsAnInterstitialThatStopsGameTimeAndTheLevelChangesAfterIt) {
  testing_support::WholeGame g(nullptr, engine::LocalAdSettings{.closeAfter = 2});
  auto& network = dynamic_cast<engine::LocalAdNetwork&>(g.engine.Get<engine::AdNetwork>());
  int frames = 0;
  while (network.showing() == engine::LocalAdNetwork::Showing::None && frames++ < 9000) g.Frame();
  ASSERT_EQ(network.showing(), engine::LocalAdNetwork::Showing::Interstitial);
  EXPECT_EQ(g.engine.Get<engine::SettingsStore>().GetInt("CurrentLevelID", -1), 1) << "the win is kept before the ad";
  g.Frame();
  const double gameTime = g.engine.time().time;
  int adFrames = 0;
  while (network.showing() != engine::LocalAdNetwork::Showing::None && adFrames++ < 600) g.Frame();
  EXPECT_EQ(network.showing(), engine::LocalAdNetwork::Showing::None) << "the autopilot closed it";
  EXPECT_GE(adFrames, 120) << "not before its 2 s countdown";
  EXPECT_EQ(g.engine.time().time, gameTime) << "game time stood still";
  while (!g.autopilot->Done(1) && frames++ < 9000) g.Frame();
  ASSERT_TRUE(g.autopilot->Done(1));

  std::vector<std::string> sent;
  for (const auto& e : g.engine.Get<engine::Analytics>().log().Latest(100)) sent.push_back(e.name);
  const std::vector<std::string> expected{"Level_Progression:First_App_Launch", "Level_1", "Level_Progression:Level_1:START",
                                          "Level_1", "Level_Progression:Level_1:COMPLETE", "Others:Level_Duration:Level_1",
                                          "IS:Next:Show", "IS:Next:Close"};
  EXPECT_EQ(sent, expected);
  g.autopilot->PrintSummary();
  std::rewind(g.out);
  char line[512] = {};
  ASSERT_NE(std::fgets(line, sizeof line, g.out), nullptr);
  EXPECT_NE(std::string(line).find("ads: interstitial"), std::string::npos) << line;
}

// Reactions during level 1 (gates x2|x3, a wall that bullets break from afar, a block, gates
// x2|x1): on the better route every reaction is good; on the worse one the gates' are bad (a gate
// insists through the cooldown: the player chose it).
TEST(GameScenario, TheReactionsAnswerTheGatesAndTheWall) {
  for (bool worst : {false, true}) {
    Game g;
    g.autopilot->takeWorstGates = worst;
    EmojiFeedback* emoji = g.engine.FindFirstActive<EmojiFeedback>();
    ASSERT_NE(emoji, nullptr);
    std::vector<std::string> shown;  // "good ..." or "bad ...", by the picture, with the word
    int bad = 0;
    float before = 0;
    for (int frames = 0; frames < 4000 && !(g.crowd() && g.crowd()->transform().position().z > 85); ++frames) {
      g.Frame();
      if (emoji->currentTime > before) {  // a reaction restarted the cooldown
        const std::string& picture = emoji->smileyIMG->sprite;
        const bool isBad = picture == "FaceSad" || picture == "FaceShocked";
        bad += isBad;
        shown.push_back(std::string(isBad ? "bad " : "good ") + emoji->textEmoji->text());
      }
      before = emoji->currentTime;
    }
    std::string all;
    for (auto& s : shown) all += s + "; ";
    EXPECT_GE(shown.size(), 3u) << all;
    EXPECT_EQ(bad, worst ? 2 : 0) << (worst ? "the worse route: " : "the better route: ") << all;
  }
}

// The joystick's own scene: the stick pops in as the scene starts, and a drag on the screen drives
// the character along the camera's view on the ground; the release sends the stick back to rest.
TEST(GameScenario, TheJoystickScenePopsTheStickInAndADragDrivesTheCharacter) {
  Game g;
  const int scene = g.engine.FindScene("Joystick");
  ASSERT_GE(scene, 0);
  g.engine.LoadScene(scene);
  g.Idle(2);
  auto* stick = g.engine.FindFirstActive<CustomJoystick>();
  auto* body = g.engine.FindFirstActive<JoystickController>();
  ASSERT_NE(stick, nullptr);
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(stick->activated) << "shown at the start";
  engine::Transform& background = stick->background->transform();
  EXPECT_LT(background.localScale().x, 0.5f) << "growing from nothing";
  float largest = 0;
  for (int i = 0; i < 70; ++i) {
    g.Idle();
    largest = std::max(largest, background.localScale().x);
  }
  EXPECT_GT(largest, 1.02f) << "an elastic pop";
  EXPECT_NEAR(background.localScale().x, 1, 1e-3f);
  const engine::Vector2 rest = stick->background->anchoredPosition();

  const engine::Vector3 start = body->transform().position();
  g.pointer->Press({270, 400});
  g.Idle();
  for (int i = 1; i <= 10; ++i) {
    g.pointer->MoveTo({270, 400 + 12.f * i});  // straight up the screen
    g.Idle();
  }
  EXPECT_NEAR(stick->Direction().y, 1, 0.05f);
  g.Idle(60);
  engine::Vector3 moved = body->transform().position() - start;
  moved.y = 0;
  engine::Vector3 forward = g.engine.FindWithTag("MainCamera")->transform().rotation() * engine::Vector3(0, 0, 1);
  forward.y = 0;
  ASSERT_GT(glm::length(moved), 1.f) << "the character was pushed";
  EXPECT_GT(glm::dot(glm::normalize(moved), glm::normalize(forward)), 0.95f) << "along the camera's view";

  g.pointer->Release();
  g.Idle();
  EXPECT_EQ(stick->input, engine::Vector2(0, 0));
  EXPECT_EQ(stick->background->anchoredPosition(), rest) << "back at rest";
}

// Frames far longer than the game's own (a hitch, a device managing five frames a second): each
// counts at most a tenth of a second, so the crowd never jumps past a gate's thin trigger in one
// frame and the autopilot's best route wins level 1 with the gates taken, as at 60 frames a
// second. (Counted in full, a 0.21 s frame carried the crowd past both rows: 4 members at the
// duel; at 0.25 s the level never ended.)
TEST(GameScenario, LongFramesStillTakeTheGates) {
  for (float frame : {0.21f, 0.25f, 0.5f}) {
    testing_support::WholeGame g;
    EXPECT_FLOAT_EQ(g.engine.time().maximumDeltaTime, 0.1f);
    Level* level = nullptr;
    size_t atDuel = 0;
    for (int frames = 0; !g.autopilot->Done(1) && frames < 3000; ++frames) {
      g.autopilot->BeforeFrame();
      g.engine.Tick(frame);
      if (!level)
        for (auto& root : g.engine.activeScene().roots())
          if ((level = root->GetComponentInChildren<Level>())) break;
      // Read once, at the duel's start (the level goes after the win; no look at it after that).
      if (atDuel == 0 && level && level->endPhaseStarted() && g.crowd()) atDuel = g.crowd()->SpawnedAgents().size();
    }
    ASSERT_TRUE(g.autopilot->Done(1)) << frame;
    EXPECT_EQ(g.engine.Get<engine::SettingsStore>().GetInt("CurrentLevelID", -1), 1) << frame << ": won";
    EXPECT_GE(atDuel, 20u) << frame << ": x3 then x2 taken (4 runners at the start)";
  }
}
