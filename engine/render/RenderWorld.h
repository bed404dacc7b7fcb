#pragma once
// What there is to draw: every enabled camera, light, mesh renderer, blob shadow, text label,
// particle system and trail registers here while it is enabled, so the renderer walks flat lists
// instead of the scene. It needs no GL context: headless runs keep it too (nothing reads it), and
// the scene-wide lighting settings live here.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Signal.h"
#include "engine/core/StableList.h"
#include "engine/render/Material.h"

namespace engine {

class Engine;
class Camera;
class Light;
class MeshRenderer;
class BlobShadow;
class TextLabel;
class ParticleSystem;
class TrailRenderer;
class Overlay;

// Each drawn component keeps its place in its list (renderSlot_), for removal in constant time.
struct RenderSlot {
  template <typename T>
  int& operator()(T* c) const {
    return c->renderSlot_;
  }
};
// In the order enabled.
template <typename T>
using RenderList = StableList<T*, RenderSlot>;

// Scene-wide lighting. The fog colour is the camera's background colour.
struct RenderSettings {
  Color ambientSkyColor{0.44f, 0.50f, 0.60f};
  Color ambientGroundColor{0.30f, 0.28f, 0.26f};
  bool fog = true;
  float fogStart = 40;
  float fogEnd = 140;
};

class RenderWorld {
 public:
  RenderWorld();
  ~RenderWorld();

  RenderSettings settings;

  // The first enabled camera on an object tagged "MainCamera" (cameras in the order they were
  // enabled), or nullptr.
  Camera* mainCamera() const;
  // The first enabled light, or nullptr (the renderer then uses a default sun).
  Light* mainLight() const;

  // Used when a renderer has no material of its own.
  Material& defaultMaterial() { return *defaultMaterial_; }
  Material& defaultParticleMaterial() { return *particleMaterial_; }
  Material& defaultTrailMaterial() { return *trailMaterial_; }

  // 2D drawing over the finished frame (the interface kit's canvases, screen furniture). Each
  // frame, after the camera's image and its image hooks, the renderer starts an Overlay the size
  // of the window (pixels, origin bottom-left) and calls every drawer in the order connected;
  // what they record is drawn in that order. Connecting works headless too: with no renderer the
  // drawers are simply never called. The connection removes the drawer when it ends.
  [[nodiscard]] Connection AddOverlayDrawer(std::function<void(Overlay&)> drawer) {
    return Sink<Overlay&>(overlayDrawers_).Connect(std::move(drawer));
  }

  // Registration (the components call these from OnEnable / OnDisable).
  std::vector<Camera*> cameras;  // in the order they were enabled
  RenderList<Light> lights;
  RenderList<MeshRenderer> meshRenderers;
  RenderList<BlobShadow> blobShadows;
  RenderList<TextLabel> labels;
  RenderList<ParticleSystem> particleSystems;
  RenderList<TrailRenderer> trails;

 private:
  friend class Renderer;  // draws the overlays
  Signal<Overlay&> overlayDrawers_;
  std::unique_ptr<Material> defaultMaterial_, particleMaterial_, trailMaterial_;
};

}  // namespace engine
