// Cooldown timers count real frame time from StartCooldown until EndCooldown.
#include <gtest/gtest.h>

#include "game/flow/CooldownTimers.h"
#include "tests/support/GameWorld.h"

using testing_support::GameWorld;

TEST(CooldownTimers, CountUnscaledTimeUntilEnded) {
  GameWorld w(1.f / 16);
  w.Step();
  auto* timer = w.Create("Timer")->AddComponent<CooldownLevelManager>();
  timer->EndCooldown();  // not counting: nothing happens
  timer->StartCooldown();
  EXPECT_FLOAT_EQ(timer->timeSpend, 1.f / 16) << "the first addition is the current frame's";
  w.engine().time().timeScale = 0;
  w.Step(3);
  EXPECT_FLOAT_EQ(timer->timeSpend, 4.f / 16) << "real time keeps running under time scale 0";

  timer->StartCooldown();  // a second start: reset, and two routines now count
  EXPECT_FLOAT_EQ(timer->timeSpend, 1.f / 16);
  w.Step(2);
  EXPECT_FLOAT_EQ(timer->timeSpend, 5.f / 16);
  timer->EndCooldown();
  w.Step(2);
  EXPECT_FLOAT_EQ(timer->timeSpend, 5.f / 16) << "both stopped; the counter keeps its value";

  auto* other = w.Create("Other")->AddComponent<CoolDownEvent>();
  other->StartCooldown();
  other->gameObject().SetActive(false);
  w.Step();
  EXPECT_FLOAT_EQ(other->timeSpend, 1.f / 16) << "deactivation stops the count";
}
