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
#include "engine/core/StableList.h"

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

// Run-time listeners follow StableList's rules: a raise allocates nothing, one added during a
// raise waits for the next, one removed during a raise before its turn is skipped.
template <typename Fn>
class WiredEventWith : public WiredEventBase {
 public:
  ListenerId AddListener(Fn fn) {
    runtime_.Add({++nextId_, std::move(fn)});
    return nextId_;
  }
  void RemoveListener(ListenerId id) {
    runtime_.RemoveIf([id](const Slot& s) { return s.id == id; });
  }

 protected:
  using WiredEventBase::WiredEventBase;
  template <typename... A>
  void Raise(const Value& boxed, const A&... args) const {
    InvokePersistent(boxed);
    for (const Slot& s : runtime_.Walk()) s.fn(args...);
  }

 private:
  struct Slot {
    ListenerId id = 0;
    Fn fn;
  };
  StableList<Slot> runtime_;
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
