/*
 * Assembles a whole engine from one EngineDef, putting a default in place of many of the parts the
 * definition leaves out. CreateEngine sets up randomness and input first, then services, then
 * systems, so whatever a system looks up in the engine while it is constructed is already there.
 * The schedule places decide when a system runs in the frame, while the order of the AddSystem
 * calls decides the order of construction and teardown, so moving a call can matter even when its
 * place stays the same.
 */
#include "engine/runtime/Runtime.h"

#include "engine/anim/AnimTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioTypes.h"
#include "engine/camera/CameraTypes.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/content/TypeRegistry.h"
#include "engine/debug/DebugPanel.h"
#include "engine/debug/DebugTypes.h"
#include "engine/input/Input.h"
#include "engine/input/InputTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/pool/ObjectPool.h"
#include "engine/pool/PoolTypes.h"
#include "engine/render/AutoResolution.h"
#include "engine/render/FrameTimings.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/ScalableBuffers.h"
#include "engine/runtime/Schedule.h"
#include "engine/services/DebugPanelVisibility.h"
#include "engine/services/Haptics.h"
#include "engine/store/SettingsStore.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenTypes.h"
#include "engine/ui/UiOverlay.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"

namespace engine {

// Each module registers its own types; a new module with types needs its call added here.
void RegisterEngineTypes(TypeRegistry& types) {
  RegisterAudioTypes(types);
  RegisterTweenTypes(types);
  RegisterPoolTypes(types);
  RegisterCameraTypes(types);
  RegisterAnimTypes(types);
  RegisterPhysicsTypes(types);
  RegisterRenderTypes(types);
  RegisterInputTypes(types);
  RegisterUiTypes(types);
  RegisterDebugTypes(types);
}

// The definition is taken by value because its unique_ptr members are moved into the engine; the
// window is a raw pointer and stays the caller's.
std::unique_ptr<Engine> CreateEngine(EngineDef def) {
  auto engine = std::make_unique<Engine>();
  Engine& e = *engine;
  // Seeded before any service or system exists, so none can draw from the unseeded generator. The
  // seed is optional, so 0 counts as a real seed.
  if (def.seed) e.random().Seed(*def.seed);
  e.input().SetSource(def.input ? std::move(def.input) : std::make_unique<ScriptedInput>());

  // Services.
  RegisterEngineTypes(e.Emplace<TypeRegistry>());
  e.Provide(def.store ? std::move(def.store) : SettingsStore::InMemory());
  e.Provide<Haptics>(def.haptics ? std::move(def.haptics) : std::make_unique<DesktopHaptics>());
  // Either pointer may be null here; the Analytics constructor puts in its own log and sender.
  e.Emplace<Analytics>(std::move(def.events), std::move(def.eventSender));
  e.Emplace<RenderWorld>();
  e.Emplace<DebugPanelVisibility>();
  e.Emplace<ScalableBufferManager>();

  // Systems, in their places of the frame.
  e.AddSystem(std::make_unique<FrameTimingManager>(e), {schedule::kFrameTimingStart, schedule::kFrameTimingEnd});
  e.AddSystem(std::make_unique<AutoResolutionSystem>(e), {schedule::kAutoResolution});
  e.AddSystem(std::make_unique<ui::UiSystem>(e), {schedule::kInterface});
  // The factory runs only now, when the services and the interface system that a network may draw
  // with are in place.
  if (def.ads) e.AddSystem<AdNetwork>(def.ads(e), {schedule::kAds});
  e.AddSystem(std::make_unique<PhysicsWorld>(def.physics), {schedule::kPhysics});
  e.AddSystem(std::make_unique<TweenManager>(e), {schedule::kTweens});
  e.AddSystem(std::make_unique<AnimationSystem>(e), {schedule::kAnimation});
  e.AddSystem(std::make_unique<CameraSystem>(e), {schedule::kCameras});
  // Renderer takes the window by reference, so a headless engine must skip it, and the overlay
  // drawing with it.
  if (def.window) {
    e.AddSystem(std::make_unique<Renderer>(e, *def.window, std::move(def.renderer)), {schedule::kRenderer});
    ui::DrawInterfaceInOverlay(e);
  }
  e.AddSystem(std::make_unique<Audio>(e, std::move(def.audio)), {schedule::kAudio});
  // After the renderer, so that it goes first and closes its GL objects while the context lives.
  e.AddSystem(std::make_unique<DebugPanel>(e, def.window), {schedule::kDebugPanel});
  return engine;
}

}  // namespace engine
