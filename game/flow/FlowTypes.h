#pragma once
// Registers the game-flow types for content: the state transition manager and its request
// component, the transition screen, the cooldown timers.
namespace engine {
class TypeRegistry;
}

void RegisterFlowTypes(engine::TypeRegistry& types);
