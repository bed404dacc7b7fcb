#pragma once
// A move-only callable stored in a fixed buffer inside the object: never allocates. Used for the
// tweening library's getters, setters and callbacks, so starting and finishing tweens costs no
// heap allocation. A callable larger than the buffer is a compile error, not a silent allocation.
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <typename Signature, std::size_t Capacity = 48>
class InlineFunction;

template <typename R, typename... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
 public:
  InlineFunction() = default;
  InlineFunction(std::nullptr_t) {}

  template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, InlineFunction> && std::is_invocable_r_v<R, F&, Args...>)
  InlineFunction(F&& f) {
    using Stored = std::decay_t<F>;
    static_assert(sizeof(Stored) <= Capacity,
                  "This callable captures too much for an InlineFunction: capture a pointer or a Ref instead.");
    static_assert(alignof(Stored) <= alignof(std::max_align_t), "Over-aligned callables are not supported.");
    static_assert(std::is_nothrow_move_constructible_v<Stored>, "The callable must be nothrow movable.");
    using Given = std::remove_cvref_t<F>;  // a function reference cannot be null; a pointer can
    if constexpr (std::is_pointer_v<Given> || std::is_member_pointer_v<Given>) {
      if (f == nullptr) return;
    }
    ::new (static_cast<void*>(buffer_)) Stored(std::forward<F>(f));
    ops_ = &kOpsFor<Stored>;
  }

  InlineFunction(InlineFunction&& other) noexcept { MoveFrom(other); }
  InlineFunction& operator=(InlineFunction&& other) noexcept {
    if (this != &other) {
      Reset();
      MoveFrom(other);
    }
    return *this;
  }
  InlineFunction(const InlineFunction&) = delete;
  InlineFunction& operator=(const InlineFunction&) = delete;
  ~InlineFunction() { Reset(); }

  void Reset() {
    if (ops_) {
      ops_->destroy(buffer_);
      ops_ = nullptr;
    }
  }
  explicit operator bool() const { return ops_ != nullptr; }
  R operator()(Args... args) const { return ops_->call(const_cast<unsigned char*>(buffer_), std::forward<Args>(args)...); }

 private:
  struct Ops {
    R (*call)(void*, Args&&...);
    void (*move)(void* to, void* from);  // move-constructs into `to`, then destroys `from`
    void (*destroy)(void*);
  };
  template <typename F>
  static constexpr Ops kOpsFor{
      [](void* p, Args&&... args) -> R { return std::invoke(*static_cast<F*>(p), std::forward<Args>(args)...); },
      [](void* to, void* from) {
        ::new (to) F(std::move(*static_cast<F*>(from)));
        static_cast<F*>(from)->~F();
      },
      [](void* p) { static_cast<F*>(p)->~F(); },
  };

  void MoveFrom(InlineFunction& other) {
    if (!other.ops_) return;
    other.ops_->move(buffer_, other.buffer_);
    ops_ = std::exchange(other.ops_, nullptr);
  }

  alignas(std::max_align_t) unsigned char buffer_[Capacity];
  const Ops* ops_ = nullptr;
};

}  // namespace engine
