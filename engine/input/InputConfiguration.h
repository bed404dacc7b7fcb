#pragma once
// Which keys and mouse buttons stand behind each virtual button: content's "InputConfiguration"
// asset (content/assets/input/Input.json), read by the SDL input source. Keys use SDL's key names
// ("Left Ctrl", "Escape", "Return", "A", "F1", "`"), mouse buttons "Left", "Middle", "Right",
// "X1" and "X2". The left button is also the primary pointer: bound to a virtual button it does
// both.
#include <string>
#include <vector>

#include "engine/core/DataAsset.h"

namespace engine {

struct VirtualButton {
  std::string name;
  std::vector<std::string> keys;
  std::vector<std::string> mouseButtons;
};

class InputConfiguration : public DataAsset {
 public:
  std::vector<VirtualButton> buttons;
};

}  // namespace engine
