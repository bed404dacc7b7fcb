#include "engine/render/GlObjects.h"

#include "engine/render/Gl.h"

namespace engine {

int GlObjectCounts::total() const {
  int n = 0;
  for (int c : live) n += c;
  return n;
}

const char* GlKindName(GlKind kind) {
  static constexpr const char* kNames[kGlKinds] = {"programs",     "shaders",      "buffers",       "vertex arrays",
                                                   "textures",     "framebuffers", "renderbuffers", "queries"};
  return kNames[static_cast<std::size_t>(kind)];
}

unsigned GlObjects::Made(GlKind kind, unsigned id) {
  if (id) ++counts_.live[static_cast<std::size_t>(kind)];
  return id;
}

unsigned GlObjects::NewProgram() { return Made(GlKind::Program, glCreateProgram()); }
unsigned GlObjects::NewShader(unsigned type) { return Made(GlKind::Shader, glCreateShader(type)); }

unsigned GlObjects::NewBuffer() {
  GLuint id = 0;
  glGenBuffers(1, &id);
  return Made(GlKind::Buffer, id);
}

unsigned GlObjects::NewVertexArray() {
  GLuint id = 0;
  glGenVertexArrays(1, &id);
  return Made(GlKind::VertexArray, id);
}

unsigned GlObjects::NewTexture() {
  GLuint id = 0;
  glGenTextures(1, &id);
  return Made(GlKind::Texture, id);
}

unsigned GlObjects::NewFramebuffer() {
  GLuint id = 0;
  glGenFramebuffers(1, &id);
  return Made(GlKind::Framebuffer, id);
}

unsigned GlObjects::NewRenderbuffer() {
  GLuint id = 0;
  glGenRenderbuffers(1, &id);
  return Made(GlKind::Renderbuffer, id);
}

unsigned GlObjects::NewQuery() {
  GLuint id = 0;
  glGenQueries(1, &id);
  return Made(GlKind::Query, id);
}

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
