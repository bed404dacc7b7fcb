#pragma once
// What winning a level pays, and how the player sees it paid. When the enemy crowd falls, money
// pop-ups rise from the survivors with a coin burst (through a MoneyFeedBack that is moved from
// member to member). On entering the win phase the reward is set, baseReward plus rewardPerMember
// for every member of the player's crowd still standing, the win card shows "+reward", and coins
// fly from the card to the wallet's counter. Each coin that lands adds its share to the wallet, so
// the counter counts up and punches with each one; the shares add up to exactly the reward.
//
// Leaving the win (or this component going away) before every coin has landed pays what is left
// at once. Every amount the counter shows has been stored before it is drawn, and nothing is
// remembered to be paid later, so a crash can never pay a share twice. Losing pays nothing.
//
// Sits on the wallet's object, so the wallet is alive whenever this pays.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/TweenManager.h"

namespace engine {
class AudioClip;
class SceneObject;
class Template;
namespace ui {
class RectTransform;
class Text;
}  // namespace ui
}  // namespace engine

class CrowdReference;
class MoneyFeedBack;
class WalletManager;

class LevelReward : public engine::Component {
 public:
  CrowdReference* crowdRef = nullptr;  // the player's crowd
  int baseReward = 50;                 // paid for every level won
  int rewardPerMember = 5;             // and for every member standing at the end

  // Pop-ups over the survivors: at most maxPopups of them, one every popupInterval seconds,
  // popupHeight above a member's feet and up to popupSpread to either side, so a tight crowd's
  // pop-ups do not all stack on one spot.
  engine::Ref<MoneyFeedBack> feedback;
  int maxPopups = 16;
  float popupInterval = 0.06f;
  float popupHeight = 2.4f;
  float popupSpread = 0;

  // The win card's reward text ("+" and the amount as CashUnit writes it).
  engine::Ref<engine::ui::Text> rewardText;
  // Coins: coinCount copies of coinTemplate (an interface element) under coinLayer, flying from
  // coinSource to coinTarget. The first leaves coinDelay seconds into the win, then one every
  // coinInterval; each flies coinFlight seconds.
  engine::Template* coinTemplate = nullptr;
  engine::Ref<engine::ui::RectTransform> coinLayer;
  engine::Ref<engine::ui::RectTransform> coinSource;
  engine::Ref<engine::ui::RectTransform> coinTarget;
  int coinCount = 10;
  float coinDelay = 0.6f;
  float coinInterval = 0.08f;
  float coinFlight = 0.55f;
  // Played as each coin lands, so the counting is heard as well as seen.
  engine::AudioClip* coinSound = nullptr;

  // base + perMember x survivors, held at the ends of the 32-bit range.
  int RewardFor(int survivors) const;
  // The members of the player's crowd standing now.
  int Survivors() const;
  // The current win's reward, and what of it the wallet has not been given yet.
  int reward() const { return reward_; }
  int unpaid() const { return unpaid_; }
  int coinsInFlight() const;

  // Wired to the enemy crowd's loss: the pop-ups over the survivors.
  void ShowPopups();
  // Wired to the win phase's enter and exit.
  void OnWinEnter();
  void OnWinExit() {
    multipliable_ = false;
    PayTheRest();
  }
  // The bonus (a rewarded video watched for "x3"): the current win's reward becomes `factor`
  // times as much, held at the top of the 32-bit range. What the coins still carried is paid at
  // once and the extra flies in with a new round of coins. Once per win, and only during it.
  void MultiplyReward(int factor);

  void OnCreate();
  void OnUpdate();
  void OnDisable() {
    popupsToShow_ = 0;
    PayTheRest();
  }

 private:
  struct Flight {
    engine::Ref<engine::ui::RectTransform> coin;
    engine::Vector2 from{0, 0}, control{0, 0}, to{0, 0};
    float progress = 0;
    int pay = 0;  // the share it adds when it lands; 0 once paid
    engine::Tween tween;
  };

  void ShowNextPopup();
  void LaunchNextCoin();
  void Launch(int index, int pay);
  void Fly(int index, float progress);
  void Land(int index);
  void Pay(int amount);
  void PayTheRest();
  WalletManager* Wallet() const;
  engine::Vector2 PointIn(const engine::ui::RectTransform& layer, const engine::ui::RectTransform& coin,
                          const engine::ui::RectTransform* at) const;

  std::vector<Flight> flights_;
  int reward_ = 0;
  int unpaid_ = 0;
  bool multipliable_ = false;  // a win is on and its reward has not been multiplied yet
  engine::Tween targetPunch_;
  // Pop-ups: how many this win shows, how many are shown, when the next one is due.
  int popupsToShow_ = 0, popupsShown_ = 0;
  double nextPopupAt_ = 0;
  // Coins: still to leave, how many have, of how many, their shares, when the next one is due.
  bool coinsDue_ = false;
  int coinsLaunched_ = 0, coinsToLaunch_ = 0, share_ = 0, extra_ = 0;
  double nextCoinAt_ = 0;
};
