#pragma once
// What an image hook may do with the camera's image: take temporary render targets from the pool
// and blit between them. The renderer implements it; tests of post-processing can fake it.
namespace engine {

class Material;
class RenderTexture;

class Graphics {
 public:
  virtual ~Graphics() = default;
  // A colour target from the pool of temporary targets. Give it back with ReleaseTemporary in the
  // same frame; the renderer reclaims (and reports) any still out when the frame ends.
  virtual RenderTexture* GetTemporary(int width, int height) = 0;
  virtual void ReleaseTemporary(RenderTexture* target) = 0;
  // Draws `source` over the whole of `destination` through `material` (a blit shader, with the
  // source as _MainTex), or copies it, scaled to fit, when `material` is null.
  virtual void Blit(const RenderTexture& source, RenderTexture& destination, Material* material = nullptr) = 0;
};

// The camera's image hook: a component on the camera's object that also derives from ImageHook
// receives the rendered image and must fill `destination`. Hooks run in component order, each
// one's destination being the next one's source. `destination` may be the screen: write to it,
// do not read it.
class ImageHook {
 public:
  virtual ~ImageHook() = default;
  virtual void OnRenderImage(Graphics& graphics, RenderTexture& source, RenderTexture& destination) = 0;
};

}  // namespace engine
