#pragma once
// Interface texts kept in step with data: a label showing a settings-store value between a prefix
// and a suffix, and a helper that writes any value into a label through a format.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class TypeRegistry;
namespace ui {
class Text;
}
}  // namespace engine

// A float as the general format of a 32-bit float writes it: at most 7 significant digits, no
// trailing zeros, exponent form ("1E+07", "1E-05") from 10^7 up and below 10^-4; "NaN",
// "Infinity", "-Infinity". The decimal separator is always '.'.
std::string FormatGeneralFloat(float value);

namespace Vorlance::Scripts::UI_Scripts {

class LinkTextWithStoredValue : public engine::Component {
 public:
  enum class Type { Int = 0, Float = 1, String = 2 };

  Type type = Type::Int;
  std::string before;
  std::string storedValueName;  // the settings-store key
  std::string after;
  bool updateInUpdate = false;
  bool plusOne = false;  // Int only: shows a 0-based counter as 1-based

  // Reads the key (absent: 0 or the empty text) and sets the label to before + value + after.
  void UpdateText();

  void OnCreate();
  void OnEnable() { UpdateText(); }
  void OnUpdate() {
    if (updateInUpdate) UpdateText();
  }

 private:
  engine::Ref<engine::ui::Text> _gui;
};

}  // namespace Vorlance::Scripts::UI_Scripts

// Writes a value into the label on its own object through `format`, whose {0} (or {}) stands for
// the value; after a colon a placeholder may say how to write it ("{0:.2f}", "{0:>6}").
class TextHelper : public engine::Component {
 public:
  std::string format = "{0}";

  void SetText(bool o);
  void SetText(int o);
  void SetText(float o);
  void SetText(const std::string& o);

 private:
  template <typename T>
  void Write(const T& o);
};

