#pragma once
// The renderer: an engine system that draws every frame, in its render phase, through the main
// camera (the first enabled Camera on an object tagged "MainCamera"):
//
//   1. the scene into the camera's image: opaque meshes instanced by (mesh, material), blob
//      shadows, transparent meshes back to front, world text labels, particles, trails;
//   2. the camera's image hooks (post-processing), each filling the next one's source;
//   3. overlay drawers (the interface kit's canvases), then the debug drawer (the debug panel);
//   4. the frame is shown, and kept as an image when a capture was asked for.
//
// Headless runs install no renderer; everything it reads lives in RenderWorld and works without
// it. It also serves image hooks as their Graphics: the pool of temporary render targets and blits.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Signal.h"
#include "engine/render/GlObjects.h"
#include "engine/render/Graphics.h"
#include "engine/render/Image.h"
#include "engine/render/Overlay.h"
#include "engine/render/RenderTargets.h"

namespace engine {

class Window;
class Font;
class RenderWorld;
class Camera;
class ScalableBufferManager;
class FrameTimingManager;

struct FrameStats {
  int drawCalls = 0;   // every draw call of the frame: meshes, effects, text, blits, overlay
  int instances = 0;   // mesh instances drawn (after culling)
  int triangles = 0;   // triangles of those instances, of particles and of trails
  int particles = 0;   // live particles drawn
  int culled = 0;      // mesh instances outside the view
  double cpuMs = 0;    // CPU time the renderer spent issuing the frame (not the swap)
  double gpuMs = 0;    // GPU time of the newest frame whose timing has come back
  bool gpuTimeKnown = false;  // false when the GPU has no timer queries (gpuMs stays 0)
};

// What the renderer holds on to between frames. A level's meshes, materials and render targets
// are let go about a second after the level is (see Renderer::kSweepFrames), so these come back
// to the same figures whenever the same scene is on screen again.
struct RendererResources {
  GlObjectCounts gl;             // live GL objects the renderer made, by kind
  int programs = 0;              // compiled shaders (failed ones included)
  int meshes = 0, textures = 0;  // uploaded assets
  int batches = 0;               // (mesh, material) pairs with their instance lists
  int particleGroups = 0, trailGroups = 0;  // per-material lists of effects
  int renderTargets = 0;         // in the pool of temporary targets
  std::size_t scratchBytes = 0;  // held by the per-frame lists
};

struct RendererOptions {
  std::string fontPath;  // empty: Font::DefaultPath()
  bool present = true;   // swap buffers at the end of each frame
  // Draw only the frames asked for with CaptureNextFrame (a tool saving chosen moments of a long
  // run); the others cost nothing. What a frame shows does not depend on earlier frames drawn.
  bool drawOnlyCaptures = false;
};

class Renderer final : public EngineSystem, public Graphics {
 public:
  Renderer(Engine& engine, Window& window, RendererOptions options = {});
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void OnRender() override;

  // Drawers run after the 3D image and its image hooks, in the order connected, with an overlay
  // the size of the window. The connection removes the drawer when it ends. The same list as
  // RenderWorld::AddOverlayDrawer, which modules use so that they need no renderer.
  [[nodiscard]] Connection AddOverlayDrawer(std::function<void(Overlay&)> drawer);
  // One drawer with its own GL calls, run after the overlay with the window's framebuffer bound
  // (the debug panel); an empty function removes it.
  void SetDebugDrawer(std::function<void()> drawer) { debugDrawer_ = std::move(drawer); }

  // Graphics, for image hooks.
  RenderTexture* GetTemporary(int width, int height) override;
  void ReleaseTemporary(RenderTexture* target) override;
  void Blit(const RenderTexture& source, RenderTexture& destination, Material* material = nullptr) override;
  int temporaryTargetsInUse() const { return pool_.inUse(); }
  int temporaryTargetsPooled() const { return pool_.size(); }

  // Dynamic resolution: the camera's image is this fraction of the window in each direction
  // (clamped to 0.1 .. 1), stretched to the window at the end. The factors live in the engine's
  // ScalableBufferManager, which works headless too; these are shorthands for it.
  void SetResolutionScale(float widthScale, float heightScale);
  float widthScale() const;
  float heightScale() const;
  // GL_EXT_disjoint_timer_query is there: GPU frame times are measured (FrameTimingManager).
  bool gpuTimerAvailable() const;

  // Keeps the next frame's final image (before it is shown); read it after that frame.
  void CaptureNextFrame() { captureRequested_ = true; }
  bool hasCapture() const { return !capture_.empty(); }
  const Image& capturedFrame() const { return capture_; }

  const FrameStats& stats() const { return stats_; }
  RendererResources resources() const;

  // Every this many frames the renderer lets go of what went unused since the last time.
  static constexpr int kSweepFrames = 60;

 private:
  struct Device;
  struct Batch;
  void DrawScene(Camera& camera, RenderTexture& target);
  void CollectMeshes(Camera& camera, float aspect);
  void DrawMeshRuns(bool transparent);
  void DrawBlobShadows();
  void DrawLabels(Camera& camera);
  void DrawParticles();
  void DrawTrails(Camera& camera);
  void DrawOverlay();
  void Capture(int width, int height);

  Engine& engine_;
  Window& window_;
  RenderWorld& world_;
  ScalableBufferManager& buffers_;
  FrameTimingManager& timings_;
  RendererOptions options_;
  std::unique_ptr<Font> font_;
  GlObjects gl_;
  std::unique_ptr<Device> device_;
  RenderTargetPool pool_{gl_};
  RenderTexture screen_{0, 0};
  Overlay overlay_;
  std::function<void()> debugDrawer_;
  FrameStats stats_;
  bool captureRequested_ = false;
  Image capture_;
};

}  // namespace engine
