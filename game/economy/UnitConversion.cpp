/*
 * Turns floats into short display texts, and unit suffixes back into multipliers. CashUnit picks a
 * unit from the table, divides by its threshold, rounds to one decimal and appends number and
 * suffix to a shared StringFast; Finish does the same without a unit for the other texts. Each
 * text starts with Clear and ends with ToString, which returns a cached string that Clear and
 * Append mark as stale.
 */
#include "game/economy/UnitConversion.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "engine/core/Log.h"

namespace {

// Halves go to the even neighbour, whatever the floating-point environment's rounding mode.
double RoundHalfEven(double x) {
  // Rounds the magnitude and puts the sign back, so both signs behave alike: 2.5 gives 2, 3.5
  // gives 4 and -2.5 gives -2.
  const double magnitude = std::abs(x);
  double whole = std::floor(magnitude);
  const double rest = magnitude - whole;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2) != 0)) whole += 1;
  return std::copysign(whole, x);
}

struct Unit {
  const char* suffix;
  float threshold;  // also the divisor; the float nearest the power of ten
};
// Must stay in ascending order: CashUnit stops at the first threshold the amount does not reach.
constexpr Unit kUnits[] = {
    {"K", 1e3f},   {"M", 1e6f},   {"B", 1e9f},   {"T", 1e12f},  {"AA", 1e15f}, {"BB", 1e18f},
    {"CC", 1e21f}, {"DD", 1e24f}, {"EE", 1e27f}, {"FF", 1e30f}, {"GG", 1e33f}, {"HH", 1e36f},
};

// 2^63: from here on a whole number no longer fits the 64-bit integer the digits are made from.
constexpr double kInt64Limit = 9223372036854775808.0;

}  // namespace

// ---------------------------------------------------------------------------------------------
// StringFast

StringFast::StringFast(int initialCapacity) {
  if (initialCapacity < 0) throw std::invalid_argument(fmt::format("StringFast capacity {} is below 0", initialCapacity));
  m_buffer = std::make_unique<char[]>(static_cast<size_t>(initialCapacity));
  m_charsCapacity = initialCapacity;
}

StringFast& StringFast::Clear() {
  m_bufferPos = 0;
  m_isStringGenerated = false;
  return *this;
}

void StringFast::ReallocateIFN(int nbCharsToAdd) {
  // Summed in 64 bits, so a large request cannot overflow int before the comparison.
  if (static_cast<std::int64_t>(m_bufferPos) + nbCharsToAdd <= m_charsCapacity) return;
  // From a capacity of 32, 10 more characters give 64 and 40 more give 72. Adding to the capacity
  // instead of the length is enough, since the length never exceeds it.
  const std::int64_t grown = std::max<std::int64_t>(static_cast<std::int64_t>(m_charsCapacity) + nbCharsToAdd,
                                                    2 * static_cast<std::int64_t>(m_charsCapacity));
  if (grown > std::numeric_limits<int>::max()) throw std::length_error("StringFast cannot grow past 2^31 - 1 characters");
  auto bigger = std::make_unique<char[]>(static_cast<size_t>(grown));
  std::memcpy(bigger.get(), m_buffer.get(), static_cast<size_t>(m_charsCapacity));
  // Replaced only after the copy, so a failed allocation above leaves the old content in place.
  m_buffer = std::move(bigger);
  m_charsCapacity = static_cast<int>(grown);
}

StringFast& StringFast::Append(std::string_view value) {
  // Checked before the cast to int, which could turn a huge size into a small or negative one.
  if (value.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
    throw std::length_error("StringFast cannot hold a text that long");
  ReallocateIFN(static_cast<int>(value.size()));
  std::memcpy(m_buffer.get() + m_bufferPos, value.data(), value.size());
  m_bufferPos += static_cast<int>(value.size());
  m_isStringGenerated = false;
  return *this;
}

StringFast& StringFast::Append(const char* value) {
  if (!value) throw std::invalid_argument("StringFast.Append: the text is missing (null)");
  return Append(std::string_view(value));
}

StringFast& StringFast::Append(float valueF) {
  m_isStringGenerated = false;
  // 32 characters hold every number from 10^-20 to 2^63; the rest need the longest room.
  const float absolute = std::abs(valueF);
  // All the room is made here, because the digits are written through a raw pointer with no
  // further check, and growing after `out` is taken would leave it dangling.
  ReallocateIFN(absolute != 0 && (absolute < 1e-20f || absolute >= 9.2e18f) ? kFloatRoom : 32);
  // Zero has to leave before the scaling loop, which would multiply it by ten for ever. Negative
  // zero compares equal and also gives "0".
  if (valueF == 0) return Append(std::string_view("0"));
  if (std::isnan(valueF)) return Append(std::string_view("NaN"));
  if (std::isinf(valueF)) return Append(std::string_view(valueF > 0 ? "Infinity" : "-Infinity"));

  char* const out = m_buffer.get();
  double magnitude = valueF;
  if (magnitude < 0) {
    out[m_bufferPos++] = '-';
    magnitude = -magnitude;
  }
  // Scale up to at least seven digits before the point, counting the places moved.
  int d = 0;
  // 1.5 becomes 1500000 with d = 6, while 1234567.8 is large enough already and keeps d = 0.
  while (magnitude < 1000000.0) {
    magnitude *= 10;
    ++d;
  }
  if (magnitude >= kInt64Limit) {
    // Only whole numbers get here (d is 0, and doubles this large have no fraction).
    const auto end = fmt::format_to(out + m_bufferPos, "{:.0f}", magnitude);
    m_bufferPos = static_cast<int>(end - out);
    return *this;
  }
  auto n = static_cast<std::uint64_t>(RoundHalfEven(magnitude));
  // Digits from the least significant one, backwards, then reversed in place.
  const int first = m_bufferPos;
  bool fraction = false;
  // Takes the d places after the point, dropping zeros until the first other digit. For 0.05, n is
  // 5000000 and d is 8: six zeros are dropped, then 5 and 0 are written.
  for (int i = 0; i < d; ++i) {
    const int digit = static_cast<int>(n % 10);
    n /= 10;
    if (digit != 0 || fraction) {
      out[m_bufferPos++] = static_cast<char>('0' + digit);
      fraction = true;
    }
  }
  if (fraction) out[m_bufferPos++] = '.';
  // Runs at least once, so a number below 1 still gets its 0 before the point: 0.05 stands here as
  // "50.0" and is reversed to "0.05".
  do {
    out[m_bufferPos++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  // `first` lies after any minus sign, so the sign keeps its place.
  std::reverse(out + first, out + m_bufferPos);
  return *this;
}

const std::string& StringFast::ToString() {
  if (!m_isStringGenerated) {
    // The length is passed because the buffer has no terminating zero.
    m_stringGenerated.assign(m_buffer.get(), static_cast<size_t>(m_bufferPos));  // reuses its storage
    m_isStringGenerated = true;
  }
  return m_stringGenerated;
}

// ---------------------------------------------------------------------------------------------
// UnitConversion

StringFast& UnitConversion::stringFast() {
  // Built on the first call, so it does not depend on the order in which static objects of other
  // files are initialised.
  static StringFast buffer(32);
  return buffer;
}

float UnitConversion::RoundToOneDecimal(float value) {
  double v = value;
  // 1.25 becomes 12.5, rounds to 12 and gives 1.2. NaN and the infinities fail the comparison and
  // pass through unchanged.
  if (std::abs(v) < 1e16) v = RoundHalfEven(v * 10) / 10;
  return static_cast<float>(v);
}

std::string UnitConversion::CashUnit(float playerCash, bool displayDollardSymbol) {
  unit.clear();
  float divisor = 1;
  for (const Unit& u : kUnits) {
    // The negated test also stops on NaN, leaving the unit empty and the divisor 1. A negative
    // amount reaches no threshold, so -1500 is written as "-1500".
    if (!(playerCash >= u.threshold)) break;
    unit = u.suffix;
    divisor = u.threshold;
  }
  const float q = playerCash / divisor;
  StringFast& s = stringFast();
  s.Clear();
  if (displayDollardSymbol) s.Append(std::string_view("$"));
  s.Append(RoundToOneDecimal(q));
  s.Append(std::string_view(unit));
  return s.ToString();
}

std::string UnitConversion::Finish(float value, std::string_view suffix) {
  StringFast& s = stringFast();
  s.Clear();
  s.Append(RoundToOneDecimal(value));
  s.Append(suffix);
  return s.ToString();
}

std::string UnitConversion::ToSeconds(float value) { return Finish(value, "s"); }
std::string UnitConversion::ToSecondsWithRatio(float value) { return Finish(value, "/s"); }
std::string UnitConversion::RoundAndString(float value) { return Finish(value, ""); }

float UnitConversion::ReturnNumberFromUnit(std::string_view unitText, float number) {
  for (const Unit& u : kUnits)
    if (unitText == u.suffix) return number * u.threshold;
  if (unitText.empty()) return number;
  engine::Log::Error("Unit string syntaxe don't correspond");
  return number;
}

float UnitConversion::ReturnNumberFromUnit(const char* unitText, float number) {
  // Tested here because building a string_view from a null pointer is undefined.
  if (!unitText) {
    engine::Log::Error("Unit string syntaxe don't correspond");
    return number;
  }
  return ReturnNumberFromUnit(std::string_view(unitText), number);
}
