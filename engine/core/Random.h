#pragma once
// The engine's shared uniform generator, seedable for reproducible runs (--seed). Its output is
// the same on every platform and standard library: it does not use <random>'s distributions.
#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0x7472686f6e67ULL) { Seed(seed); }
  void Seed(std::uint64_t seed);

  std::uint64_t NextU64();
  // [0, 1]
  float Value();
  // [min, max], inclusive, for floats.
  float Range(float min, float max);
  // [min, max), for ints; returns min when max <= min.
  int Range(int min, int maxExclusive);

 private:
  std::uint64_t s_[4] = {};
};

}  // namespace engine
