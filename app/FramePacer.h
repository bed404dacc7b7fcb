#pragma once
// Paces the game's frame loop to the engine's target frame rate (time().targetFrameRate, set by
// the game's settings): swaps wait for the display's refresh when the target divides its rate
// (vsync), and every frame sleeps until its deadline in any case, since a swap interval may be
// accepted and not honoured (as under Xvfb). Deadlines follow each other a period apart, so
// the rate holds on average; a frame later than a whole period starts the count afresh rather
// than rushing to catch up. Runs that are not paced (headless, --fixed-dt) never call it.
#include <chrono>
#include <cstdint>

namespace engine {
class Window;
}

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FramePacer(engine::Window* window) : window_(window) {}

  // Waits for the end of this frame at `fps` frames per second (0 or less: no wait).
  void EndFrame(int fps);
  int swapInterval() const { return interval_; }

  // Frames and seconds since the first EndFrame, for --frame-stats.
  std::uint64_t frames() const { return frames_; }
  double seconds() const;
  double longestFrameSeconds() const { return longest_; }

 private:
  void Retarget(int fps);

  engine::Window* window_;
  int fps_ = -2;  // none yet
  int interval_ = 0;
  Clock::time_point deadline_{}, first_{}, lastEnd_{};
  std::uint64_t frames_ = 0;
  double longest_ = 0;
};

// The swap interval that gives `fps` on a display refreshing at `refreshHz`: the whole number of
// refreshes per frame when it is one (within 1 Hz), else 0 (no vsync: the sleep alone paces).
int SwapIntervalFor(int refreshHz, int fps);
