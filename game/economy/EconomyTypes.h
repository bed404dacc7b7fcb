#pragma once
// Registers the economy's types for content: the money asset, the wallet, the money pop-ups and
// the level's reward.
namespace engine {
class TypeRegistry;
}

void RegisterEconomyTypes(engine::TypeRegistry& types);
