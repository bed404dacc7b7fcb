#include "game/levels/LevelLoader.h"

#include <algorithm>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/combat/Level.h"
#include "game/levels/DebugOptions.h"
#include "game/levels/LevelsBank.h"

void LevelLoader::OnCreate() {
  if (levelsBank) levelsBank->Init();
}

void LevelLoader::OnEnable() {
  DebugOptions& options = DebugOptions::Instance();
  nextLevel_ = options.onNextLevel().Connect([this] { NextLevel(); });
  loadLevel_ = options.onLoadLevel().Connect([this](int id) { LoadLevel(id); });
}

void LevelLoader::OnDisable() {
  nextLevel_.Disconnect();
  loadLevel_.Disconnect();
}

void LevelLoader::LoadLevel() {
  if (!levelsBank) return;
  // Resolved before the old level goes: a lookup that fails on broken content (it throws) leaves
  // the level being played in place rather than an empty scene.
  LevelData* current = levelsBank->GetCurrentSubLevel();
  if (!current || !current->levelTemplate) {
    engine::Log::ErrorF("The sub-level \"{}\" has no levelTemplate; the level in play stays.",
                        current ? current->name() : std::string("?"));
    return;
  }
  if (lastLevelData)
    if (Level* old = lastLevelData->levelInstance.get()) engine().Destroy(&old->gameObject());
  lastLevelData = current;
  engine::SceneObject* instance = current->levelTemplate->Instantiate(engine(), &gameObject());
  Level* level = instance ? instance->GetComponent<Level>() : nullptr;
  if (instance && !level) {
    // Untracked, it could never be replaced: the next level would pile on top of it.
    engine::Log::ErrorF("The level template \"{}\" has no Level on its root; it is not loaded.",
                        current->levelTemplate->name());
    engine().Destroy(instance);
  }
  current->levelInstance.Reset(level);
}

void LevelLoader::LoadLevel(int id) {
  if (!levelsBank) return;
  levelsBank->SetCurrentLevelID(id);
  LoadLevel();
}

namespace {
// One step on from `id`, stopping at the ends of int instead of wrapping round.
int Step(int id, int by) {
  return static_cast<int>(std::clamp<long long>(static_cast<long long>(id) + by, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}
}  // namespace

void LevelLoader::IncrementLevelID() {
  if (levelsBank) levelsBank->SetCurrentLevelID(Step(levelsBank->CurrentLevelID(), 1));
}

void LevelLoader::DecrementLevelID() {
  if (levelsBank) levelsBank->SetCurrentLevelID(Step(levelsBank->CurrentLevelID(), -1));
}

void LevelLoader::NextLevel() {
  IncrementLevelID();
  LoadLevel();
}

void LevelLoader::PreviousLevel() {
  DecrementLevelID();
  LoadLevel();
}

void LevelLoader::SetLevel() { LoadLevel(levelID); }

