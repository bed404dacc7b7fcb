#include "app/GameTypes.h"

#include "engine/anim/AnimTypes.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/content/TypeRegistry.h"
#include "engine/pool/ObjectPool.h"
#include "engine/tween/TweenTypes.h"
#include "engine/ui/UiTypes.h"
#include "game/ui/UiGameTypes.h"

// The engine's core types register themselves with the registry; every module adds its own.
void RegisterGameTypes(engine::TypeRegistry& types) {
  engine::RegisterTweenTypes(types);
  engine::RegisterPoolTypes(types);
  engine::RegisterCameraTypes(types);
  engine::RegisterAnimTypes(types);
  engine::RegisterUiTypes(types);
  RegisterGameUiTypes(types);
}
