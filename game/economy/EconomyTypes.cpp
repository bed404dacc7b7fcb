// Every economy type content can name, and the content rules that keep money from being lost or
// never shown.
#include "game/economy/EconomyTypes.h"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "engine/anim/AnimatedProperty.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/combat/Crowd.h"
#include "game/combat/References.h"
#include "game/economy/LevelReward.h"
#include "game/economy/MoneyFeedBack.h"
#include "game/economy/Wallet.h"

namespace {

// Without its money the wallet shows and keeps nothing; without its label the player never sees it.
void CheckWallet(WalletManager& wallet, engine::DecodeContext& ctx) {
  if (!wallet.moneyData) {
    // `at` is held to the end of the block, so the error is raised while the field's name is still
    // pushed.
    auto at = ctx.Push("moneyData");
    ctx.Error("a wallet needs its moneyData: without it the money is neither shown nor kept");
  }
  // A test of its own, not an else of the one above, since either field can be missing without the
  // other.
  if (!wallet.valueText) {
    auto at = ctx.Push("valueText");
    ctx.Error("a wallet needs its valueText: without it the player never sees the money");
  }
}

void CheckFeedback(MoneyFeedBack& feedback, engine::DecodeContext& ctx) {
  // Zero and negative counts both fail here, and the message gives the value found; 1 is the least
  // that passes.
  if (feedback.poolCount < 1) {
    auto at = ctx.Push("poolCount");
    ctx.Error(fmt::format("poolCount is {}; a MoneyFeedBack needs at least 1 pop-up, or every ShowFeedback fails",
                          feedback.poolCount));
  }
  if (!feedback.cashGain) {
    auto at = ctx.Push("cashGain");
    ctx.Error("a MoneyFeedBack needs its cashGain template: its pop-ups are copies of it");
  }
}

void CheckReward(LevelReward& reward, engine::DecodeContext& ctx) {
  // The int fields come first and the floats get a second loop, because the pairs of one braced
  // list share one type. Only the first element names std::pair; the others take their type from
  // it. Zero passes: maxPopups 0 shows no pop-ups and coinCount 0 makes no coins.
  for (auto [field, value] : {std::pair{"baseReward", reward.baseReward}, {"rewardPerMember", reward.rewardPerMember},
                              {"maxPopups", reward.maxPopups}, {"coinCount", reward.coinCount}})
    if (value < 0) {
      auto at = ctx.Push(field);
      ctx.Error(fmt::format("{} is {}; it cannot be negative", field, value));
    }
  // Testing !(value >= 0) instead of value < 0 also catches NaN, for which both comparisons are
  // false. popupHeight is in neither loop, so a negative height is accepted.
  for (auto [field, value] : {std::pair{"popupInterval", reward.popupInterval}, {"popupSpread", reward.popupSpread}, {"coinDelay", reward.coinDelay},
                              {"coinInterval", reward.coinInterval}, {"coinFlight", reward.coinFlight}})
    if (!(value >= 0)) {
      auto at = ctx.Push(field);
      ctx.Error(fmt::format("{} is {}; it cannot be negative", field, value));
    }
  // Without a crowd Survivors() returns 0, so a win would still pay baseReward and drop the part
  // earned per member without a word.
  if (!reward.crowdRef) {
    auto at = ctx.Push("crowdRef");
    ctx.Error("a LevelReward needs its crowdRef: the survivors it pays for are that crowd's");
  }
  // The layer is required only if coins can fly. With no template, or a coinCount of 0,
  // LevelReward makes no coins and pays the whole sum in one go, so an empty coinLayer is fine
  // then.
  if (reward.coinTemplate && reward.coinCount > 0 && !reward.coinLayer) {
    auto at = ctx.Push("coinLayer");
    ctx.Error("coins need a coinLayer to fly in");
  }
}

}  // namespace

// The strings are the names content uses, so renaming a C++ member is harmless to content while
// changing its string is not. MoneyData's field and setter come from its base ScriptableData<int>;
// the casts turn those base member pointers into MoneyData ones.
void RegisterEconomyTypes(engine::TypeRegistry& r) {
  // Wallet
  r.Asset<MoneyData, ScriptableData<>>("MoneyData")
      .Field("m_editorValue", static_cast<int MoneyData::*>(&ScriptableData<int>::m_editorValue))
      .Method("SetValue", static_cast<void (MoneyData::*)(const int&)>(&ScriptableData<int>::SetValue));
  // Validate is the only link to CheckWallet, which is local to this source; a type registered
  // without that call would load unchecked.
  r.Component<WalletManager>("WalletManager")
      .Field("moneyData", &WalletManager::moneyData)
      .Field("valueText", &WalletManager::valueText)
      .Method("SetValue", &WalletManager::SetValue)
      .Method("AddMoney", &WalletManager::AddMoney)
      .Method("SpendMoney", &WalletManager::SpendMoney)
      .Validate(CheckWallet);
  r.Component<MoneyListener>("MoneyListener");

  // Money pop-ups. Their clips grow and shrink the labels: a world label's size is its font size,
  // not its scale, so the pop-ups' module gives clips that property.
  using Properties = engine::AnimatedProperties;
  // The 1 matches the single float that both lambdas handle: the first copies fontSize out to
  // v[0], the second writes v[0] back.
  Properties::Of(r).Register(Properties::ForComponent<engine::TextLabel>(
      "labelFontSize", 1, [](const engine::TextLabel& l, float* v) { v[0] = l.fontSize; },
      [](engine::TextLabel& l, const float* v) { l.fontSize = v[0]; }, "a TextLabel"));
  // Instantiates() comes straight after the field it qualifies, here cashGain and further down
  // coinTemplate, the two templates that get copied at run time. Keep each pair together when
  // adding fields.
  r.Component<MoneyFeedBack>("MoneyFeedBack")
      .Field("cashGain", &MoneyFeedBack::cashGain)
      .Instantiates()
      .Field("coinFX", &MoneyFeedBack::coinFX)
      .Field("poolCount", &MoneyFeedBack::poolCount)
      .Field("worldSpace", &MoneyFeedBack::worldSpace)
      .Method("ShowFeedback", &MoneyFeedBack::ShowFeedback)
      .Validate(CheckFeedback);

  // A won level's reward
  r.Component<LevelReward>("LevelReward")
      .Field("crowdRef", &LevelReward::crowdRef)
      .Field("baseReward", &LevelReward::baseReward)
      .Field("rewardPerMember", &LevelReward::rewardPerMember)
      .Field("feedback", &LevelReward::feedback)
      .Field("maxPopups", &LevelReward::maxPopups)
      .Field("popupInterval", &LevelReward::popupInterval)
      .Field("popupHeight", &LevelReward::popupHeight)
      .Field("popupSpread", &LevelReward::popupSpread)
      .Field("rewardText", &LevelReward::rewardText)
      .Field("coinTemplate", &LevelReward::coinTemplate)
      .Instantiates()
      .Field("coinLayer", &LevelReward::coinLayer)
      .Field("coinSource", &LevelReward::coinSource)
      .Field("coinTarget", &LevelReward::coinTarget)
      .Field("coinCount", &LevelReward::coinCount)
      .Field("coinDelay", &LevelReward::coinDelay)
      .Field("coinInterval", &LevelReward::coinInterval)
      .Field("coinFlight", &LevelReward::coinFlight)
      .Field("coinSound", &LevelReward::coinSound)
      .Method("ShowPopups", &LevelReward::ShowPopups)
      .Method("OnWinEnter", &LevelReward::OnWinEnter)
      .Method("OnWinExit", &LevelReward::OnWinExit)
      .Method("MultiplyReward", &LevelReward::MultiplyReward)
      .Validate(CheckReward);
}
