#pragma once
// Reads a frame's primary pointer as one short string, so tests can list frames in a table.
#include <string>

#include "engine/input/Input.h"

namespace input_test {

// "down", "up" and "held" in that order, those that hold this frame; "" for none.
inline std::string Edges(const engine::Input& in) {
  std::string s;
  const auto add = [&](bool on, const char* word) {
    if (!on) return;
    if (!s.empty()) s += ' ';
    s += word;
  };
  add(in.GetPointerDown(), "down");
  add(in.GetPointerUp(), "up");
  add(in.GetPointer(), "held");
  return s;
}

}  // namespace input_test
