// The renderer's passes over the scene: meshes (instanced, culled, transparent ones sorted), blob
// shadows, world labels, particles, trails; and the overlay.
#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Lighting.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererDevice.h"
#include "engine/render/TextLabel.h"
#include "engine/render/TrailRenderer.h"

namespace engine {
namespace {

// Alpha is dropped; scale multiplies the three channels, which is how a light's intensity gets
// into its colour.
Vector3 ToVec3(const Color& c, float scale = 1) { return {c.r * scale, c.g * scale, c.b * scale}; }

// The six planes of the view volume (inward normals), from the view-projection matrix.
struct Frustum {
  // Each plane is a unit normal in xyz and an offset in w, so dot(normal, point) + w is a signed
  // distance in world units, positive on the inner side.
  Vector4 planes[6];
  explicit Frustum(const Matrix4& m) {
    // Matrices are indexed m[column][row], so a row has to be gathered across the four columns.
    const auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // A point is in view when -w <= x, y, z <= w in clip space. Each inequality becomes one plane:
    // r3 + r0 is x >= -w, r3 - r0 is x <= w, and so on for y and z.
    const Vector4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    // Divides by the length of the normal alone, not of all four components; otherwise the
    // distances could not be compared with a radius.
    for (int i = 0; i < 6; ++i) planes[i] = raw[i] / glm::length(Vector3(raw[i]));
  }
  // True once the sphere lies wholly behind one plane: a centre 3 units behind is outside with
  // radius 2 but kept with radius 4. Near a corner of the volume a sphere may be kept though it is
  // out of view, which costs a draw but loses nothing visible.
  bool Outside(const Vector3& c, float radius) const {
    for (const Vector4& p : planes)
      if (glm::dot(Vector3(p), c) + p.w < -radius) return true;
    return false;
  }
};

template <typename T>
void Upload(GLenum target, GLuint buffer, const std::vector<T>& data) {
  // The buffer stays bound to target afterwards. An index buffer's binding is recorded in the
  // current vertex array, so callers must bind their own vertex array before uploading indices.
  glBindBuffer(target, buffer);
  glBufferData(target, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data(), GL_STREAM_DRAW);
}

void BindTexture(int unit, GLuint texture) {
  // A unit of -1 means the program has no such sampler.
  if (unit < 0) return;
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  glBindTexture(GL_TEXTURE_2D, texture);
  // Back to unit 0, because code such as FontTexture binds textures without choosing a unit first.
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace

// The glyph atlas as a one-channel texture, uploaded again when new glyphs were baked.
GLuint Renderer::Device::FontTexture(Font& font) {
  Device& d = *this;
  if (!d.fontTexture) {
    d.fontTexture = d.gl->NewTexture();
    glBindTexture(GL_TEXTURE_2D, d.fontTexture);
    // Only level 0 is ever uploaded, so the filter must not use mipmaps; GL's default minifying
    // filter does, and would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  if (d.fontVersion != font.atlasVersion()) {
    glBindTexture(GL_TEXTURE_2D, d.fontTexture);
    // Rows are one byte per texel with no padding. The default alignment of 4 would skew the image
    // for an atlas size that is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.atlasSize(), font.atlasSize(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font.atlas().data());
    d.fontVersion = font.atlasVersion();
  }
  return d.fontTexture;
}

// ---------------------------------------------------------------------------------------------
// The scene

void Renderer::DrawScene(Camera& camera, RenderTexture& target) {
  // Fills the pass values first, since culling, labels and trails read them back from d.pass, then
  // clears the target and runs the passes in a fixed order.
  Device& d = *device_;
  glBindFramebuffer(GL_FRAMEBUFFER, target.isScreen() ? 0 : target.framebuffer());
  glViewport(0, 0, target.width(), target.height());
  // The aspect comes from the target, which may be smaller than the window; the max keeps a zero
  // height from dividing by zero.
  const float aspect = static_cast<float>(target.width()) / static_cast<float>(std::max(1, target.height()));

  PassValues& p = d.pass;
  p.viewProj = camera.ProjectionMatrix(aspect) * camera.ViewMatrix();
  const Transform& ct = camera.transform();
  p.cameraPos = ct.position();
  p.cameraRight = ct.right();
  p.cameraUp = ct.up();
  if (Light* light = world_.mainLight()) {
    // The light shines along its forward axis, while lightDir points from the surface towards the
    // light, hence the minus sign.
    p.lightDir = -glm::normalize(light->transform().forward());
    p.lightColor = ToVec3(light->color, light->intensity);
  } else {
    // A default sun: high, from behind the camera's left shoulder when it looks along +z.
    p.lightDir = glm::normalize(Vector3(-0.35f, 0.9f, -0.45f));
    p.lightColor = Vector3(1.f, 0.96f, 0.88f) * 0.8f;
  }
  const RenderSettings& rs = world_.settings;
  p.ambientSky = ToVec3(rs.ambientSkyColor);
  p.ambientGround = ToVec3(rs.ambientGroundColor);
  // Fog takes the clear colour, so distant meshes fade into the background.
  p.fogColor = ToVec3(camera.backgroundColor);
  p.fogParams = {rs.fogStart, rs.fogEnd, rs.fog ? 1.f : 0.f};
  p.time = static_cast<float>(engine_.time().time);
  p.projectionParams = {camera.nearClipPlane, camera.farClipPlane, 0, 0};
  // Programs remember the stamp of the values they hold, so a new stamp marks them all as out of
  // date. It belongs after the last change to the pass values and before the first Bind.
  ++d.passStamp;

  // Set before clearing because glClear obeys the depth mask: the effect passes turn depth writes
  // off, and with them still off the old depth would survive the clear.
  d.SetState({false, BlendMode::Alpha, true, true, true});
  const Color& bg = camera.backgroundColor;
  glClearColor(bg.r, bg.g, bg.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // Builds the run lists and uploads the matrices that both DrawMeshRuns calls use, so it must
  // come before them.
  CollectMeshes(camera, aspect);
  DrawMeshRuns(false);
  // Shadows come after the opaque meshes, whose depth hides them where needed, and before the
  // transparent ones, which blend over them.
  DrawBlobShadows();
  DrawMeshRuns(true);
  DrawLabels(camera);
  DrawParticles();
  DrawTrails(camera);
}

void Renderer::CollectMeshes(Camera& camera, float /*aspect*/) {
  Device& d = *device_;
  // Clearing keeps each list's memory and each batch's index, which the renderers' hints rely on.
  for (Batch& b : d.batches) b.matrices.clear();
  d.transparent.clear();
  const Frustum frustum(d.pass.viewProj);
  const Vector3 eye = camera.transform().position();

  for (MeshRenderer* r : world_.meshRenderers.Walk()) {
    const Mesh* mesh = r->mesh.get();
    if (!mesh || mesh->indices().empty()) continue;
    Material* mat = r->material.get();
    if (!mat) mat = &world_.defaultMaterial();
    const Matrix4& m = r->transform().localToWorld();
    const Vector3 centre = Vector3(m * Vector4(mesh->boundsCenter(), 1.f));
    // The squared lengths of the three axis columns; the largest gives the widest scale. A scale
    // of (1, 3, 2) yields 9, so a bounds radius of 0.5 grows to 1.5 and still encloses the
    // stretched mesh.
    const float scale2 = std::max({glm::dot(Vector3(m[0]), Vector3(m[0])), glm::dot(Vector3(m[1]), Vector3(m[1])),
                                   glm::dot(Vector3(m[2]), Vector3(m[2]))});
    if (frustum.Outside(centre, mesh->boundsRadius() * std::sqrt(scale2))) {
      ++stats_.culled;
      continue;
    }
    int bi = r->batchHint_;
    // The hint is the index found on an earlier frame and saves a hash lookup. It is checked for
    // range and for the same pair, because batches can be dropped and a renderer's mesh or
    // material can change.
    if (bi < 0 || bi >= static_cast<int>(d.batches.size()) || d.batches[static_cast<size_t>(bi)].mesh != mesh ||
        d.batches[static_cast<size_t>(bi)].material != mat) {
      // The value offered is the index that the push_back below will fill. If the pair is already
      // known, nothing is inserted and its stored index is used, so batchIndex and batches must
      // always change together.
      auto [it, inserted] = d.batchIndex.try_emplace({mesh, mat}, static_cast<int>(d.batches.size()));
      if (inserted) d.batches.push_back(Batch{mesh, mat, {}, mesh, mat, d.frame});
      bi = it->second;
      r->batchHint_ = bi;
    }
    // Only renderers that passed culling get here, so a batch whose renderers are all out of view
    // counts as idle.
    d.batches[static_cast<size_t>(bi)].lastUsed = d.frame;
    if (mat->transparent) {
      // Measured from the bounds centre, not the object's origin. The squared distance sorts the
      // same way and needs no root.
      const Vector3 to = centre - eye;
      d.transparent.push_back({glm::dot(to, to), bi, m});
    } else {
      d.batches[static_cast<size_t>(bi)].matrices.push_back(m);
    }
  }

  // One stream of matrices: every opaque batch in a row, then the transparent ones far to near.
  d.instanceData.clear();
  d.opaqueRuns.clear();
  d.transparentRuns.clear();
  for (size_t i = 0; i < d.batches.size(); ++i) {
    const Batch& b = d.batches[i];
    if (b.matrices.empty()) continue;
    // The run's start is taken before its matrices are appended: batches of 3 and 5 matrices give
    // runs starting at 0 and 3.
    d.opaqueRuns.push_back({static_cast<int>(i), static_cast<int>(d.instanceData.size()), static_cast<int>(b.matrices.size())});
    d.instanceData.insert(d.instanceData.end(), b.matrices.begin(), b.matrices.end());
  }
  std::sort(d.transparent.begin(), d.transparent.end(),
            [](const Device::TransparentEntry& a, const Device::TransparentEntry& b) { return a.distance > b.distance; });
  for (const Device::TransparentEntry& e : d.transparent) {
    // Only neighbours in the sorted order may share a draw, or the blending order would break.
    // Entries of batches A, A, B, A become three runs with counts 2, 1 and 1.
    if (d.transparentRuns.empty() || d.transparentRuns.back().batch != e.batch)
      d.transparentRuns.push_back({e.batch, static_cast<int>(d.instanceData.size()), 0});
    ++d.transparentRuns.back().count;
    d.instanceData.push_back(e.matrix);
  }
  if (!d.instanceData.empty()) Upload(GL_ARRAY_BUFFER, d.instanceBuffer, d.instanceData);
}

void Renderer::DrawMeshRuns(bool transparent) {
  Device& d = *device_;
  for (const Device::Run& run : transparent ? d.transparentRuns : d.opaqueRuns) {
    const Batch& b = d.batches[static_cast<size_t>(run.batch)];
    Material* mat = b.material;
    // Transparent meshes still test depth but do not write it, so they cannot hide one another.
    d.SetState({mat->transparent, mat->blend, true, !mat->transparent, !mat->doubleSided});
    if (!d.Bind(mat->shader() ? mat->shader() : Shader::Builtin("Lit"), mat)) continue;
    GlMesh* gm = d.UploadMesh(*b.mesh);
    glBindVertexArray(gm->vao);
    glBindBuffer(GL_ARRAY_BUFFER, d.instanceBuffer);
    // Attributes 3 to 6 take the four matrix columns. The draw call has no first-instance
    // argument, so the pointers are moved to the run's start instead: for first = 3, column 1
    // begins at byte 3 * 64 + 16 = 208.
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4),
                            reinterpret_cast<void*>(static_cast<size_t>(run.first) * sizeof(Matrix4) + c * 16));
    glDrawElementsInstanced(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr, run.count);
    ++stats_.drawCalls;
    stats_.instances += run.count;
    stats_.triangles += run.count * (gm->indexCount / 3);
  }
}

void Renderer::DrawBlobShadows() {
  Device& d = *device_;
  d.shadowInstances.clear();
  for (BlobShadow* s : world_.blobShadows.Walk()) {
    const Vector3 pos = s->transform().position();
    // Fades as its object rises above the ground.
    const float fade = std::clamp(1.f - (pos.y - s->groundHeight) / 4.f, 0.f, 1.f);
    if (fade <= 0 || s->opacity <= 0) continue;
    // The fourth component is the quad's full size, hence twice the radius. The small lift, with
    // the polygon offset below, keeps the quad from flickering against the ground.
    d.shadowInstances.push_back({{pos.x, s->groundHeight + 0.01f, pos.z, s->radius * 2}, {0, 0, 0, s->opacity * fade}});
  }
  if (d.shadowInstances.empty()) return;
  d.SetState({true, BlendMode::Alpha, true, false, false});
  if (!d.Bind(Shader::Builtin("BlobShadow"), nullptr)) return;
  Upload(GL_ARRAY_BUFFER, d.quadInstanceBuffer, d.shadowInstances);
  glBindVertexArray(d.quadVao);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1, -1);
  glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(d.shadowInstances.size()));
  // RenderState does not cover polygon offset, so SetState would not undo it for later passes.
  glDisable(GL_POLYGON_OFFSET_FILL);
  ++stats_.drawCalls;
  stats_.triangles += static_cast<int>(d.shadowInstances.size()) * 2;
}

void Renderer::DrawLabels(Camera& /*camera*/) {
  Device& d = *device_;
  if (!font_ || world_.labels.size() == 0) return;
  d.labelVertices.clear();
  d.labelIndices.clear();
  for (TextLabel* label : world_.labels.Walk()) {
    if (label->text.empty() || label->fontSize <= 0) continue;
    d.glyphs.clear();
    const TextLayoutResult laid = font_->Layout(label->text, label->fontSize, 0, label->alignment, &d.glyphs);
    const Transform& t = label->transform();
    const Vector3 origin = t.position();
    const Vector3 right = label->faceCamera ? d.pass.cameraRight : t.right();
    const Vector3 up = label->faceCamera ? d.pass.cameraUp : t.up();
    // Centres the text block on the object: a block 4 wide and 2 high starts 2 to the left and 1
    // up.
    const float ox = -laid.size.x * 0.5f, oy = laid.size.y * 0.5f;
    const std::uint32_t fill = PackColor(label->color);
    const bool outlined = label->outlineWidth > 0 && label->outlineColor.a > 0;
    const std::uint32_t outline =
        outlined ? PackColor(label->outlineColor) : PackColor({label->color.r, label->color.g, label->color.b, 0});
    const Vector4 params{1, outlined ? font_->OutlineToDistance(label->outlineWidth) : 0, 0, 0};
    for (const GlyphQuad& g : d.glyphs) {
      const auto at = [&](float x, float y) { return origin + right * (ox + x) + up * (oy + y); };
      // Indices count from the vertices already in the list, so all labels share one buffer and
      // one draw call.
      const std::uint32_t base = static_cast<std::uint32_t>(d.labelVertices.size());
      d.labelVertices.push_back({at(g.min.x, g.min.y), {g.uvMin.x, g.uvMin.y}, fill, outline, params});
      d.labelVertices.push_back({at(g.max.x, g.min.y), {g.uvMax.x, g.uvMin.y}, fill, outline, params});
      d.labelVertices.push_back({at(g.max.x, g.max.y), {g.uvMax.x, g.uvMax.y}, fill, outline, params});
      d.labelVertices.push_back({at(g.min.x, g.max.y), {g.uvMin.x, g.uvMax.y}, fill, outline, params});
      d.labelIndices.insert(d.labelIndices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  }
  if (d.labelIndices.empty()) return;
  d.SetState({true, BlendMode::Alpha, true, false, false});
  GlProgram* p = d.Bind(Shader::Builtin("Sprite"), nullptr);
  if (!p) return;
  // Fetched after every label has been laid out, so glyphs baked by the layout are in the uploaded
  // atlas.
  BindTexture(p->mainTexUnit, d.FontTexture(*font_));
  glBindVertexArray(d.spriteVao);
  Upload(GL_ARRAY_BUFFER, d.spriteVbo, d.labelVertices);
  Upload(GL_ELEMENT_ARRAY_BUFFER, d.spriteIbo, d.labelIndices);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.labelIndices.size()), GL_UNSIGNED_INT, nullptr);
  ++stats_.drawCalls;
  stats_.triangles += static_cast<int>(d.labelIndices.size() / 3);
}

void Renderer::DrawParticles() {
  Device& d = *device_;
  for (Device::QuadGroup& g : d.particleGroups) g.instances.clear();
  for (ParticleSystem* ps : world_.particleSystems.Walk()) {
    if (ps->particleCount() == 0) continue;
    Material* mat = ps->material.get();
    if (!mat) mat = &world_.defaultParticleMaterial();
    // One group per material, so systems sharing a material are drawn in a single call. Particles
    // are not sorted by distance.
    auto group = std::find_if(d.particleGroups.begin(), d.particleGroups.end(),
                              [&](const Device::QuadGroup& g) { return g.material == mat; });
    if (group == d.particleGroups.end()) {
      d.particleGroups.push_back({mat, {}, mat});
      // push_back may move the storage, so the iterator is taken again.
      group = d.particleGroups.end() - 1;
    }
    group->lastUsed = d.frame;
    const bool local = ps->simulationSpace == SimulationSpace::Local;
    const Matrix4& m = ps->transform().localToWorld();
    const Vector2 sol = ps->sizeOverLifetime;
    for (const ParticleSystem::Particle& pt : ps->particles()) {
      const float t = std::clamp(pt.age / pt.lifetime, 0.f, 1.f);
      const Color tint = Lerp(ps->colorAtBirth, ps->colorAtDeath, t);
      // Local particles follow their object's transform, but only their position does; the size is
      // not scaled by it.
      const Vector3 pos = local ? Vector3(m * Vector4(pt.position, 1.f)) : pt.position;
      // The size factor runs from sol.x at birth to sol.y at death: with (1, 0), a quarter of the
      // way through life leaves 0.75 of the size.
      group->instances.push_back({{pos, pt.size * (sol.x + (sol.y - sol.x) * t)},
                                  {pt.color.r * tint.r, pt.color.g * tint.g, pt.color.b * tint.b, pt.color.a * tint.a}});
    }
  }
  for (const Device::QuadGroup& g : d.particleGroups) {
    if (g.instances.empty()) continue;
    d.SetState({true, g.material->blend, true, false, false});
    if (!d.Bind(g.material->shader() ? g.material->shader() : Shader::Builtin("Particle"), g.material)) continue;
    // All groups share this buffer, so each must be uploaded right before its own draw.
    Upload(GL_ARRAY_BUFFER, d.quadInstanceBuffer, g.instances);
    glBindVertexArray(d.quadVao);
    glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(g.instances.size()));
    ++stats_.drawCalls;
    stats_.particles += static_cast<int>(g.instances.size());
    stats_.triangles += static_cast<int>(g.instances.size()) * 2;
  }
}

void Renderer::DrawTrails(Camera& /*camera*/) {
  Device& d = *device_;
  for (Device::TrailGroup& g : d.trailGroups) {
    g.vertices.clear();
    g.indices.clear();
  }
  const double now = engine_.time().time;
  // The extra slot is for the object's current position, added while the trail is emitting.
  Vector3 pts[TrailRenderer::kMaxPoints + 1];
  float ages[TrailRenderer::kMaxPoints + 1];
  for (TrailRenderer* tr : world_.trails.Walk()) {
    // Ages are divided by this time further down, so zero must not get through.
    if (tr->time <= 0) continue;
    int n = 0;
    for (int i = 0; i < tr->positionCount(); ++i) {
      pts[n] = tr->GetPosition(i);
      ages[n++] = tr->GetAge(i, now);
    }
    // Joins the ribbon to the object, which has usually moved since the last recorded point.
    if (tr->emitting) {
      pts[n] = tr->transform().position();
      ages[n++] = 0;
    }
    if (n < 2) continue;
    Material* mat = tr->material.get();
    if (!mat) mat = &world_.defaultTrailMaterial();
    auto group = std::find_if(d.trailGroups.begin(), d.trailGroups.end(),
                              [&](const Device::TrailGroup& g) { return g.material == mat; });
    if (group == d.trailGroups.end()) {
      d.trailGroups.push_back({mat, {}, {}, mat});
      group = d.trailGroups.end() - 1;
    }
    group->lastUsed = d.frame;
    const std::uint32_t base = static_cast<std::uint32_t>(group->vertices.size());
    for (int i = 0; i < n; ++i) {
      // The direction runs from the previous point to the next, clamped at the ends: of three
      // points, the middle one uses pts[2] - pts[0] and the first pts[1] - pts[0].
      const Vector3 tangent = pts[std::min(i + 1, n - 1)] - pts[std::max(i - 1, 0)];
      // Perpendicular to both the trail and the line to the camera, so the flat ribbon turns its
      // face to the viewer.
      Vector3 side = glm::cross(tangent, d.pass.cameraPos - pts[i]);
      const float len = glm::length(side);
      // The cross product vanishes when points coincide or the trail runs straight at the camera;
      // the camera's right axis then stands in for a division by zero.
      side = len > 1e-6f ? side / len : d.pass.cameraRight;
      const float t = std::clamp(ages[i] / tr->time, 0.f, 1.f);
      // Half the width, as each edge is offset from the middle: from 0.4 to 0 at t = 0.5 the
      // ribbon is 0.2 wide, so half is 0.1.
      const float half = (tr->width + (tr->endWidth - tr->width) * t) * 0.5f;
      const std::uint32_t c = PackColor(Lerp(tr->startColor, tr->endColor, t));
      group->vertices.push_back({pts[i] - side * half, {t, 0}, c});
      group->vertices.push_back({pts[i] + side * half, {t, 1}, c});
    }
    for (int i = 0; i + 1 < n; ++i) {
      // Each point owns two vertices, so segment i starts at 2 * i. With base 0, segment 1 gives
      // triangles 2, 3, 4 and 3, 5, 4; n points make n - 1 segments.
      const std::uint32_t a = base + static_cast<std::uint32_t>(2 * i);
      group->indices.insert(group->indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
    }
  }
  for (const Device::TrailGroup& g : d.trailGroups) {
    if (g.indices.empty()) continue;
    d.SetState({true, g.material->blend, true, false, false});
    if (!d.Bind(g.material->shader() ? g.material->shader() : Shader::Builtin("Trail"), g.material)) continue;
    glBindVertexArray(d.trailVao);
    Upload(GL_ARRAY_BUFFER, d.trailVbo, g.vertices);
    Upload(GL_ELEMENT_ARRAY_BUFFER, d.trailIbo, g.indices);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(g.indices.size()), GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(g.indices.size() / 3);
  }
}

// ---------------------------------------------------------------------------------------------
// The overlay

void Renderer::DrawOverlay() {
  Device& d = *device_;
  if (overlay_.commands().empty()) return;
  // Maps overlay units straight to the window with the origin at the bottom left. This overwrites
  // the camera's matrix in the pass values, so the scene must be drawn before.
  d.pass.viewProj = glm::ortho(0.f, static_cast<float>(overlay_.width()), 0.f, static_cast<float>(overlay_.height()), -1.f, 1.f);
  // World labels use the same Sprite program with the camera's matrix; without a new stamp it
  // would count as up to date.
  ++d.passStamp;
  // Without a depth test, later commands simply cover earlier ones, so command order is stacking
  // order.
  d.SetState({true, BlendMode::Alpha, false, false, false});
  GlProgram* p = d.Bind(Shader::Builtin("Sprite"), nullptr);
  if (!p) return;
  glBindVertexArray(d.spriteVao);
  Upload(GL_ARRAY_BUFFER, d.spriteVbo, overlay_.vertices());
  Upload(GL_ELEMENT_ARRAY_BUFFER, d.spriteIbo, overlay_.indices());
  for (const Overlay::Command& cmd : overlay_.commands()) {
    if (cmd.indexCount == 0) continue;
    // White leaves the vertex colours unchanged. It also stands in when there is no font or the
    // command has no image.
    GLuint tex = d.whiteTexture;
    if (cmd.source == Overlay::Source::Font && font_) tex = d.FontTexture(*font_);
    if (cmd.source == Overlay::Source::Image && cmd.texture) tex = d.TextureId(*cmd.texture);
    BindTexture(p->mainTexUnit, tex);
    // glScissor also counts from the lower left corner, so the clip rectangle needs no flip.
    if (cmd.clipped) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(static_cast<GLint>(std::floor(cmd.clip.x)), static_cast<GLint>(std::floor(cmd.clip.y)),
                static_cast<GLsizei>(std::ceil(cmd.clip.width)), static_cast<GLsizei>(std::ceil(cmd.clip.height)));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<size_t>(cmd.firstIndex) * sizeof(std::uint32_t)));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(cmd.indexCount / 3);
  }
  // A scissor left on by the last command would cut off later clears and draws.
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace engine
