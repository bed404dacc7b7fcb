#pragma once
// Wired events: event fields whose listeners (target object or component, operation, optional
// fixed argument) are saved with the scene or template. Raising calls the saved listeners in
// order, then those code added at run time. A listener whose target was destroyed is skipped.
// A listener without a fixed argument receives the event's own argument.
//
//   engine::WiredEvent<> onLose;          // no argument
//   engine::WiredEvent<int> onCount;      // one argument
//
// In files: [{"target": {"object": "UI/Panel", "component": "Panel"}, "method": "Open"},
//            {"target": {"asset": "Score"}, "method": "Add", "arg": 10}]
#include <cstdint>
#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Value.h"
#include "engine/core/Object.h"

namespace engine {

struct DecodeContext;
struct MethodInfo;

struct PersistentListener {
  Ref<Object> target;
  const MethodInfo* method = nullptr;
  Value fixed;
  bool hasFixed = false;
  std::string methodName;  // for messages
};

class WiredEventBase {
 public:
  using IsWiredEvent = void;
  using ListenerId = std::uint64_t;

  // True when content chose listeners for this event (false for an event without them, whatever
  // code added at run time).
  bool hasPersistentListeners() const { return !persistent_.empty(); }
  // Adds a saved-style listener from code (the loader uses this too).
  void AddPersistentListener(PersistentListener l) { persistent_.push_back(std::move(l)); }

  // Reads the listener list from a file (the registry calls these).
  bool Decode(const nlohmann::json& j, DecodeContext& ctx);
  nlohmann::json Encode() const;

 protected:
  explicit WiredEventBase(ArgKind arg) : arg_(arg) {}
  void InvokePersistent(const Value& arg) const;

 private:
  std::vector<PersistentListener> persistent_;
  ArgKind arg_;
};

// Run-time listeners: kept with tombstones, so a raise allocates nothing, and handlers added or
// removed during a raise do not disturb it (added ones wait for the next raise).
template <typename Fn>
class WiredEventWith : public WiredEventBase {
 public:
  ListenerId AddListener(Fn fn) {
    runtime_.push_back({++nextId_, std::move(fn)});
    return nextId_;
  }
  void RemoveListener(ListenerId id) {
    for (auto& s : runtime_)
      if (s.id == id) s.fn = nullptr, holes_ = true;
    Compact();
  }

 protected:
  using WiredEventBase::WiredEventBase;
  template <typename... A>
  void Raise(const Value& boxed, const A&... args) const {
    InvokePersistent(boxed);
    ++raising_;
    const size_t n = runtime_.size();
    for (size_t i = 0; i < n; ++i)
      if (runtime_[i].fn) runtime_[i].fn(args...);
    --raising_;
    Compact();
  }

 private:
  struct Slot {
    ListenerId id;
    Fn fn;
  };
  void Compact() const {
    if (raising_ || !holes_) return;
    std::erase_if(runtime_, [](const Slot& s) { return !s.fn; });
    holes_ = false;
  }
  mutable std::vector<Slot> runtime_;
  mutable int raising_ = 0;
  mutable bool holes_ = false;
  ListenerId nextId_ = 0;
};

template <typename... Args>
class WiredEvent;

template <>
class WiredEvent<> : public WiredEventWith<std::function<void()>> {
 public:
  WiredEvent() : WiredEventWith(ArgKind::None) {}
  void Invoke() const { Raise(Value{}); }
};

template <typename T>
class WiredEvent<T> : public WiredEventWith<std::function<void(const T&)>> {
 public:
  WiredEvent() : WiredEventWith<std::function<void(const T&)>>(ArgKindOf<T>()) {}
  void Invoke(const T& arg) const { this->Raise(ToValue(arg), arg); }
};

}  // namespace engine
