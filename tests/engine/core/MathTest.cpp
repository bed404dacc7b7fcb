// Float arithmetic the same on every processor the game runs on.
#include <gtest/gtest.h>

// The build tells the compiler not to fuse a * b + c into one multiply-add: 64-bit ARM has the
// instruction in its base set and x86-64 has not, and the fused form rounds once where the source
// rounds twice, which would let a game on ARM part from the same game on x86-64.
TEST(FloatArithmetic, AMultiplyThenAddRoundsTwiceOnEveryProcessor) {
  volatile float in[2] = {1 + 0x1p-12f, -(1 + 0x1p-11f)};  // volatile: computed at run time
  const float a = in[0], c = in[1];
  // a * a is 1 + 2^-11 + 2^-24 exactly; rounded to float it loses the 2^-24, which fused it keeps.
  EXPECT_EQ(a * a + c, 0.f);
}
