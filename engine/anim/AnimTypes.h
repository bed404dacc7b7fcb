#pragma once
// Registers the animation module's types for content: clips and their tracks, controllers, the clip
// player and the animation controller component.
namespace engine {
class TypeRegistry;
void RegisterAnimTypes(TypeRegistry& types);
}  // namespace engine
