#include "game/levels/DebugOptions.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/store/SettingsStore.h"

DebugOptions& DebugOptions::Instance() {
  static DebugOptions instance;
  return instance;
}

void DebugOptions::SetNoAds(bool value) {
  noAds = value;
  onNoAds_.Emit(value);
}

void DebugOptions::SetLevelID(int value) { levelID = std::clamp(value, 0, kMaxLevelID); }

void DebugOptions::ResetDatas(engine::Engine& engine) {
  engine.Get<engine::SettingsStore>().DeleteAll();
  engine.ReloadActiveScene();
}

void DebugOptions::RaisePropertyChanged(const std::string& property) {
  propertyChanged_.Emit(property);
  propertyChangedAlso_.Emit(property);
}

const std::vector<DebugOptions::Entry>& DebugOptions::Entries() {
  static const std::vector<Entry> entries = {
      {"NoAds", "Ads", Entry::Kind::Bool},
      {"NextLevel", "Level Progression", Entry::Kind::Operation},
      {"LevelID", "Level Progression", Entry::Kind::Int, 0, kMaxLevelID},
      {"LoadLevel", "Level Progression", Entry::Kind::Operation},
      {"MoneyToAdd", "Wallet", Entry::Kind::Int, INT32_MIN, INT32_MAX},
      {"AddMoney", "Wallet", Entry::Kind::Operation},
      {"ResetDatas", "Player Preferences", Entry::Kind::Operation},
  };
  return entries;
}
