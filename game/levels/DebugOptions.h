#pragma once
// The options object of the developer debug panel: values and notifications only. The panel lists
// its entries by category; other components subscribe to the notifications (the level loader to
// the two level ones, the ads manager to the no-ads one).
#include <memory>
#include <string>

#include "engine/core/Signal.h"

namespace engine {
class Engine;
class DebugOptionsList;
}  // namespace engine

class DebugOptions {
 public:
  // The one instance, made the first time it is asked for; it lasts for the run.
  static DebugOptions& Instance();
  // Starts over with a fresh instance (defaults, no subscribers): each test's world starts clean.
  // References to the old instance dangle: hold none, ask Instance() each time.
  static void ResetInstance();

  // Lists the entries on a debug panel by category, in declaration order; the panel edits them
  // through the setters below and presses the operations, as code does.
  static void AddToPanel(engine::DebugOptionsList& panel, engine::Engine& engine);

  engine::Sink<bool> onNoAds() { return onNoAds_; }
  engine::Sink<> onNextLevel() { return onNextLevel_; }
  engine::Sink<int> onLoadLevel() { return onLoadLevel_; }
  engine::Sink<int> onMoneyAdded() { return onMoneyAdded_; }
  // The panel's property-changed notification (two handler lists).
  engine::Sink<const std::string&> propertyChanged() { return propertyChanged_; }
  engine::Sink<const std::string&> propertyChangedAlso() { return propertyChangedAlso_; }

  // "Ads"
  bool NoAds() const { return noAds; }
  void SetNoAds(bool value);
  // "Level Progression"
  void NextLevel() { onNextLevel_.Emit(); }
  int LevelID() const { return levelID; }
  void SetLevelID(int value);  // 0 to 10000
  void LoadLevel() { onLoadLevel_.Emit(levelID); }
  // "Wallet"
  int MoneyToAdd() const { return moneyToAdd; }
  void SetMoneyToAdd(int value) { moneyToAdd = value; }
  void AddMoney() { onMoneyAdded_.Emit(moneyToAdd); }
  // "Player Preferences": deletes every stored key, then reloads the active scene.
  void ResetDatas(engine::Engine& engine);
  void RaisePropertyChanged(const std::string& property);

  static constexpr int kMaxLevelID = 10000;

 private:
  DebugOptions() = default;
  static std::unique_ptr<DebugOptions>& Slot();
  engine::Signal<bool> onNoAds_;
  engine::Signal<> onNextLevel_;
  engine::Signal<int> onLoadLevel_;
  engine::Signal<int> onMoneyAdded_;
  engine::Signal<const std::string&> propertyChanged_;
  engine::Signal<const std::string&> propertyChangedAlso_;
  bool noAds = false;
  int levelID = 0;
  int moneyToAdd = 0;
};
