/*
 * Lends out render targets and reuses them by exact size and depth kind. Get hands out a free
 * match or builds one, Release marks it free, and EndFrame takes back whatever is still out and
 * deletes what has sat idle. A pointer from Get is therefore good only until Release or the
 * frame's end, after which another caller may receive the same target.
 */
#include "engine/render/RenderTargets.h"

#include "engine/core/Log.h"
#include "engine/render/Gl.h"
#include "engine/render/GlObjects.h"

namespace engine {

RenderTargetPool::~RenderTargetPool() {
  for (Entry& e : entries_) Destroy(*e.target);
}

void RenderTargetPool::Destroy(RenderTexture& t) {
  // RenderTexture does not free its GL objects itself, so this must run before one is dropped.
  // Parts it never had are passed as 0.
  gl_.Delete(GlKind::Framebuffer, t.framebuffer_);
  gl_.Delete(GlKind::Texture, t.color_);
  gl_.Delete(GlKind::Texture, t.depthTexture_);
  gl_.Delete(GlKind::Renderbuffer, t.depthBuffer_);
}

RenderTexture* RenderTargetPool::Get(int width, int height, DepthBuffer depth) {
  if (width <= 0 || height <= 0) {
    Log::ErrorF("A temporary render target of {}x{} was asked for; sizes must be positive.", width, height);
    return nullptr;
  }
  for (Entry& e : entries_) {
    RenderTexture& t = *e.target;
    // A reused target still holds its last drawing, and a new one has undefined pixels, so callers
    // cannot count on a cleared image.
    if (!e.inUse && t.width() == width && t.height() == height && t.depth() == depth) {
      e.inUse = true;
      e.idleFrames = 0;
      return &t;
    }
  }
  auto t = std::make_unique<RenderTexture>(width, height);
  t->depth_ = depth;
  t->color_ = gl_.NewTexture();
  glBindTexture(GL_TEXTURE_2D, t->color_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // GL's default minifying filter expects mipmaps; with only level 0 allocated, the texture would
  // be incomplete and could not be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  t->framebuffer_ = gl_.NewFramebuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->color_, 0);
  if (depth == DepthBuffer::Renderbuffer) {
    t->depthBuffer_ = gl_.NewRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, t->depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t->depthBuffer_);
  } else if (depth == DepthBuffer::Texture) {
    // Unlike a renderbuffer, this depth can be read by shaders. OpenGL ES 3 needs nearest
    // filtering for depth sampled without comparison.
    t->depthTexture_ = gl_.NewTexture();
    glBindTexture(GL_TEXTURE_2D, t->depthTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t->depthTexture_, 0);
  }
  // The status has to be read while the framebuffer is still bound. Afterwards the bindings go to
  // 0, not to what they were, so callers must bind again.
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    Log::ErrorF("A render target of {}x{} could not be made (framebuffer status 0x{:x}).", width, height, status);
    // The target is not in entries_ yet, so the destructor would never reach its GL objects.
    Destroy(*t);
    return nullptr;
  }
  // Entries own targets by pointer, so handed-out addresses survive the vector's growth.
  entries_.push_back(Entry{std::move(t), true, 0});
  return entries_.back().target.get();
}

bool RenderTargetPool::Release(RenderTexture* target) {
  for (Entry& e : entries_)
    if (e.target.get() == target) {
      if (!e.inUse) return false;
      e.inUse = false;
      return true;
    }
  return false;
}

int RenderTargetPool::inUse() const {
  int n = 0;
  for (const Entry& e : entries_) n += e.inUse;
  return n;
}

int RenderTargetPool::EndFrame(int keepFrames) {
  int reclaimed = 0;
  for (Entry& e : entries_) {
    if (e.inUse) {
      e.inUse = false;
      ++reclaimed;
    }
    // A target used this frame ends it at 1, so with keepFrames 30 it goes at the end of the 30th
    // frame after its last use.
    ++e.idleFrames;
  }
  // Going backwards, an erase shifts only entries already checked.
  for (size_t i = entries_.size(); i-- > 0;)
    if (entries_[i].idleFrames > keepFrames) {
      Destroy(*entries_[i].target);
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  return reclaimed;
}

}  // namespace engine
