#pragma once
// Registers the game's interface types (panels, buttons, text bindings, emoji feedback,
// the virtual joystick) for content.
namespace engine {
class TypeRegistry;
}

void RegisterGameUiTypes(engine::TypeRegistry& r);
