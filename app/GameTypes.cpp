/*
 * Fills a type registry with the types of the engine modules and then of the game's subsystems.
 * ContentWatcher::Poll runs it on a fresh registry for each changed folder, so a module left out
 * here is missing from that check as well.
 */
#include "app/GameTypes.h"

#include "engine/anim/AnimTypes.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/content/TypeRegistry.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/RenderTypes.h"
#include "engine/tween/TweenTypes.h"
#include "game/cameras/FollowCameras.h"
#include "game/combat/CombatTypes.h"
#include "game/levels/LevelLoader.h"
#include "game/flow/FlowTypes.h"
#include "game/framework/FrameworkTypes.h"

// The engine's core types register themselves with the registry; every module adds its own.
void RegisterGameTypes(engine::TypeRegistry& types) {
  engine::RegisterTweenTypes(types);
  engine::RegisterPoolTypes(types);
  engine::RegisterCameraTypes(types);
  engine::RegisterAnimTypes(types);
  engine::RegisterPhysicsTypes(types);
  engine::RegisterRenderTypes(types);
  RegisterCombatTypes(types);
  RegisterFollowCameraTypes(types);
  RegisterLevelTypes(types);
  RegisterFrameworkTypes(types);
  RegisterFlowTypes(types);
}
