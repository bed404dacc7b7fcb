#include "game/economy/EconomyTypes.h"

#include "game/economy/LevelReward.h"
#include "game/economy/MoneyFeedBack.h"
#include "game/economy/Wallet.h"

void RegisterEconomyTypes(engine::TypeRegistry& types) {
  RegisterWalletTypes(types);
  RegisterMoneyFeedBackTypes(types);
  RegisterLevelRewardTypes(types);
}
