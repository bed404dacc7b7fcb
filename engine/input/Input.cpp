/*
 * Turns what the current source reports into per-frame input with press and release edges. Poll
 * keeps the previous snapshot and compares it with the new one, so it must run once per frame
 * before the queries. ScriptedInput replays queued gestures and held buttons through the same
 * path.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cstddef>

namespace engine {

Input::Input() : source_(std::make_unique<ScriptedInput>()) {}
Input::~Input() = default;

void Input::SetSource(std::unique_ptr<InputSource> source) {
  // A null source is replaced by an empty script, so Poll can use source_ without a check.
  source_ = source ? std::move(source) : std::make_unique<ScriptedInput>();
}

void Input::Poll() {
  before_ = now_;
  now_.pointerWentDown = now_.pointerWentUp = false;
  source_->Poll(now_);
  // A source that reports only the held state (a key standing in for a finger) still gives edges.
  if (now_.pointerHeld && !before_.pointerHeld) now_.pointerWentDown = true;
  if (!now_.pointerHeld && before_.pointerHeld) now_.pointerWentUp = true;
  // A claim lasts through its press's release frame; a new press starts unclaimed.
  if (!before_.pointerHeld || now_.pointerWentDown) pointerClaimed_ = false;
}

bool PressPointer(InputSnapshot& state) {
  if (state.pointerHeld) return true;
  // A press after a release in the same frame is refused, so the caller can retry it next frame.
  if (state.pointerWentUp) return false;
  state.pointerHeld = state.pointerWentDown = true;
  return true;
}

void ReleasePointer(InputSnapshot& state) {
  if (!state.pointerHeld) return;
  state.pointerHeld = false;
  state.pointerWentUp = true;
}

bool Input::Has(const InputSnapshot& s, std::string_view name) {
  return std::find(s.buttonsHeld.begin(), s.buttonsHeld.end(), name) != s.buttonsHeld.end();
}
bool Input::GetButton(std::string_view name) const { return Has(now_, name); }
bool Input::GetButtonDown(std::string_view name) const { return Has(now_, name) && !Has(before_, name); }

void ScriptedInput::HoldButton(std::string name, bool held) {
  auto& b = state_.buttonsHeld;
  auto it = std::find(b.begin(), b.end(), name);
  if (held && it == b.end()) b.push_back(std::move(name));
  if (!held && it != b.end()) b.erase(it);
}

void ScriptedInput::Poll(InputSnapshot& state) {
  state_.pointerWentDown = state_.pointerWentUp = false;
  // Counts the gestures used up. Press, Release, Press gives a press and a release now; the second
  // Press stops the loop and stays queued for the next Poll.
  size_t done = 0;
  for (; done < gestures_.size(); ++done) {
    const Gesture& g = gestures_[done];
    if (g.kind == Gesture::Press && !PressPointer(state_)) break;  // after a release: next frame
    if (g.kind == Gesture::Release) ReleasePointer(state_);
    else state_.pointerPosition = g.position;
  }
  gestures_.erase(gestures_.begin(), gestures_.begin() + static_cast<std::ptrdiff_t>(done));
  state = state_;
  state.scrollDelta = pendingScroll_;
  pendingScroll_ = 0;
}

}  // namespace engine
