#pragma once
// A game test world with the money asset ("Money", stored as "Money_Data_Value"), an interface
// canvas, and a wallet whose counter label sits on the canvas.
#include <string>

#include "engine/store/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/economy/Wallet.h"
#include "tests/support/GameWorld.h"

namespace economy_test {

inline constexpr const char* kMoneyKey = "Money_Data_Value";

struct EconomyWorld {
  testing_support::GameWorld world;
  MoneyData* money = nullptr;
  engine::SceneObject* canvas = nullptr;

  explicit EconomyWorld(float dt = 1.f / 120, engine::EngineDef def = {}) : world(dt, std::move(def)) {
    money = engine().assets().Create<MoneyData>("Money");
    engine().assets().EnableAll();
    canvas = world.Create("Canvas");
    canvas->AddComponent<engine::ui::RectTransform>();
    canvas->AddComponent<engine::ui::Canvas>();
  }

  engine::Engine& engine() { return world.engine(); }
  engine::SettingsStore& store() { return engine().Get<engine::SettingsStore>(); }

  // A wallet on `name`, its label on a child, all fields set before its creation runs.
  WalletManager* MakeWallet(const std::string& name = "Wallet") {
    engine::SceneObject* o = world.Create(name, canvas);
    o->SetActive(false);
    o->AddComponent<engine::ui::RectTransform>();
    engine::SceneObject* labelObject = world.Create("Amount", o);
    labelObject->AddComponent<engine::ui::RectTransform>();
    auto* label = labelObject->AddComponent<engine::ui::Text>();
    label->SetText("authored");
    auto* wallet = o->AddComponent<WalletManager>();
    wallet->moneyData = money;
    wallet->valueText = label;
    o->SetActive(true);
    return wallet;
  }
};

inline engine::ui::Text& LabelOf(WalletManager& wallet) { return *wallet.valueText.get(); }
inline float ScaleOf(WalletManager& wallet) { return LabelOf(wallet).transform().localScale().x; }

}  // namespace economy_test
