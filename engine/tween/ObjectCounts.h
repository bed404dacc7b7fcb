#pragma once
// How many live tweens are bound to each scene object: an open-addressing table (linear probing,
// deletion by backward shift), so that counting allocates only when the table grows and asking
// costs a probe or two. Lets a pool's despawn skip the scan of every tween for clones that have
// none, which is nearly always.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {
class SceneObject;
}

namespace engine::tween_detail {

class ObjectCounts {
 public:
  void Add(const SceneObject* o) {
    if (!o) return;
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    Slot& s = slots_[Find(o)];
    if (!s.key) s.key = o, ++size_;
    ++s.count;
  }
  void Remove(const SceneObject* o) {
    if (!o || slots_.empty()) return;
    size_t i = Find(o);
    if (!slots_[i].key || --slots_[i].count > 0) return;
    // Backward-shift deletion keeps every probe run unbroken.
    const size_t mask = slots_.size() - 1;
    for (size_t j = (i + 1) & mask; slots_[j].key; j = (j + 1) & mask) {
      const size_t home = Home(slots_[j].key);
      if (((j - home) & mask) >= ((j - i) & mask)) {
        slots_[i] = slots_[j];
        i = j;
      }
    }
    slots_[i] = {};
    --size_;
  }
  bool Has(const SceneObject* o) const { return !slots_.empty() && slots_[Find(o)].key == o; }

 private:
  struct Slot {
    const SceneObject* key = nullptr;
    std::uint32_t count = 0;
  };
  size_t Home(const SceneObject* o) const {
    const std::uint64_t h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(o)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32) & (slots_.size() - 1);
  }
  size_t Find(const SceneObject* o) const {
    const size_t mask = slots_.size() - 1;
    size_t i = Home(o);
    while (slots_[i].key && slots_[i].key != o) i = (i + 1) & mask;
    return i;
  }
  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    size_ = 0;
    for (const Slot& s : old)
      if (s.key) {
        Slot& d = slots_[Find(s.key)];
        d = s;
        ++size_;
      }
  }

  std::vector<Slot> slots_;
  size_t size_ = 0;
};

}  // namespace engine::tween_detail
