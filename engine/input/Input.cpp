#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

Input::Input() : source_(std::make_unique<ScriptedInput>()) {}
Input::~Input() = default;

void Input::SetSource(std::unique_ptr<InputSource> source) {
  source_ = source ? std::move(source) : std::make_unique<ScriptedInput>();
}

void Input::Poll() {
  if (!now_.pointerHeld) pointerClaimed_ = false;
  before_ = now_;
  source_->Poll(now_);
}

bool Input::Has(const InputSnapshot& s, std::string_view name) {
  return std::find(s.buttonsHeld.begin(), s.buttonsHeld.end(), name) != s.buttonsHeld.end();
}
bool Input::GetButton(std::string_view name) const { return Has(now_, name); }
bool Input::GetButtonDown(std::string_view name) const { return Has(now_, name) && !Has(before_, name); }
bool Input::GetButtonUp(std::string_view name) const { return !Has(now_, name) && Has(before_, name); }

void ScriptedInput::HoldButton(std::string name, bool held) {
  auto& b = state_.buttonsHeld;
  auto it = std::find(b.begin(), b.end(), name);
  if (held && it == b.end()) b.push_back(std::move(name));
  if (!held && it != b.end()) b.erase(it);
}

void ScriptedInput::Poll(InputSnapshot& state) {
  state = state_;
  state.scrollDelta = pendingScroll_;
  pendingScroll_ = 0;
}

}  // namespace engine
