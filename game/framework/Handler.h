#pragma once
// Handlers with an identity, and the handler sets that the data bank's registries keep per key.
//
// Two handlers are the same handler when they call the same operation on the same object, so a
// set holds each one at most once and removing one needs no token:
//
//   Handler<const int&>(this, &Label::OnScore)          identity: (object, operation)
//   Handler<>(&ResetAll)                               identity: the function
//   Handler<const int&>::Bound(this, 1, [this](int v) { ... })   identity: (owner, tag)
//
// A raise walks a snapshot of the set, so handlers added or removed while it runs do not change
// who is called in it: a handler removed during a raise is still called in that raise, and one
// added during it waits for the next. The snapshot is shared, not copied, until somebody changes
// the set while a raise holds it; a raise on an unchanged set allocates nothing.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

template <typename... Args>
class Handler {
 public:
  using Fn = std::function<void(Args...)>;

  Handler() = default;

  // An operation of an object (declared on the object's class or on one of its bases).
  template <typename T, typename C, typename R, typename... P>
    requires std::is_base_of_v<C, T>
  Handler(T* target, R (C::*method)(P...)) {
    C* self = target;
    fn_ = [self, method](Args... a) { (self->*method)(std::forward<Args>(a)...); };
    SetIdentity(self, &typeid(method), &method, sizeof(method));
  }

  // A free function.
  template <typename R, typename... P>
  Handler(R (*function)(P...)) {
    fn_ = [function](Args... a) { function(std::forward<Args>(a)...); };
    SetIdentity(nullptr, &typeid(function), &function, sizeof(function));
  }

  // Any callable, identified by its owner and a tag the owner chooses.
  static Handler Bound(const void* owner, std::uintptr_t tag, Fn fn) {
    Handler h;
    h.fn_ = std::move(fn);
    h.SetIdentity(owner, &typeid(void), &tag, sizeof(tag));
    return h;
  }

  void operator()(Args... args) const {
    if (fn_) fn_(std::forward<Args>(args)...);
  }
  explicit operator bool() const { return static_cast<bool>(fn_); }

  // Identity, not behaviour: the same operation on the same object.
  bool operator==(const Handler& o) const {
    return target_ == o.target_ && SameType(o) && operation_ == o.operation_;
  }

 private:
  void SetIdentity(const void* target, const std::type_info* type, const void* bytes, size_t size) {
    static_assert(sizeof(void (Handler::*)()) <= sizeof(std::array<unsigned char, 16>));
    target_ = target;
    type_ = type;
    std::memcpy(operation_.data(), bytes, size);
  }
  bool SameType(const Handler& o) const {
    return type_ == o.type_ || (type_ && o.type_ && *type_ == *o.type_);
  }

  Fn fn_;
  const void* target_ = nullptr;
  const std::type_info* type_ = nullptr;
  std::array<unsigned char, 16> operation_{};  // the bytes of the operation pointer, or the tag
};

// Not an engine::StableList: a handler removed during a raise is still called in it (snapshot rule).
template <typename... Args>
class HandlerSet {
 public:
  using H = Handler<Args...>;
  using List = std::vector<H>;

  // Adds the handler unless the set holds it already.
  bool Add(const H& h) {
    if (Contains(h)) return false;
    Writable().push_back(h);
    return true;
  }
  // Removes the handler if the set holds it; otherwise does nothing.
  bool Remove(const H& h) {
    if (!Contains(h)) return false;
    List& l = Writable();
    for (auto it = l.begin(); it != l.end(); ++it)
      if (*it == h) {
        l.erase(it);
        break;
      }
    return true;
  }
  bool Contains(const H& h) const {
    if (!items_) return false;
    for (const H& x : *items_)
      if (x == h) return true;
    return false;
  }
  size_t size() const { return items_ ? items_->size() : 0; }
  bool empty() const { return size() == 0; }

  // The handlers as they are now; later changes to the set do not reach it.
  std::shared_ptr<const List> Snapshot() const { return items_; }

  // Calls every handler of a snapshot once, in the set's order.
  template <typename... A>
  void Raise(A&&... args) const {
    const std::shared_ptr<const List> snapshot = items_;
    if (!snapshot) return;
    for (const H& h : *snapshot) h(args...);
  }

 private:
  List& Writable() {
    if (!items_)
      items_ = std::make_shared<List>();
    else if (items_.use_count() > 1)  // a raise is walking it: leave that snapshot alone
      items_ = std::make_shared<List>(*items_);
    return *items_;
  }

  std::shared_ptr<List> items_;
};
