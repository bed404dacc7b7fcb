#pragma once
// Registers the object pool for content.
namespace engine {

class TypeRegistry;
void RegisterPoolTypes(TypeRegistry& r);

}  // namespace engine
