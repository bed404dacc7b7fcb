/*
 * Joins the game to an engine in two independent steps: one enters the types of each game
 * subsystem in the registry, the other adds the game's services and debug options.
 */
#include "game/Game.h"

#include "engine/core/Engine.h"
#include "engine/debug/DebugPanel.h"
#include "game/cameras/CameraGameTypes.h"
#include "game/combat/CombatTypes.h"
#include "game/economy/EconomyTypes.h"
#include "game/flow/FlowTypes.h"
#include "game/framework/DataBank.h"
#include "game/framework/FrameworkTypes.h"
#include "game/levels/DebugOptions.h"
#include "game/levels/LevelTypes.h"
#include "game/monetisation/MonetisationTypes.h"
#include "game/monetisation/Quillmesh.h"
#include "game/rendering/RenderingDebug.h"
#include "game/rendering/RenderingTypes.h"
#include "game/ui/UiGameTypes.h"

void RegisterGameTypes(engine::TypeRegistry& types) {
  RegisterFrameworkTypes(types);
  RegisterFlowTypes(types);
  RegisterCombatTypes(types);
  RegisterCameraGameTypes(types);
  RegisterLevelTypes(types);
  RegisterEconomyTypes(types);
  RegisterGameUiTypes(types);
  RegisterMonetisationTypes(types);
  RegisterRenderingTypes(types);
}

// The engine must already have its debug panel, since both option groups are added to it. Call
// this once per engine: a repeat would run both Emplace calls and add the options again.
void InstallGame(engine::Engine& engine) {
  engine.Emplace<DataBank>();
  engine.Emplace<Quillmesh>(engine);
  DebugOptions::AddToPanel(engine.Get<engine::DebugPanel>().options(), engine);
  AddRenderingToPanel(engine.Get<engine::DebugPanel>().options(), engine);
}
