#pragma once
namespace engine {
class TypeRegistry;
// The debug module's types for content (DebugPanelControl).
void RegisterDebugTypes(TypeRegistry& types);
}  // namespace engine
