// The notice that progress is not being saved: shown once when the store stops saving, for its
// time, and not again while saving stays off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "engine/store/SettingsStore.h"
#include "game/ui/SaveWarning.h"
#include "tests/support/GameWorld.h"

namespace {
namespace fs = std::filesystem;

// A settings file that cannot be written: the immutable flag stops even root.
struct ProtectedStore {
  fs::path dir = fs::temp_directory_path() / ("throng-save-warning-" + std::to_string(::getpid()));
  ProtectedStore() {
    fs::remove_all(dir);
    (void)engine::SettingsStore::Open(dir).value()->SetInt("CurrentLevelID", 2);
    protectedOk = std::system(("chattr +i " + (dir / "settings.db").string() + " 2>/dev/null").c_str()) == 0;
  }
  ~ProtectedStore() {
    std::system(("chattr -i " + (dir / "settings.db").string() + " 2>/dev/null").c_str());
    fs::remove_all(dir);
  }
  bool protectedOk = false;
};
}  // namespace

TEST(SaveWarning, ShownOnceForItsTimeWhenTheStoreCannotSave) {
  ProtectedStore files;
  if (!files.protectedOk) GTEST_SKIP() << "no immutable flag on this file system";
  engine::EngineDef def;
  def.store = engine::SettingsStore::Open(files.dir).value();
  testing_support::GameWorld w(1.f / 60, std::move(def));
  engine::SceneObject* panel = w.Create("Notice");
  auto* warning = w.Create("HUD")->AddComponent<SaveWarning>();
  warning->panel.Reset(panel);
  warning->showSeconds = 1;
  w.Step(2);
  EXPECT_TRUE(panel->activeSelf()) << "shown as soon as the store is found not saving";
  w.StepSeconds(1.1);
  EXPECT_FALSE(panel->activeSelf()) << "gone after its time";
  EXPECT_FALSE(w.engine().Get<engine::SettingsStore>().SetInt("CurrentLevelID", 3));
  w.StepSeconds(2);
  EXPECT_FALSE(panel->activeSelf()) << "once: not again at every failing write";
}
