#pragma once
// The test world with the game's services installed (the data bank), for the game's tests.
#include "game/Game.h"
#include "tests/support/TestWorld.h"

namespace testing_support {

class GameWorld : public TestWorld {
 public:
  explicit GameWorld(float dt = 1.f / 60.f, engine::EngineDef def = {}) : TestWorld(dt, std::move(def)) {
    InstallGame(engine());
  }
};

}  // namespace testing_support
