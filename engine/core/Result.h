#pragma once
// The outcome of an operation that can fail (opening a store, a window, a font; loading content;
// writing an image): either its value, or the error saying why there is none.
//
//   Result<std::unique_ptr<Font>> Load(path);         // the value, or an error text
//   Result<Content&, ContentErrors> Load(...);        // a reference, or a list of problems
//   Result<void> WritePng(...);                        // nothing, or an error text
//
//   return std::make_unique<Font>(...);                // success: the value converts
//   return Fail(fmt::format("cannot read {}", path));  // failure
//
//   auto font = Font::Load(path);
//   if (!font) return Log::Error(font.error());
//   Use(*font.value());
//
// Reading the value of a failed result, or the error of a successful one, is a bug in the caller;
// it throws BadResultAccess (in every build, naming the error it skipped) instead of reading
// garbage. A result is as cheap as a variant of the two: no allocation of its own.
#include <concepts>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace engine {

// The error side, on its way into a Result: `return Fail(why);`.
template <typename E>
struct Failure {
  E error;
};

template <typename E>
Failure<std::decay_t<E>> Fail(E&& error) {
  return {std::forward<E>(error)};
}

class BadResultAccess : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

namespace result_detail {

template <typename T>
struct IsFailure : std::false_type {};
template <typename E>
struct IsFailure<Failure<E>> : std::true_type {};

// The skipped error in BadResultAccess's message, where it can be told as text.
template <typename E>
std::string Describe(const E& error) {
  if constexpr (std::is_convertible_v<const E&, std::string_view>) {
    return std::string(std::string_view(error));
  } else if constexpr (requires { { error.ToString() } -> std::convertible_to<std::string>; }) {
    return error.ToString();
  } else {
    return "an error";
  }
}

template <typename E>
[[noreturn]] void ThrowValueOfFailure(const E& error) {
  throw BadResultAccess("read the value of a failed result: " + Describe(error));
}

[[noreturn]] inline void ThrowErrorOfSuccess() {
  throw BadResultAccess("read the error of a successful result");
}

}  // namespace result_detail

template <typename T, typename E = std::string>
class [[nodiscard]] Result {
  // A reference result keeps a pointer, never null.
  using Stored = std::conditional_t<std::is_reference_v<T>, std::remove_reference_t<T>*, T>;
  using Ref = std::add_lvalue_reference_t<T>;
  using ConstRef = std::conditional_t<std::is_reference_v<T>, Ref, const T&>;
  using Pointer = std::add_pointer_t<std::remove_reference_t<T>>;
  using ConstPointer = std::conditional_t<std::is_reference_v<T>, Pointer, const std::remove_reference_t<T>*>;

 public:
  template <typename U = T>
    requires(!std::is_reference_v<T> && !result_detail::IsFailure<std::remove_cvref_t<U>>::value &&
             !std::is_same_v<std::remove_cvref_t<U>, Result> && std::is_constructible_v<T, U &&>)
  Result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}

  Result(Ref value)
    requires std::is_reference_v<T>
      : state_(std::in_place_index<0>, &value) {}

  template <typename G>
    requires std::is_constructible_v<E, G &&>
  Result(Failure<G> failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}

  bool ok() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  Ref value() & { return Get(*this); }
  ConstRef value() const& { return Get(*this); }
  T value() && {
    if constexpr (std::is_reference_v<T>) return Get(*this);
    else return std::move(Get(*this));
  }
  Ref operator*() & { return value(); }
  ConstRef operator*() const& { return value(); }
  Pointer operator->() { return std::addressof(value()); }
  ConstPointer operator->() const { return std::addressof(value()); }

  const E& error() const& {
    if (ok()) result_detail::ThrowErrorOfSuccess();
    return *std::get_if<1>(&state_);
  }
  E error() && {
    if (ok()) result_detail::ThrowErrorOfSuccess();
    return std::move(*std::get_if<1>(&state_));
  }

 private:
  template <typename Self>
  static decltype(auto) Get(Self& self) {
    if (!self.ok()) result_detail::ThrowValueOfFailure(*std::get_if<1>(&self.state_));
    if constexpr (std::is_reference_v<T>) return static_cast<Ref>(**std::get_if<0>(&self.state_));
    else return (*std::get_if<0>(&self.state_));
  }

  std::variant<Stored, E> state_;
};

// Success or an error, with no value: `return {};` succeeds.
template <typename E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  template <typename G>
    requires std::is_constructible_v<E, G &&>
  Result(Failure<G> failure) : error_(std::move(failure.error)) {}

  bool ok() const noexcept { return !error_; }
  explicit operator bool() const noexcept { return ok(); }

  const E& error() const& {
    if (ok()) result_detail::ThrowErrorOfSuccess();
    return *error_;
  }
  E error() && {
    if (ok()) result_detail::ThrowErrorOfSuccess();
    return std::move(*error_);
  }

 private:
  std::optional<E> error_;
};

}  // namespace engine
