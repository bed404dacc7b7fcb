// The level loader: replacing the level instance, moving the stored ID, the debug notifications.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>

#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/debug/DebugPanel.h"
#include "engine/store/SettingsStore.h"
#include "game/combat/Level.h"
#include "game/levels/DebugOptions.h"
#include "game/levels/LevelLoader.h"
#include "game/levels/LevelsBank.h"
#include "tests/support/GameWorld.h"

namespace {

// One chapter of three levels, each a template whose root carries a Level.
struct Loaders {
  // Declared before bank, whose initialiser already asks this world for its assets; members are
  // built in declaration order.
  testing_support::GameWorld w;
  LevelsBank* bank = w.engine().assets().Create<LevelsBank>("Levels");

  // The def is moved into the world, so a test can put its own parts in first, such as a settings
  // store opened on a directory of its choice.
  explicit Loaders(engine::EngineDef def = {}) : w(1.f / 60, std::move(def)) {
    auto* chapter = w.engine().assets().Create<ChapterData>("Chapter");
    for (const char* name : {"One", "Two", "Three"}) {
      auto* level = w.engine().assets().Create<LevelData>(name);
      // With every level looped, an ID past the third still resolves. ID 5 is 5 - 3 = 2 steps into
      // the looped list, which is Three.
      level->isLooped = true;
      // The template's name becomes the instance's name, which is how the tests tell levels apart:
      // asset "One" is seen in the scene as "LevelOne".
      level->levelTemplate = w.engine().templates().Add(std::make_unique<engine::CodeTemplate>(
          std::string("Level") + name, [](engine::SceneObject& root) { root.AddComponent<Level>(); }));
      chapter->subLevels.push_back(level);
    }
    bank->chapters.push_back(chapter);
    w.engine().assets().EnableAll();
  }
  // Builds a loader in two stages. The bank has to be assigned before FinishConstruction, because
  // the loader already reads it while it is being made: the errors about empty references are
  // logged before this method returns.
  LevelLoader* MakeLoader() {
    engine::SceneObject* o = w.engine().activeScene().CreateObject("Loader", nullptr, true);
    auto* loader = o->AddComponent<LevelLoader>();
    loader->levelsBank = bank;
    w.engine().FinishConstruction(*o);
    return loader;
  }
  // The fallback -99 is a value no test stores, so a missing key cannot pass for 0 or for the
  // valid -1.
  int stored() { return w.engine().Get<engine::SettingsStore>().GetInt("CurrentLevelID", -99); }
  // Names of the level instances under the loader that are not doomed.
  std::vector<std::string> Live(LevelLoader* loader) {
    std::vector<std::string> out;
    // A replaced level stays in the child list until its frame ends. Skipping doomed children lets
    // a test see the level in play straight after a load, without stepping the world.
    for (auto& c : loader->gameObject().children())
      if (!c->doomed()) out.push_back(c->name());
    return out;
  }
};

}  // namespace

TEST(LevelLoader, ReplacesTheLevelAndTheOldOneGoesAtTheEndOfTheFrame) {
  Loaders l;
  LevelLoader* loader = l.MakeLoader();
  // Without an argument the loader plays the stored ID, which is 0 in a new world.
  loader->LoadLevel();
  EXPECT_EQ(l.Live(loader), std::vector<std::string>{"LevelOne"});
  loader->NextLevel();
  EXPECT_EQ(l.Live(loader), std::vector<std::string>{"LevelTwo"});
  EXPECT_EQ(loader->gameObject().children().size(), 2u) << "the old level is doomed, still present";
  // The end of this frame is when the doomed LevelOne leaves the child list.
  l.w.Step();
  EXPECT_EQ(loader->gameObject().children().size(), 1u);
  EXPECT_EQ(l.stored(), 1);
}

TEST(LevelLoader, MovesTheStoredIdByOne) {
  Loaders l;
  LevelLoader* loader = l.MakeLoader();
  // Goes from 0 to -1. There is no stop at zero: the negative ID is stored as it is, and the bank
  // maps it to the first level.
  loader->PreviousLevel();
  EXPECT_EQ(l.stored(), -1);
  EXPECT_EQ(l.Live(loader), std::vector<std::string>{"LevelOne"}) << "-1 plays the first level";
  // Two moves from -1 give 0 and then 1. ID 1 would be LevelTwo, so LevelOne still being there
  // shows that only the number changed.
  loader->IncrementLevelID();
  loader->IncrementLevelID();
  EXPECT_EQ(l.stored(), 1);
  EXPECT_EQ(l.Live(loader), std::vector<std::string>{"LevelOne"}) << "moving the ID loads nothing";
  loader->LoadLevel(5);  // past the first pass: the looped levels, in order
  EXPECT_EQ(l.stored(), 5);
  EXPECT_EQ(l.Live(loader), std::vector<std::string>{"LevelThree"});
}

TEST(LevelLoader, DebugNextLevelReachesEveryEnabledLoader) {
  Loaders l;
  LevelLoader* a = l.MakeLoader();
  LevelLoader* b = l.MakeLoader();
  // Both loaders listen to the same notification and share one bank, hence one stored ID. The
  // first moves it from 0 to 1, the second from 1 to 2, so the loader called last ends up on
  // LevelThree.
  DebugOptions::Instance().NextLevel();
  EXPECT_EQ(l.stored(), 2) << "once per loader";
  b->SetEnabled(false);
  // The options object keeps its own ID, and LoadLevel then hands that one to the loaders. Only
  // the enabled loader acts on it, so b still holds the LevelThree it got from the notification
  // above.
  DebugOptions::Instance().SetLevelID(0);
  DebugOptions::Instance().LoadLevel();
  EXPECT_EQ(l.stored(), 0);
  EXPECT_EQ(l.Live(a), std::vector<std::string>{"LevelOne"});
  EXPECT_EQ(l.Live(b), std::vector<std::string>{"LevelThree"}) << "a disabled loader hears nothing";
}

TEST(LevelLoader, BadContentIsReportedAndNothingPilesUp) {
  Loaders l;
  // An empty chapter reference and an empty sub-level reference are left out with an error.
  l.bank->chapters.insert(l.bank->chapters.begin(), nullptr);
  // The chapter is reached with back() because index 0 is now the empty reference. Its list
  // becomes One, empty, Two, Three.
  l.bank->chapters.back()->subLevels.insert(l.bank->chapters.back()->subLevels.begin() + 1, nullptr);
  // And a level template whose root has no Level.
  auto* bare = l.w.engine().assets().Create<LevelData>("Bare");
  // This template resolves and can be instantiated; what it lacks is the Level component, so the
  // failure shows only once the instance exists.
  bare->levelTemplate = l.w.engine().templates().Add(
      std::make_unique<engine::CodeTemplate>("LevelBare", [](engine::SceneObject&) {}));
  // With the empty entry left out, the playable order is One, Two, Three, Bare, which makes Bare
  // ID 3.
  l.bank->chapters.back()->subLevels.push_back(bare);
  // Capturing starts before the loader is made, since the empty references are reported during its
  // construction.
  engine::LogCapture log;
  LevelLoader* loader = l.MakeLoader();
  // The positions in the messages are those of the authored lists, counted with the empty entries,
  // so they lead straight to the bad slot.
  EXPECT_TRUE(log.Contains("chapter 0 is an empty reference")) << ::testing::PrintToString(log.Errors());
  EXPECT_TRUE(log.Contains("sub-level 1 is an empty reference"));
  loader->LoadLevel(1);
  EXPECT_EQ(l.Live(loader), std::vector<std::string>{"LevelTwo"}) << "the empty entry left no gap";
  // ID 3 is still in the first pass, now four levels long, so Bare is played although it is not
  // looped. Here the old level goes as well: LevelTwo is doomed and so is the bare instance, which
  // leaves no live child.
  loader->LoadLevel(3);
  EXPECT_TRUE(log.Contains("\"LevelBare\" has no Level on its root"));
  EXPECT_TRUE(l.Live(loader).empty()) << "nothing untracked stays behind";
}

// A level that cannot be resolved leaves the one in play where it is: the player is never left
// with an empty scene.
TEST(LevelLoader, ALevelThatCannotBeResolvedLeavesTheOneInPlay) {
  Loaders l;
  for (LevelData* level : l.bank->chapters[0]->subLevels) level->isLooped = false;  // nothing to loop over
  // Its levelTemplate is left unset, so the ID resolves to an asset but there is nothing to
  // instantiate.
  auto* bare = l.w.engine().assets().Create<LevelData>("NoTemplate");
  LevelLoader* loader = l.MakeLoader();
  loader->LoadLevel(0);
  ASSERT_EQ(l.Live(loader), std::vector<std::string>{"LevelOne"});
  // The first pass covers IDs 0 to 2, so 3 is the first that needs a looped level. The lookup
  // throws before the level in play is touched, which the next check relies on.
  EXPECT_THROW(loader->LoadLevel(3), std::out_of_range) << "past the first pass with no looped level";
  EXPECT_EQ(l.Live(loader), std::vector<std::string>{"LevelOne"});

  // Swapped in after the loader was made, so the loader meets the asset only when ID 1 is asked
  // for. This failure is logged, not thrown, and again comes before LevelOne would be removed.
  l.bank->chapters[0]->subLevels[1] = bare;
  engine::LogCapture log;
  loader->LoadLevel(1);
  EXPECT_TRUE(log.Contains("\"NoTemplate\" has no levelTemplate")) << ::testing::PrintToString(log.Errors());
  EXPECT_EQ(l.Live(loader), std::vector<std::string>{"LevelOne"});
}

TEST(LevelLoader, MovingTheIdStopsAtTheEndsOfIntInsteadOfWrapping) {
  Loaders l;
  LevelLoader* loader = l.MakeLoader();
  // Set on the bank directly, with no level loaded. All levels being looped, even the largest ID
  // resolves, so the assignment itself does not throw.
  l.bank->SetCurrentLevelID(std::numeric_limits<int>::max());
  // Adding 1 to the largest int is undefined behaviour in C++, so the loader has to check before
  // it adds. The same holds for subtracting from the smallest one below.
  loader->IncrementLevelID();
  EXPECT_EQ(l.stored(), std::numeric_limits<int>::max());
  l.bank->SetCurrentLevelID(std::numeric_limits<int>::min());
  loader->DecrementLevelID();
  EXPECT_EQ(l.stored(), std::numeric_limits<int>::min());
}

// With a settings file that cannot be written, NEXT still moves on: the level ID read back is the
// one just set, not the old one on disk, so the player does not replay one level for ever.
TEST(LevelLoader, NextMovesOnWhenTheStoreCannotSave) {
  namespace fs = std::filesystem;
  // The process ID keeps test processes that run at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("throng-loader-unsaved-" + std::to_string(::getpid()));
  // Leftovers of an earlier run with the same process ID would change the starting ID.
  fs::remove_all(dir);
  (void)engine::SettingsStore::Open(dir).value();
  const std::string file = (dir / "settings.db").string();
  // The immutable flag stops writes even for root, which plain file permissions would not. Setting
  // it needs privileges and a file system that supports it, so the test is skipped where the
  // command fails.
  if (std::system(("chattr +i " + file + " 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "no immutable flag here";
  struct Unprotect {  // and tidy: the store is closed by then (made after this)
    std::string file;
    fs::path dir;
    // The order matters: an immutable file cannot be deleted, so the flag comes off before the
    // directory is removed.
    ~Unprotect() {
      std::system(("chattr -i " + file).c_str());
      // The overload with an error code does not throw on a file system error, which matters
      // inside a destructor.
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    }
  } unprotect{file, dir};
  engine::EngineDef def;
  // The file is opened when it is already immutable: reading it works, saving to it does not.
  def.store = engine::SettingsStore::Open(dir).value();
  Loaders l(std::move(def));
  LevelLoader* loader = l.MakeLoader();
  loader->LoadLevel();
  // Each call has to build on the ID set just before: 0, then 1, then 2. Were the ID read back
  // from disk, both calls would start from the same old value and end on LevelTwo.
  loader->NextLevel();
  loader->NextLevel();
  EXPECT_EQ(l.stored(), 2);
  EXPECT_EQ(l.Live(loader), std::vector<std::string>{"LevelThree"});
  // Shows that the store really failed to save. Without this check the test would also pass on a
  // store that writes normally.
  EXPECT_FALSE(l.w.engine().Get<engine::SettingsStore>().saving());
}

namespace {
// Taps an entry of the game's debug panel, as a finger would.
void Tap(testing_support::GameWorld& w, const char* entry, bool increase = false) {
  const engine::DebugEntry* e = w.engine().Get<engine::DebugPanel>().options().Find(entry);
  ASSERT_NE(e, nullptr) << entry;
  const engine::PanelRect r = increase ? e->increase : e->rect;
  ASSERT_FALSE(r.empty()) << entry << " is not on screen";
  w.pointer().Press({r.centerX(), r.centerY()});
  w.pointer().Release();
  // Frames are run here so that callers can check the effect at once, without stepping the world
  // themselves.
  w.Step(2);
}
}  // namespace

TEST(DebugOptions, ThePanelListsTheEntriesByCategoryInDeclarationOrder) {
  testing_support::GameWorld w;
  const auto& entries = w.engine().Get<engine::DebugPanel>().options().entries();
  std::vector<std::string> listed;
  for (const auto& e : entries) listed.push_back(e.category + "/" + e.name);
  EXPECT_EQ(listed, (std::vector<std::string>{"Ads/NoAds", "Level Progression/NextLevel", "Level Progression/LevelID",
                                              "Level Progression/LoadLevel", "Wallet/MoneyToAdd", "Wallet/AddMoney",
                                              "Player Preferences/ResetDatas",
                                              // the game's rendering entries, after the options object's
                                              "Rendering/Dynamic Resolution", "Rendering/Auto Resolution"}));
  // Index 2 is Level Progression/LevelID, as the list checked above shows.
  const engine::DebugEntry& level = entries[2];
  EXPECT_EQ(level.min, 0);
  EXPECT_EQ(level.max, DebugOptions::kMaxLevelID);
}

TEST(DebugOptions, EveryEntryPressedOnThePanelActsOnTheGame) {
  Loaders l;
  engine::SettingsStore& store = l.w.engine().Get<engine::SettingsStore>();
  LevelLoader* loader = l.MakeLoader();
  loader->LoadLevel();
  std::vector<std::string> heard;
  // Both connections are declared after heard, so they are destroyed before the vector their
  // callbacks write into.
  engine::Connection noAds = DebugOptions::Instance().onNoAds().Connect([&](bool v) { heard.push_back(v ? "ads off" : "ads on"); });
  engine::Connection money = DebugOptions::Instance().onMoneyAdded().Connect([&](int n) { heard.push_back("money " + std::to_string(n)); });
  // Tap refuses an entry with an empty rectangle, so the panel is opened and given a frame before
  // the first tap.
  l.w.engine().Get<engine::DebugPanel>().Show();
  l.w.Step();

  // The entry is a switch: the first tap turns ads off, the second turns them back on, and each
  // one notifies the listeners.
  Tap(l.w, "NoAds");
  Tap(l.w, "NoAds");
  EXPECT_EQ(heard, (std::vector<std::string>{"ads off", "ads on"})) << "through the setter, as code sets it";
  Tap(l.w, "NextLevel");
  EXPECT_EQ(l.stored(), 1);
  EXPECT_EQ(l.Live(loader), std::vector<std::string>{"LevelTwo"});
  // The panel's ID starts at 0 and does not follow the stored one, which is 1 by now. Two taps on
  // the increase button make it 2.
  Tap(l.w, "LevelID", true);
  Tap(l.w, "LevelID", true);
  EXPECT_EQ(DebugOptions::Instance().LevelID(), 2);
  EXPECT_EQ(l.stored(), 1) << "setting the ID loads nothing";
  Tap(l.w, "LoadLevel");
  EXPECT_EQ(l.stored(), 2);
  EXPECT_EQ(l.Live(loader), std::vector<std::string>{"LevelThree"});
  // MoneyToAdd was never changed, so the amount is 0; the listeners are told all the same.
  Tap(l.w, "AddMoney");
  EXPECT_EQ(heard.back(), "money 0");
  // A key that has nothing to do with levels, to show that the reset empties the whole store.
  store.SetInt("haptic", 0);
  Tap(l.w, "ResetDatas");
  EXPECT_FALSE(store.HasKey("haptic"));
  EXPECT_FALSE(store.HasKey("CurrentLevelID")) << "every key went";
}

TEST(DebugOptions, EachTestWorldStartsFromCleanOptions) {
  {
    // The inner scope ends this world before the next one is built. The options object is
    // process-wide, so without a reset the three values set here would reach the second world.
    testing_support::GameWorld w;
    DebugOptions::Instance().SetNoAds(true);
    DebugOptions::Instance().SetLevelID(7);
    DebugOptions::Instance().SetMoneyToAdd(5);
  }
  testing_support::GameWorld w;
  EXPECT_FALSE(DebugOptions::Instance().NoAds());
  EXPECT_EQ(DebugOptions::Instance().LevelID(), 0);
  EXPECT_EQ(DebugOptions::Instance().MoneyToAdd(), 0);
  // Listeners are dropped too, not only values: one left over would call into objects of a world
  // that is gone.
  EXPECT_EQ(DebugOptions::Instance().onNoAds().size(), 0u);
}

// The level ID the panel sets stays within 0 to 10000, whatever code asks for.
TEST(DebugOptions, TheLevelIdIsKeptInItsRange) {
  testing_support::GameWorld w;
  // Each pair is the ID asked for and the ID kept. Both ends are tried on the edge and beyond it:
  // 10000 stays, 10001 is cut to 10000, and -5 is raised to 0.
  const std::pair<int, int> cases[] = {{42, 42},     {0, 0},         {-5, 0}, {std::numeric_limits<int>::min(), 0},
                                       {10000, 10000}, {10001, 10000}, {std::numeric_limits<int>::max(), 10000}};
  for (auto [set, kept] : cases) {
    DebugOptions::Instance().SetLevelID(set);
    EXPECT_EQ(DebugOptions::Instance().LevelID(), kept) << "set " << set;
  }
}

// ResetDatas wipes the store and rebuilds the scene from its build list, as a fresh start would:
// what the old scene held at run time is gone.
TEST(DebugOptions, ResetDatasWipesTheStoreAndReloadsTheScene) {
  testing_support::GameWorld w;
  // Counts how often the scene is built from its list: once for the load below, once more for the
  // reset.
  int built = 0;
  w.engine().SetBuildList({{"Only", [&built](engine::Scene& scene) {
                              ++built;
                              scene.CreateObject("Authored");
                            }}});
  w.engine().LoadScene(0);
  w.Step();
  ASSERT_EQ(built, 1);
  // Made outside the build function, so a rebuild cannot bring it back, whereas "Authored" is made
  // again each time.
  w.engine().CreateObject("AddedInPlay");
  engine::SettingsStore& store = w.engine().Get<engine::SettingsStore>();
  store.SetInt("CurrentLevelID", 4);
  DebugOptions::Instance().ResetDatas(w.engine());
  // The reload is not checked straight after the call: frames are run first, so that the old scene
  // is replaced by the time it is searched.
  w.Step(2);
  EXPECT_FALSE(store.HasKey("CurrentLevelID"));
  EXPECT_EQ(built, 2);
  EXPECT_NE(w.engine().activeScene().Find("Authored"), nullptr);
  EXPECT_EQ(w.engine().activeScene().Find("AddedInPlay"), nullptr);
}
