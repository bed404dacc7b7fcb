#include "app/GameTypes.h"

#include "engine/anim/AnimTypes.h"
#include "engine/content/TypeRegistry.h"

void RegisterGameTypes(engine::TypeRegistry& types) {
  // The engine's core types register themselves; modules add theirs here.
  engine::RegisterAnimTypes(types);
}
