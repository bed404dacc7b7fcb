// Money and time texts: every amount, duration and suffix case in one table; the float-to-text
// conversion and the shared buffer on their own.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <variant>

#include "engine/core/Log.h"
#include "game/economy/UnitConversion.h"

namespace {

// Checks the conversions between numbers and short texts against literal expected results. One
// table drives the unit functions: the kind of input a row holds selects the function to call, and
// the text, the number and the logged error are then compared for every row alike. A separate test
// covers the suffix that stays behind in a static after a call. The StringFast tests need no table
// of units: they build small buffers and check number formatting, growth, text rebuilt after
// changes, and rejected arguments.
constexpr const char* kUnitError = "Unit string syntaxe don't correspond";

struct Cash {
  float amount;
  bool dollar;
};
struct Seconds {
  float value;
};
struct Ratio {
  float value;
};
struct Parse {
  const char* unit;  // null: no string at all
  float number;
};

// The alternative held in input decides which function runs. The result fields that do not belong
// to it keep their defaults, and the loop expects those defaults too, so a row states just what
// matters to it.
struct Row {
  std::variant<Cash, Seconds, Ratio, Parse> input;
  std::string text;      // the text made (cash, seconds, ratio)
  float number = 0;      // the number given back (parse)
  bool logsError = false;
};

TEST(UnitConversion, EveryAmountDurationAndSuffixCase) {
  // A cash amount is divided by its unit, rounded to one decimal, and loses a trailing zero:
  // 123456789 is 123.456789 million, so "123.5M". As the unit is not chosen again after rounding,
  // 999999 becomes 999.999 thousand and then "1000K".
  const Row rows[] = {
      {Cash{0, false}, "0"},
      {Cash{950, false}, "950"},
      {Cash{999.4f, false}, "999.4"},
      {Cash{999.95f, false}, "1000"},  // the unit is chosen before rounding
      {Cash{1000, false}, "1K"},
      {Cash{1050, false}, "1K"},  // 1.05 is stored as slightly less than 1.05
      {Cash{1250, false}, "1.2K"},  // a tie goes to the even digit
      {Cash{1350, false}, "1.4K"},
      {Cash{15300, false}, "15.3K"},
      {Cash{999949.f, false}, "999.9K"},
      {Cash{999999.f, false}, "1000K"},
      {Cash{123456789.f, false}, "123.5M"},
      {Cash{2500000000.f, false}, "2.5B"},
      {Cash{1e15f, false}, "1AA"},
      {Cash{3.4e38f, false}, "340HH"},  // no unit beyond HH
      {Cash{-5000, false}, "-5000"},    // negative amounts keep no suffix
      {Cash{1500, true}, "$1.5K"},
      {Cash{-20, true}, "$-20"},
      {Seconds{0.25f}, "0.2s"},
      {Seconds{59.96f}, "60s"},
      {Seconds{2}, "2s"},
      {Seconds{0.04f}, "0s"},
      {Ratio{3.14159f}, "3.1/s"},
      {Parse{"M", 2.5f}, "", 2500000},
      {Parse{"", 7}, "", 7},
      {Parse{"k", 7}, "", 7, true},  // suffixes are upper case
      {Parse{nullptr, 7}, "", 7, true},
  };
  for (const Row& row : rows) {
    // Created anew for each row, so an error logged by one row is not counted in the next.
    engine::LogCapture log;
    std::string text;
    float number = 0;
    std::string what;
    // get_if gives null when another alternative is held, so exactly one branch runs, and the
    // std::get in the last one cannot throw.
    if (const auto* c = std::get_if<Cash>(&row.input)) {
      text = UnitConversion::CashUnit(c->amount, c->dollar);
      what = "CashUnit(" + std::to_string(c->amount) + (c->dollar ? ", $)" : ")");
    } else if (const auto* s = std::get_if<Seconds>(&row.input)) {
      text = UnitConversion::ToSeconds(s->value);
      what = "ToSeconds(" + std::to_string(s->value) + ")";
    } else if (const auto* r = std::get_if<Ratio>(&row.input)) {
      text = UnitConversion::ToSecondsWithRatio(r->value);
      what = "ToSecondsWithRatio(" + std::to_string(r->value) + ")";
    } else {
      const auto& p = std::get<Parse>(row.input);
      number = UnitConversion::ReturnNumberFromUnit(p.unit, p.number);
      // A null unit is spelled out because building a std::string from a null pointer is
      // undefined.
      what = std::string("ReturnNumberFromUnit(") + (p.unit ? "\"" + std::string(p.unit) + "\"" : "null") + ")";
    }
    EXPECT_EQ(text, row.text) << what;
    EXPECT_EQ(number, row.number) << what;
    EXPECT_EQ(log.Count(kUnitError), row.logsError ? 1u : 0u) << what;
  }
}

// The second call matters most: 12 takes no suffix, and unit must then be empty instead of still
// holding the "B" of the call before.
TEST(UnitConversion, CashUnitRemembersTheSuffixItChose) {
  UnitConversion::CashUnit(2.5e9f, false);
  EXPECT_EQ(UnitConversion::unit, "B");
  UnitConversion::CashUnit(12, true);
  EXPECT_EQ(UnitConversion::unit, "");
}

TEST(StringFast, WritesFloatsWithSevenSignificantDigitsOrAsWholeNumbers) {
  struct Case {
    float value;
    const char* text;
  };
  // The smallest positive float, about 1.4e-45, shows that even extreme values are written out in
  // plain decimals, never with an exponent.
  const float tiny = std::numeric_limits<float>::denorm_min();
  const Case cases[] = {
      {1.5f, "1.5"},
      {2, "2"},
      {0.05f, "0.05"},
      {1234.5f, "1234.5"},
      {123.456789f, "123.4568"},
      {1234567.8f, "1234568"},
      {-0.f, "0"},
      {-2.25f, "-2.25"},
      {1e20f, "100000002004087734272"},  // past 64 bits: the float's exact whole value
      {-tiny, "-0.000000000000000000000000000000000000000000001401298"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {std::numeric_limits<float>::infinity(), "Infinity"},
      {-std::numeric_limits<float>::infinity(), "-Infinity"},
  };
  for (const Case& c : cases) {
    // Four characters are too few for the longer texts, so those rows also pass through the
    // buffer's growth.
    StringFast s(4);
    EXPECT_EQ(s.Append(c.value).ToString(), c.text) << c.value;
  }
}

TEST(StringFast, GrowsByAtLeastDoublingAndKeepsWhatItHolds) {
  StringFast s(4);
  s.Append("abc");
  EXPECT_EQ(s.capacity(), 4);
  s.Append("de");  // 5 > 4: twice the capacity beats 4 + 2
  EXPECT_EQ(s.capacity(), 8);
  s.Append("0123456789");  // 15 > 8: 8 + 10 beats 16
  EXPECT_EQ(s.capacity(), 18);
  EXPECT_EQ(s.ToString(), "abcde0123456789");

  // Doubling a capacity of 0 gives 0 again, so here the other candidate, 0 + 2, has to win.
  StringFast empty(0);
  EXPECT_EQ(empty.Append("xy").ToString(), "xy");
  EXPECT_EQ(empty.capacity(), 2);
}

// ToString is called twice without a change between, then after an Append and after a Clear, so a
// text kept from an earlier call would show up as stale.
TEST(StringFast, ItsTextFollowsEveryChange) {
  StringFast s(8);
  s.Append("ab");
  EXPECT_EQ(s.ToString(), "ab");
  EXPECT_EQ(s.ToString(), "ab");
  s.Append(7.f);
  EXPECT_EQ(s.ToString(), "ab7");
  EXPECT_EQ(s.Clear().Append("z").ToString(), "z");
}

TEST(StringFast, AMissingTextIsAnErrorThatAppendsNothing) {
  StringFast s(8);
  s.Append("ab");
  // The typed variable makes the call pick the overload for texts.
  const char* missing = nullptr;
  EXPECT_THROW(s.Append(missing), std::invalid_argument);
  EXPECT_EQ(s.ToString(), "ab");
  EXPECT_THROW(StringFast(-1), std::invalid_argument);
}

}  // namespace
