#include "app/GameTypes.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/content/TypeRegistry.h"

// The engine's core types register themselves with the registry; every module adds its own.
void RegisterGameTypes(engine::TypeRegistry& types) {
  engine::RegisterCameraTypes(types);
}
