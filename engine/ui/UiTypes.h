#pragma once
// Registers the interface kit's components and enums for content.
namespace engine {
class TypeRegistry;

void RegisterUiTypes(TypeRegistry& types);
}  // namespace engine
