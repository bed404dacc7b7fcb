#pragma once
// The test world with the game's services installed (the data bank), for the game's tests. Each
// world starts with fresh debug options (they are process-wide in the game).
#include "game/Game.h"
#include "game/levels/DebugOptions.h"
#include "tests/support/TestWorld.h"

namespace testing_support {

class GameWorld : public TestWorld {
 public:
  explicit GameWorld(float dt = 1.f / 60.f, engine::EngineDef def = {}) : TestWorld(dt, std::move(def)) {
    DebugOptions::ResetInstance();
    InstallGame(engine());
  }
};

}  // namespace testing_support
