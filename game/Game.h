#pragma once
// The game on the engine: its types for content, and the services it adds to a standard engine
// (engine/runtime). An app or a test does:
//
//   auto engine = engine::CreateEngine(std::move(def));
//   InstallGame(*engine);
//   RegisterGameTypes(engine->Get<engine::TypeRegistry>());   // beside the engine's own
namespace engine {
class Engine;
class TypeRegistry;
}  // namespace engine

// Every game subsystem's types (the engine's are registered by engine::RegisterEngineTypes).
void RegisterGameTypes(engine::TypeRegistry& types);

// The game's per-engine services (the data bank, the ad and analytics facade), and the debug
// options on the engine's panel.
void InstallGame(engine::Engine& engine);
