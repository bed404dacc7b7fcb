#pragma once
// A wired event whose argument is of a kind content cannot write (an untyped value, a state
// transition). Listeners saved in content call operations without an argument or with their own
// fixed one; listeners added by code receive the argument itself.
#include <functional>

#include "engine/content/WiredEvent.h"

template <typename T>
class OpaqueWiredEvent : public engine::WiredEventWith<std::function<void(const T&)>> {
 public:
  OpaqueWiredEvent() : engine::WiredEventWith<std::function<void(const T&)>>(engine::ArgKind::None) {}
  void Invoke(const T& arg) const { this->Raise(engine::Value{}, arg); }
};
