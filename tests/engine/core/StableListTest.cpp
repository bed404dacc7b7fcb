// StableList: what a walk sees when the list changes under it, nesting, and how holes close.
#include "engine/core/StableList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// An item that keeps its own place, as components do.
struct Item {
  std::string name;
  int slot = -1;
};
struct ItemSlot {
  int& operator()(Item* i) const { return i->slot; }
};
using Slotted = engine::StableList<Item*, ItemSlot>;

std::vector<std::string> Names(const Slotted& list) {
  std::vector<std::string> out;
  for (const Item* i : list.Walk()) out.push_back(i->name);
  return out;
}

// Every listed item's slot is its place in the storage: distinct, rising in walk order, and each
// item can be taken out by it (the others walk on unchanged).
void ExpectSlotsArePlaces(Slotted& list) {
  std::vector<Item*> items;
  int last = -1;
  for (Item* i : list.Walk()) {
    EXPECT_GT(i->slot, last) << i->name;
    last = i->slot;
    items.push_back(i);
  }
  for (size_t k = 0; k < items.size(); ++k) {
    ASSERT_TRUE(list.Remove(items[k])) << items[k]->name;
    std::vector<std::string> rest, expected;
    for (size_t j = k + 1; j < items.size(); ++j) expected.push_back(items[j]->name);
    for (const Item* i : list.Walk()) rest.push_back(i->name);
    EXPECT_EQ(rest, expected);
  }
}

}  // namespace

TEST(StableList, AddAndRemoveDuringAWalk) {
  Item a{"a"}, b{"b"}, c{"c"}, d{"d"}, late{"late"};
  Slotted list;
  for (Item* i : {&a, &b, &c, &d}) list.Add(i);
  std::vector<std::string> seen;
  for (Item* i : list.Walk()) {
    seen.push_back(i->name);
    if (i == &b) {
      list.Remove(&b);     // itself
      list.Remove(&a);     // one already visited
      list.Remove(&c);     // one not reached yet: skipped
      list.Add(&late);     // waits for the next walk
      list.Add(&late);     // still once
      EXPECT_EQ(list.size(), 2u);
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "d"}));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"d", "late"}));
  EXPECT_EQ(a.slot, -1);
  ExpectSlotsArePlaces(list);
}

TEST(StableList, RemovedAndAddedAgainInOneWalkIsListedOnceAtTheEnd) {
  Item a{"a"}, b{"b"}, c{"c"};
  Slotted list;
  for (Item* i : {&a, &b, &c}) list.Add(i);
  std::vector<std::string> seen;
  for (Item* i : list.Walk()) {
    seen.push_back(i->name);
    if (i == &a) {
      list.Remove(&b);
      list.Add(&b);
      list.Remove(&b);  // twice, to test a waiting item leaves too
      list.Add(&b);
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "c", "b"}));
  ExpectSlotsArePlaces(list);
}

TEST(StableList, NestedWalksChangeNothingUntilTheOutermostEnds) {
  Item a{"a"}, b{"b"}, c{"c"}, late{"late"};
  Slotted list;
  for (Item* i : {&a, &b, &c}) list.Add(i);
  std::vector<std::string> seen;
  for (Item* outer : list.Walk()) {
    seen.push_back(outer->name);
    if (outer != &a) continue;
    for (Item* inner : list.Walk()) {
      seen.push_back("inner " + inner->name);
      if (inner == &a) {
        list.Remove(&b);
        list.Add(&late);
      }
    }
    EXPECT_TRUE(list.walking());
    EXPECT_EQ(c.slot, 2) << "no hole closed while the walks run";
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "inner a", "inner c", "c"}));
  EXPECT_FALSE(list.walking());
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "c", "late"}));
  ExpectSlotsArePlaces(list);
}

TEST(StableList, ItemsNeitherMoveNorDieDuringAWalk) {
  // Handlers as values: one that removes itself and then reads its own captures, and additions
  // enough to outgrow the storage while it runs.
  using Fn = std::function<void()>;
  engine::StableList<Fn> list;
  std::string trace;
  const std::string mark = "still here, and long enough to live on the heap";
  const Fn* self = nullptr;
  list.Add([&, mark] {
    for (int i = 0; i < 100; ++i) list.Add([&] { trace += "+"; });
    for (const Fn& f : list.Walk()) self = &f;  // nested: sees only what the outer walk sees
    list.Clear();
    trace += mark;
  });
  const Fn* first = list.First();
  for (const Fn& f : list.Walk()) f();
  EXPECT_EQ(trace, mark);
  EXPECT_EQ(self, first) << "the running handler did not move";
  EXPECT_EQ(list.size(), 0u);
  for (int i = 0; i < 3; ++i) list.Add([&] { trace += "+"; });
  for (const Fn& f : list.Walk()) f();
  EXPECT_EQ(trace, mark + "+++");
}

TEST(StableList, HolesCloseOutsideWalksKeepingTheOrder) {
  std::vector<Item> items(6);
  Slotted list;
  for (size_t i = 0; i < items.size(); ++i) {
    items[i].name = std::to_string(i);
    EXPECT_TRUE(list.Add(&items[i]));
  }
  EXPECT_FALSE(list.Add(&items[0])) << "already listed";
  for (int i : {1, 3, 4, 5}) EXPECT_TRUE(list.Remove(&items[static_cast<size_t>(i)]));
  EXPECT_FALSE(list.Remove(&items[1]));
  // Four holes outnumber the two items: they have closed without any walk.
  EXPECT_EQ(items[0].slot, 0);
  EXPECT_EQ(items[2].slot, 1);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"0", "2"}));

  engine::StableList<int> plain;
  for (int i = 0; i < 5; ++i) plain.Add(i);
  EXPECT_EQ(plain.RemoveIf([](int v) { return v % 2 == 1; }), 2u);
  std::vector<int> left;
  for (int v : plain.Walk()) left.push_back(v);
  EXPECT_EQ(left, (std::vector<int>{0, 2, 4}));
}

TEST(StableList, FewHolesStayOpenAfterAWalkAndTheirItemsAreLetGo) {
  std::vector<Item> items(10);
  Slotted list;
  for (size_t i = 0; i < items.size(); ++i) {
    items[i].name = std::to_string(i);
    list.Add(&items[i]);
  }
  for (Item* i : list.Walk())
    if (i == &items[0]) {
      list.Remove(&items[0]);
      list.Remove(&items[1]);
    }
  EXPECT_EQ(items[9].slot, 9) << "two holes among eight items: nothing moved";
  for (Item* i : list.Walk())
    if (i == &items[2])
      for (int k = 2; k <= 6; ++k) list.Remove(&items[static_cast<size_t>(k)]);
  EXPECT_EQ(items[7].slot, 0) << "seven holes among three items: closed at the walk's end";
  EXPECT_EQ(items[9].slot, 2);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"7", "8", "9"}));

  // A value removed during a walk is let go when the walk ends, holes closed or not.
  auto held = std::make_shared<int>(1);
  engine::StableList<std::shared_ptr<int>> values;
  for (int i = 0; i < 4; ++i) values.Add(std::make_shared<int>(0));
  values.Add(held);
  for (const auto& v : values.Walk())
    if (v == held) {
      values.RemoveIf([&](const std::shared_ptr<int>& x) { return x == held; });
      EXPECT_EQ(held.use_count(), 2) << "not while the walk runs";
    }
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_EQ(values.size(), 4u);
}
