#pragma once
// The levels bank turns the player's ever-growing level ID into the level to play. Levels are
// chapters of sub-levels; the first pass walks them all in order, then the game loops for ever
// over the sub-levels marked isLooped. The ID lives in the settings store under "CurrentLevelID".
#include <memory>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/core/Template.h"

namespace engine {
class TypeRegistry;
}

class Level;

class LevelData : public engine::DataAsset {
 public:
  bool isLooped = true;
  engine::Template* levelTemplate = nullptr;
  engine::Ref<Level> levelInstance;  // written by the level loader only
};

class ChapterData : public engine::DataAsset {
 public:
  std::vector<LevelData*> subLevels;
};

class LevelsBank : public engine::DataAsset {
 public:
  // The largest level ID read back from the store; a larger or negative one is not the game's.
  static constexpr int kMaxStoredLevelID = 1'000'000'000;

  int currentLevelID = 0;
  int currentChapterID = 0;
  int currentSubLevelID = 0;
  std::vector<ChapterData*> chapters;
  std::vector<ChapterData*> loopedChapters;  // duplicates owned by the bank, rebuilt by Init

  // The stored level ID (0 when absent); the field is not consulted.
  int CurrentLevelID() const;
  // Sets the level ID, stores it, and recomputes the position.
  void SetCurrentLevelID(int value);
  int CurrentChapterID() const { return currentChapterID; }
  int CurrentSubLevelID() const { return currentSubLevelID; }

  void Init();
  // Lookups report an out-of-range error (std::out_of_range) on content that breaks the
  // invariants: it aborts the operation that asked.
  ChapterData* GetCurrentChapter() const;
  LevelData* GetCurrentSubLevel() const;
  ChapterData* GetNextChapter() const;
  LevelData* GetNextSubLevel() const;
  LevelData* GetSubLevel(int rawID) const;
  ChapterData* GetChapter(int rawID) const;
  int GetTotalLevelsCountNoLooped() const;
  int GetTotalLevelsCountLooped() const;


 private:
  struct Position {
    int chapter = 0, subLevel = 0;
  };
  const std::vector<ChapterData*>& ActiveChapters() const;
  static Position Walk(const std::vector<ChapterData*>& list, int steps);

  std::vector<std::unique_ptr<ChapterData>> ownedLooped_;
};
