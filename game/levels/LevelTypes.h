#pragma once
// Registers the levels types for content: the levels bank and its chapters, the level loader.
namespace engine {
class TypeRegistry;
}

void RegisterLevelTypes(engine::TypeRegistry& r);
