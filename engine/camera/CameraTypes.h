#pragma once
// Registers the virtual-camera types for content: virtual and mixing cameras, impulses, the brain.
namespace engine {

class TypeRegistry;
void RegisterCameraTypes(TypeRegistry& r);

}  // namespace engine
