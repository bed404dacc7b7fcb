#pragma once
// Registers the audio module's types (the sound asset) for content.
namespace engine {

class TypeRegistry;
void RegisterAudioTypes(TypeRegistry& r);

}  // namespace engine
