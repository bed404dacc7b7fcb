#pragma once
// The one base of scene objects, components and data assets (name and identity), and the weak
// reference that reads as empty once its object is gone.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

using ObjectId = std::uint64_t;
class Object;

namespace detail {
// Shared between an object and every reference to it; cleared when the object is deleted.
struct Lifeline {
  Object* object = nullptr;
};
}  // namespace detail

class Object {
 public:
  explicit Object(std::string name = {});
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  ObjectId id() const { return id_; }

  // True from the destroy request until deletion at the end of the frame.
  bool doomed() const { return doomed_; }

 protected:
  friend class Engine;
  template <typename T>
  friend class Ref;
  const std::shared_ptr<detail::Lifeline>& lifeline() const { return lifeline_; }
  bool doomed_ = false;

 private:
  std::string name_;
  ObjectId id_;
  std::shared_ptr<detail::Lifeline> lifeline_;
};

// A weak reference. Reads as empty (nullptr, false) once the object is deleted; until the end of
// the frame in which it was destroyed the object is still there.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) { Reset(object); }
  template <typename U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : life_(other.life_), ptr_(other.ptr_) {}

  void Reset(T* object = nullptr) {
    if (object) {
      life_ = static_cast<const Object*>(object)->lifeline();
      ptr_ = object;
    } else {
      life_.reset();
      ptr_ = nullptr;
    }
  }

  T* get() const { return (life_ && life_->object) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  // True when it was set to an object that has since been deleted.
  bool expired() const { return life_ && !life_->object; }

  template <typename U>
  bool operator==(const Ref<U>& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  template <typename U>
  friend class Ref;
  std::shared_ptr<detail::Lifeline> life_;
  T* ptr_ = nullptr;
};

}  // namespace engine
