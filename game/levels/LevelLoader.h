#pragma once
// Puts the current level into the scene: initialises the levels bank when created, moves the
// level ID on request, and replaces the level instance with a fresh one of the current sub-level.
#include "engine/core/Component.h"
#include "engine/core/Signal.h"

namespace engine {
class TypeRegistry;
}

class LevelData;
class LevelsBank;

class LevelLoader : public engine::Component {
 public:
  LevelsBank* levelsBank = nullptr;
  int levelID = 0;
  LevelData* lastLevelData = nullptr;

  void LoadLevel();
  void LoadLevel(int id);
  void IncrementLevelID();
  void DecrementLevelID();
  // These three check that the game is running; in this engine code runs only then.
  void NextLevel();
  void PreviousLevel();
  void SetLevel();

  void OnCreate();
  void OnEnable();
  void OnDisable();


 private:
  engine::Connection nextLevel_, loadLevel_;
};

