// The wallet: the amount restored at creation, shown and stored on every change, the counter's
// punch, the end of its subscription, the held ends of the range, and an amount that survives the
// process being killed at any moment.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/game/economy/EconomyWorld.h"
#include "tests/support/KilledProcess.h"

using economy_test::EconomyWorld;
using economy_test::kMoneyKey;
using economy_test::LabelOf;
using economy_test::ScaleOf;

namespace {

// The label's smallest and largest scale over `seconds`, and where it ends.
struct Swing {
  // All three start at the rest scale, so a label that never moves reports exactly 1 for each.
  float low = 1, high = 1, last = 1;
};
// Steps the world frame by frame and samples the scale after each step. The extremes are those
// seen at frame ends, which is why the tests compare peaks with a tolerance of 0.03.
Swing Watch(EconomyWorld& w, WalletManager& wallet, double seconds) {
  Swing s;
  const double end = w.engine().time().time + seconds;
  // The small margin absorbs rounding in the summed frame times; without it a clock that lands
  // just short of the end would cost one more frame.
  while (w.engine().time().time < end - 1e-9) {
    w.world.Step();
    s.last = ScaleOf(wallet);
    s.low = std::min(s.low, s.last);
    s.high = std::max(s.high, s.last);
  }
  return s;
}

TEST(Wallet, FirstLaunchShowsZeroWithoutAPunchAndStoresIt) {
  EconomyWorld w;
  WalletManager* wallet = w.MakeWallet();
  EXPECT_EQ(LabelOf(*wallet).text(), "0");
  EXPECT_EQ(wallet->StoreKey(), kMoneyKey);
  EXPECT_TRUE(w.store().HasKey(kMoneyKey));
  // The default of -1 tells a stored 0 from a missing entry.
  EXPECT_EQ(w.store().GetInt(kMoneyKey, -1), 0);
  const Swing s = Watch(w, *wallet, 0.3);
  EXPECT_EQ(s.low, 1.f);
  EXPECT_EQ(s.high, 1.f);
}

TEST(Wallet, AStoredAmountIsRestoredAndPunchesOnceTheWayItLeftZero) {
  struct Case {
    int stored;
    bool grows;
  };
  for (const Case c : {Case{250, true}, Case{-40, false}}) {
    SCOPED_TRACE(c.stored);
    EconomyWorld w;
    // The amount has to be in the store before the wallet is made, since creation is when it is
    // read.
    w.store().SetInt(kMoneyKey, c.stored);
    WalletManager* wallet = w.MakeWallet();
    EXPECT_EQ(w.money->Value(), c.stored);
    EXPECT_EQ(LabelOf(*wallet).text(), std::to_string(c.stored));
    const Swing s = Watch(w, *wallet, 0.3);
    // The direction follows the step from 0 to the restored amount: 250 is a rise and peaks near
    // 1.4, -40 is a fall and dips to about 0.75.
    if (c.grows) {
      EXPECT_NEAR(s.high, 1.4f, 0.03f);
    } else {
      EXPECT_NEAR(s.low, 0.75f, 0.03f);
    }
    EXPECT_FLOAT_EQ(s.last, 1.f);
  }
}

TEST(Wallet, AddingGrowsTheCounterAndSpendingShrinksItAndBothAreStored) {
  EconomyWorld w;
  w.store().SetInt(kMoneyKey, 100);
  WalletManager* wallet = w.MakeWallet();
  // Lets the punch of the restored 100 run out, so the swings measured below belong to the changes
  // made here.
  Watch(w, *wallet, 0.3);

  wallet->AddMoney(50);
  EXPECT_EQ(LabelOf(*wallet).text(), "150");
  EXPECT_EQ(w.store().GetInt(kMoneyKey), 150);
  Swing s = Watch(w, *wallet, 0.2);
  EXPECT_NEAR(s.high, 1.4f, 0.03f);
  EXPECT_GT(s.low, 0.95f) << "a small return past rest at most";
  EXPECT_FLOAT_EQ(s.last, 1.f) << "settled within 0.2 s";

  wallet->SpendMoney(200);  // no check of the balance
  EXPECT_EQ(LabelOf(*wallet).text(), "-50");
  EXPECT_EQ(w.money->Value(), -50);
  EXPECT_EQ(w.store().GetInt(kMoneyKey), -50);
  s = Watch(w, *wallet, 0.2);
  EXPECT_NEAR(s.low, 0.75f, 0.03f);
  EXPECT_FLOAT_EQ(s.last, 1.f);
}

TEST(Wallet, ASecondChangeWithinThePunchStartsAFreshOne) {
  EconomyWorld w;
  WalletManager* wallet = w.MakeWallet();
  wallet->AddMoney(10);
  // A copy of the handle, because the second change puts a new tween into wallet->tween and the
  // first could no longer be asked about.
  const engine::Tween first = wallet->tween;
  Watch(w, *wallet, 0.05);
  // Makes sure the first punch is well under way; from a label still at rest, the reset to 1 below
  // would prove nothing.
  ASSERT_GT(ScaleOf(*wallet), 1.1f);
  wallet->AddMoney(10);
  EXPECT_EQ(ScaleOf(*wallet), 1.f) << "reset to rest";
  EXPECT_FALSE(first.IsActive()) << "the first punch is killed";
  EXPECT_TRUE(wallet->tween.IsActive());
  const Swing s = Watch(w, *wallet, 0.2);
  EXPECT_NEAR(s.high, 1.4f, 0.03f);
  EXPECT_FLOAT_EQ(s.last, 1.f);
}

TEST(Wallet, SetValueRewritesTheTextAndStoresTheMoneyNotItsArgument) {
  EconomyWorld w;
  w.store().SetInt(kMoneyKey, 150);
  WalletManager* wallet = w.MakeWallet();
  Watch(w, *wallet, 0.3);

  LabelOf(*wallet).SetText("scribbled");
  // Changes the store behind the wallet's back, so finding 150 there afterwards proves a new
  // write.
  w.store().SetInt(kMoneyKey, 7);
  wallet->SetValue(150);
  EXPECT_EQ(LabelOf(*wallet).text(), "150");
  EXPECT_FALSE(wallet->tween.IsActive()) << "the amount shown already: no punch";
  EXPECT_EQ(w.store().GetInt(kMoneyKey), 150) << "stored again";

  // The argument reaches the label alone: the money still holds 150, and that is what gets stored.
  wallet->SetValue(999);
  EXPECT_EQ(LabelOf(*wallet).text(), "999");
  EXPECT_EQ(w.store().GetInt(kMoneyKey), 150) << "the money's own amount is what is kept";
}

TEST(Wallet, AChangeMadeStraightOnTheMoneyIsShownAndStored) {
  EconomyWorld w;
  WalletManager* wallet = w.MakeWallet();
  // Bypasses the wallet's own methods, so the label, the store and the punch can react just
  // through the subscription to the money's changes.
  w.money->SetValue(42);
  EXPECT_EQ(LabelOf(*wallet).text(), "42");
  EXPECT_EQ(w.store().GetInt(kMoneyKey), 42);
  EXPECT_TRUE(wallet->tween.IsActive());
}

TEST(Wallet, ADestroyedWalletHearsNothingAndTheNextOneRestoresTheStoredAmount) {
  EconomyWorld w;
  WalletManager* wallet = w.MakeWallet();
  wallet->AddMoney(42);
  // Compared as a difference, so the test does not depend on how many other handlers listen under
  // this name.
  const size_t listening = EventProvider<int>::HandlerCount("Money");
  w.engine().Destroy(&wallet->gameObject());
  w.world.Step();
  EXPECT_EQ(EventProvider<int>::HandlerCount("Money"), listening - 1);
  w.money->SetValue(5);  // nobody shows or stores it
  EXPECT_EQ(w.store().GetInt(kMoneyKey), 42);

  // At this point the money holds 5 and the store 42. The new wallet takes the stored amount and
  // overwrites the money's.
  WalletManager* next = w.MakeWallet("Wallet2");
  EXPECT_EQ(w.money->Value(), 42);
  EXPECT_EQ(LabelOf(*next).text(), "42");
  EXPECT_EQ(&WalletManager::Instance(), next);

  w.store().DeleteAll();  // the developer reset
  w.engine().Destroy(&next->gameObject());
  w.world.Step();
  EXPECT_EQ(LabelOf(*w.MakeWallet("Wallet3")).text(), "0");
}

// Signed overflow is undefined in C++, so the sum has to be limited before it is stored in an int.
// For example, 0 - INT_MIN is 2147483648, one above INT_MAX, and is held at INT_MAX; -5 - INT_MAX
// lies 4 below INT_MIN and is held there.
TEST(Wallet, AmountsAreHeldAtTheEndsOfTheRangeInsteadOfWrapping) {
  struct Case {
    int start;
    bool add;
    int count;
    int expected;
  };
  const Case cases[] = {
      {INT_MAX, true, 1, INT_MAX},
      {INT_MAX - 5, true, 10, INT_MAX},
      {INT_MIN, false, 1, INT_MIN},
      {-5, false, INT_MAX, INT_MIN},
      {0, false, INT_MIN, INT_MAX},
      {10, true, -25, -15},  // no check of the sign
      {INT_MAX, false, 1, INT_MAX - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} {} {}", c.start, c.add ? "+" : "-", c.count));
    EconomyWorld w;
    w.store().SetInt(kMoneyKey, c.start);
    WalletManager* wallet = w.MakeWallet();
    c.add ? wallet->AddMoney(c.count) : wallet->SpendMoney(c.count);
    EXPECT_EQ(w.money->Value(), c.expected);
    EXPECT_EQ(w.store().GetInt(kMoneyKey), c.expected);
    EXPECT_EQ(LabelOf(*wallet).text(), std::to_string(c.expected));
  }
}

TEST(Wallet, WithoutMoneyDataItSaysSoAndKeepsNothing) {
  EconomyWorld w;
  // Has to exist before the component is added, because the message is logged during AddComponent.
  engine::LogCapture log;
  engine::SceneObject* o = w.world.Create("Bare");
  WalletManager* wallet = o->AddComponent<WalletManager>();
  EXPECT_TRUE(log.Contains("has no moneyData")) << "made by Instance() or content without the asset";
  wallet->AddMoney(5);
  wallet->SetValue(3);
  EXPECT_FALSE(w.store().HasKey(kMoneyKey));
}

// ---------------------------------------------------------------------------------------------
// Killed at any moment

TEST(Wallet, AKillNeverLosesAShownAmountNorAddsOneTwice) {
  const std::filesystem::path dir = std::filesystem::path(THRONG_BUILD_DIR) / "wallet-crash-test";
  // Removes what an earlier run left behind, so the first round really starts from the 0 that
  // stored begins with.
  std::filesystem::remove_all(dir);
  int stored = 0;
  // The rounds share one directory, so each writer must start from the amount the previous round
  // found. The count passed along grows from 41 to 71 to 101, so the kill does not fall at the
  // same point each time.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(fmt::format("round {}", round));
    // First "start N", the amount restored, then each amount the counter showed.
    const std::vector<std::string> lines =
        testing_support::RunAndKillAfter(THRONG_WALLET_WRITER, {dir.string()}, static_cast<size_t>(41 + 30 * round));
    // With the start line alone, atoi below would read "start N" as 0 and compare against an
    // amount never shown.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], fmt::format("start {}", stored)) << "restored exactly, nothing paid again";
    const int lastShown = std::atoi(lines.back().c_str());

    // Opened within the round, so the test's own hold on the store ends before the next writer
    // opens the directory.
    auto opened = engine::SettingsStore::Open(dir);
    ASSERT_TRUE(opened) << opened.error();
    stored = opened.value()->GetInt(kMoneyKey, -1);
    // Every shown amount was stored before it was shown; at most the payment being made when
    // the kill came is there beyond it, and only whole.
    EXPECT_TRUE(stored == lastShown || stored == lastShown + 7) << stored << " after showing " << lastShown;
    // Every payment is 7 and the first round starts at 0, so a remainder would mean a partly
    // written amount. A missing entry, read as -1, fails here too.
    EXPECT_EQ(stored % 7, 0);
  }
}

}  // namespace
