/*
 * Keeps the debug panel's values in one lazily made instance and turns edits and button presses
 * into signals for subscribers. The panel's callbacks look the instance up on each call, so they
 * keep working after ResetInstance replaces it.
 */
#include "game/levels/DebugOptions.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/debug/DebugPanel.h"
#include "engine/store/SettingsStore.h"

std::unique_ptr<DebugOptions>& DebugOptions::Slot() {
  static std::unique_ptr<DebugOptions> instance;
  return instance;
}

DebugOptions& DebugOptions::Instance() {
  std::unique_ptr<DebugOptions>& slot = Slot();
  // Plain new, because std::make_unique cannot reach the private constructor.
  if (!slot) slot.reset(new DebugOptions());
  return *slot;
}

void DebugOptions::ResetInstance() { Slot().reset(new DebugOptions()); }

void DebugOptions::SetNoAds(bool value) {
  // Stored before the signal, so handlers that read NoAds() get the new value; setting the same
  // value again still notifies.
  noAds = value;
  onNoAds_.Emit(value);
}

// 12000 becomes 10000 and -5 becomes 0.
void DebugOptions::SetLevelID(int value) { levelID = std::clamp(value, 0, kMaxLevelID); }

void DebugOptions::ResetDatas(engine::Engine& engine) {
  engine.Get<engine::SettingsStore>().DeleteAll();
  engine.ReloadActiveScene();
}

void DebugOptions::RaisePropertyChanged(const std::string& property) {
  propertyChanged_.Emit(property);
  propertyChangedAlso_.Emit(property);
}

void DebugOptions::AddToPanel(engine::DebugOptionsList& panel, engine::Engine& engine) {
  panel.AddBool("Ads", "NoAds", [] { return Instance().NoAds(); }, [](bool v) { Instance().SetNoAds(v); });
  panel.AddOperation("Level Progression", "NextLevel", [] { Instance().NextLevel(); });
  panel.AddInt(
      "Level Progression", "LevelID", [] { return Instance().LevelID(); }, [](int v) { Instance().SetLevelID(v); },
      0, kMaxLevelID);
  panel.AddOperation("Level Progression", "LoadLevel", [] { Instance().LoadLevel(); });
  panel.AddInt("Wallet", "MoneyToAdd", [] { return Instance().MoneyToAdd(); }, [](int v) { Instance().SetMoneyToAdd(v); });
  panel.AddOperation("Wallet", "AddMoney", [] { Instance().AddMoney(); });
  // Holds the engine by reference, so it must outlive the panel's entries.
  panel.AddOperation("Player Preferences", "ResetDatas", [&engine] { Instance().ResetDatas(engine); });
}
