#pragma once
namespace engine {
class TypeRegistry;
}

// Post-processing, the depth texture request and the dynamic-resolution diagnostic.
void RegisterRenderingTypes(engine::TypeRegistry& r);
