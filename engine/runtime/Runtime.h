#pragma once
// The standard engine, built from one definition: every system and service is created here, up
// front, in its place of the frame schedule (Schedule.h), so lookups (engine.Get<T>()) never
// create anything and the frame order never depends on what happened to be used first.
//
//   auto engine = engine::CreateEngine();               // headless, in-memory store: tests
//   auto engine = engine::CreateEngine({.window = w});  // drawing into a window
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/audio/AudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/Analytics.h"
#include "engine/services/Haptics.h"
#include "engine/store/EventLog.h"
#include "engine/store/SettingsStore.h"

namespace engine {

class TypeRegistry;
class Window;

struct EngineDef {
  // Draw into this window (renderer and the interface's overlay); none: headless.
  Window* window = nullptr;
  RendererOptions renderer{};
  PhysicsSettings physics{};
  // Where input comes from; none: a scripted pointer (tests, tools).
  std::unique_ptr<InputSource> input{};
  // The settings store; none: one in memory.
  std::unique_ptr<SettingsStore> store{};
  // The haptics service; none: the desktop one, which logs each pulse.
  std::unique_ptr<Haptics> haptics{};
  // Where sound goes; none: nowhere (mixed silently, for tests and headless runs).
  std::unique_ptr<AudioOutput> audio{};
  // The analytics event log; none: one in memory. And where its events go; none: nowhere (the
  // local sender marks them sent).
  std::unique_ptr<EventLog> events{};
  std::unique_ptr<EventSender> eventSender{};
  // Makes the ad network (e.g. a LocalAdNetwork); none: no ads, the engine has no AdNetwork.
  std::function<std::unique_ptr<AdNetwork>(Engine&)> ads{};
  std::optional<std::uint64_t> seed{};
};

// Services it provides: TypeRegistry (with every engine type), SettingsStore, Haptics, Analytics,
// DebugPanelVisibility, RenderWorld; systems: those of Schedule.h (the renderer only with a
// window, the AdNetwork only when `ads` makes one).
std::unique_ptr<Engine> CreateEngine(EngineDef def = {});

// Every engine module's types, in one registry (CreateEngine calls it on the engine's registry).
void RegisterEngineTypes(TypeRegistry& types);

}  // namespace engine
