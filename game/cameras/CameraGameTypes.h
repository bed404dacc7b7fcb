#pragma once
// Registers the game's camera types for content: the follow cameras, the axis lock, the placement
// across the track and the mixing camera controller.
namespace engine {
class TypeRegistry;
}

void RegisterCameraGameTypes(engine::TypeRegistry& r);
