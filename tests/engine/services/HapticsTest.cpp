/*
 * Checks that the engine hands out one shared haptics service, and that a pulse asked for while
 * disabled is neither counted nor logged.
 */
#include <gtest/gtest.h>

#include "engine/services/Haptics.h"
#include "tests/support/TestWorld.h"

TEST(Haptics, SwitchSwallowsPulsesAndDesktopLogsThem) {
  testing_support::TestWorld w;
  engine::LogCapture log;
  engine::Haptics& h = w.engine().Get<engine::Haptics>();
  EXPECT_EQ(&h, &w.engine().Get<engine::Haptics>());
  h.LightImpact();
  h.SetEnabled(false);
  h.LightImpact();
  EXPECT_EQ(h.pulses(), 1u);
  EXPECT_EQ(log.Count("haptic: light impact"), 1u);
}
