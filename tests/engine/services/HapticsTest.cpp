#include <gtest/gtest.h>

#include "engine/services/Haptics.h"
#include "tests/support/TestWorld.h"

TEST(Haptics, SwitchSwallowsPulsesAndDesktopLogsThem) {
  testing_support::TestWorld w;
  engine::LogCapture log;
  engine::Haptics& h = engine::Haptics::Of(w.engine());
  EXPECT_EQ(&h, &engine::Haptics::Of(w.engine()));
  h.LightImpact();
  h.set_enabled(false);
  h.LightImpact();
  EXPECT_EQ(h.pulses(), 1u);
  EXPECT_EQ(log.Count("haptic: light impact"), 1u);
}
