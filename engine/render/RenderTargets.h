#pragma once
// Render targets (a colour texture with an optional depth buffer, behind a framebuffer) and the
// pool of temporary ones the camera and its image hooks draw into. The pool needs the renderer's
// GL context; a RenderTexture made with only a size (no GL objects) serves fakes in tests.
#include <memory>
#include <vector>

namespace engine {

class GlObjects;

enum class DepthBuffer { None, Renderbuffer, Texture };

class RenderTexture {
 public:
  RenderTexture(int width, int height) : width_(width), height_(height) {}
  int width() const { return width_; }
  int height() const { return height_; }
  unsigned colorTexture() const { return color_; }
  unsigned depthTexture() const { return depthTexture_; }
  unsigned framebuffer() const { return framebuffer_; }
  DepthBuffer depth() const { return depth_; }
  // The window's own framebuffer (write-only for hooks).
  bool isScreen() const { return screen_; }

 private:
  friend class RenderTargetPool;
  friend class Renderer;
  int width_, height_;
  unsigned color_ = 0, depthTexture_ = 0, depthBuffer_ = 0, framebuffer_ = 0;
  DepthBuffer depth_ = DepthBuffer::None;
  bool screen_ = false;
};

class RenderTargetPool {
 public:
  // Makes and deletes its GL objects through `gl` (the renderer's count of them).
  explicit RenderTargetPool(GlObjects& gl) : gl_(gl) {}
  ~RenderTargetPool();  // deletes the GL objects: the context must still be current
  RenderTargetPool(const RenderTargetPool&) = delete;
  RenderTargetPool& operator=(const RenderTargetPool&) = delete;

  // A free target of this size and depth kind, or a new one. Nullptr when GL cannot make it.
  RenderTexture* Get(int width, int height, DepthBuffer depth = DepthBuffer::None);
  // Returns a target to the pool. False for a target the pool did not hand out or already has.
  bool Release(RenderTexture* target);

  int inUse() const;
  int size() const { return static_cast<int>(entries_.size()); }
  // Frame end: takes back targets still out (returns how many) and deletes targets unused for
  // `keepFrames` frames.
  int EndFrame(int keepFrames = 30);

 private:
  struct Entry {
    std::unique_ptr<RenderTexture> target;
    bool inUse = false;
    int idleFrames = 0;
  };
  void Destroy(RenderTexture& t);
  GlObjects& gl_;
  std::vector<Entry> entries_;
};

}  // namespace engine
