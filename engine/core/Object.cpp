/*
 * Gives each object a fresh id and a shared lifeline that its destructor clears, so that remaining
 * Refs read as empty.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<ObjectId> g_nextId{1};
}

Object::Object(std::string name)
    : name_(std::move(name)), id_(g_nextId.fetch_add(1, std::memory_order_relaxed)),
      lifeline_(std::make_shared<detail::Lifeline>()) {
  lifeline_->object = this;
}

Object::~Object() { lifeline_->object = nullptr; }

}  // namespace engine
