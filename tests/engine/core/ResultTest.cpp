// Result: the value or the error, and a loud failure when the wrong side is read.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"

using engine::BadResultAccess;
using engine::Fail;
using engine::Result;

namespace {

// An error with a ToString, like the content loader's list of problems.
struct Problems {
  std::vector<std::string> lines;
  // Only the first line is given, and an empty list gives an empty string.
  std::string ToString() const { return lines.empty() ? "" : lines.front(); }
};

Result<std::string> Named(bool ok) {
  // Value and error are both strings here; Fail marks the error side, while a plain string becomes
  // the value.
  if (!ok) return Fail("no name");
  return "crowd";
}

// Returns the message of a BadResultAccess, or "" if nothing was thrown, so comparing with ""
// tests whether the read threw. Other exceptions pass through.
std::string ThrownBy(auto&& read) {
  try {
    read();
  } catch (const BadResultAccess& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(Result, AValueAndAnErrorOfTheSameTypeStayApart) {
  const auto good = Named(true);
  ASSERT_TRUE(good);
  EXPECT_EQ(good.value(), "crowd");
  EXPECT_EQ(good->size(), 5u);

  const auto bad = Named(false);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "no name");
}

TEST(Result, ReadingTheWrongSideThrowsAndNamesTheSkippedError) {
  const auto bad = Named(false);
  EXPECT_EQ(ThrownBy([&] { (void)bad.value(); }), "read the value of a failed result: no name");
  EXPECT_NE(ThrownBy([&] { (void)*bad; }), "");
  EXPECT_NE(ThrownBy([&] { (void)Named(true).error(); }), "");

  // The error is not a string, so its text in the message comes from ToString.
  const Result<int, Problems> problems = Fail(Problems{{"assets/A.json: at /speed: not a number"}});
  EXPECT_EQ(ThrownBy([&] { (void)problems.value(); }),
            "read the value of a failed result: assets/A.json: at /speed: not a number");

  const Result<void> failed = Fail("disk full");
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.error(), "disk full");
  // With no value to hold, a default-constructed Result<void> means success.
  const Result<void> done;
  EXPECT_TRUE(done);
  EXPECT_NE(ThrownBy([&] { (void)done.error(); }), "");
}

TEST(Result, HoldsMoveOnlyValuesAndReferences) {
  struct Base {
    // Makes Base polymorphic, which dynamic_cast needs, and lets a Derived be deleted through a
    // Base pointer.
    virtual ~Base() = default;
  };
  struct Derived : Base {};
  Result<std::unique_ptr<Base>> owned = std::make_unique<Derived>();
  ASSERT_TRUE(owned);
  // The result must be moved from, because a unique_ptr cannot be copied out.
  std::unique_ptr<Base> taken = std::move(owned).value();
  EXPECT_NE(dynamic_cast<Derived*>(taken.get()), nullptr);

  int counter = 3;
  Result<int&> ref = counter;
  ++ref.value();
  EXPECT_EQ(counter, 4);
  // The result refers to counter itself and holds no copy: both addresses are equal, and the
  // increment above turned 3 into 4.
  EXPECT_EQ(&*ref, &counter);
}
