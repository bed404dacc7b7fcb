#pragma once
// Registers the game's interface types (panels, buttons, text bindings) for content.
namespace engine {
class TypeRegistry;
}

void RegisterGameUiTypes(engine::TypeRegistry& r);
