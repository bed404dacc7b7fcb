#pragma once
// The wallet: the player's money, one whole number held in the MoneyData asset (so anything can
// read it, change it or listen to it through the data bank), kept in the settings store under the
// asset's name + "_Data_Value", and shown in a label that punches (a quick scale bounce) whenever
// the amount goes up or down.
//
//   WalletManager::Instance().AddMoney(120);   // label "470", grows and settles, 470 stored
//   money->SetValue(0);                        // a direct change is shown and stored the same way
//
// At creation the wallet restores the stored amount into MoneyData, then follows every change of
// MoneyData until it is destroyed (a wallet gone with its scene hears nothing more).
//
// Amounts saturate at the ends of the 32-bit range: adding to a full wallet leaves it full
// rather than wrapping it round to a debt.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "engine/tween/TweenManager.h"
#include "game/framework/ScriptableData.h"
#include "game/framework/Singleton.h"

namespace engine {
namespace ui {
class Text;
}
}  // namespace engine

// The amount of money. Its name, with "_Data_Value" after it, is the amount's store key.
class MoneyData : public ScriptableData<int> {};

class WalletManager : public Singleton<WalletManager> {
 public:
  engine::Ref<MoneyData> moneyData;
  engine::Ref<engine::ui::Text> valueText;
  engine::Tween tween;  // the punch playing on the label, if any
  int lastValue = 0;    // what the label showed before the latest update

  // Shows `value` in the label, punches it when it differs from lastValue (up 0.4, down 0.25,
  // 0.2 s), and stores MoneyData's current amount (not the argument).
  void SetValue(int value);
  // Change MoneyData's amount by count (no check of the sign, nor of the balance), then store it.
  void AddMoney(int count);
  void SpendMoney(int count);

  // The settings-store key of the amount; empty without moneyData.
  const std::string& StoreKey() const { return key_; }

  // The punch: how far the label's scale swings out, and how fast.
  static constexpr float kPunchUp = 0.4f;
  static constexpr float kPunchDown = -0.25f;
  static constexpr float kPunchDuration = 0.2f;
  static constexpr int kPunchVibrato = 1;
  static constexpr float kPunchElasticity = 0.1f;

  void OnCreate();
  void OnDestroy();

 private:
  void Store();

  std::string key_;
  bool subscribed_ = false;
  engine::Connection debugMoney_;  // the debug panel's AddMoney
};

// A marker component: no data, no behaviour.
class MoneyListener : public engine::Component {};

// a + b and a - b, held at the ends of the 32-bit range.
int SaturatingAdd(int a, int b);
int SaturatingSubtract(int a, int b);
