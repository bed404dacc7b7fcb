#pragma once
// Signals published only by their owner. The owner keeps a Signal<Args...> private and hands out a
// Sink<Args...>, through which others can only connect:
//
//   class Door {
//    public:
//     engine::Sink<int> opened() { return opened_; }
//    private:
//     engine::Signal<int> opened_;   // the door alone calls opened_.Emit(n)
//   };
//   engine::Connection c = door.opened().Connect([](int n) { ... });
//
// A connection is scoped: it disconnects its handler when it is destroyed (Release() keeps the
// handler for the signal's whole life), and it stays safe to hold after the signal is gone.
// Handlers run in the order connected and follow StableList's rules: one connected during an emit
// is not called in it, one disconnected during an emit before its turn is skipped, and an emit
// allocates nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/StableList.h"

namespace engine {

namespace detail {
// What a connection can reach without knowing the signal's arguments.
class SignalCore {
 public:
  virtual ~SignalCore() = default;
  virtual void Disconnect(std::uint64_t id) = 0;
};
}  // namespace detail

class Connection {
 public:
  Connection() = default;
  Connection(Connection&& o) noexcept : core_(std::move(o.core_)), id_(std::exchange(o.id_, 0)) {}
  Connection& operator=(Connection&& o) noexcept {
    if (this != &o) {
      Disconnect();
      core_ = std::move(o.core_);
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { Disconnect(); }

  void Disconnect() {
    if (auto core = core_.lock()) core->Disconnect(id_);
    core_.reset();
  }
  // Keep the handler for the signal's whole life.
  void Release() { core_.reset(); }
  // Whether this still holds a handler of a living signal.
  bool connected() const { return !core_.expired(); }

 private:
  template <typename... Args>
  friend class Signal;
  Connection(std::weak_ptr<detail::SignalCore> core, std::uint64_t id) : core_(std::move(core)), id_(id) {}

  std::weak_ptr<detail::SignalCore> core_;
  std::uint64_t id_ = 0;
};

template <typename... Args>
class Sink;

template <typename... Args>
class Signal {
 public:
  using Handler = std::function<void(Args...)>;

  Signal() : core_(std::make_shared<Core>()) {}
  // Destroyed during its own emit, it calls no more handlers.
  ~Signal() { core_->slots.Clear(); }
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  // Calls every handler connected before this emit began.
  void Emit(Args... args) {
    const std::shared_ptr<Core> keep = core_;  // a handler may destroy the signal's owner
    for (const Slot& slot : keep->slots.Walk()) slot.fn(args...);
  }

  size_t size() const { return core_->slots.size(); }

 private:
  friend class Sink<Args...>;

  struct Slot {
    std::uint64_t id = 0;
    Handler fn;
  };
  struct Core final : detail::SignalCore {
    void Disconnect(std::uint64_t id) override {
      slots.RemoveIf([id](const Slot& s) { return s.id == id; });
    }
    StableList<Slot> slots;
    std::uint64_t nextId = 0;
  };

  Connection Connect(Handler fn) {
    const std::uint64_t id = ++core_->nextId;
    core_->slots.Add(Slot{id, std::move(fn)});
    return Connection(std::weak_ptr<detail::SignalCore>(core_), id);
  }

  std::shared_ptr<Core> core_;
};

// The connecting side of a signal, for handing out; it cannot emit.
template <typename... Args>
class Sink {
 public:
  Sink(Signal<Args...>& signal) : signal_(&signal) {}  // NOLINT: implicit, so owners return their signal
  [[nodiscard]] Connection Connect(typename Signal<Args...>::Handler fn) { return signal_->Connect(std::move(fn)); }
  size_t size() const { return signal_->size(); }

 private:
  Signal<Args...>* signal_;
};

}  // namespace engine
