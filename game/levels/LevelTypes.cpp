// Every levels type content can name.
#include "game/levels/LevelTypes.h"

#include "engine/content/TypeRegistry.h"
#include "game/levels/LevelLoader.h"
#include "game/levels/LevelsBank.h"

// ---------------------------------------------------------------------------------------------
// Content rules: what would leave the player without a level to play.

namespace {

void CheckLevelData(LevelData& level, engine::DecodeContext& ctx) {
  // LevelLoader::LoadLevel refuses such a sub-level and keeps the old level in play, so the gap is
  // reported here while content is being checked.
  if (level.levelTemplate) return;
  auto at = ctx.Push("levelTemplate");
  ctx.Error("a sub-level needs a levelTemplate: without one the level loader puts nothing into the scene");
}

void CheckChapter(ChapterData& chapter, engine::DecodeContext& ctx) {
  auto at = ctx.Push("subLevels");
  if (chapter.subLevels.empty())
    ctx.Error("a chapter needs at least one sub-level: the levels after an empty chapter cannot be reached");
  // Does not stop at the first empty entry: each one gets its own error, with its index pushed
  // first.
  for (size_t i = 0; i < chapter.subLevels.size(); ++i)
    if (!chapter.subLevels[i]) {
      auto item = ctx.Push(i);
      ctx.Error("a sub-level entry is empty");
    }
}

void CheckBank(LevelsBank& bank, engine::DecodeContext& ctx) {
  auto at = ctx.Push("chapters");
  bool anyLevel = false, anyLooped = false;
  for (size_t i = 0; i < bank.chapters.size(); ++i) {
    const ChapterData* chapter = bank.chapters[i];
    if (!chapter) {
      auto item = ctx.Push(i);
      ctx.Error("a chapter entry is empty");
      // The missing chapter is already reported; going on would dereference null below.
      continue;
    }
    // Empty entries are only skipped here, since CheckChapter reports them. They do not count as
    // levels, so a bank whose chapters hold nothing else still fails the check below.
    for (const LevelData* l : chapter->subLevels) {
      anyLevel |= l != nullptr;
      anyLooped |= l && l->isLooped;
    }
  }
  // At most one of these two errors appears, as a bank without levels has none to loop either. Two
  // chapters with three unlooped levels between them give the second error; marking any one of the
  // three clears it.
  if (!anyLevel)
    ctx.Error("the bank holds no sub-level: there is no level to play");
  else if (!anyLooped)
    ctx.Error("no sub-level is marked isLooped: after the last level there would be nothing to play");
}

}  // namespace

// The strings are the names content uses, so renaming one breaks content that names it, even if
// the C++ member keeps its name.
void RegisterLevelTypes(engine::TypeRegistry& r) {
  // LevelsBank
  r.Asset<LevelData>("LevelData")
      .Field("isLooped", &LevelData::isLooped)
      .Field("levelTemplate", &LevelData::levelTemplate)
      .Validate(CheckLevelData);
  r.Asset<ChapterData>("ChapterData").Field("subLevels", &ChapterData::subLevels).Validate(CheckChapter);
  r.Asset<LevelsBank>("LevelsBank")
      .Field("currentLevelID", &LevelsBank::currentLevelID)
      .Field("chapters", &LevelsBank::chapters)
      .Method("Init", &LevelsBank::Init)
      .Method("SetCurrentLevelID", &LevelsBank::SetCurrentLevelID)
      .Validate(CheckBank);

  // LevelLoader
  r.Component<LevelLoader>("LevelLoader")
      .Field("levelsBank", &LevelLoader::levelsBank)
      .Field("levelID", &LevelLoader::levelID)
      .Method("LoadLevel", static_cast<void (LevelLoader::*)()>(&LevelLoader::LoadLevel))
      .Method("LoadLevel", static_cast<void (LevelLoader::*)(int)>(&LevelLoader::LoadLevel))
      .Method("IncrementLevelID", &LevelLoader::IncrementLevelID)
      .Method("DecrementLevelID", &LevelLoader::DecrementLevelID)
      .Method("NextLevel", &LevelLoader::NextLevel)
      .Method("PreviousLevel", &LevelLoader::PreviousLevel)
      .Method("SetLevel", &LevelLoader::SetLevel);
}
