// The primary pointer's frames: presses and releases between two frames keep their edges, a press
// after a release waits for the next frame, and sources that report only "held" still give edges.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "tests/engine/input/InputFixture.h"

using input_test::Edges;
using Frames = std::vector<std::string>;

TEST(PointerEdges, ScriptedGesturesBetweenFrames) {
  using Script = std::function<void(engine::ScriptedInput&)>;
  const auto press = [](engine::ScriptedInput& p) { p.Press({10, 10}); };
  const auto release = [](engine::ScriptedInput& p) { p.Release(); };
  const auto none = [](engine::ScriptedInput&) {};
  struct Case {
    const char* what;
    std::vector<Script> frames;  // what the script does before each frame
    Frames edges;
  };
  const Case cases[] = {
      {"press, hold, release", {press, none, release, none}, {"down held", "held", "up", ""}},
      {"a tap within one frame", {[](auto& p) { p.Press({10, 10}), p.Release(); }, none}, {"down up", ""}},
      {"release and press again within one frame: the press comes next frame",
       {press, [](auto& p) { p.Release(), p.Press({10, 10}); }, none, release},
       {"down held", "up", "down held", "up"}},
      {"a tap then a press within one frame",
       {[](auto& p) { p.Press({10, 10}), p.Release(), p.Press({10, 10}); }, none},
       {"down up", "down held"}},
      {"a second press while held changes nothing", {press, press, release}, {"down held", "held", "up"}},
      {"a release while up changes nothing", {release, press}, {"", "down held"}},
  };
  for (const Case& c : cases) {
    engine::Input in;
    auto source = std::make_unique<engine::ScriptedInput>();
    engine::ScriptedInput& pointer = *source;
    in.SetSource(std::move(source));
    Frames seen;
    for (const Script& s : c.frames) {
      s(pointer);
      in.Poll();
      seen.push_back(Edges(in));
    }
    EXPECT_EQ(seen, c.edges) << c.what;
  }
}

TEST(PointerEdges, AWaitingPressKeepsTheMovesAfterItForItsOwnFrame) {
  engine::Input in;
  auto source = std::make_unique<engine::ScriptedInput>();
  engine::ScriptedInput& pointer = *source;
  in.SetSource(std::move(source));
  pointer.Press({10, 10});
  in.Poll();
  pointer.MoveTo({20, 20});
  pointer.Release();
  pointer.Press({30, 30});
  pointer.MoveTo({40, 40});
  in.Poll();
  EXPECT_EQ(in.pointerPosition(), engine::Vector2(20, 20)) << "released where it was";
  in.Poll();
  EXPECT_EQ(Edges(in), "down held");
  EXPECT_EQ(in.pointerPosition(), engine::Vector2(40, 40));
}

namespace {
// A source that only says whether the pointer is held, as a key standing in for a finger does.
struct HeldOnly : engine::InputSource {
  bool held = false;
  void Poll(engine::InputSnapshot& s) override { s.pointerHeld = held; }
};
}  // namespace

TEST(PointerEdges, HeldOnlySourcesGetEdgesAndClaimsEndAfterTheReleaseFrame) {
  engine::Input in;
  auto source = std::make_unique<HeldOnly>();
  HeldOnly& key = *source;
  in.SetSource(std::move(source));
  Frames seen;
  std::vector<bool> claimed;
  for (bool held : {true, true, false, false, true}) {
    key.held = held;
    in.Poll();
    if (in.GetPointerDown() && seen.empty()) in.ClaimPointer();  // the interface takes the first press
    seen.push_back(Edges(in));
    claimed.push_back(in.pointerClaimed());
  }
  EXPECT_EQ(seen, (Frames{"down held", "held", "up", "", "down held"}));
  EXPECT_EQ(claimed, (std::vector<bool>{true, true, true, false, false}));
}
