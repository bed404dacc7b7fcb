// The debug panel in the whole game: opened from the settings screen's debug-console button in
// debug mode, it hides the banner while shown, and its entries act on the running game.
#include <gtest/gtest.h>

#include "engine/debug/DebugPanel.h"
#include "engine/debug/Inspector.h"
#include "game/framework/ScriptableData.h"
#include "game/framework/StateMachineRunner.h"
#include "game/levels/DebugOptions.h"
#include "game/levels/LevelsBank.h"
#include "tests/app/WholeGame.h"

using testing_support::WholeGame;

namespace {
void TapEntry(WholeGame& g, const char* name, bool increase = false) {
  const engine::DebugEntry* e = g.engine.Get<engine::DebugPanel>().options().Find(name);
  ASSERT_NE(e, nullptr) << name;
  const engine::PanelRect r = increase ? e->increase : e->rect;
  ASSERT_FALSE(r.empty()) << name << " is not on screen";
  g.pointer->Press({r.centerX(), r.centerY()});
  g.Idle();
  g.pointer->Release();
  g.Idle(2);
}
}  // namespace

TEST(DebugPanelInGame, OpensFromTheSettingsScreenHidesTheBannerAndItsEntriesPlayTheGame) {
  DebugOptions::ResetInstance();
  WholeGame g(nullptr, engine::LocalAdSettings{});
  auto& ads = static_cast<engine::LocalAdNetwork&>(g.engine.Get<engine::AdNetwork>());
  auto& panel = g.engine.Get<engine::DebugPanel>();
  // What debug mode does to the settings screen at its creation (its own tests show that).
  g.engine.activeScene().Find("Settings/Panel/Card/DebugConsole")->SetActive(true);
  g.Idle(150);  // the banner is asked for a second after the start, and loads in another
  ASSERT_TRUE(ads.bannerShown());

  ASSERT_TRUE(g.Tap("HUD/MenuPanel/Gear"));
  g.Idle(15);
  ASSERT_TRUE(g.Tap("Settings/Panel/Card/DebugConsole")) << "shown in debug mode";
  g.Idle();
  EXPECT_TRUE(panel.visible());
  EXPECT_FALSE(ads.bannerShown()) << "hidden while the panel is up";

  LevelsBank& bank = *g.engine.assets().Find<LevelsBank>("Levels");
  TapEntry(g, "NextLevel");
  EXPECT_EQ(bank.CurrentLevelID(), 1);
  for (int i = 0; i < 3; ++i) TapEntry(g, "LevelID", true);
  TapEntry(g, "LoadLevel");
  EXPECT_EQ(bank.CurrentLevelID(), 3);
  DebugOptions::Instance().SetMoneyToAdd(250);
  const int before = g.engine.Get<engine::SettingsStore>().GetInt("Money_Data_Value", 0);
  TapEntry(g, "AddMoney");
  EXPECT_EQ(g.engine.Get<engine::SettingsStore>().GetInt("Money_Data_Value", 0), before + 250) << "paid into the wallet";
  TapEntry(g, "NoAds");
  EXPECT_TRUE(DebugOptions::Instance().NoAds());
  g.engine.Get<engine::DebugPanel>().Hide();
  g.Idle();
  EXPECT_FALSE(ads.bannerShown()) << "ads are off";
  panel.Show();
  g.Idle();
  TapEntry(g, "NoAds");
  TapEntry(g, "ResetDatas");
  g.Idle(2);
  EXPECT_EQ(bank.CurrentLevelID(), 0) << "the stored level went with every other key";
  panel.Hide();
  g.Idle(70);  // loaded again
  EXPECT_TRUE(ads.bannerShown()) << "ads on again and the panel closed";
}

TEST(DebugPanelInGame, TheInspectorShowsEveryComponentAndTheMachineAndDataValuesLive) {
  WholeGame g;
  auto& panel = g.engine.Get<engine::DebugPanel>();
  engine::Inspector& inspector = panel.inspector();
  auto* machine = g.engine.FindFirstActive<StateMachineManager>();
  ASSERT_NE(machine, nullptr);
  g.Idle(2);
  EXPECT_EQ(inspector.Value(*machine, "CurrentState"), "Menu");
  for (int i = 0; i < 600 && inspector.Value(*machine, "CurrentState") != "InGame"; ++i) g.Frame();
  EXPECT_EQ(inspector.Value(*machine, "CurrentState"), "InGame");
  const auto changes = inspector.Value(*machine, "RecentChanges");
  ASSERT_TRUE(changes.is_array() && !changes.empty()) << changes.dump();
  EXPECT_EQ(changes.back(), "Menu -> InGame");
  // A data-bank value reads what the bank holds now, not what its asset was authored with.
  auto* money = g.engine.assets().Create<IntScriptableData>("InspectedMoney");
  money->m_editorValue = 5;
  money->SetValue(40);
  EXPECT_EQ(inspector.Value(*money, "Value"), 40);
  EXPECT_EQ(inspector.Value(*money, "m_editorValue"), 5);

  // Every component of the running game draws in the tab, one after another, without a fault.
  panel.Show();
  panel.SelectTab(engine::DebugPanel::Tab::Inspector);
  std::vector<engine::Component*> all;
  for (const auto& root : g.engine.activeScene().roots()) root->GetComponentsInChildren(all, true);
  ASSERT_GT(all.size(), 50u);
  // The game runs on meanwhile (bullets come and go): hold them weakly.
  std::vector<engine::Ref<engine::Component>> held(all.begin(), all.end());
  engine::LogCapture log;
  for (const auto& c : held) {
    if (!c) continue;
    inspector.Select(c.get());
    g.Idle();
  }
  EXPECT_TRUE(log.Errors().empty()) << ::testing::PrintToString(log.Errors());
}
