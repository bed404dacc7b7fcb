#include "app/GameTypes.h"

#include "engine/content/TypeRegistry.h"

void RegisterGameTypes(engine::TypeRegistry& types) {
  (void)types;  // the engine's core types register themselves; modules add theirs here
}
