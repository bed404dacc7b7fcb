/*
 * Keeps MoneyData, the label and the settings store in step. AddMoney and SpendMoney put a clamped
 * amount into MoneyData, and its change signal leads to SetValue, which updates the label, punches
 * it and stores the amount. OnDestroy takes the handler off again if OnCreate got as far as adding
 * it.
 */
#include "game/economy/Wallet.h"

#include <cstdint>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Graphic.h"
#include "game/levels/DebugOptions.h"

namespace {

int Clamped(std::int64_t v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// Made in one place so that Add and Remove are given the same wallet and method.
Handler<const int&> ChangeHandler(WalletManager* wallet) { return Handler<const int&>(wallet, &WalletManager::SetValue); }

}  // namespace

// Widening one operand makes the whole sum 64-bit, so it cannot overflow before the clamp:
// 2147483600 + 100 gives 2147483647.
int SaturatingAdd(int a, int b) { return Clamped(static_cast<std::int64_t>(a) + b); }
int SaturatingSubtract(int a, int b) { return Clamped(static_cast<std::int64_t>(a) - b); }

void WalletManager::OnCreate() {
  // The debug panel's AddMoney pays into the wallet: a developer's button that did nothing would
  // only mislead.
  debugMoney_ = DebugOptions::Instance().onMoneyAdded().Connect([this](int amount) { AddMoney(amount); });
  MoneyData* money = moneyData.get();
  if (!money) {
    engine::Log::ErrorF("WalletManager on \"{}\" has no moneyData: the money is neither shown nor kept.",
                        gameObject().name());
    return;
  }
  key_ = money->name() + "_Data_Value";
  // Restored before subscribing: the wallet hears only the changes after it.
  money->SetValue(engine().Get<engine::SettingsStore>().GetInt(key_, 0));
  money->OnValueChange().Add(ChangeHandler(this));
  subscribed_ = true;
  // The restore came before the subscription, so the first display is made by hand. With lastValue
  // at 0, a restored 350 punches the label too.
  SetValue(money->Value());
}

void WalletManager::OnDestroy() {
  if (!subscribed_) return;
  if (MoneyData* money = moneyData.get()) money->OnValueChange().Remove(ChangeHandler(this));
  subscribed_ = false;
}

void WalletManager::SetValue(int value) {
  engine::ui::Text* label = valueText.get();
  if (label) label->SetText(std::to_string(value));
  if (value != lastValue) {
    tween.Kill();
    if (label) {
      engine::Transform& t = label->transform();
      // Back to full size, so a new punch does not start from wherever the killed one left the
      // scale.
      t.SetLocalScale({1, 1, 1});
      const float s = value > lastValue ? kPunchUp : kPunchDown;
      tween = engine().Get<engine::TweenManager>().PunchScale(t, {s, s, s}, kPunchDuration, kPunchVibrato,
                                                               kPunchElasticity);
    }
  }
  // Updated after the punch, which needs the old amount to tell a gain from a loss.
  lastValue = value;
  Store();
}

void WalletManager::AddMoney(int count) {
  MoneyData* money = moneyData.get();
  if (!money) return;
  money->SetValue(SaturatingAdd(money->Value(), count));
  Store();
}

void WalletManager::SpendMoney(int count) {
  MoneyData* money = moneyData.get();
  if (!money) return;
  money->SetValue(SaturatingSubtract(money->Value(), count));
  Store();
}

void WalletManager::Store() {
  MoneyData* money = moneyData.get();
  // The key stays empty until OnCreate has found moneyData, so nothing is stored before that.
  if (!money || key_.empty()) return;
  // The store writes nothing when the value is already there, so the second write of a change
  // costs nothing.
  engine().Get<engine::SettingsStore>().SetInt(key_, money->Value());
}
