/*
 * Turns the contents of RenderWorld into OpenGL frames. OnRender drives a frame: it draws the main
 * camera's scene to the window or to a pooled target, runs the image hooks, then draws the
 * overlay, captures and presents. Device keeps programs, meshes and textures by the id of their
 * source object, creates them on first use, and Sweep later drops those whose source has expired.
 * SetState and Bind skip GL calls by comparing with the cached state and boundProgram, so code
 * that calls GL directly must invalidate both. The window's context must be current for the GL
 * work here.
 */
#include "engine/render/Renderer.h"

// Contents: set-up and tear-down; programs, meshes and textures; render state; the frame;
// Graphics (temporary targets, blits); capture and GPU timing.

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/FrameTimings.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/RendererDevice.h"
#include "engine/render/ScalableBuffers.h"
#include "engine/render/Window.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Set-up and tear-down

namespace {

// Describes SpriteVertex to the vertex array and GL_ARRAY_BUFFER bound at the time of the call, so
// both must be bound first: each attribute pointer remembers the buffer bound when it is set. The
// two colours are normalised bytes, so 255 reaches the shader as 1.0.
void SpriteLayout() {
  const GLsizei stride = sizeof(SpriteVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SpriteVertex, position)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
  glEnableVertexAttribArray(7);
  glVertexAttribPointer(7, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(SpriteVertex, color)));
  glEnableVertexAttribArray(8);
  glVertexAttribPointer(8, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(SpriteVertex, color2)));
  glEnableVertexAttribArray(9);
  glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SpriteVertex, params)));
}

// Walks the driver's indexed extension list and compares whole names, so a longer extension name
// that merely contains this one does not match.
bool HasExtension(const char* name) {
  GLint n = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &n);
  for (GLint i = 0; i < n; ++i) {
    const GLubyte* e = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
    if (e && std::string_view(reinterpret_cast<const char*>(e)) == name) return true;
  }
  return false;
}

}  // namespace

Renderer::Renderer(Engine& engine, Window& window, RendererOptions options)
    : engine_(engine), window_(window), world_(engine.Get<RenderWorld>()),
      buffers_(engine.Get<ScalableBufferManager>()), timings_(engine.Get<FrameTimingManager>()),
      options_(std::move(options)),
      device_(std::make_unique<Device>()) {
  // The GL calls below act on the current context, so this has to come before the first of them.
  window_.MakeCurrent();
  const std::string path = options_.fontPath.empty() ? Font::DefaultPath() : options_.fontPath;
  // A font that fails to load is only logged; construction carries on and the rest still draws.
  if (auto font = Font::Load(path)) font_ = std::move(font).value();
  else Log::ErrorF("No text will be drawn: {}", font.error());
  overlay_ = Overlay(font_.get());

  Device& d = *device_;
  d.gl = &gl_;
  const std::uint32_t white = 0xffffffffu;
  // One opaque white texel, bound wherever a sampler has no texture of its own. Sampling it gives
  // 1 in every channel, so a shader that multiplies by it keeps its colour unchanged.
  d.whiteTexture = gl_.NewTexture();
  glBindTexture(GL_TEXTURE_2D, d.whiteTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
  // The default minifying filter expects mipmaps, and this texture has only level 0; without a
  // plain filter it would count as incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  d.instanceBuffer = gl_.NewBuffer();

  // Unit quad for particles and blob shadows, with per-instance centre/size and colour.
  const float quad[] = {-0.5f, -0.5f, 0, 0, 0, 0.5f, -0.5f, 0, 1, 0, 0.5f, 0.5f, 0, 1, 1, -0.5f, 0.5f, 0, 0, 1};
  const std::uint16_t quadIdx[] = {0, 1, 2, 0, 2, 3};
  d.quadVao = gl_.NewVertexArray();
  glBindVertexArray(d.quadVao);
  d.quadVbo = gl_.NewBuffer();
  glBindBuffer(GL_ARRAY_BUFFER, d.quadVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // A vertex is five floats, three of position and two of uv: the stride is 5 * 4 = 20 bytes and
  // the uv starts at 3 * 4 = 12.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(12));
  d.quadIbo = gl_.NewBuffer();
  // The index buffer binding is part of the vertex array's state, so it is made while quadVao is
  // bound. The trail and sprite arrays below rely on the same rule.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.quadIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(quadIdx), quadIdx, GL_STATIC_DRAW);
  d.quadInstanceBuffer = gl_.NewBuffer();
  glBindBuffer(GL_ARRAY_BUFFER, d.quadInstanceBuffer);
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(QuadInstance), nullptr);
  // A divisor of 1 steps the attribute once per instance instead of once per vertex, so the quad's
  // four corners share one centre, size and colour.
  glVertexAttribDivisor(3, 1);
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(QuadInstance), reinterpret_cast<void*>(16));
  glVertexAttribDivisor(4, 1);

  d.trailVao = gl_.NewVertexArray();
  glBindVertexArray(d.trailVao);
  d.trailVbo = gl_.NewBuffer();
  glBindBuffer(GL_ARRAY_BUFFER, d.trailVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TrailVertex), nullptr);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(TrailVertex), reinterpret_cast<void*>(offsetof(TrailVertex, uv)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(TrailVertex),
                        reinterpret_cast<void*>(offsetof(TrailVertex, color)));
  d.trailIbo = gl_.NewBuffer();
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.trailIbo);

  d.spriteVao = gl_.NewVertexArray();
  glBindVertexArray(d.spriteVao);
  d.spriteVbo = gl_.NewBuffer();
  glBindBuffer(GL_ARRAY_BUFFER, d.spriteVbo);
  SpriteLayout();
  d.spriteIbo = gl_.NewBuffer();
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.spriteIbo);

  // Gets no attributes or buffers: Blit draws its three vertices without any vertex data, but
  // still binds a vertex array for the draw.
  d.blitVao = gl_.NewVertexArray();
  // Unbinds, so that a later index buffer binding cannot change the last vertex array set up here.
  glBindVertexArray(0);

  if (HasExtension("GL_EXT_disjoint_timer_query")) {
    d.getQueryObjectui64 =
        reinterpret_cast<void (*)(GLuint, GLenum, GLuint64*)>(SDL_GL_GetProcAddress("glGetQueryObjectui64vEXT"));
    // Timing is switched on only when the extension is listed and its entry point resolves as
    // well; otherwise no queries are created and OnRender skips timing altogether.
    if (d.getQueryObjectui64) {
      for (GLuint& q : d.queries) q = gl_.NewQuery();
      d.timerQueries = true;
    }
  }
  timings_.SetGpuTimerAvailable(d.timerQueries);
  // Marks this target as the window: Blit then binds framebuffer 0 for it, and ReleaseTemporary
  // ignores it.
  screen_.screen_ = true;
  Log::InfoF("Renderer: {} on {} ({} video).", window_.glVersion(), window_.glRenderer(), window_.videoDriver());
}

Renderer::~Renderer() {
  // Deleting GL objects acts on the current context, which may have changed since the last frame.
  window_.MakeCurrent();
  Device& d = *device_;
  d.Destroy();
}

void Renderer::Device::Destroy() {
  for (auto& [id, p] : programs) gl->Delete(GlKind::Program, p.id);
  for (auto& [id, m] : meshes) DeleteMesh(m);
  for (auto& [id, t] : textures) gl->Delete(GlKind::Texture, t.id);
  programs.clear();
  meshes.clear();
  textures.clear();
  for (GLuint* b : {&instanceBuffer, &quadVbo, &quadIbo, &quadInstanceBuffer, &trailVbo, &trailIbo, &spriteVbo, &spriteIbo})
    gl->Delete(GlKind::Buffer, *b);
  for (GLuint* a : {&quadVao, &trailVao, &spriteVao, &blitVao}) gl->Delete(GlKind::VertexArray, *a);
  gl->Delete(GlKind::Texture, whiteTexture);
  gl->Delete(GlKind::Texture, fontTexture);
  for (GLuint& q : queries) gl->Delete(GlKind::Query, q);
}

void Renderer::Device::DeleteMesh(GlMesh& m) {
  gl->Delete(GlKind::VertexArray, m.vao);
  gl->Delete(GlKind::Buffer, m.vbo);
  gl->Delete(GlKind::Buffer, m.ibo);
}

Connection Renderer::AddOverlayDrawer(std::function<void(Overlay&)> drawer) {
  return world_.AddOverlayDrawer(std::move(drawer));
}

// The scale is held by the ScalableBufferManager, not by the renderer. OnRender reads it again for
// each frame, so a change made here takes effect at the next one.
void Renderer::SetResolutionScale(float w, float h) { buffers_.ResizeBuffers(w, h); }
float Renderer::widthScale() const { return buffers_.widthScaleFactor(); }
float Renderer::heightScale() const { return buffers_.heightScaleFactor(); }
bool Renderer::gpuTimerAvailable() const { return device_->timerQueries; }


// ---------------------------------------------------------------------------------------------
// Programs, meshes, textures

void Renderer::Device::ReportOnce(const std::string& key, const std::string& text) {
  // The post-increment returns the old count, so the first report of a key sees 0 and logs, and
  // later ones only count up. This keeps a failure that recurs in every frame from flooding the
  // log.
  if (reportedErrors[key]++ == 0) Log::Error(text);
}

namespace {
// Returns the shader object, or 0 after deleting it and putting the driver's message in `log`. The
// message is cut to 2047 characters plus the terminator.
GLuint CompileStage(GlObjects& gl, GLenum type, const std::string& source, std::string& log) {
  GLuint s = gl.NewShader(type);
  const char* src = source.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[2048] = {};
    glGetShaderInfoLog(s, sizeof(buf), nullptr, buf);
    log = buf;
    gl.Delete(GlKind::Shader, s);
    return 0;
  }
  return s;
}
}  // namespace

// Finds the shader's program, building it on first use. The result is null when compiling or
// linking failed.
GlProgram* Renderer::Device::Program(const Shader& shader) {
  auto [it, inserted] = programs.try_emplace(shader.id());
  GlProgram& p = it->second;
  // A failed entry stays in the map, so a broken shader is not compiled again for each draw that
  // asks for it. It is tried again only once its entry has been swept.
  if (!inserted) return p.failed ? nullptr : &p;

  p.source.Reset(&shader);
  std::string log;
  GLuint vs = CompileStage(*gl, GL_VERTEX_SHADER, shader.vertexSource(), log);
  // The fragment stage is compiled only if the vertex stage succeeded, so `log` holds the message
  // of the stage that failed first.
  GLuint fs = vs ? CompileStage(*gl, GL_FRAGMENT_SHADER, shader.fragmentSource(), log) : 0;
  if (!vs || !fs) {
    gl->Delete(GlKind::Shader, vs);
    p.failed = true;
    ReportOnce("shader:" + shader.name(), "Shader \"" + shader.name() + "\" does not compile: " + log);
    return nullptr;
  }
  p.id = gl->NewProgram();
  glAttachShader(p.id, vs);
  glAttachShader(p.id, fs);
  glLinkProgram(p.id);
  // A linked program no longer needs its shader objects. GL keeps attached ones until the program
  // itself is deleted, so they can be let go here whether or not linking worked.
  gl->Delete(GlKind::Shader, vs);
  gl->Delete(GlKind::Shader, fs);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[2048] = {};
    glGetProgramInfoLog(p.id, sizeof(buf), nullptr, buf);
    gl->Delete(GlKind::Program, p.id);
    p.failed = true;
    ReportOnce("shader:" + shader.name(), "Shader \"" + shader.name() + "\" does not link: " + buf);
    return nullptr;
  }

  // glUniform1i below writes to the program in use, so this one must be current. boundProgram is
  // updated with it, or the next Bind would compare against the wrong program.
  glUseProgram(p.id);
  boundProgram = p.id;
  GLint count = 0;
  glGetProgramiv(p.id, GL_ACTIVE_UNIFORMS, &count);
  int unit = 0;
  // Sorts the active uniforms into two kinds: names the renderer fills in itself get a fixed slot
  // in GlProgram, and the rest become material properties that Bind sets from the material.
  // Uniforms the driver optimised away are not listed and cost nothing later.
  for (GLint i = 0; i < count; ++i) {
    char buf[128] = {};
    GLsizei len = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(p.id, static_cast<GLuint>(i), sizeof(buf), &len, &size, &type, buf);
    std::string name(buf, static_cast<size_t>(len));
    // An array uniform is reported as name[0]; cutting at the bracket gives the plain name that
    // the comparisons and the property lookup use.
    if (auto bracket = name.find('['); bracket != std::string::npos) name.resize(bracket);
    const GLint loc = glGetUniformLocation(p.id, name.c_str());
    const bool sampler = type == GL_SAMPLER_2D;
    // Samplers take texture units in the order they are listed and keep them for the program's
    // life. With a float, a sampler and another sampler, the units are -1, 0 and 1.
    const int myUnit = sampler ? unit++ : -1;
    if (sampler) glUniform1i(loc, myUnit);
    if (name == "u_ViewProj") p.viewProj = loc;
    else if (name == "u_CameraPos") p.cameraPos = loc;
    else if (name == "u_CameraRight") p.cameraRight = loc;
    else if (name == "u_CameraUp") p.cameraUp = loc;
    else if (name == "u_LightDir") p.lightDir = loc;
    else if (name == "u_LightColor") p.lightColor = loc;
    else if (name == "u_AmbientSky") p.ambientSky = loc;
    else if (name == "u_AmbientGround") p.ambientGround = loc;
    else if (name == "u_FogColor") p.fogColor = loc;
    else if (name == "u_FogParams") p.fogParams = loc;
    else if (name == "u_Time") p.time = loc;
    else if (name == "_MainTex_TexelSize") p.mainTexelSize = loc;
    else if (name == "_ProjectionParams") p.projectionParams = loc;
    else if (name == "_CameraDepthTexture") p.depthTexUnit = myUnit;
    else {
      GlProgram::Uniform u;
      u.location = loc;
      u.type = type;
      u.property = Shader::PropertyToID(name);
      u.unit = myUnit;
      // The default declared by the shader is used by Bind when the material does not set this
      // property; an undeclared one keeps the initial fallback of Uniform.
      if (const ShaderProperty* declared = shader.FindProperty(u.property)) u.fallback = declared->defaultValue;
      if (name == "_MainTex") p.mainTexUnit = myUnit;
      p.properties.push_back(u);
    }
  }
  return &p;
}

// Returns the GL copy of a mesh, uploading it on first use and again whenever its version has
// changed. The vertex layout is set up only once, since replacing a buffer's data leaves the
// attribute pointers valid.
GlMesh* Renderer::Device::UploadMesh(const Mesh& mesh) {
  GlMesh& m = meshes[mesh.id()];
  if (m.vao && m.version == mesh.version()) return &m;
  if (!m.vao) {
    m.vao = gl->NewVertexArray();
    m.vbo = gl->NewBuffer();
    m.ibo = gl->NewBuffer();
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    for (GLuint i = 0; i < 4; ++i) {
      // Attributes 3 to 6 advance once per instance. They are only enabled here; their pointers
      // have to be set before an instanced draw.
      glEnableVertexAttribArray(3 + i);
      glVertexAttribDivisor(3 + i, 1);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  } else {
    // Binding the vertex array also brings back its index buffer, which the second glBufferData
    // below writes to.
    glBindVertexArray(m.vao);
  }
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices().size() * sizeof(Vertex)), mesh.vertices().data(),
               GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(std::uint32_t)),
               mesh.indices().data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  m.indexCount = static_cast<GLsizei>(mesh.indices().size());
  m.version = mesh.version();
  // Records which mesh this copy belongs to, so that Sweep can free the GL objects once the mesh
  // is gone.
  m.source.Reset(&mesh);
  return &m;
}

GLuint Renderer::Device::TextureId(const Texture& texture) {
  // An image without pixels has nothing to upload and is shown as white, without making an entry
  // in the map.
  if (texture.image().empty()) return whiteTexture;
  GlTexture& t = textures[texture.id()];
  if (t.id && t.version == texture.version()) return t.id;
  if (!t.id) t.id = gl->NewTexture();
  glBindTexture(GL_TEXTURE_2D, t.id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texture.image().rgba.data());
  const bool linear = texture.filter() == TextureFilter::Linear;
  // Only level 0 is uploaded, so both filters avoid mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  t.version = texture.version();
  t.source.Reset(const_cast<Texture*>(&texture));
  return t.id;
}

namespace {

// Drops the entries of `map` that `gone` says are gone, after `release` let go of their GL objects.
template <typename Map, typename Gone, typename Release>
void EraseIf(Map& map, Gone gone, Release release) {
  for (auto it = map.begin(); it != map.end();) {
    if (gone(it->second)) {
      release(it->second);
      // erase invalidates the iterator and returns the next entry, so the loop must not advance
      // again.
      it = map.erase(it);
    } else {
      ++it;
    }
  }
}

// A list far larger than this frame needed (a bigger level's crowd) gives the memory back; small
// ones keep theirs, so steady frames allocate nothing.
template <typename T>
void Trim(std::vector<T>& v) {
  constexpr std::size_t kKeepBytes = 16 * 1024;
  // Both conditions must hold. With 4-byte elements, a capacity of 10000 is 40000 bytes and over
  // the limit: a size of 3000 shrinks it, since 10000 > 6000, but a size of 6000 does not.
  if (v.capacity() * sizeof(T) > kKeepBytes && v.capacity() > 2 * v.size()) {
    std::vector<T> kept;
    kept.reserve(v.size());
    kept.assign(v.begin(), v.end());
    // The old, larger storage moves into `kept` and is freed at the end of this scope.
    v.swap(kept);
  }
}

template <typename T>
std::size_t Bytes(const std::vector<T>& v) {
  // Counts capacity rather than size, because the reserved memory is what the process actually
  // holds.
  return v.capacity() * sizeof(T);
}

}  // namespace

// Frees what outlived its source object and the draw groups that have gone unused. OnRender calls
// it every kSweepFrames frames, after the drawing, so no list is in use while it is trimmed.
void Renderer::Device::Sweep(std::uint64_t idleFrames) {
  EraseIf(meshes, [](const GlMesh& m) { return m.source.expired(); }, [&](GlMesh& m) { DeleteMesh(m); });
  EraseIf(textures, [](const GlTexture& t) { return t.source.expired(); },
          [&](GlTexture& t) { gl->Delete(GlKind::Texture, t.id); });
  EraseIf(programs, [](const GlProgram& p) { return p.source.expired(); }, [&](GlProgram& p) {
    // GL may give the same id to a later program. If the cache kept the deleted id, Bind would
    // take the new program for bound and skip glUseProgram.
    if (boundProgram == p.id) boundProgram = 0;
    gl->Delete(GlKind::Program, p.id);
  });

  // With a limit of 100 at frame 600, a group last used at frame 500 stays and one last used at
  // 499 goes.
  const auto idle = [&](std::uint64_t lastUsed) { return frame - lastUsed > idleFrames; };
  if (std::erase_if(batches, [&](const Batch& b) { return b.meshRef.expired() || b.materialRef.expired() || idle(b.lastUsed); })) {
    // batchIndex maps a mesh and material pair to a position in `batches`. Erasing shifts the
    // positions, so the index is rebuilt from scratch whenever something was removed.
    batchIndex.clear();
    for (size_t i = 0; i < batches.size(); ++i)
      batchIndex.emplace(std::pair<const void*, const void*>{batches[i].mesh, batches[i].material}, static_cast<int>(i));
  }
  std::erase_if(particleGroups, [&](const QuadGroup& g) { return g.materialRef.expired() || idle(g.lastUsed); });
  std::erase_if(trailGroups, [&](const TrailGroup& g) { return g.materialRef.expired() || idle(g.lastUsed); });

  for (Batch& b : batches) Trim(b.matrices);
  for (QuadGroup& g : particleGroups) Trim(g.instances);
  for (TrailGroup& g : trailGroups) {
    Trim(g.vertices);
    Trim(g.indices);
  }
  Trim(transparent);
  Trim(instanceData);
  Trim(shadowInstances);
  Trim(labelVertices);
  Trim(labelIndices);
  Trim(glyphs);
  Trim(opaqueRuns);
  Trim(transparentRuns);
}

std::size_t Renderer::Device::ScratchBytes() const {
  std::size_t n = Bytes(batches) + Bytes(particleGroups) + Bytes(trailGroups) + Bytes(transparent) + Bytes(instanceData) +
                  Bytes(shadowInstances) + Bytes(labelVertices) + Bytes(labelIndices) + Bytes(glyphs) +
                  Bytes(opaqueRuns) + Bytes(transparentRuns) + Bytes(hooks);
  // The sum above covers only the group structs themselves; the vectors inside each group own
  // separate memory and are added here.
  for (const Batch& b : batches) n += Bytes(b.matrices);
  for (const QuadGroup& g : particleGroups) n += Bytes(g.instances);
  for (const TrailGroup& g : trailGroups) n += Bytes(g.vertices) + Bytes(g.indices);
  return n;
}

RendererResources Renderer::resources() const {
  const Device& d = *device_;
  RendererResources r;
  r.gl = gl_.counts();
  r.programs = static_cast<int>(d.programs.size());
  r.meshes = static_cast<int>(d.meshes.size());
  r.textures = static_cast<int>(d.textures.size());
  r.batches = static_cast<int>(d.batches.size());
  r.particleGroups = static_cast<int>(d.particleGroups.size());
  r.trailGroups = static_cast<int>(d.trailGroups.size());
  r.renderTargets = pool_.size();
  r.scratchBytes = d.ScratchBytes() + overlay_.capacityBytes();
  return r;
}

// ---------------------------------------------------------------------------------------------
// Render state and binding

void Renderer::Device::SetState(const RenderState& s) {
  // With the cache unknown, every comparison below counts as a difference, so the switches are all
  // issued again.
  const bool all = !stateKnown;
  if (all || s.blend != state.blend) (s.blend ? glEnable : glDisable)(GL_BLEND);
  // The blend function is set only while blending is on, yet the mode is recorded either way.
  // After a state with blending off and Additive, switching to blending with Additive shows no
  // change of mode although GL was never told, hence the test of state.blend.
  if (s.blend && (all || !state.blend || s.blendMode != state.blendMode)) {
    if (s.blendMode == BlendMode::Additive)
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }
  if (all || s.depthTest != state.depthTest) (s.depthTest ? glEnable : glDisable)(GL_DEPTH_TEST);
  if (all || s.depthWrite != state.depthWrite) glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
  if (all || s.cull != state.cull) (s.cull ? glEnable : glDisable)(GL_CULL_FACE);
  state = s;
  stateKnown = true;
}

// Uniform values stay with their program, so the camera, light and fog values are sent once per
// program and pass. The program must already be in use, and passStamp has to change whenever
// `pass` does, or programs would keep the old values. A negative location means the shader does
// not use that value.
void Renderer::Device::UsePassValues(GlProgram& p) {
  if (p.passStamp == passStamp) return;
  p.passStamp = passStamp;
  const auto v3 = [](GLint loc, const Vector3& v) {
    if (loc >= 0) glUniform3f(loc, v.x, v.y, v.z);
  };
  if (p.viewProj >= 0) glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &pass.viewProj[0][0]);
  v3(p.cameraPos, pass.cameraPos);
  v3(p.cameraRight, pass.cameraRight);
  v3(p.cameraUp, pass.cameraUp);
  v3(p.lightDir, pass.lightDir);
  v3(p.lightColor, pass.lightColor);
  v3(p.ambientSky, pass.ambientSky);
  v3(p.ambientGround, pass.ambientGround);
  v3(p.fogColor, pass.fogColor);
  v3(p.fogParams, pass.fogParams);
  if (p.time >= 0) glUniform1f(p.time, pass.time);
  if (p.projectionParams >= 0)
    glUniform4f(p.projectionParams, pass.projectionParams.x, pass.projectionParams.y, pass.projectionParams.z,
                pass.projectionParams.w);
}

// Makes a shader ready to draw: program, pass values, then each property from the material or its
// default. Returns null if there is no shader or it failed to build, and callers must then skip
// the draw.
GlProgram* Renderer::Device::Bind(const Shader* shader, const Material* material) {
  if (!shader) return nullptr;
  GlProgram* p = Program(*shader);
  if (!p) return nullptr;
  if (boundProgram != p->id) {
    glUseProgram(p->id);
    boundProgram = p->id;
  }
  UsePassValues(*p);
  for (const GlProgram::Uniform& u : p->properties) {
    const Material::Value* v = material ? material->Find(u.property) : nullptr;
    if (u.unit >= 0) {
      GLuint tex = whiteTexture;
      // A render target takes precedence over an ordinary texture set on the same property.
      if (v && v->target) tex = v->target->colorTexture();
      else if (v && v->texture) tex = TextureId(*v->texture);
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
      glBindTexture(GL_TEXTURE_2D, tex);
      continue;
    }
    const Vector4 x = v ? v->value : u.fallback;
    switch (u.type) {
      case GL_FLOAT: glUniform1f(u.location, x.x); break;
      case GL_FLOAT_VEC2: glUniform2f(u.location, x.x, x.y); break;
      case GL_FLOAT_VEC3: glUniform3f(u.location, x.x, x.y, x.z); break;
      case GL_FLOAT_VEC4: glUniform4f(u.location, x.x, x.y, x.z, x.w); break;
      case GL_INT:
      // Values are stored as floats and truncated here, so 0.9 given for a bool becomes 0, which
      // is false.
      case GL_BOOL: glUniform1i(u.location, static_cast<GLint>(x.x)); break;
      default: break;
    }
  }
  if (p->depthTexUnit >= 0) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(p->depthTexUnit));
    // cameraDepthTexture is nonzero only while OnRender runs the image hooks and the final blit;
    // at other times the sampler reads white.
    glBindTexture(GL_TEXTURE_2D, cameraDepthTexture ? cameraDepthTexture : whiteTexture);
  }
  glActiveTexture(GL_TEXTURE0);
  return p;
}

// ---------------------------------------------------------------------------------------------
// The frame

void Renderer::OnRender() {
  if (options_.drawOnlyCaptures && !captureRequested_) return;
  using Clock = std::chrono::steady_clock;
  const auto cpuStart = Clock::now();
  Device& d = *device_;
  window_.MakeCurrent();
  int width = 0, height = 0;
  window_.DrawableSize(width, height);
  if (width <= 0 || height <= 0) return;  // minimised

  // The GPU time is carried over the reset because query results arrive in a later frame than the
  // one they measure; without this it would drop to unknown in between.
  const double lastGpu = stats_.gpuMs;
  const bool lastKnown = stats_.gpuTimeKnown;
  stats_ = FrameStats{};
  stats_.gpuMs = lastGpu;
  stats_.gpuTimeKnown = lastKnown;
  ++d.frame;
  // Other code may have used the context since the last frame, so nothing cached about it is
  // relied on.
  d.stateKnown = false;
  d.boundProgram = 0;
  glUseProgram(0);

  // GPU timing: read back finished queries, start this frame's.
  if (d.timerQueries) {
    GLint disjoint = 0;
    glGetIntegerv(GL_GPU_DISJOINT_EXT, &disjoint);
    for (int k = 1; k <= Device::kQueries; ++k) {
      const int i = (d.queryIndex + k) % Device::kQueries;
      if (!d.queryPending[i]) continue;
      GLuint available = 0;
      glGetQueryObjectuiv(d.queries[i], GL_QUERY_RESULT_AVAILABLE, &available);
      // Asking for the result of an unfinished query would block the CPU until the GPU caught up,
      // so it stays pending and is looked at again next frame.
      if (!available) continue;
      GLuint64 ns = 0;
      d.getQueryObjectui64(d.queries[i], GL_QUERY_RESULT, &ns);
      d.queryPending[i] = false;
      // A disjoint event, such as a change of GPU clock, makes the measured times meaningless. The
      // query is still freed for reuse, but its value is not reported.
      if (!disjoint) {
        stats_.gpuMs = static_cast<double>(ns) / 1e6;
        stats_.gpuTimeKnown = true;
        timings_.ReportGpuTime(stats_.gpuMs);
      }
    }
    // If this slot still waits for its result, the frame goes untimed. The same test before
    // glEndQuery keeps begin and end paired, as nothing in between changes the flag.
    if (!d.queryPending[d.queryIndex]) glBeginQuery(GL_TIME_ELAPSED_EXT, d.queries[d.queryIndex]);
  }

  screen_.width_ = width;
  screen_.height_ = height;
  if (Camera* camera = world_.mainCamera()) {
    std::vector<ImageHook*>& hooks = d.hooks;
    hooks.clear();
    // Hooks run in component order, and disabled ones are left out.
    for (const auto& c : camera->gameObject().components())
      if (auto* h = dynamic_cast<ImageHook*>(c.get()); h && c->isActiveAndEnabled()) hooks.push_back(h);
    const int rw = ScalableBufferManager::ScaledSize(buffers_.widthScaleFactor(), width);
    const int rh = ScalableBufferManager::ScaledSize(buffers_.heightScaleFactor(), height);
    const bool depthTexture = camera->depthTextureMode == DepthTextureMode::Depth;
    // The scene can go straight to the window only if no hook reads it, no depth texture is wanted
    // and it is drawn at full size.
    const bool offscreen = !hooks.empty() || depthTexture || rw != width || rh != height;
    RenderTexture* image = offscreen ? pool_.Get(rw, rh, depthTexture ? DepthBuffer::Texture : DepthBuffer::Renderbuffer)
                                     : &screen_;
    // Without a pooled target the scene is drawn directly to the window, and the hooks and scaling
    // are skipped for this frame.
    if (!image) image = &screen_;
    DrawScene(*camera, *image);
    if (image != &screen_) {
      d.cameraDepthTexture = image->depthTexture();
      RenderTexture* source = image;
      for (size_t i = 0; i < hooks.size(); ++i) {
        const bool last = i + 1 == hooks.size();
        // At full size the last hook writes to the window itself: two hooks go image, temporary,
        // window. At a scaled size they go image, temporary, second temporary, and the blit below
        // stretches the result to the window.
        RenderTexture* dest = last && rw == width && rh == height ? &screen_ : pool_.Get(rw, rh);
        // If no target can be had, the chain stops and the last finished image is shown.
        if (!dest) break;
        hooks[i]->OnRenderImage(*this, *source, *dest);
        // The camera's own image is kept until the end because later hooks may still sample its
        // depth texture.
        if (source != image) pool_.Release(source);
        source = dest;
      }
      // Also covers the case without hooks, where `source` is still the camera's image.
      if (source != &screen_) {
        Blit(*source, screen_);
        if (source != image) pool_.Release(source);
      }
      pool_.Release(image);
      d.cameraDepthTexture = 0;
    }
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glClearColor(0.1f, 0.1f, 0.12f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // The steps above may leave another framebuffer or a scaled viewport in place. The overlay goes
  // to the window at full resolution, whatever the scene's scale.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  overlay_.Begin(width, height);
  world_.overlayDrawers_.Emit(overlay_);
  DrawOverlay();
  if (debugDrawer_) {
    debugDrawer_();
    d.stateKnown = false;  // its GL calls went around the state cache
    d.boundProgram = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
  }

  // Comes after the hooks and drawers, the code that can take temporary targets, so whatever is
  // still out at this point was not returned.
  if (const int leaked = pool_.EndFrame())
    Log::ErrorF("{} temporary render target(s) were not released this frame; the renderer took them back.", leaked);
  if (d.frame % kSweepFrames == 0) d.Sweep(kSweepFrames);

  if (captureRequested_) {
    captureRequested_ = false;
    // Has to come before Present, since the back buffer's contents are undefined after a swap.
    Capture(width, height);
  }
  if (d.timerQueries && !d.queryPending[d.queryIndex]) {
    glEndQuery(GL_TIME_ELAPSED_EXT);
    d.queryPending[d.queryIndex] = true;
    d.queryIndex = (d.queryIndex + 1) % Device::kQueries;
  }
  glBindVertexArray(0);
  stats_.cpuMs = std::chrono::duration<double, std::milli>(Clock::now() - cpuStart).count();
  if (options_.present) window_.Present();
}

// Reads from the framebuffer that is bound, which OnRender has set to the window. GL delivers the
// bottom row first.
void Renderer::Capture(int width, int height) {
  capture_ = Image(width, height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, capture_.rgba.data());
  // The window's alpha means nothing to a viewer of the file.
  for (size_t i = 3; i < capture_.rgba.size(); i += 4) capture_.rgba[i] = 255;
}

// ---------------------------------------------------------------------------------------------
// Graphics

RenderTexture* Renderer::GetTemporary(int width, int height) { return pool_.Get(width, height); }

void Renderer::ReleaseTemporary(RenderTexture* target) {
  // Null and the window target are accepted silently, so callers can release whatever they were
  // given without checking.
  if (!target || target->isScreen()) return;
  if (!pool_.Release(target)) Log::Error("A render target was released that is not a temporary target in use.");
}

// Draws `source` over the whole viewport of `destination` with the material's shader, or a plain
// copy if it has none. It leaves the destination bound as framebuffer and viewport.
void Renderer::Blit(const RenderTexture& source, RenderTexture& destination, Material* material) {
  Device& d = *device_;
  const Shader* shader = material && material->shader() ? material->shader() : Shader::Builtin("Blit/Copy");
  glBindFramebuffer(GL_FRAMEBUFFER, destination.isScreen() ? 0 : destination.framebuffer());
  glViewport(0, 0, destination.width(), destination.height());
  // Blending, depth test, depth writes and culling are all off, so the source replaces what was
  // there.
  d.SetState({false, BlendMode::Alpha, false, false, false});
  GlProgram* p = d.Bind(shader, material);
  if (!p) return;
  // Comes after Bind, which has just bound the material's own _MainTex, or white, to this unit;
  // the source must replace it.
  if (p->mainTexUnit >= 0) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(p->mainTexUnit));
    glBindTexture(GL_TEXTURE_2D, source.colorTexture());
    glActiveTexture(GL_TEXTURE0);
  }
  if (p->mainTexelSize >= 0)
    glUniform4f(p->mainTexelSize, 1.f / static_cast<float>(std::max(1, source.width())),
                1.f / static_cast<float>(std::max(1, source.height())), static_cast<float>(source.width()),
                static_cast<float>(source.height()));
  glBindVertexArray(d.blitVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
}

}  // namespace engine
