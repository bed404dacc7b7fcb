// The settings and sounds in the whole game: a level played is heard (every kind of sound, never
// clipping, shots at a bounded rate) and a muted game is silent; the settings screen works by
// touch, and its reset brings a fresh player back without restarting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/services/Haptics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelsBank.h"
#include "tests/app/WholeGame.h"

using testing_support::WholeGame;

namespace {

struct Played {
  float loudest = 0;
  int frames = 0;
};

Played PlayOneLevel(WholeGame& g) {
  Played p;
  while (!g.autopilot->Done(1) && p.frames++ < 9000) {
    g.Frame();
    p.loudest = std::max(p.loudest, g.engine.Get<engine::Audio>().lastPeak());
  }
  EXPECT_TRUE(g.autopilot->Done(1));
  return p;
}

std::uint64_t Plays(WholeGame& g, const char* clip) {
  auto* c = g.engine.assets().Find<engine::AudioClip>(clip);
  EXPECT_NE(c, nullptr) << clip;
  return c ? c->plays() : 0;
}

}  // namespace

TEST(GameSound, ALevelIsHeardWithEveryKindOfSoundAndAMutedGameIsSilent) {
  WholeGame g;
  const Played p = PlayOneLevel(g);
  for (const char* once : {"TapSound", "GateSound", "WallHitSound", "WallShatterSound", "DeathSound", "DuelSound",
                           "WinSound"})
    EXPECT_GE(Plays(g, once), 1u) << once;
  EXPECT_EQ(Plays(g, "LoseSound"), 0u);
  EXPECT_GT(p.loudest, 0.1f);
  EXPECT_LE(p.loudest, 1.f);
  // Dozens of shooters: the shot sound is capped by its minimum interval, not by the crowd.
  const auto shots = Plays(g, "ShotSound");
  const double seconds = p.frames / 60.0;
  EXPECT_GT(shots, 20u);
  EXPECT_LE(static_cast<double>(shots), seconds / 0.045 + 1);
  EXPECT_GT(g.engine.Get<engine::Audio>().stats().limited, shots) << "most shots are not sounded";

  auto store = engine::SettingsStore::InMemory();
  store->SetInt("sound", 0);
  WholeGame muted(std::move(store));
  EXPECT_EQ(PlayOneLevel(muted).loudest, 0.f);
  EXPECT_GT(Plays(muted, "ShotSound"), 20u) << "sounds still play, unheard";
}

TEST(GameSettings, TheScreenWorksByTouchAndTheResetBringsAFreshPlayerBack) {
  auto store = engine::SettingsStore::InMemory();
  store->SetInt("CurrentLevelID", 2);
  store->SetInt("Money_Data_Value", 350);
  WholeGame g(std::move(store));
  engine::SettingsStore& saved = g.engine.Get<engine::SettingsStore>();
  const auto panelShown = [&g] {
    return g.engine.activeScene().Find("Settings/Panel")->GetComponent<engine::ui::Canvas>()->enabled();
  };
  const auto levelLabel = [&g] {
    return g.engine.activeScene().Find("HUD/MenuPanel/LevelPill/Level")->GetComponent<engine::ui::Text>()->text();
  };
  g.Idle(30);
  EXPECT_FALSE(panelShown());
  EXPECT_EQ(levelLabel(), "Level 3");

  ASSERT_TRUE(g.Tap("HUD/MenuPanel/Gear"));
  g.Idle(15);
  EXPECT_TRUE(panelShown());
  ASSERT_TRUE(g.Tap("Settings/Panel/Card/Sound"));
  ASSERT_TRUE(g.Tap("Settings/Panel/Card/Haptic"));
  EXPECT_EQ(saved.GetInt("sound", -1), 0);
  EXPECT_EQ(saved.GetInt("haptic", -1), 0);
  EXPECT_EQ(g.engine.Get<engine::Audio>().masterVolume(), 0.f);
  EXPECT_FALSE(g.engine.Get<engine::Haptics>().enabled());
  EXPECT_FALSE(g.engine.activeScene().Find("Settings/Panel/Card/DebugConsole")->activeSelf()) << "no debug mode";

  ASSERT_TRUE(g.Tap("Settings/Panel/Card/ResetProgress"));
  g.Idle(30);
  // The new scene's wallet starts from nothing and writes its 0 back, as on a first launch.
  EXPECT_EQ(saved.GetInt("Money_Data_Value", -1), 0);
  EXPECT_EQ(g.engine.activeScene().Find("Wallet/Counter/Amount")->GetComponent<engine::ui::Text>()->text(), "0");
  EXPECT_EQ(saved.GetInt("CurrentLevelID", 0), 0);
  EXPECT_EQ(g.engine.assets().Find<LevelsBank>("Levels")->CurrentLevelID(), 0);
  EXPECT_EQ(levelLabel(), "Level 1");
  for (const char* key : {"FirstStart", "haptic", "sound"}) EXPECT_EQ(saved.GetInt(key, -1), 1) << key;
  EXPECT_EQ(g.engine.Get<engine::Audio>().masterVolume(), 1.f);
  EXPECT_TRUE(g.engine.Get<engine::Haptics>().enabled());
  EXPECT_FALSE(panelShown()) << "a fresh scene: the panel closed";

  // The fresh player plays the first level.
  PlayOneLevel(g);
  EXPECT_EQ(saved.GetInt("CurrentLevelID", -1), 1);
}
