/*
 * Produces repeatable random numbers from four 64-bit words of state. Seed fills the state and
 * NextU64 advances it; the other draws build on NextU64, so results depend on the order of calls
 * as well as on the seed.
 */
#include "engine/core/Random.h"

namespace engine {
namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(std::uint64_t seed) {
  std::uint64_t x = seed;
  // SplitMix advances x by reference, so the words differ and even seed 0 avoids the all-zero
  // state, which xoshiro can't leave.
  for (auto& s : s_) s = SplitMix(x);
}

// xoshiro256**
std::uint64_t Random::NextU64() {
  const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

float Random::Value() {
  // 24 random bits over [0, 2^24] so both ends are reachable.
  return static_cast<float>(NextU64() % ((1ULL << 24) + 1)) / static_cast<float>(1ULL << 24);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int maxExclusive) {
  // Prevents a modulo by zero, and leaves the sequence unadvanced.
  if (maxExclusive <= min) return min;
  // Widened before subtracting: -2000000000 to 2000000000 spans 4000000000, too much for an int.
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
  return static_cast<int>(min + static_cast<std::int64_t>(NextU64() % span));
}

}  // namespace engine
