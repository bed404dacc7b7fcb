#pragma once
// Deferred routines: C++20 coroutines started on a component.
//
//   Routine Blink() {
//     co_await WaitSeconds(0.5f);   // scaled game time; ends in the first frame at or after it
//     co_await NextFrame();
//   }
//   StartRoutine(Blink());
//
// A routine runs synchronously until its first wait. It stops (its frame is destroyed, the rest
// never runs) when its component's object is deactivated or destroyed, or when the component's
// routines are stopped. A wait of 0 seconds ends in the next frame; under time scale 0 a scaled
// wait of more than 0 never ends.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

class Component;
class Engine;
using RoutineId = std::uint64_t;

class Routine {
 public:
  enum class Wait : std::uint8_t { None, NextFrame, Scaled, Unscaled };

  struct promise_type {
    Engine* engine = nullptr;
    Component* owner = nullptr;
    RoutineId id = 0;
    Wait wait = Wait::None;
    double wakeTime = 0;          // in the clock the wait counts
    std::uint64_t afterFrame = 0;  // resumes only in a later frame than this
    bool stopped = false;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    // A routine that throws ends there; the error is logged.
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;

  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

namespace detail {
// Fills in the promise's wait from the engine's clocks (defined with the engine).
void ArmWait(Routine::promise_type& p, Routine::Wait kind, double seconds);
}

struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::ArmWait(h.promise(), Routine::Wait::Scaled, seconds); }
  void await_resume() const noexcept {}
};

// Real (unscaled) seconds: keeps counting under time scale 0.
struct WaitRealSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::ArmWait(h.promise(), Routine::Wait::Unscaled, seconds); }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::ArmWait(h.promise(), Routine::Wait::NextFrame, 0); }
  void await_resume() const noexcept {}
};

}  // namespace engine
