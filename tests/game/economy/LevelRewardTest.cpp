// A won level's reward: base plus a share per survivor, counted into the wallet coin by coin from
// the win card to the counter, settled at once when the win is left early, never paid twice;
// pop-ups over the survivors.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/render/TextLabel.h"
#include "tests/game/economy/RewardWorld.h"

using economy_test::Win;
using engine::Vector2;
using engine::Vector3;
using engine::ui::RectTransform;

namespace {

// Has to match the key the money asset saves under, because the tests read the stored total
// straight from the settings store.
constexpr const char* kMoneyKey = "Money_Data_Value";

// Each axis may be off by one unit, which leaves room for where a frame falls in a coin's flight.
void ExpectNear(Vector2 a, Vector2 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1) << what;
  EXPECT_NEAR(a.y, b.y, 1) << what;
}

TEST(LevelReward, TheWinPaysBasePlusEverySurvivorCoinByCoinFromTheCardToTheCounter) {
  Win w(7);
  auto* clink = w.engine().assets().Create<engine::AudioClip>("Clink");
  w.reward->coinSound = clink;
  w.reward->OnWinEnter();
  // Seven survivors give 50 + 7 * 5 = 85. The card shows the full sum at once, while the money
  // itself has not changed yet.
  EXPECT_EQ(w.reward->reward(), 85);
  EXPECT_EQ(w.cardText->text(), "+85");
  EXPECT_TRUE(w.amounts.empty());

  w.Step(w.reward->coinDelay);
  const std::vector<RectTransform*> first = w.FlyingCoins();
  ASSERT_EQ(first.size(), 1u);
  ExpectNear(first[0]->screenRect().center(), w.source->screenRect().center(), "a coin leaves from the card");
  // This step ends 0.05 s short of the landing and the next one ends 0.05 s past it, so the two
  // bracket the first payment.
  w.Step(w.reward->coinFlight - 0.05);
  EXPECT_TRUE(w.amounts.empty()) << "nothing is added before a coin lands";

  w.Step(0.1);
  // The list holds running totals, not shares. The second coin is still in the air here, so there
  // is a single entry.
  EXPECT_EQ(w.amounts, std::vector<int>({9}));
  ExpectNear(first[0]->screenRect().center(), w.target->screenRect().center(), "and lands on the counter's coin");
  EXPECT_FALSE(first[0]->gameObject().activeSelf());
  EXPECT_TRUE(w.wallet->tween.IsActive()) << "the counter punches";
  EXPECT_EQ(clink->plays(), 1u) << "and the landing is heard";

  w.Step(2);
  // 85 over ten coins is 8 each with 5 left over, so the first five carry 9 (up to 45) and the
  // last five carry 8 (45 + 40 = 85).
  EXPECT_EQ(w.amounts, std::vector<int>({9, 18, 27, 36, 45, 53, 61, 69, 77, 85})) << "ten shares, exactly the reward";
  EXPECT_EQ(w.engine().Get<engine::SettingsStore>().GetInt(kMoneyKey), 85);
  EXPECT_EQ(w.wallet->valueText.get()->text(), "85");
  EXPECT_EQ(w.reward->unpaid(), 0);
  EXPECT_TRUE(w.FlyingCoins().empty());
  EXPECT_EQ(clink->plays(), 10u);
}

TEST(LevelReward, LeavingTheWinEarlyPaysTheRestAtOnceAndNoCoinPaysAgain) {
  Win w(7);
  w.reward->OnWinEnter();
  while (w.amounts.size() < 3) w.Step(0.01);
  // Three coins have landed, for 27, and others are still flying, so the exit has to settle both
  // those and the coins yet to leave.
  EXPECT_GT(w.reward->coinsInFlight(), 0);
  w.reward->OnWinExit();
  // The outstanding 85 - 27 = 58 arrives as one change, hence a single new entry.
  EXPECT_EQ(w.amounts, std::vector<int>({9, 18, 27, 85}));
  EXPECT_TRUE(w.FlyingCoins().empty());
  // Long enough for the cancelled coins to have landed; a coin that still paid would add a fifth
  // entry.
  w.Step(2);
  EXPECT_EQ(w.amounts.size(), 4u);
  w.reward->OnWinExit();
  EXPECT_EQ(w.amounts.size(), 4u);
}

// The bonus video's x3: once per win, only during it, the extra flying in after what was due.
TEST(LevelReward, TheBonusMultipliesTheWinsRewardOnceAndOnlyDuringTheWin) {
  Win w(7);
  w.reward->MultiplyReward(3);
  EXPECT_TRUE(w.amounts.empty()) << "no win yet: nothing to multiply";
  w.reward->OnWinEnter();
  while (w.amounts.size() < 3) w.Step(0.01);  // mid-payout
  // The total stands at 27. The call first settles the remaining 58 to reach 85, then raises the
  // reward to 255 and sends the extra 170 by coin.
  w.reward->MultiplyReward(3);
  EXPECT_EQ(w.amounts.back(), 85) << "what the first coins carried is paid at once";
  EXPECT_EQ(w.reward->reward(), 255);
  EXPECT_EQ(w.cardText->text(), "+255");
  // A second call in the same win changes nothing; tripling again would have led to 765.
  w.reward->MultiplyReward(3);
  w.Step(3);
  EXPECT_EQ(w.amounts.back(), 255) << "three times the reward, once";
  EXPECT_EQ(w.engine().Get<engine::SettingsStore>().GetInt(kMoneyKey), 255);
  w.reward->OnWinExit();
  w.reward->MultiplyReward(3);
  w.Step(3);
  EXPECT_EQ(w.amounts.back(), 255) << "after the win, nothing more";
}

TEST(LevelReward, TheWalletGoingAwayMidPayoutStillGetsTheWholeReward) {
  Win w(2);
  w.reward->OnWinEnter();
  while (w.amounts.size() < 2) w.Step(0.01);
  // The counter object also carries the reward component and the coins' target, so all of them go
  // together. Two coins of 6 have paid 12 of the 60; the other 48 must still reach the money
  // asset, which is not part of that object and keeps reporting to the recorder.
  w.engine().Destroy(&w.wallet->gameObject());
  w.Step(0.01);
  EXPECT_EQ(w.amounts.back(), 60);
  EXPECT_EQ(w.engine().Get<engine::SettingsStore>().GetInt(kMoneyKey), 60);
}

TEST(LevelReward, TheRewardIsSplitIntoAsManyCoinsAsItHasUnits) {
  struct Case {
    int members, base, perMember, coins;
    std::vector<int> amounts;
  };
  // The expected amounts are running totals. In the last case 10 + 3 = 13 goes into four coins as
  // 4, 3, 3, 3.
  const Case cases[] = {
      {2, 3, 0, 10, {1, 2, 3}},       // fewer units than coins: a coin per unit
      {4, 50, 5, 0, {70}},            // no coins: paid in one when they would have left
      {4, 0, 0, 10, {}},              // nothing to pay
      {1, 10, 3, 4, {4, 7, 10, 13}},  // shares that differ by one at most
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.amounts));
    Win w(c.members, c.base, c.perMember, c.coins);
    w.reward->OnWinEnter();
    w.Step(3);
    EXPECT_EQ(w.amounts, c.amounts);
  }
}

TEST(LevelReward, TheRewardIsHeldAtTheTopOfTheRange) {
  Win w(3, INT_MAX - 4, 5);
  // The sum would exceed int by 11 (INT_MAX - 4 + 15), so it stops at INT_MAX instead of wrapping
  // to a negative reward.
  EXPECT_EQ(w.reward->RewardFor(3), INT_MAX);
  EXPECT_EQ(w.reward->RewardFor(0), INT_MAX - 4);
}

TEST(LevelReward, PopupsRiseOverSurvivorsWithTheShareOfEach) {
  Win w(7);
  w.reward->ShowPopups();
  // One flag per pooled pop-up, so each is checked once, in the first frame it is seen active.
  std::vector<bool> seen(w.popups->cashGainObjects.size(), false);
  int shown = 0;
  // The check comes before the step, so pop-ups shown directly by the call are caught too. Sixty
  // frames of 1/100 s also end before the one-second hide of world-space pop-ups.
  for (int frame = 0; frame < 60; ++frame) {
    // Checked in the frame each one appears: the members jostle afterwards.
    for (size_t i = 0; i < seen.size(); ++i) {
      engine::SceneObject* p = w.popups->cashGainObjects[i].get();
      if (seen[i] || !p->activeSelf()) continue;
      seen[i] = true;
      ++shown;
      EXPECT_EQ(w.popups->cashGainTexts[i].get()->text, "5");
      const Vector3 at = p->transform().position();
      // Any member may be the match, since the test does not fix which survivors are picked.
      bool overAMember = false;
      for (auto& agent : w.crowd->SpawnedAgents())
        overAMember |= glm::length(agent.get()->transform().position() + Vector3(0, w.reward->popupHeight, 0) - at) < 1e-4f;
      EXPECT_TRUE(overAMember) << at.x << " " << at.y << " " << at.z;
    }
    w.combat.Step();
  }
  EXPECT_EQ(shown, 3) << "maxPopups of the seven";
  EXPECT_TRUE(w.amounts.empty()) << "pop-ups pay nothing";
}

}  // namespace
