#pragma once
// A private-publishing signal whose connections end themselves (scoped). Every emit works on a
// copy of the handler list, so handlers connected or disconnected during an emit do not change who
// is called in it (a disconnected handler is still skipped if it has not run yet).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Connection {
 public:
  Connection() = default;
  explicit Connection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
  Connection(Connection&& o) noexcept : disconnect_(std::exchange(o.disconnect_, nullptr)) {}
  Connection& operator=(Connection&& o) noexcept {
    if (this != &o) {
      Disconnect();
      disconnect_ = std::exchange(o.disconnect_, nullptr);
    }
    return *this;
  }
  ~Connection() { Disconnect(); }
  void Disconnect() {
    if (disconnect_) std::exchange(disconnect_, nullptr)();
  }
  // Keep the handler for the signal's whole life.
  void Release() { disconnect_ = nullptr; }

 private:
  std::function<void()> disconnect_;
};

template <typename... Args>
class Signal {
 public:
  using Handler = std::function<void(Args...)>;

  Signal() : state_(std::make_shared<State>()) {}

  [[nodiscard]] Connection Connect(Handler h) {
    const std::uint64_t id = ++state_->nextId;
    state_->slots.push_back(std::make_shared<Slot>(Slot{id, std::move(h), true}));
    std::weak_ptr<State> weak = state_;
    return Connection([weak, id] {
      if (auto s = weak.lock()) {
        auto it = std::find_if(s->slots.begin(), s->slots.end(), [&](auto& p) { return p->id == id; });
        if (it != s->slots.end()) {
          (*it)->live = false;
          s->slots.erase(it);
        }
      }
    });
  }

  void Emit(Args... args) const {
    if (state_->slots.empty()) return;
    auto copy = state_->slots;
    for (auto& slot : copy)
      if (slot->live) slot->fn(args...);
  }

  size_t size() const { return state_->slots.size(); }

 private:
  struct Slot {
    std::uint64_t id;
    Handler fn;
    bool live;
  };
  struct State {
    std::vector<std::shared_ptr<Slot>> slots;
    std::uint64_t nextId = 0;
  };
  std::shared_ptr<State> state_;
};

}  // namespace engine
