#pragma once
// StableList: an ordered list that may be changed while it is being walked. It is the one rule
// for the engine's "call everyone registered" loops (frame calls, clip players, what there is to
// draw, signal handlers, wired events' run-time listeners):
//
//   - A walk visits the items that were in the list when it began, in the order they were added.
//   - An item added during a walk is not visited by it, nor by a walk nested inside it: it joins
//     the list when the outermost walk ends.
//   - An item removed during a walk is skipped if the walk has not reached it yet. It is destroyed
//     only after the outermost walk ends, so a handler may remove itself while it runs.
//   - Walks nest. Removal leaves a hole; holes close (keeping the order) once there are more holes
//     than items, outside walks or when the outermost walk ends. Closing them moves every item
//     after the first hole and writes its slot: for lists of thousands where a few leave every
//     frame (pooled objects), closing them every frame touched every item every frame.
//   - The items being walked never move while any walk is running.
//   - Walking allocates nothing; Add may grow the storage, which is then kept.
//
// With a SlotOf (`int& operator()(T&) const`: a place in the item where the list keeps the item's
// index, -1 when it is not listed), Add refuses an item that is already listed and Remove(item)
// takes constant time. Without one, items are removed by predicate.
//
//   for (Component* c : list.Walk()) c->Run();
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

// No index kept in the items.
struct NoSlot {};

template <typename T, typename SlotOf = NoSlot>
class StableList {
  static constexpr bool kSlotted = !std::is_same_v<SlotOf, NoSlot>;

 public:
  StableList() = default;
  explicit StableList(SlotOf slotOf) : slotOf_(std::move(slotOf)) {}
  // Listed items may point back into it (their slots), and walks hold it.
  StableList(const StableList&) = delete;
  StableList& operator=(const StableList&) = delete;

  // Appends an item. With a SlotOf, an item already listed stays where it is and false is returned.
  bool Add(T item) {
    if constexpr (kSlotted) {
      int& slot = slotOf_(item);
      if (slot >= 0) return false;
      slot = static_cast<int>(entries_.size() + pending_.size());
    }
    (depth_ ? pending_ : entries_).push_back(Entry{std::move(item), true});
    ++live_;
    return true;
  }

  // Removes a listed item (false if it was not listed).
  bool Remove(T item)
    requires kSlotted
  {
    int& slot = slotOf_(item);
    if (slot < 0) return false;
    Kill(static_cast<size_t>(std::exchange(slot, -1)));
    CompactIfSparse();
    return true;
  }

  // Removes every item for which pred(item) is true; returns how many. pred must not change the list.
  template <typename Pred>
  size_t RemoveIf(Pred&& pred) {
    size_t removed = 0;
    const size_t n = entries_.size() + pending_.size();
    for (size_t i = 0; i < n; ++i) {
      Entry& e = At(i);
      if (!e.live || !pred(std::as_const(e.item))) continue;
      if constexpr (kSlotted) slotOf_(e.item) = -1;
      Kill(i);
      ++removed;
    }
    CompactIfSparse();
    return removed;
  }
  void Clear() {
    RemoveIf([](const T&) { return true; });
  }

  // Listed items, including those waiting for a walk to end.
  size_t size() const { return live_; }
  bool empty() const { return live_ == 0; }
  bool walking() const { return depth_ > 0; }

  // The first listed item, or nullptr.
  const T* First() const {
    for (const std::vector<Entry>* part : {&entries_, &pending_})
      for (const Entry& e : *part)
        if (e.live) return &e.item;
    return nullptr;
  }

 private:
  struct Entry {
    T item;
    bool live;
  };

  template <bool Const>
  class Walker {
    using Item = std::conditional_t<Const, const T, T>;

   public:
    explicit Walker(const StableList& list) : list_(list), end_(list.entries_.size()) { ++list.depth_; }
    ~Walker() { list_.EndWalk(); }
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    struct End {};
    class Iterator {
     public:
      Iterator(const StableList& list, size_t i, size_t end) : list_(&list), i_(i), end_(end) { SkipHoles(); }
      Item& operator*() const { return list_->entries_[i_].item; }
      Iterator& operator++() {
        ++i_;
        SkipHoles();
        return *this;
      }
      bool operator!=(End) const { return i_ < end_; }

     private:
      void SkipHoles() {
        while (i_ < end_ && !list_->entries_[i_].live) ++i_;
      }
      const StableList* list_;
      size_t i_, end_;
    };
    Iterator begin() const { return Iterator(list_, 0, end_); }
    End end() const { return {}; }

   private:
    const StableList& list_;
    size_t end_;
  };

 public:
  // A walk for a range-for; it ends with the loop.
  Walker<false> Walk() { return Walker<false>(*this); }
  // Walking a const list still tidies it when the walk ends.
  Walker<true> Walk() const { return Walker<true>(*this); }

 private:
  Entry& At(size_t i) const { return i < entries_.size() ? entries_[i] : pending_[i - entries_.size()]; }

  void Kill(size_t i) {
    Entry& e = At(i);
    e.live = false;
    --live_;
    ++dead_;
    if (!depth_)
      e.item = T{};  // nobody is running it: let it go now
    else
      ++killedInWalk_;
  }

  void CompactIfSparse() {
    if (!depth_ && dead_ > live_) Compact();
  }

  void EndWalk() const {
    if (--depth_ != 0) return;
    if (dead_ > live_) {
      Compact();
      return;
    }
    if (killedInWalk_) {
      // Removed while a walk ran: let them go now, as they would have gone outside it.
      for (Entry& e : entries_)
        if (!e.live) e.item = T{};
      killedInWalk_ = 0;
    }
    for (Entry& e : pending_) {
      if (!e.live) {
        --dead_;  // a hole that never joined
        continue;
      }
      entries_.push_back(std::move(e));
      Place(entries_.back(), entries_.size() - 1);
    }
    pending_.clear();
  }

  void Compact() const {
    size_t out = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (!entries_[i].live) continue;
      if (i != out) entries_[out] = std::move(entries_[i]);
      Place(entries_[out], out);
      ++out;
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(out), entries_.end());
    for (Entry& e : pending_) {
      if (!e.live) continue;
      entries_.push_back(std::move(e));
      Place(entries_.back(), entries_.size() - 1);
    }
    pending_.clear();
    dead_ = 0;
    killedInWalk_ = 0;
  }

  void Place(Entry& e, size_t index) const {
    if constexpr (kSlotted) slotOf_(e.item) = static_cast<int>(index);
  }

  // Mutable so that a const list can be walked: walking changes no item, only tidies storage.
  mutable std::vector<Entry> entries_;
  mutable std::vector<Entry> pending_;  // added during a walk
  mutable size_t dead_ = 0;
  mutable size_t killedInWalk_ = 0;  // holes whose items wait for the walk's end to be let go
  mutable int depth_ = 0;
  size_t live_ = 0;
  [[no_unique_address]] SlotOf slotOf_{};
};

}  // namespace engine
