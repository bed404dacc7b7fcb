// The frame pacer's choice of vsync: whole refreshes per frame, or none (the sleep alone paces).
#include <gtest/gtest.h>

#include "app/FramePacer.h"

TEST(FramePacer, SwapsWaitForWholeRefreshesOnlyWhenTheTargetDividesTheDisplayRate) {
  struct Case {
    int refresh, fps, interval;
  };
  const Case cases[] = {
      {60, 60, 1}, {60, 30, 2}, {120, 60, 2}, {144, 48, 3}, {59, 60, 1},  // a 59 Hz panel still takes 60
      {60, 45, 0}, {75, 30, 0},                                           // 1.33 and 2.5 refreshes a frame
      {60, 120, 0}, {0, 60, 0}, {60, 0, 0}, {60, -1, 0},                  // faster than the display, unknown, unpaced
  };
  for (const Case& c : cases) EXPECT_EQ(SwapIntervalFor(c.refresh, c.fps), c.interval) << c.refresh << " Hz, " << c.fps;
}
