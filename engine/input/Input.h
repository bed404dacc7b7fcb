#pragma once
// Input as the game reads it: the primary pointer (first touch or left mouse button), virtual
// buttons by name, and the screen size. A source fills the next frame's state at the start of each
// frame (SDL events, or a script for tests and the autopilot); nothing changes within a frame.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// What a source reports for one frame. The pointer's edges are kept apart from its held state, so
// a press and release between two frames (a short tap at a low frame rate) is still seen: down and
// up, not held. A frame never holds a press after a release (sources keep such a press for the
// next frame), so down and up together always mean a tap, in that order.
struct InputSnapshot {
  bool pointerHeld = false;       // at the end of the frame
  bool pointerWentDown = false;   // pressed during the frame
  bool pointerWentUp = false;     // released during the frame
  Vector2 pointerPosition{0, 0};  // pixels, origin at the bottom-left corner, y up
  std::vector<std::string> buttonsHeld;
  int screenWidth = 540;
  int screenHeight = 960;
  float scrollDelta = 0;
  bool quit = false;
  // The window is shown and has the focus (on a phone: the app is in the foreground).
  bool focused = true;
};

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Updates `state` to what holds now. Called once per frame, with the pointer's edges cleared.
  virtual void Poll(InputSnapshot& state) = 0;
};

// For sources: a press or release of the primary pointer within the frame being filled. A press
// that would follow a release in the same frame is refused (false): the source keeps it for the
// next frame.
bool PressPointer(InputSnapshot& state);
void ReleasePointer(InputSnapshot& state);

class Input {
 public:
  Input();
  ~Input();
  void SetSource(std::unique_ptr<InputSource> source);

  // Called by the engine at the start of a frame.
  void Poll();

  // Down and up are this frame's edges: both are true for a tap shorter than a frame, which is
  // then not held.
  bool GetPointerDown() const { return now_.pointerWentDown; }
  bool GetPointer() const { return now_.pointerHeld; }
  bool GetPointerUp() const { return now_.pointerWentUp; }
  Vector2 pointerPosition() const { return now_.pointerPosition; }
  float scrollDelta() const { return now_.scrollDelta; }

  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;

  int screenWidth() const { return now_.screenWidth; }
  int screenHeight() const { return now_.screenHeight; }
  bool quitRequested() const { return now_.quit; }
  bool focused() const { return now_.focused; }

  // Marks the current pointer press as taken by the interface, so the 3D game ignores it until
  // the pointer is released.
  void ClaimPointer() { pointerClaimed_ = true; }
  bool pointerClaimed() const { return pointerClaimed_; }

 private:
  static bool Has(const InputSnapshot& s, std::string_view name);
  std::unique_ptr<InputSource> source_;
  InputSnapshot before_, now_;
  bool pointerClaimed_ = false;
};

// A source driven by code: tests and the autopilot press, move and release the pointer and hold
// buttons; each frame reports what was done since the last, pointer gestures in order (a press and
// release between two frames is a tap within one).
class ScriptedInput : public InputSource {
 public:
  ScriptedInput(int width = 540, int height = 960) { state_.screenWidth = width, state_.screenHeight = height; }
  void Press(Vector2 position) { gestures_.push_back({Gesture::Press, position}); }
  void MoveTo(Vector2 position) { gestures_.push_back({Gesture::Move, position}); }
  void Release() { gestures_.push_back({Gesture::Release, {}}); }
  void HoldButton(std::string name, bool held);
  void Scroll(float delta) { pendingScroll_ += delta; }
  void SetScreenSize(int width, int height) { state_.screenWidth = width, state_.screenHeight = height; }
  void SetFocused(bool focused) { state_.focused = focused; }
  void Poll(InputSnapshot& state) override;

 private:
  struct Gesture {
    enum Kind { Press, Move, Release } kind;
    Vector2 position;
  };
  InputSnapshot state_;
  std::vector<Gesture> gestures_;  // since the last poll, or kept from it
  float pendingScroll_ = 0;
};

}  // namespace engine
