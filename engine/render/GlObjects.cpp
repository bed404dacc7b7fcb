/*
 * Creates and deletes GL objects while keeping a live count for each kind. Every New method passes
 * the id it got through Made, which counts it, and Delete takes it off the count again.
 */
#include "engine/render/GlObjects.h"

#include "engine/render/Gl.h"

namespace engine {

int GlObjectCounts::total() const {
  int n = 0;
  for (int c : live) n += c;
  return n;
}

const char* GlKindName(GlKind kind) {
  // The order must match GlKind, because the enum value is the index.
  static constexpr const char* kNames[kGlKinds] = {"programs",     "shaders",      "buffers",       "vertex arrays",
                                                   "textures",     "framebuffers", "renderbuffers", "queries"};
  return kNames[static_cast<std::size_t>(kind)];
}

unsigned GlObjects::Made(GlKind kind, unsigned id) {
  // Id 0 means creation failed; counting it would leave a surplus, since Delete ignores 0.
  if (id) ++counts_.live[static_cast<std::size_t>(kind)];
  return id;
}

unsigned GlObjects::NewProgram() { return Made(GlKind::Program, glCreateProgram()); }
unsigned GlObjects::NewShader(unsigned type) { return Made(GlKind::Shader, glCreateShader(type)); }

namespace {
// Adapts the glGen calls, which write ids through a pointer, to the id-returning form Made takes.
// Starting at 0 makes a call that writes nothing count as a failure.
GLuint Generate(void (*gen)(GLsizei, GLuint*)) {
  GLuint id = 0;
  gen(1, &id);
  return id;
}
}  // namespace

unsigned GlObjects::NewBuffer() { return Made(GlKind::Buffer, Generate(glGenBuffers)); }
unsigned GlObjects::NewVertexArray() { return Made(GlKind::VertexArray, Generate(glGenVertexArrays)); }
unsigned GlObjects::NewTexture() { return Made(GlKind::Texture, Generate(glGenTextures)); }
unsigned GlObjects::NewFramebuffer() { return Made(GlKind::Framebuffer, Generate(glGenFramebuffers)); }
unsigned GlObjects::NewRenderbuffer() { return Made(GlKind::Renderbuffer, Generate(glGenRenderbuffers)); }
unsigned GlObjects::NewQuery() { return Made(GlKind::Query, Generate(glGenQueries)); }

// The kind must be the one the id was made with: it picks both the GL call and the counter to
// lower.
void GlObjects::Delete(GlKind kind, unsigned& id) {
  if (!id) return;
  switch (kind) {
    case GlKind::Program: glDeleteProgram(id); break;
    case GlKind::Shader: glDeleteShader(id); break;
    case GlKind::Buffer: glDeleteBuffers(1, &id); break;
    case GlKind::VertexArray: glDeleteVertexArrays(1, &id); break;
    case GlKind::Texture: glDeleteTextures(1, &id); break;
    case GlKind::Framebuffer: glDeleteFramebuffers(1, &id); break;
    case GlKind::Renderbuffer: glDeleteRenderbuffers(1, &id); break;
    case GlKind::Query: glDeleteQueries(1, &id); break;
  }
  --counts_.live[static_cast<std::size_t>(kind)];
  id = 0;
}

}  // namespace engine
