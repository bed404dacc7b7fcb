// Signals: scoped connections, connecting through a sink, and emits that change their own list.
#include "engine/core/Signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An owner that publishes; others only reach the sink.
class Door {
 public:
  engine::Sink<const std::string&> opened() { return opened_; }
  void Open(const std::string& who) { opened_.Emit(who); }
  size_t listeners() const { return opened_.size(); }

 private:
  engine::Signal<const std::string&> opened_;
};

}  // namespace

TEST(Signal, ConnectionsAreScoped) {
  Door door;
  std::vector<std::string> log;
  {
    engine::Connection c = door.opened().Connect([&](const std::string& who) { log.push_back("scoped " + who); });
    // Moving hands the subscription over, so c no longer holds anything and the handler lives as
    // long as moved does. Both end with this block, which is why the log has "scoped a" but no
    // "scoped b".
    engine::Connection moved = std::move(c);
    EXPECT_FALSE(c.connected());
    EXPECT_TRUE(moved.connected());
    door.Open("a");
  }
  // Release gives up the scope: the temporary connection dies at the end of this statement, yet
  // the handler stays and later logs "kept b".
  door.opened().Connect([&](const std::string& who) { log.push_back("kept " + who); }).Release();
  engine::Connection replaced = door.opened().Connect([&](const std::string&) { log.push_back("replaced"); });
  // The right side connects first, so there are briefly three listeners; the assignment then drops
  // the old handler and leaves two.
  replaced = door.opened().Connect([&](const std::string& who) { log.push_back("second " + who); });
  EXPECT_EQ(door.listeners(), 2u) << "assigning over a connection ends the old one";
  door.Open("b");
  EXPECT_EQ(log, (std::vector<std::string>{"scoped a", "kept b", "second b"}));
}

TEST(Signal, ConnectionsOutliveTheSignal) {
  engine::Connection c;
  {
    Door door;
    // The connection is declared outside the block, so the door and its signal die first and the
    // connection must notice.
    c = door.opened().Connect([](const std::string&) {});
    EXPECT_TRUE(c.connected());
  }
  EXPECT_FALSE(c.connected());
  c.Disconnect();  // nothing left to do, and nothing breaks
}

TEST(Signal, ChangesDuringAnEmit) {
  Door door;
  std::vector<std::string> log;
  // Declared ahead of the handlers because the first one captures second and late by reference
  // before either is connected.
  engine::Connection first, second, late;
  first = door.opened().Connect([&](const std::string& who) {
    log.push_back("first " + who);
    first.Disconnect();   // itself, while it runs
    second.Disconnect();  // before its turn: skipped
    late = door.opened().Connect([&](const std::string& w) { log.push_back("late " + w); });
  });
  second = door.opened().Connect([&](const std::string& who) { log.push_back("second " + who); });
  door.Open("a");
  door.Open("b");
  // Opening with "a" reaches only the first handler, as the one added meanwhile waits for the next
  // emit. By "b" it is the only one left.
  EXPECT_EQ(log, (std::vector<std::string>{"first a", "late b"}));
}

TEST(Signal, DestroyedFromItsOwnHandlerCallsNoMore) {
  auto door = std::make_unique<Door>();
  std::vector<std::string> log;
  // Resetting the door destroys the signal, and with it the handler list, while Emit is still
  // running on it. The emit must then stop without reaching b, whose connection reads as ended.
  auto a = door->opened().Connect([&](const std::string&) {
    log.push_back("a");
    door.reset();
  });
  auto b = door->opened().Connect([&](const std::string&) { log.push_back("b"); });
  door->Open("x");
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  EXPECT_FALSE(b.connected());
}
