// Analytics: events kept with this run's session, and sent in order by a sender that may refuse.
#include "engine/services/Analytics.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the real sender. It refuses or takes a batch as a whole, and got lists the names
// from accepted batches only, in delivery order.
struct Flaky : engine::EventSender {
  bool accept = false;
  std::vector<std::string> got;
  bool Send(const std::vector<engine::LoggedEvent>& events) override {
    if (!accept) return false;
    for (const auto& e : events) got.push_back(e.name);
    return true;
  }
};

TEST(Analytics, EventsRefusedBySendingStayUnsentAndGoInOrderWithTheNextFlush) {
  auto sender = std::make_unique<Flaky>();
  // The reference is taken before the move, because the analytics object owns the sender
  // afterwards.
  Flaky& flaky = *sender;
  engine::Analytics analytics(nullptr, std::move(sender), "run1");
  analytics.flushSeconds = 0;  // every record flushes
  analytics.Record("design", "a", 1);
  analytics.Record("progression", "Level_1", 0, 1);
  // Both records tried to flush and were refused, so both events are still waiting.
  EXPECT_EQ(analytics.log().Unsent(10).size(), 2u);
  flaky.accept = true;
  analytics.Record("design", "b", 0);
  EXPECT_EQ(flaky.got, (std::vector<std::string>{"a", "Level_1", "b"}));
  EXPECT_TRUE(analytics.log().Unsent(10).empty());
  // Latest gives the oldest of its events first: "a", then "Level_1", then "b".
  const auto kept = analytics.log().Latest(3);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[1].kind, "progression");
  EXPECT_EQ(kept[1].status, 1);
  EXPECT_EQ(kept[0].session, "run1");
  EXPECT_TRUE(kept[2].sent);
}

TEST(Analytics, EachRunHasItsOwnSessionId) {
  EXPECT_NE(engine::Analytics().session(), engine::Analytics().session());
  EXPECT_EQ(engine::Analytics::NewSessionId().size(), 8u);
}

}  // namespace
