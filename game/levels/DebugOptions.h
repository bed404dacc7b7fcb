#pragma once
// The options object of the developer debug panel: values and notifications only. The panel lists
// its entries by category; other components subscribe to the notifications (the level loader to
// the two level ones, the ads manager to the no-ads one).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Signal.h"

namespace engine {
class Engine;
}

class DebugOptions {
 public:
  // The one instance, made the first time it is asked for.
  static DebugOptions& Instance();

  engine::Signal<bool> onNoAds;
  engine::Signal<> onNextLevel;
  engine::Signal<int> onLoadLevel;
  engine::Signal<int> onMoneyAdded;
  // The panel's property-changed notification (two handler lists).
  engine::Signal<const std::string&> propertyChanged;
  engine::Signal<const std::string&> propertyChangedAlso;

  // "Ads"
  bool NoAds() const { return noAds; }
  void SetNoAds(bool value);
  // "Level Progression"
  void NextLevel() { onNextLevel.Emit(); }
  int LevelID() const { return levelID; }
  void SetLevelID(int value);  // 0 to 10000
  void LoadLevel() { onLoadLevel.Emit(levelID); }
  // "Wallet"
  int MoneyToAdd() const { return moneyToAdd; }
  void SetMoneyToAdd(int value) { moneyToAdd = value; }
  void AddMoney() { onMoneyAdded.Emit(moneyToAdd); }
  // "Player Preferences": deletes every stored key, then reloads the active scene.
  void ResetDatas(engine::Engine& engine);
  void RaisePropertyChanged(const std::string& property);

  static constexpr int kMaxLevelID = 10000;

  // One entry of the panel, in declaration order.
  struct Entry {
    std::string name;
    std::string category;
    enum class Kind { Bool, Int, Operation } kind;
    int min = 0, max = 0;
  };
  static const std::vector<Entry>& Entries();

 private:
  DebugOptions() = default;
  bool noAds = false;
  int levelID = 0;
  int moneyToAdd = 0;
};
