// Every levels type content can name.
#include "game/levels/LevelTypes.h"

#include "engine/content/TypeRegistry.h"
#include "game/levels/LevelLoader.h"
#include "game/levels/LevelsBank.h"

void RegisterLevelTypes(engine::TypeRegistry& r) {
  // LevelsBank
  r.Asset<LevelData>("LevelData").Field("isLooped", &LevelData::isLooped).Field("levelTemplate", &LevelData::levelTemplate);
  r.Asset<ChapterData>("ChapterData").Field("subLevels", &ChapterData::subLevels);
  r.Asset<LevelsBank>("LevelsBank")
      .Field("currentLevelID", &LevelsBank::currentLevelID)
      .Field("chapters", &LevelsBank::chapters)
      .Method("Init", &LevelsBank::Init)
      .Method("SetCurrentLevelID", &LevelsBank::SetCurrentLevelID);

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
