// Settings: the first start, the frame-rate rule, the haptics and sound toggles with their tints
// and stored values (through a restart, and from odd stored values), the debug console button,
// the frame-rate readout, and the developer's reset and reload.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/services/Haptics.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/Settings.h"
#include "tests/support/GameWorld.h"

namespace fs = std::filesystem;
using engine::Color;

namespace {

// The two tints differ so that a test can tell which one the panel applied. They follow the
// panel's onColor and offColor, not the state of the switch: a sound that is on shows kOff.
const Color kOn{0, 1, 0, 1}, kOff{0.5f, 0.5f, 0.5f, 1};

// A scene as the game's settings template has it (manager, panel with two tinted pictures and a
// debug console button, readout, reset), rebuilt on every load so a reload re-creates it.
struct SettingsWorld : testing_support::GameWorld {
  // An asset made once in the constructor, so it outlives a reload, while Build replaces the
  // pointers to scene objects each time. A test must read those again after a reload.
  SettingsData* data = nullptr;
  bool withDebugButton = true;
  SettingsManager* manager = nullptr;
  SettingsPanel* panel = nullptr;
  Reset* reset = nullptr;
  FpsDisplay* fps = nullptr;
  engine::SceneObject* debugButton = nullptr;
  int loads = 0;

  explicit SettingsWorld(std::unique_ptr<engine::SettingsStore> store = nullptr,
                         void (*configure)(SettingsData&) = nullptr)
      : GameWorld(1.f / 60, Def(std::move(store))) {
    data = engine().assets().Create<SettingsData>("GameSettings");
    // Runs before the scene loads, since the settings are applied when its components are created.
    if (configure) configure(*data);
    // The engine calls this lambda again on later reloads and it captures this, so the world must
    // stay at its address.
    engine().SetBuildList({{"Settings", [this](engine::Scene& s) { Build(s); }}});
    engine().LoadScene(0);
  }
  // Static because it runs in the initialiser of the base class, before the members exist.
  static engine::EngineDef Def(std::unique_ptr<engine::SettingsStore> store) {
    engine::EngineDef def;
    def.store = std::move(store);
    return def;
  }

  engine::SceneObject* Element(engine::Scene& s, const std::string& name, engine::SceneObject* parent) {
    engine::SceneObject* o = s.CreateObject(name, parent);
    o->AddComponent<engine::ui::RectTransform>();
    return o;
  }
  void Build(engine::Scene& s) {
    ++loads;
    engine::SceneObject* root = Element(s, "Settings", nullptr);
    // Inactive while the tree is put together, so that the components' creation runs at the last
    // line of Build, with the references in place.
    root->SetActive(false);
    root->AddComponent<engine::ui::Canvas>();
    manager = root->AddComponent<SettingsManager>();
    manager->settingsData = data;
    reset = root->AddComponent<Reset>();
    engine::SceneObject* p = Element(s, "Panel", root);
    panel = p->AddComponent<SettingsPanel>();
    panel->settingsData = data;
    panel->onColor = kOn;
    panel->offColor = kOff;
    panel->hapticImage = Element(s, "Haptic", p)->AddComponent<engine::ui::Image>();
    panel->soundImage = Element(s, "Sound", p)->AddComponent<engine::ui::Image>();
    if (withDebugButton) panel->debugConsoleButton = debugButton = Element(s, "DebugConsole", p);
    engine::SceneObject* f = Element(s, "Fps", root);
    f->AddComponent<engine::ui::Text>();
    fps = f->AddComponent<FpsDisplay>();
    fps->gameSettingV = data;
    root->SetActive(true);
  }

  engine::SettingsStore& store() { return engine().Get<engine::SettingsStore>(); }
  engine::Haptics& haptics() { return engine().Get<engine::Haptics>(); }
  engine::Audio& audio() { return engine().Get<engine::Audio>(); }
  Color hapticTint() const { return panel->hapticImage->color; }
  Color soundTint() const { return panel->soundImage->color; }
};

// A temporary save folder, for runs that restart.
struct SaveFolder {
  // The process id and the test's name keep test runs in parallel out of each other's folders.
  fs::path path = fs::temp_directory_path() /
                  ("throng-settings-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Clears what an aborted run may have left, so that the first open finds no stored keys.
  SaveFolder() { fs::remove_all(path); }
  ~SaveFolder() { fs::remove_all(path); }
  std::unique_ptr<engine::SettingsStore> Open() const {
    auto opened = engine::SettingsStore::Open(path);
    EXPECT_TRUE(opened) << opened.error();
    // A failed open has already failed the test above; the in-memory store lets it run on instead
    // of reading a missing value.
    return opened ? std::move(opened).value() : engine::SettingsStore::InMemory();
  }
};

}  // namespace

TEST(Settings, TheFirstStartWritesTheKeysAndSwitchesEverythingOn) {
  SettingsWorld w;
  EXPECT_TRUE(w.manager->firstStart);
  // The default of -1 tells a key that was never written from one holding 0.
  for (const char* key : {"FirstStart", "haptic", "sound"}) EXPECT_EQ(w.store().GetInt(key, -1), 1) << key;
  EXPECT_TRUE(w.haptics().enabled());
  EXPECT_EQ(w.audio().masterVolume(), 1.f);
  EXPECT_EQ(w.panel->hapticValue, 1);
  EXPECT_EQ(w.panel->sound, 1);
  EXPECT_FALSE(w.panel->soundMute);
  EXPECT_EQ(w.hapticTint(), kOn);
  EXPECT_EQ(w.soundTint(), kOff) << "for sound, onColor marks the mute";
  w.reset->RELOAD();
  w.Step();
  EXPECT_EQ(w.loads, 2);
  // manager now points to the one Build created in the reload; the store was kept, so FirstStart
  // was already there.
  EXPECT_FALSE(w.manager->firstStart) << "the next creation is no first start";
}

TEST(Settings, TheTogglesFlipStoreAndTintAndSurviveARestart) {
  // Declared before the worlds, so it is destroyed after them: the folder goes once the last world
  // has ended.
  SaveFolder save;
  {
    // The block ends this world and its store, so the next one has to get its values from the
    // file.
    SettingsWorld w(save.Open());
    w.panel->TOGGLE_SOUND();
    EXPECT_EQ(w.audio().masterVolume(), 0.f) << "muted at once";
    EXPECT_EQ(w.store().GetInt("sound", -1), 0);
    EXPECT_EQ(w.soundTint(), kOn);
    EXPECT_TRUE(w.panel->soundMute);
    w.panel->TOGGLE_HAPTIC();
    EXPECT_FALSE(w.haptics().enabled());
    EXPECT_EQ(w.store().GetInt("haptic", -1), 0);
    EXPECT_EQ(w.hapticTint(), kOff);
    w.haptics().LightImpact();
    EXPECT_EQ(w.haptics().pulses(), 0u) << "every pulse goes through the switch";
    // The toggle inverts the switch itself, not the last value read.
    w.haptics().SetEnabled(true);
    // hapticValue is still 0 here while the switch is on. Inverting hapticValue would leave the
    // haptics on; inverting the switch turns them off.
    w.panel->TOGGLE_HAPTIC();
    EXPECT_FALSE(w.haptics().enabled());
    EXPECT_EQ(w.panel->hapticValue, 0);
  }
  {
    SettingsWorld w(save.Open());
    EXPECT_FALSE(w.manager->firstStart);
    EXPECT_FALSE(w.haptics().enabled());
    EXPECT_EQ(w.audio().masterVolume(), 0.f);
    EXPECT_EQ(w.hapticTint(), kOff);
    EXPECT_EQ(w.soundTint(), kOn);
    w.panel->TOGGLE_SOUND();
    w.panel->TOGGLE_HAPTIC();
  }
  SettingsWorld w(save.Open());
  EXPECT_TRUE(w.haptics().enabled());
  EXPECT_EQ(w.audio().masterVolume(), 1.f);
  EXPECT_EQ(w.store().GetInt("sound", -1), 1);
  EXPECT_EQ(w.store().GetInt("haptic", -1), 1);
  EXPECT_EQ(w.hapticTint(), kOn);
  EXPECT_EQ(w.soundTint(), kOff);
}

// What is heard: the mixer's output while a sound plays, muted and not.
TEST(Settings, MutingSilencesTheMixerWhileSoundsStillPlay) {
  SettingsWorld w;
  w.audio().SetSoundFolder(THRONG_SOURCE_DIR "/content");
  auto* clip = w.engine().assets().Create<engine::AudioClip>("Win");
  clip->file = "sounds/win.wav";
  // Takes the highest peak of several frames, because a single frame may fall in a quiet part of
  // the sound.
  const auto loudestOver = [&w](int frames) {
    float peak = 0;
    for (int i = 0; i < frames; ++i) {
      w.Step();
      peak = std::max(peak, w.audio().lastPeak());
    }
    return peak;
  };
  clip->Play();
  EXPECT_GT(loudestOver(10), 0.3f);
  w.panel->TOGGLE_SOUND();
  w.Step();  // the volume glides to 0 within a few milliseconds
  EXPECT_EQ(loudestOver(10), 0.f);
  // Muting acts on the volume and stops no voice, which is why the sound can be heard again after
  // the second toggle.
  EXPECT_EQ(w.audio().activeVoices(), 1) << "the stinger plays on, unheard";
  w.panel->TOGGLE_SOUND();
  w.Step(2);
  EXPECT_GT(w.audio().lastPeak(), 0.1f);
}

TEST(Settings, AStoredValueOtherThanOneMeansOffAndTheFirstToggleTurnsItOn) {
  struct Case {
    int stored;
    bool on;
  };
  for (const Case c : {Case{2, false}, Case{0, false}, Case{-1, false}, Case{1, true}}) {
    auto store = engine::SettingsStore::InMemory();
    // Stored before the world exists, because the values are read at creation. There is no
    // FirstStart key, yet the values already there are kept.
    store->SetInt("sound", c.stored);
    store->SetInt("haptic", c.stored);
    SettingsWorld w(std::move(store));
    EXPECT_EQ(w.panel->sound, c.stored) << "kept as read";
    EXPECT_EQ(w.panel->soundMute, !c.on) << c.stored;
    EXPECT_EQ(w.audio().masterVolume(), c.on ? 1.f : 0.f) << c.stored;
    EXPECT_EQ(w.soundTint(), c.on ? kOff : kOn) << c.stored;
    EXPECT_EQ(w.haptics().enabled(), c.on) << c.stored;
    EXPECT_EQ(w.hapticTint(), c.on ? kOn : kOff) << c.stored;
    EXPECT_EQ(w.store().GetInt("sound"), c.stored) << "not rewritten at start";
    w.panel->TOGGLE_SOUND();
    w.panel->TOGGLE_HAPTIC();
    // Toggling writes 1 or 0 whatever was stored: 2 counts as off and becomes 1, where 1 - 2 would
    // have stored -1.
    EXPECT_EQ(w.store().GetInt("sound"), c.on ? 0 : 1) << c.stored;
    EXPECT_EQ(w.store().GetInt("haptic"), c.on ? 0 : 1) << c.stored;
    EXPECT_EQ(w.haptics().enabled(), !c.on) << c.stored;
    EXPECT_EQ(w.audio().masterVolume(), c.on ? 0.f : 1.f) << c.stored;
  }
}

TEST(Settings, TheFrameRateRule) {
  struct Case {
    bool custom;
    SettingsData::TARGET_FPS choice;
    int customFPS;
    int target;
  };
  const Case cases[] = {
      {false, SettingsData::TARGET_FPS::_60, 30, 60},
      {false, SettingsData::TARGET_FPS::_30, 30, 30},
      {true, SettingsData::TARGET_FPS::_60, 45, 45},  // whatever the choice says
      {true, SettingsData::TARGET_FPS::_30, 45, 45},
      {false, static_cast<SettingsData::TARGET_FPS>(7), 45, 77},  // not a choice: left as it was
  };
  for (const Case& c : cases) {
    testing_support::GameWorld w;
    // No other case expects 77, so finding it afterwards proves that the rule left the rate alone.
    w.engine().time().targetFrameRate = 77;
    SettingsData d;
    d.customFrameRate = c.custom;
    d.targetFrameRate = c.choice;
    d.customFPS = c.customFPS;
    SettingsManager::ApplyFrameRate(d, w.engine());
    EXPECT_EQ(w.engine().time().targetFrameRate, c.target) << c.custom << " " << c.customFPS;
  }
  // Applied by the manager's creation.
  SettingsWorld w(nullptr, [](SettingsData& d) {
    d.customFrameRate = true;
    d.customFPS = 45;
  });
  EXPECT_EQ(w.engine().time().targetFrameRate, 45);
}

TEST(Settings, TheDebugConsoleButtonShowsOnlyInDebugMode) {
  for (const bool debug : {false, true}) {
    void (*debugOn)(SettingsData&) = [](SettingsData& d) { d.debugMode = true; };
    SettingsWorld w(nullptr, debug ? debugOn : nullptr);
    EXPECT_EQ(w.debugButton->activeSelf(), debug);
  }
  testing_support::GameWorld bare;
  engine::SceneObject* o = bare.Create("Panel");
  auto* panel = o->AddComponent<SettingsPanel>();  // no data, pictures or button: nothing to do
  // Still 1 with no manager in the scene and no data: creation gets by with the references null.
  EXPECT_EQ(panel->hapticValue, 1);
}

TEST(Settings, TheReadoutShowsOnlyWithShowFPSAndReadsTheSmoothedRate) {
  SettingsWorld hidden;
  EXPECT_FALSE(hidden.fps->gameObject().activeSelf());
  SettingsWorld w(nullptr, [](SettingsData& d) { d.showFPS = true; });
  ASSERT_TRUE(w.fps->gameObject().activeSelf());
  w.SetDt(1.f / 30);
  w.Step(40);
  w.SetDt(1.f / 60);
  w.Step();
  // A frame keeps nine tenths of the old value and takes one tenth of the new: 0.0333 - 0.1 x
  // 0.0167 = 0.0317. The gap between the two frame times happens to equal 1/60, which is the term
  // subtracted.
  EXPECT_NEAR(w.fps->smoothedFrameTime(), 1.f / 30 - 0.1f * (1.f / 60), 0.0002f) << "one quick frame moves it a tenth";
  w.Step(60);
  // 61 frames at the new rate leave 0.9 to the power of 61, about 0.002, of the old difference.
  EXPECT_NEAR(w.fps->smoothedFrameTime(), 1.f / 60, 0.0005f) << "settled on the new rate";
  EXPECT_EQ(w.fps->gameObject().GetComponent<engine::ui::Text>()->text(), "60 FPS  16.7 ms");
  EXPECT_EQ(FpsDisplay::Readout(1.f / 30), "30 FPS  33.3 ms");
}

TEST(Settings, TheResetWipesEveryKeyAndTheReloadBringsTheDefaultsBack) {
  auto store = engine::SettingsStore::InMemory();
  store->SetInt("CurrentLevelID", 4);
  // Keys that do not belong to the settings: the reset empties the whole store.
  store->SetInt("Money_Data_Value", 1500);
  store->SetString("player", "x");
  SettingsWorld w(std::move(store));
  // Both are switched off first, so the 1s and the full volume found below can only come from the
  // reset and the reload.
  w.panel->TOGGLE_SOUND();
  w.panel->TOGGLE_HAPTIC();
  w.reset->RESET_SETTINGS_STORE();  // outside a frame the engine reloads at once
  EXPECT_EQ(w.loads, 2);
  for (const char* gone : {"CurrentLevelID", "Money_Data_Value", "player"}) EXPECT_FALSE(w.store().HasKey(gone)) << gone;
  for (const char* key : {"FirstStart", "haptic", "sound"}) EXPECT_EQ(w.store().GetInt(key, -1), 1) << key;
  EXPECT_TRUE(w.manager->firstStart);
  // The haptics and the audio belong to the engine and outlive the scene, so the reload has to
  // bring them back into line with the store.
  EXPECT_TRUE(w.haptics().enabled());
  EXPECT_EQ(w.audio().masterVolume(), 1.f);
  EXPECT_EQ(w.soundTint(), kOff);
}
