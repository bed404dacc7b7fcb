/*
 * Holds each frame back until its deadline with a sleep and a short spin, and picks the swap
 * interval whenever the wanted rate changes. EndFrame runs once per frame and keeps the timing
 * that seconds() later reads.
 */
#include "app/FramePacer.h"

#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/core/Log.h"
#include "engine/render/Window.h"

int SwapIntervalFor(int refreshHz, int fps) {
  if (refreshHz <= 0 || fps <= 0 || fps > refreshHz + 1) return 0;
  // 60 Hz at 30 fps gives n = 2 and passes; 144 Hz at 60 fps gives 2, but 2 * 60 misses 144 by 24,
  // so the result is 0.
  const int n = static_cast<int>(std::lround(static_cast<double>(refreshHz) / fps));
  return n >= 1 && std::abs(refreshHz - n * fps) <= 1 ? n : 0;
}

void FramePacer::Retarget(int fps) {
  fps_ = fps;
  if (!window_) return;
  const int refresh = window_->refreshRate();
  interval_ = SwapIntervalFor(refresh, fps);
  if (!window_->SetSwapInterval(interval_)) interval_ = 0;
  if (interval_ == 0) window_->SetSwapInterval(0);
  engine::Log::InfoF("Frame rate: {} fps target, display {} Hz, vsync {}", fps, refresh,
                     interval_ ? "every " + std::to_string(interval_) + " refresh(es)" : std::string("off"));
}

void FramePacer::EndFrame(int fps) {
  if (fps != fps_) Retarget(fps);
  auto now = Clock::now();
  if (frames_ == 0) {
    first_ = lastEnd_ = deadline_ = now;
  }
  if (fps > 0) {
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    deadline_ += period;
    // A frame late by less than a period keeps its deadline, so the next wait is shorter and the
    // average holds.
    if (now > deadline_ + period) {
      deadline_ = now;  // far behind: start counting again from here
    } else if (now < deadline_) {
      // Sleep most of the way, then yield for the last stretch: sleeps overshoot by a fraction
      // of a millisecond, which at 60 fps would show.
      const auto spinFrom = deadline_ - std::chrono::milliseconds(1);
      if (now < spinFrom) std::this_thread::sleep_until(spinFrom);
      while (Clock::now() < deadline_) std::this_thread::yield();
    }
    now = Clock::now();
  } else {
    deadline_ = now;
  }
  // The first call has no earlier frame end to measure from, so it is left out.
  if (frames_ > 0) longest_ = std::max(longest_, std::chrono::duration<double>(now - lastEnd_).count());
  lastEnd_ = now;
  ++frames_;
}

double FramePacer::seconds() const { return std::chrono::duration<double>(lastEnd_ - first_).count(); }
