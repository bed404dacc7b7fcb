// The inline callable: captures live in the object, move hands them over, reset releases them.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/tween/InlineFunction.h"

using engine::InlineFunction;

namespace {
int Twice(int x) { return 2 * x; }
}  // namespace

TEST(InlineFunction, CallsMovesAndReleasesItsCapture) {
  auto held = std::make_shared<int>(5);
  InlineFunction<int(int)> f = [held](int x) { return *held + x; };
  EXPECT_EQ(held.use_count(), 2);
  EXPECT_EQ(f(1), 6);

  InlineFunction<int(int)> g = std::move(f);  // one capture, now in g
  EXPECT_FALSE(f);
  EXPECT_EQ(held.use_count(), 2);
  EXPECT_EQ(g(2), 7);

  // Move-assigning over a full one releases what it held.
  InlineFunction<int(int)> h = Twice;
  h = std::move(g);
  EXPECT_EQ(h(3), 8);
  h.Reset();
  EXPECT_EQ(held.use_count(), 1);

  // Relocated by a growing vector: every capture survives exactly once.
  std::vector<InlineFunction<int(int)>> many;
  for (int i = 0; i < 20; ++i) many.emplace_back([held, i](int x) { return i + x; });
  EXPECT_EQ(held.use_count(), 21);
  EXPECT_EQ(many[13](1), 14);
  many.clear();
  EXPECT_EQ(held.use_count(), 1);

  // Mutable state stays with the callable; a null function pointer is empty.
  InlineFunction<int()> counter = [n = 0]() mutable { return ++n; };
  counter();
  EXPECT_EQ(counter(), 2);
  int (*none)(int) = nullptr;
  EXPECT_FALSE(InlineFunction<int(int)>(none));
}
