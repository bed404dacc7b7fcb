/*
 * Turns a won level into money in the wallet and animates the payment. OnWinEnter fixes the amount
 * owed in unpaid_, OnUpdate sends coins off when they are due, and each landing passes its share
 * to Pay, the one place that gives money to the wallet. PayTheRest cancels the flights and settles
 * whatever is still owed, so it has to run before a new amount is set. The pop-ups keep their own
 * counters and move no money.
 */
#include "game/economy/LevelReward.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/combat/Crowd.h"
#include "game/combat/CrowdAgent.h"
#include "game/combat/References.h"
#include "game/economy/MoneyFeedBack.h"
#include "game/economy/UnitConversion.h"
#include "game/economy/Wallet.h"

using engine::Vector2;

// The sum is made in 64 bits: 50 + 5 x 12 survivors is 110, and a result too big for an int stops
// at the limit instead of wrapping.
int LevelReward::RewardFor(int survivors) const {
  const std::int64_t r = static_cast<std::int64_t>(baseReward) + static_cast<std::int64_t>(rewardPerMember) * survivors;
  return static_cast<int>(std::clamp<std::int64_t>(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// List entries whose agent is gone are not counted.
int LevelReward::Survivors() const {
  int survivors = 0;
  if (Crowd* crowd = crowdRef ? crowdRef->crowd.get() : nullptr)
    for (const auto& agent : crowd->SpawnedAgents()) survivors += agent.get() != nullptr;
  return survivors;
}

int LevelReward::coinsInFlight() const {
  int n = 0;
  for (const Flight& f : flights_) n += f.pay > 0;
  return n;
}

void LevelReward::OnCreate() {
  if (!coinTemplate || coinCount <= 0) return;
  engine::ui::RectTransform* layer = coinLayer.get();
  if (!layer) {
    engine::Log::ErrorF("LevelReward on \"{}\" has coins but no coinLayer to fly them in: the reward is paid at once.",
                        gameObject().name());
    return;
  }
  // Sized only here, because the tween callbacks find their flight by its index.
  flights_.resize(static_cast<size_t>(coinCount));
  for (Flight& f : flights_) {
    engine::SceneObject* coin = coinTemplate->Instantiate(engine(), &layer->gameObject());
    if (!coin) continue;
    coin->SetActive(false);
    f.coin.Reset(coin->GetComponent<engine::ui::RectTransform>());
  }
}

void LevelReward::OnWinEnter() {
  PayTheRest();  // a win left before it was all paid is settled first
  reward_ = RewardFor(Survivors());
  unpaid_ = std::max(reward_, 0);
  if (engine::ui::Text* text = rewardText.get()) text->SetText("+" + UnitConversion::CashUnit(static_cast<float>(reward_), false));
  coinsDue_ = true;
  coinsLaunched_ = coinsToLaunch_ = 0;
  nextCoinAt_ = engine().time().time + coinDelay;
  multipliable_ = true;
}

void LevelReward::MultiplyReward(int factor) {
  if (!multipliable_ || factor <= 1 || reward_ <= 0) return;
  // Cleared before any money moves, so a handler of the wallet's change that calls back in cannot
  // multiply twice.
  multipliable_ = false;
  PayTheRest();
  // A reward of 110 with factor 3 totals 330. PayTheRest has settled the first 110, so 220 is left
  // for the new coins.
  const long long total = std::min<long long>(static_cast<long long>(reward_) * factor, std::numeric_limits<int>::max());
  unpaid_ = static_cast<int>(total - reward_);
  reward_ = static_cast<int>(total);
  if (engine::ui::Text* text = rewardText.get()) text->SetText("+" + UnitConversion::CashUnit(static_cast<float>(reward_), false));
  coinsDue_ = true;
  coinsLaunched_ = coinsToLaunch_ = 0;
  nextCoinAt_ = engine().time().time;
}

void LevelReward::ShowPopups() {
  popupsShown_ = 0;
  popupsToShow_ = feedback ? std::min(Survivors(), maxPopups) : 0;
  nextPopupAt_ = engine().time().time;
  if (popupsToShow_ > 0) ShowNextPopup();
}

// The steps of the pop-ups and the coins run from here rather than as routines: a routine's start
// and end allocate, and these come every win.
void LevelReward::OnUpdate() {
  const double now = engine().time().time;
  if (popupsShown_ < popupsToShow_ && now >= nextPopupAt_) ShowNextPopup();
  if (coinsDue_ && now >= nextCoinAt_) LaunchNextCoin();
}

void LevelReward::ShowNextPopup() {
  const int k = popupsShown_++;
  // Counted from the due time, not from now, so delays do not add up; after a long frame the next
  // updates catch up one pop-up at a time.
  nextPopupAt_ += popupInterval;
  MoneyFeedBack* popups = feedback.get();
  Crowd* crowd = crowdRef ? crowdRef->crowd.get() : nullptr;
  if (!popups || !crowd || crowd->SpawnedAgents().empty()) {
    popupsToShow_ = 0;
    return;
  }
  // Spread over the crowd: every n-th member of the list as it is now.
  const auto& agents = crowd->SpawnedAgents();
  // With 40 members and 16 pop-ups, k = 0, 1, 2 picks members 0, 2 and 5.
  const size_t at = static_cast<size_t>(k) * agents.size() / static_cast<size_t>(popupsToShow_);
  if (CrowdAgent* agent = agents[std::min(at, agents.size() - 1)].get()) {
    const float side = popupSpread > 0 ? engine().random().Range(-popupSpread, popupSpread) : 0.f;
    popups->transform().SetPosition(agent->transform().position() + engine::Vector3(side, popupHeight, 0));
    popups->ShowFeedback(static_cast<float>(rewardPerMember));
  }
}

void LevelReward::LaunchNextCoin() {
  if (coinsLaunched_ == 0) {
    int coins = 0;
    for (const Flight& f : flights_) coins += f.coin.get() != nullptr;
    // Never more coins than units of money, so each coin carries at least 1. With no coins at all,
    // the sum is paid at once below.
    coinsToLaunch_ = std::min(coins, unpaid_);
    if (coinsToLaunch_ <= 0) {
      coinsDue_ = false;
      Pay(unpaid_);
      return;
    }
    // Equal shares; the first few carry one more each, so they add up to the reward exactly.
    share_ = unpaid_ / coinsToLaunch_;
    // 113 over 10 coins gives share 11 and extra 3: three coins of 12 and seven of 11.
    extra_ = unpaid_ % coinsToLaunch_;
  }
  nextCoinAt_ += coinInterval;
  int index = 0;  // the coinsLaunched_-th flight that has a coin
  for (int seen = -1; index < static_cast<int>(flights_.size()); ++index)
    if (flights_[static_cast<size_t>(index)].coin && ++seen == coinsLaunched_) break;
  Launch(index, share_ + (coinsLaunched_ < extra_ ? 1 : 0));
  if (++coinsLaunched_ == coinsToLaunch_) coinsDue_ = false;
}

// The anchored position that puts `coin` (anchored at one point of the layer) on the centre of
// `at`, wherever `at` sits in the interface.
Vector2 LevelReward::PointIn(const engine::ui::RectTransform& layer, const engine::ui::RectTransform& coin,
                             const engine::ui::RectTransform* at) const {
  const engine::ui::Rect r = layer.rect();
  const Vector2 anchor = r.min() + coin.anchorMin() * r.size();
  // Without `at` the layer's centre is used. If the layer starts at x -500 and the coin is
  // anchored to that edge, a point at x 100 becomes 600.
  return (at ? layer.ScreenToLocal(at->screenRect().center()) : r.center()) - anchor;
}

void LevelReward::Launch(int index, int pay) {
  Flight& f = flights_[static_cast<size_t>(index)];
  engine::ui::RectTransform* coin = f.coin.get();
  engine::ui::RectTransform* layer = coinLayer.get();
  // A coin that cannot fly still pays its share.
  if (!coin || !layer) {
    Pay(pay);
    return;
  }
  f.from = PointIn(*layer, *coin, coinSource.get());
  f.to = PointIn(*layer, *coin, coinTarget.get());
  // An arc to one side or the other, so the coins fan out on their way.
  const Vector2 way = f.to - f.from;
  // The perpendicular of the path; when source and target coincide, a fixed direction avoids
  // dividing by zero.
  const Vector2 side = glm::length(way) > 0 ? Vector2(-way.y, way.x) / glm::length(way) : Vector2(1, 0);
  f.control = f.from + way * 0.35f + side * engine().random().Range(-260.f, 260.f);
  f.pay = pay;
  f.progress = 0;
  coin->gameObject().SetActive(true);
  // Puts the coin at its start now, so it does not appear where its last flight ended.
  Fly(index, 0);
  f.tween = engine()
                .Get<engine::TweenManager>()
                .To(&gameObject(), [this, index] { return flights_[static_cast<size_t>(index)].progress; },
                    [this, index](float p) { Fly(index, p); }, 1.f, coinFlight)
                .SetEase(engine::Ease::InOutQuad)
                .OnComplete([this, index] { Land(index); });
}

void LevelReward::Fly(int index, float progress) {
  Flight& f = flights_[static_cast<size_t>(index)];
  f.progress = progress;
  engine::ui::RectTransform* coin = f.coin.get();
  if (!coin) return;
  const float u = 1 - progress;
  // A quadratic Bezier curve: halfway, the weights are 0.25, 0.5 and 0.25.
  coin->SetAnchoredPosition(f.from * (u * u) + f.control * (2 * u * progress) + f.to * (progress * progress));
  const float s = 0.8f + 0.45f * std::sin(progress * 3.14159265f);  // swells mid-flight
  coin->transform().SetLocalScale({s, s, 1});
}

void LevelReward::Land(int index) {
  Flight& f = flights_[static_cast<size_t>(index)];
  if (engine::ui::RectTransform* coin = f.coin.get()) coin->gameObject().SetActive(false);
  const int pay = f.pay;
  // Zeroed before paying, so handlers of the wallet's change no longer count this coin as in
  // flight.
  f.pay = 0;
  Pay(pay);
  if (pay > 0 && coinSound) coinSound->Play();
  if (engine::ui::RectTransform* target = coinTarget.get()) {
    // Landings can come faster than a punch ends; without the reset, the next would start from a
    // swollen scale.
    targetPunch_.Kill();
    target->transform().SetLocalScale({1, 1, 1});
    targetPunch_ = engine().Get<engine::TweenManager>().PunchScale(target->transform(), {0.3f, 0.3f, 0.3f}, 0.2f, 1, 0.1f);
  }
}

WalletManager* LevelReward::Wallet() const {
  if (auto* own = gameObject().GetComponent<WalletManager>()) return own;
  // Looking further could make a new wallet in a scene that is going away.
  return gameObject().activeInHierarchy() ? &WalletManager::Instance() : nullptr;
}

void LevelReward::Pay(int amount) {
  // Capped at what is owed, so no call can pay beyond the reward.
  amount = std::min(amount, unpaid_);
  if (amount <= 0) return;
  WalletManager* wallet = Wallet();
  if (!wallet) {
    engine::Log::ErrorF("LevelReward on \"{}\" found no wallet: {} of the reward is not paid.", gameObject().name(),
                        amount);
    // unpaid_ keeps its value here, so a later call can still settle it.
    return;
  }
  unpaid_ -= amount;  // before paying: a handler of the change sees the reward settled
  wallet->AddMoney(amount);
}

void LevelReward::PayTheRest() {
  coinsDue_ = false;
  for (Flight& f : flights_) {
    // Killed before the payment below, which includes this coin's share, so it does not land
    // afterwards.
    f.tween.Kill();
    f.pay = 0;
    if (engine::ui::RectTransform* coin = f.coin.get()) coin->gameObject().SetActive(false);
  }
  // Covers shares in the air and coins not yet launched; once nothing is owed, further calls add
  // nothing.
  Pay(unpaid_);
}
