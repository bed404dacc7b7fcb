#pragma once
namespace engine {
class TypeRegistry;
// The input configuration asset, with its key and mouse button names checked against SDL's.
void RegisterInputTypes(TypeRegistry& registry);
}  // namespace engine
