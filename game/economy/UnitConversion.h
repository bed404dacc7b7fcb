#pragma once
// Money and time texts: amounts with a unit suffix ("1.5K", "20M", "340HH"), optionally after a
// dollar sign, durations ("0.2s") and rates ("3.1/s"), all rounded to one decimal; and a suffix
// back to its multiplier.
//
//   popupText = UnitConversion::CashUnit(1500, false);           // "1.5K"
//   UnitConversion::ReturnNumberFromUnit("M", 2.5f);              // 2500000
//
// Every operation writes into one shared StringFast and copies out only the finished text, so
// formatting makes no intermediate strings (texts of up to 15 characters fit in the string itself
// and allocate nothing at all). Main thread only: the buffer and `unit` are shared, and a result
// must be taken before the next call.
#include <climits>
#include <memory>
#include <string>
#include <string_view>

// A growable character buffer with its own float-to-text conversion. It holds ASCII text as
// 8-bit chars (the texts it makes are digits, signs, points and unit letters).
class StringFast {
 public:
  // A buffer of that many characters, empty. A negative capacity is an error.
  explicit StringFast(int initialCapacity);

  // Empties the buffer (its storage stays).
  StringFast& Clear();
  StringFast& Append(std::string_view value);
  // A missing (null) text is an error (std::invalid_argument); nothing is appended.
  StringFast& Append(const char* value);
  // The number with at most seven significant digits below 10^6 and as a whole number from 10^6
  // up: 1.5 -> "1.5", 0.05 -> "0.05", 123.456789 -> "123.4568", 1234567.8 -> "1234568". Not a
  // number gives "NaN", infinities "Infinity" and "-Infinity".
  StringFast& Append(float valueF);
  // The text in the buffer; made again only after the buffer changed. Valid until the next
  // change of the buffer.
  const std::string& ToString();
  // Grows the buffer when nbCharsToAdd more characters would not fit: to the larger of
  // capacity + nbCharsToAdd and twice the capacity, keeping the content.
  void ReallocateIFN(int nbCharsToAdd);

  int capacity() const { return m_charsCapacity; }
  int length() const { return m_bufferPos; }

  // Room Append(float) makes before writing a number below 10^-20 or from 2^63 up: the longest
  // text a float can give (the smallest subnormal, "-0." and 44 zeros before its seven digits).
  // Every other number fits in 32.
  static constexpr int kFloatRoom = 64;

 private:
  std::string m_stringGenerated;
  bool m_isStringGenerated = false;
  std::unique_ptr<char[]> m_buffer;
  int m_bufferPos = 0;
  int m_charsCapacity = 0;
  int m_valueControlInt = INT_MIN;  // kept with the buffer's layout; nothing reads it
};

class UnitConversion {
 public:
  // ["$"] + the amount in the largest unit whose threshold it reaches, rounded to one decimal,
  // + the unit's suffix. The unit is chosen before rounding: 999999 gives "1000K".
  static std::string CashUnit(float playerCash, bool displayDollardSymbol);
  static std::string CashUnitWithoutDollars(float playerCash) { return CashUnit(playerCash, false); }
  // The value rounded to one decimal, followed by "s", by "/s", or alone.
  static std::string ToSeconds(float value);
  static std::string ToSecondsWithRatio(float value);
  static std::string RoundAndString(float value);
  // `number` times the divisor of the unit suffix ("K" to "HH", exact case); the empty unit gives
  // `number` as it is; any other text, or none (null), logs "Unit string syntaxe don't
  // correspond" and gives `number` as it is.
  static float ReturnNumberFromUnit(std::string_view unit, float number);
  static float ReturnNumberFromUnit(const char* unit, float number);

  // The shared buffer, of capacity 32 when first used.
  static StringFast& stringFast();
  // The suffix the latest CashUnit chose ("" below 1000).
  static inline std::string unit;
  // Not used by any operation.
  static inline std::string cashstring;

  // The value widened to a double, rounded to one decimal with halves to the even neighbour
  // (magnitudes from 10^16 up are left as they are), narrowed back to a float.
  static float RoundToOneDecimal(float value);

 private:
  static std::string Finish(float value, std::string_view suffix);
};
