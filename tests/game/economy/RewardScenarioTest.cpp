// The game's own content: the counter over every phase, the enemy's fall raising pop-ups over the
// crowd, the win card's reward counted into the wallet and stored, and a loss that pays nothing;
// the checker's word on economy content that would lose or hide money.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/content/Content.h"
#include "engine/content/TypeRegistry.h"
#include "engine/render/TextLabel.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Graphic.h"
#include "game/Game.h"
#include "game/combat/Crowd.h"
#include "game/combat/References.h"
#include "game/economy/LevelReward.h"
#include "game/economy/MoneyFeedBack.h"
#include "game/economy/Wallet.h"
#include "game/flow/StateTransitionManager.h"
#include "game/framework/ScriptableEvent.h"
#include "game/framework/StateMachineDescription.h"
#include "game/framework/StateMachineRunner.h"
#include "tests/support/GameContent.h"
#include "tests/app/WholeGame.h"
#include "tests/support/GameWorld.h"

namespace {

using States = StateTransitionManager::States;

struct Game : testing_support::WholeGame {
  // Lets the start scene run for half a second, so tests begin in a settled phase.
  Game() { Seconds(0.5); }
  // Ticks whole frames of 1/60 s until the engine's clock reaches the end, so it may stop up to a
  // frame late.
  void Seconds(double s) {
    const double end = engine.time().time + s;
    while (engine.time().time < end) engine.Tick(1.f / 60);
  }
  // Gives an empty string when the flow has no runner or no current state, so a phase check fails
  // with a readable message instead of a crash.
  std::string phase() {
    auto* runner = engine.assets().Find<StateMachineDescription>("GameFlow")->Runner();
    return runner && runner->CurrentState() ? runner->CurrentState()->Name() : "";
  }
  engine::SceneObject* Find(const char* path) { return engine.activeScene().Find(path); }
  std::string Text(const char* path) { return Find(path)->GetComponent<engine::ui::Text>()->text(); }
  std::string counter() { return Text("Wallet/Counter/Amount"); }
  // Looks at the whole chain of parents, because a hidden wallet root hides the counter as well.
  bool counterShown() { return Find("Wallet/Counter")->activeInHierarchy(); }
  // The default of -1 tells a key that was never written from a stored total of 0.
  int stored() { return engine.Get<engine::SettingsStore>().GetInt("Money_Data_Value", -1); }
  // Returns -1 when no crowd is registered in the reference, which the test's check for more than
  // zero then catches.
  int survivors() {
    Crowd* crowd = engine.assets().Find<CrowdReference>("PlayerCrowd")->crowd.get();
    return crowd ? static_cast<int>(crowd->SpawnedAgents().size()) : -1;
  }
  // Raises the event asset directly, so a test decides the duel's outcome without fighting it.
  void Raise(const char* event) { engine.assets().Find<ScriptableEvent>(event)->Raise(); }
};

TEST(RewardScenario, AWonLevelPaysThroughTheCardIntoTheCounterAndTheStore) {
  Game g;
  ASSERT_EQ(g.phase(), "Menu");
  EXPECT_TRUE(g.counterShown());
  EXPECT_EQ(g.counter(), "0");
  EXPECT_EQ(g.stored(), 0);

  StateTransitionManager::Instance().SetState(States::InGame);
  g.Seconds(0.5);
  ASSERT_EQ(g.phase(), "InGame");
  EXPECT_TRUE(g.counterShown());
  // Counted before the duel is ended, because the expected reward is worked out from this number.
  const int survivors = g.survivors();
  ASSERT_GT(survivors, 0);

  g.Raise("EnemyCrowdLost");  // the duel is won: pop-ups now, the win phase a second later
  // 0.3 s falls inside the second between the enemy's fall and the win phase, so the pop-ups are
  // up while the phase is still InGame.
  g.Seconds(0.3);
  auto* popups = g.Find("RewardPopups")->GetComponent<MoneyFeedBack>();
  int shown = 0;
  for (size_t i = 0; i < popups->cashGainObjects.size(); ++i)
    if (popups->cashGainObjects[i].get()->activeSelf()) {
      ++shown;
      EXPECT_EQ(popups->cashGainTexts[i].get()->text, "5");
    }
  EXPECT_GT(shown, 0);
  EXPECT_EQ(g.phase(), "InGame");

  g.Seconds(1);
  ASSERT_EQ(g.phase(), "Win");
  EXPECT_TRUE(g.counterShown());
  // Repeats the base of 50 and the share of 5 from the game's content, so a change there has to be
  // made here too. Seven survivors would give 85.
  const int reward = 50 + 5 * survivors;
  EXPECT_EQ(g.Text("HUD/WinPanel/Card/Reward/Amount"), "+" + std::to_string(reward));
  // Gives the coins time to fly in; only then do counter, store and unpaid rest have to agree.
  g.Seconds(3);
  EXPECT_EQ(g.counter(), std::to_string(reward));
  EXPECT_EQ(g.stored(), reward);
  EXPECT_EQ(g.Find("Wallet/Counter")->GetComponent<LevelReward>()->unpaid(), 0);
  EXPECT_GE(g.engine.assets().Find<engine::AudioClip>("CoinSound")->plays(), 1u) << "the coins are heard landing";
}

TEST(RewardScenario, ALostLevelPaysNothing) {
  Game g;
  StateTransitionManager::Instance().SetState(States::InGame);
  g.Seconds(0.5);
  g.Raise("PlayerCrowdLost");
  // Covers the wait for the Fail phase and leaves time for a wrong payment to show up.
  g.Seconds(4);
  ASSERT_EQ(g.phase(), "Fail");
  EXPECT_TRUE(g.counterShown());
  EXPECT_EQ(g.counter(), "0");
  // The store holds a written 0 and not the -1 of a missing key.
  EXPECT_EQ(g.stored(), 0);
}

TEST(EconomyContent, MistakesThatLoseOrHideMoneyAreNamed) {
  struct Case {
    const char* components;  // of one object in a test scene
    const char* says;
  };
  // Each entry is the inside of one object's component list. The object is called Thing, so the
  // wallet case can point valueText at its own Text and lack only its moneyData.
  const Case cases[] = {
      {R"({"type": "MoneyFeedBack", "cashGain": {"template": "MoneyPopup"}, "poolCount": 0})",
       "/poolCount: poolCount is 0; a MoneyFeedBack needs at least 1 pop-up"},
      {R"({"type": "MoneyFeedBack", "poolCount": 2})", "/cashGain: a MoneyFeedBack needs its cashGain template"},
      {R"({"type": "Text"}, {"type": "WalletManager", "valueText": {"object": "Thing", "component": "Text"}})",
       "/moneyData: a wallet needs its moneyData"},
      {R"({"type": "LevelReward", "crowdRef": {"asset": "PlayerCrowd"}, "baseReward": -10})",
       "/baseReward: baseReward is -10; it cannot be negative"},
      {R"({"type": "LevelReward", "crowdRef": {"asset": "PlayerCrowd"}, "coinTemplate": {"template": "FlyingCoin"}})",
       "/coinLayer: coins need a coinLayer to fly in"},
      {R"({"type": "LevelReward", "coinDelay": -1})", "/crowdRef: a LevelReward needs its crowdRef"},
  };
  // Needed just for its type registry: the content is checked but never loaded into this world.
  testing_support::GameWorld world;
  auto& types = world.engine().Get<engine::TypeRegistry>();
  RegisterGameTypes(types);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.components);
    // Built anew for each case, so one broken scene does not carry over into the next. The combat
    // assets are included because some cases refer to PlayerCrowd.
    std::vector<engine::ContentFile> files =
        testing_support::GameContentFiles({"templates/economy/", "assets/economy/", "assets/combat/"});
    files.push_back({"scenes/Shop.json", std::string(R"({"name": "Shop", "objects": [{"name": "Thing", "components": [)") +
                                             c.components + "]}]}"});
    files.push_back({"build.json", R"({"scenes": ["Shop"], "start": "Shop"})"});
    const auto checked = engine::Content::Check(types, files);
    ASSERT_FALSE(checked);
    // Searches for a part of the text, since the full error may say more, such as where the object
    // is.
    EXPECT_NE(checked.error().ToString().find(c.says), std::string::npos) << checked.error().ToString();
  }
}

}  // namespace
