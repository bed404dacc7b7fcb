#pragma once
// Conditions of automatic transitions: a comparison of an observed value asset with a fixed value
// or with a second asset.
//
// Compare() reads -1 when an operand is missing (no m_Data; or no m_ComparedData while
// m_compareLocal is off), so a Less condition with a gap holds and Greater or Equals does not.
// Orders: bool false before true; float numeric with not-a-number below every number and equal to
// itself; strings by CompareText (TextCollation.h).
#include <cmath>
#include <string>

#include "game/framework/ScriptableData.h"
#include "game/framework/TextCollation.h"

class IStateMachineTransitionCompare {
 public:
  virtual ~IStateMachineTransitionCompare() = default;
  virtual bool Value() const = 0;
  virtual void Initialize() = 0;
};

template <typename... T>
class ConditionData;

template <>
class ConditionData<> : public IStateMachineTransitionCompare {
 public:
  enum class Comparison : int { Greater = 0, Less = 1, Equals = 2, NotEqual = 3 };

  // Applies a comparison to a Compare() result; a value outside the four yields false.
  static bool Test(Comparison c, int compare) {
    switch (c) {
      case Comparison::Greater: return compare > 0;
      case Comparison::Less: return compare < 0;
      case Comparison::Equals: return compare == 0;
      case Comparison::NotEqual: return compare != 0;
    }
    return false;
  }
};

// The order of each condition value type: negative, zero or positive.
inline int CompareOrdered(bool a, bool b) { return static_cast<int>(a) - static_cast<int>(b); }
inline int CompareOrdered(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }
inline int CompareOrdered(float a, float b) {
  const bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na && nb ? 0 : (na ? -1 : 1);
  return a < b ? -1 : (a > b ? 1 : 0);
}
inline int CompareOrdered(const std::string& a, const std::string& b) { return CompareText(a, b); }

template <typename TD, typename T>
class ConditionData<TD, T> : public ConditionData<> {
 public:
  TD* m_Data = nullptr;             // the observed value (left operand)
  bool m_compareLocal = false;      // compare with m_ComparedLocal instead of m_ComparedData
  T m_ComparedLocal{};
  TD* m_ComparedData = nullptr;
  Comparison m_comparison = Comparison::Greater;

  int Compare() const {
    if (!m_Data) return -1;
    const T left = m_Data->Value();
    if (m_compareLocal) return CompareOrdered(left, m_ComparedLocal);
    if (m_ComparedData) return CompareOrdered(left, m_ComparedData->Value());
    return -1;
  }
  bool Value() const override { return Test(m_comparison, Compare()); }
  void Initialize() override {}
};

class BoolConditionData : public ConditionData<BoolScriptableData, bool> {};
class FloatConditionData : public ConditionData<FloatScriptableData, float> {};
class IntConditionData : public ConditionData<IntScriptableData, int> {};
class StringConditionData : public ConditionData<StringScriptableData, std::string> {};
