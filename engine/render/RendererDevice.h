#pragma once
// The renderer's GL state (private to Renderer.cpp and RendererPasses.cpp): compiled programs,
// uploaded meshes and textures, streaming buffers, per-frame scratch lists and render state.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Gl.h"
#include "engine/render/GlObjects.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Overlay.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"

namespace engine {

// A compiled program and what the renderer sets on it.
struct GlProgram {
  GLuint id = 0;
  bool failed = false;
  Ref<const Shader> source;  // a shader deleted (a content reload) takes its program with it
  struct Uniform {
    GLint location = -1;
    GLenum type = 0;
    PropertyId property = -1;  // material property of the same name
    int unit = -1;             // samplers: texture unit
    Vector4 fallback{0, 0, 0, 0};
  };
  std::vector<Uniform> properties;  // uniforms fed from materials
  // Uniforms the renderer provides (-1 when the shader does not use them).
  GLint viewProj = -1, cameraPos = -1, cameraRight = -1, cameraUp = -1, lightDir = -1, lightColor = -1;
  GLint ambientSky = -1, ambientGround = -1, fogColor = -1, fogParams = -1, time = -1;
  GLint mainTexelSize = -1, projectionParams = -1;
  int mainTexUnit = -1, depthTexUnit = -1;
  std::uint64_t passStamp = 0;  // which pass's values it holds
};

struct GlMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  std::uint32_t version = 0;
  Ref<const Mesh> source;
};

struct GlTexture {
  GLuint id = 0;
  std::uint32_t version = 0;
  Ref<Texture> source;
};

// Per-instance data of particles and blob shadows.
struct QuadInstance {
  Vector4 centerSize;
  Vector4 color;
};

struct TrailVertex {
  Vector3 position;
  Vector2 uv;
  std::uint32_t color;
};

// What a pass sets on every program it uses.
struct PassValues {
  Matrix4 viewProj{1.f};
  Vector3 cameraPos{0, 0, 0}, cameraRight{1, 0, 0}, cameraUp{0, 1, 0};
  Vector3 lightDir{0, 1, 0}, lightColor{1, 1, 1};
  Vector3 ambientSky{0.5f, 0.5f, 0.5f}, ambientGround{0.3f, 0.3f, 0.3f}, fogColor{0, 0, 0}, fogParams{0, 1, 0};
  float time = 0;
  Vector4 projectionParams{0.3f, 1000, 0, 0};
};

struct RenderState {
  bool blend = false;
  BlendMode blendMode = BlendMode::Alpha;
  bool depthTest = true, depthWrite = true, cull = true;
};

// Kept between frames for the pair's renderers; dropped once the pair has gone unused for a while
// or either asset is deleted (a level's leftovers go with it).
struct Renderer::Batch {
  const Mesh* mesh = nullptr;
  Material* material = nullptr;
  std::vector<Matrix4> matrices;
  Ref<const Mesh> meshRef;
  Ref<Material> materialRef;
  std::uint64_t lastUsed = 0;  // frame
};

struct Renderer::Device {
  // Every GL object below is made and deleted through this count.
  GlObjects* gl = nullptr;
  // Programs by shader id; meshes and textures by object id.
  std::unordered_map<ObjectId, GlProgram> programs;
  std::unordered_map<ObjectId, GlMesh> meshes;
  std::unordered_map<ObjectId, GlTexture> textures;
  GLuint whiteTexture = 0, fontTexture = 0;
  std::uint32_t fontVersion = 0;

  GLuint instanceBuffer = 0;  // mesh matrices, streamed each frame
  GLuint quadVao = 0, quadVbo = 0, quadIbo = 0, quadInstanceBuffer = 0;
  GLuint trailVao = 0, trailVbo = 0, trailIbo = 0;
  GLuint spriteVao = 0, spriteVbo = 0, spriteIbo = 0;
  GLuint blitVao = 0;

  // GPU timing (GL_EXT_disjoint_timer_query).
  bool timerQueries = false;
  void (*getQueryObjectui64)(GLuint, GLenum, GLuint64*) = nullptr;
  static constexpr int kQueries = 4;
  GLuint queries[kQueries] = {};
  bool queryPending[kQueries] = {};
  int queryIndex = 0;

  // State of the current pass.
  PassValues pass;
  std::uint64_t passStamp = 1;
  GLuint boundProgram = 0;
  RenderState state;
  bool stateKnown = false;
  GLuint cameraDepthTexture = 0;
  std::uint64_t frame = 0;
  std::unordered_map<std::string, int> reportedErrors;  // shader errors, logged once each

  // Scratch lists, kept between frames so steady frames allocate nothing.
  struct PairHash {
    size_t operator()(const std::pair<const void*, const void*>& k) const {
      return std::hash<const void*>()(k.first) * 31u ^ std::hash<const void*>()(k.second);
    }
  };
  std::vector<Batch> batches;
  std::unordered_map<std::pair<const void*, const void*>, int, PairHash> batchIndex;
  struct Run {
    int batch, first, count;
  };
  std::vector<Run> opaqueRuns, transparentRuns;
  std::vector<ImageHook*> hooks;
  struct TransparentEntry {
    float distance;
    int batch;
    Matrix4 matrix;
  };
  std::vector<TransparentEntry> transparent;
  std::vector<Matrix4> instanceData;
  struct QuadGroup {
    Material* material;
    std::vector<QuadInstance> instances;
    Ref<Material> materialRef;
    std::uint64_t lastUsed = 0;
  };
  std::vector<QuadGroup> particleGroups;
  std::vector<QuadInstance> shadowInstances;
  struct TrailGroup {
    Material* material;
    std::vector<TrailVertex> vertices;
    std::vector<std::uint32_t> indices;
    Ref<Material> materialRef;
    std::uint64_t lastUsed = 0;
  };
  std::vector<TrailGroup> trailGroups;
  std::vector<SpriteVertex> labelVertices;
  std::vector<std::uint32_t> labelIndices;
  std::vector<GlyphQuad> glyphs;

  // Resources.
  GlProgram* Program(const Shader& shader);
  GlMesh* UploadMesh(const Mesh& mesh);
  GLuint TextureId(const Texture& texture);
  GLuint FontTexture(Font& font);
  // Frees what nothing uses any more: uploads and programs of deleted assets, batches and groups
  // idle for `idleFrames`, and scratch lists holding far more than the frame used.
  void Sweep(std::uint64_t idleFrames);
  void DeleteMesh(GlMesh& m);
  std::size_t ScratchBytes() const;
  void Destroy();

  // Drawing helpers.
  void SetState(const RenderState& s);
  void UsePassValues(GlProgram& p);
  // Binds `shader`'s program with `material`'s values; false when it cannot be used.
  GlProgram* Bind(const Shader* shader, const Material* material);
  void ReportOnce(const std::string& key, const std::string& text);
};

}  // namespace engine
