/*
 * Generates the primitive shapes and keeps each mesh's bounding sphere in step with its vertices.
 * The Make functions lay out vertices with outward normals, index them without regard to winding,
 * and let OrientTriangles settle it. Primitive builds the shared meshes from them on first use,
 * and SetPrimitive copies one into an ordinary mesh. Replacing geometry through Set raises the
 * version and recomputes the bounds.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// Makes every triangle front-facing from outside (see the header) and drops degenerate ones (the
// poles of latitude-longitude grids).
void OrientTriangles(const std::vector<Vertex>& v, std::vector<std::uint32_t>& idx) {
  // Expects usable vertex normals: their sum tells which side of a triangle is outside.
  std::vector<std::uint32_t> out;
  out.reserve(idx.size());
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    std::uint32_t a = idx[i], b = idx[i + 1], c = idx[i + 2];
    const Vector3 n = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
    // The cross product is twice the triangle's area long, so this compares a squared length. A
    // threshold is needed rather than zero because sin(kPi) in floats is not exactly 0, which
    // leaves slivers at a sphere's bottom pole.
    if (glm::dot(n, n) < 1e-14f) continue;
    const Vector3 outward = v[a].normal + v[b].normal + v[c].normal;
    // A correct triangle's cross product points inwards, so a positive dot product means the
    // winding is reversed. The quad's first triangle has cross (0, 0, 1) against a normal sum of
    // (0, 0, -3), giving -3, and is kept.
    if (glm::dot(n, outward) > 0) std::swap(b, c);
    out.insert(out.end(), {a, b, c});
  }
  idx = std::move(out);
}

// Quads between consecutive rows of `columns + 1` vertices each.
void StitchRows(std::uint32_t first, int rows, int columns, std::vector<std::uint32_t>& idx) {
  const std::uint32_t stride = static_cast<std::uint32_t>(columns + 1);
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const std::uint32_t a = first + static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(c);
      const std::uint32_t b = a + 1, d = a + stride, e = d + 1;
      // With 2 columns the stride is 3, and the first quad has a=0, b=1, d=3, e=4, giving
      // triangles 0,3,1 and 1,3,4.
      idx.insert(idx.end(), {a, d, b, b, d, e});
    }
}

}  // namespace

Mesh::Mesh(std::string name, std::vector<Vertex> vertices, std::vector<std::uint32_t> indices)
    : DataAsset(std::move(name)), vertices_(std::move(vertices)), indices_(std::move(indices)) {
  ComputeBounds();
}

void Mesh::Set(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices) {
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  ++version_;
  ComputeBounds();
}

// Centres the sphere on the bounding box and reaches to the farthest vertex, which encloses
// everything but is not always the smallest sphere. For the unit box the radius is sqrt(0.75),
// about 0.866.
void Mesh::ComputeBounds() {
  if (vertices_.empty()) {
    boundsCenter_ = {0, 0, 0};
    boundsRadius_ = 0;
    return;
  }
  Vector3 lo = vertices_[0].position, hi = lo;
  for (const Vertex& v : vertices_) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  boundsCenter_ = (lo + hi) * 0.5f;
  float r2 = 0;
  for (const Vertex& v : vertices_) {
    const Vector3 d = v.position - boundsCenter_;
    r2 = std::max(r2, glm::dot(d, d));
  }
  boundsRadius_ = std::sqrt(r2);
}

// Compares addresses, not geometry, so a copy made by SetPrimitive is not recognised. `type` is
// left untouched when the result is false.
bool Mesh::IsPrimitive(const Mesh* mesh, PrimitiveType& type) {
  for (PrimitiveType t : {PrimitiveType::Box, PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cylinder,
                          PrimitiveType::Plane, PrimitiveType::Quad})
    if (mesh == &Primitive(t)) {
      type = t;
      return true;
    }
  return false;
}

void Mesh::SetPrimitive(PrimitiveType type) {
  const Mesh& source = Primitive(type);
  // Set takes its vectors by value, so the shared primitive is copied and stays unchanged.
  Set(source.vertices(), source.indices());
  primitive_ = type;
}

const Mesh& Mesh::Primitive(PrimitiveType type) {
  // Built once per process and never changed: shared, immutable geometry.
  static const std::unique_ptr<Mesh> meshes[] = {
      [] { std::vector<std::uint32_t> i; auto v = MakeBox(i); return std::make_unique<Mesh>("Box", std::move(v), std::move(i)); }(),
      [] { std::vector<std::uint32_t> i; auto v = MakeSphere(12, 8, i); return std::make_unique<Mesh>("Sphere", std::move(v), std::move(i)); }(),
      [] { std::vector<std::uint32_t> i; auto v = MakeCapsule(2, 0.5f, 12, 3, i); return std::make_unique<Mesh>("Capsule", std::move(v), std::move(i)); }(),
      [] { std::vector<std::uint32_t> i; auto v = MakeCylinder(2, 0.5f, 16, i); return std::make_unique<Mesh>("Cylinder", std::move(v), std::move(i)); }(),
      [] { std::vector<std::uint32_t> i; auto v = MakePlane(10, 10, i); return std::make_unique<Mesh>("Plane", std::move(v), std::move(i)); }(),
      [] { std::vector<std::uint32_t> i; auto v = MakeQuad(i); return std::make_unique<Mesh>("Quad", std::move(v), std::move(i)); }(),
  };
  return *meshes[static_cast<int>(type)];
}

std::vector<Vertex> Mesh::MakeBox(std::vector<std::uint32_t>& indices) {
  std::vector<Vertex> v;
  indices.clear();
  const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vector3& n : normals) {
    // The up axis is parallel to the top and bottom normals, where the cross product would be zero
    // and could not be normalised, so those faces use x instead.
    const Vector3 u = std::abs(n.y) > 0.5f ? Vector3(1, 0, 0) : glm::normalize(glm::cross(Vector3(0, 1, 0), n));
    const Vector3 w = glm::cross(n, u);
    const std::uint32_t base = static_cast<std::uint32_t>(v.size());
    const Vector2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // Every face has its own four corners, 24 in all, because a shared corner could not hold three
    // different normals.
    for (const Vector2& c : corners)
      v.push_back({n * 0.5f + u * (c.x * 0.5f) + w * (c.y * 0.5f), n, {(c.x + 1) * 0.5f, (c.y + 1) * 0.5f}});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  OrientTriangles(v, indices);
  return v;
}

std::vector<Vertex> Mesh::MakeSphere(int segments, int rings, std::vector<std::uint32_t>& indices) {
  std::vector<Vertex> v;
  indices.clear();
  for (int r = 0; r <= rings; ++r) {
    const float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);
    // The last column repeats the first one's positions with u = 1 instead of 0; without it the
    // texture would run backwards across the final strip. With 12 segments and 8 rings this makes
    // 13 x 9 = 117 vertices.
    for (int s = 0; s <= segments; ++s) {
      const float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const Vector3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
      v.push_back({n * 0.5f, n, {static_cast<float>(s) / static_cast<float>(segments), 1 - static_cast<float>(r) / static_cast<float>(rings)}});
    }
  }
  StitchRows(0, rings + 1, segments, indices);
  OrientTriangles(v, indices);
  return v;
}

std::vector<Vertex> Mesh::MakeCapsule(float height, float radius, int segments, int capRings,
                                      std::vector<std::uint32_t>& indices) {
  std::vector<Vertex> v;
  indices.clear();
  // A height below the diameter gives 0 here, so the shape becomes a sphere of the given radius,
  // taller than asked. The quads between the two equator rows then have no area and are dropped.
  const float half = std::max(0.f, height * 0.5f - radius);
  const float total = half * 2 + radius * 2;
  int rows = 0;
  // Top hemisphere from the pole to the equator, then the bottom one from its equator to its
  // pole; the quads between the two equator rows form the cylinder.
  for (int half_i = 0; half_i < 2; ++half_i) {
    const float offset = half_i == 0 ? half : -half;
    for (int r = 0; r <= capRings; ++r) {
      // Runs from 0 to a quarter turn for the top half and on to a half turn for the bottom one.
      // The equator is therefore emitted twice, once at each offset.
      const float phi = kPi * 0.5f * (static_cast<float>(r) / static_cast<float>(capRings) + static_cast<float>(half_i));
      for (int s = 0; s <= segments; ++s) {
        const float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const Vector3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
        const Vector3 p = n * radius + Vector3(0, offset, 0);
        // v follows the height rather than the angle: at height 2 and radius 0.5, the upper
        // equator at y = 0.5 gets 0.75.
        v.push_back({p, n, {static_cast<float>(s) / static_cast<float>(segments), (p.y + total * 0.5f) / total}});
      }
      ++rows;
    }
  }
  StitchRows(0, rows, segments, indices);
  OrientTriangles(v, indices);
  return v;
}

std::vector<Vertex> Mesh::MakeCylinder(float height, float radius, int segments, std::vector<std::uint32_t>& indices) {
  std::vector<Vertex> v;
  indices.clear();
  const float h = height * 0.5f;
  for (int row = 0; row < 2; ++row)
    for (int s = 0; s <= segments; ++s) {
      const float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const Vector3 n{std::cos(theta), 0, std::sin(theta)};
      v.push_back({n * radius + Vector3(0, row == 0 ? h : -h, 0), n,
                   {static_cast<float>(s) / static_cast<float>(segments), row == 0 ? 1.f : 0.f}});
    }
  StitchRows(0, 2, segments, indices);
  // The caps repeat the rim's positions because their normals point along y, while the side's
  // point outwards.
  for (int cap = 0; cap < 2; ++cap) {
    const float y = cap == 0 ? h : -h;
    const Vector3 n{0, cap == 0 ? 1.f : -1.f, 0};
    const std::uint32_t centre = static_cast<std::uint32_t>(v.size());
    v.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
      const float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      v.push_back({{std::cos(theta) * radius, y, std::sin(theta) * radius}, n,
                   {0.5f + std::cos(theta) * 0.5f, 0.5f + std::sin(theta) * 0.5f}});
    }
    // A fan around the centre. The rim has segments + 1 vertices, so the last triangle, at centre
    // + 2 + s, needs no wrap back to the start.
    for (int s = 0; s < segments; ++s)
      indices.insert(indices.end(), {centre, centre + 1 + static_cast<std::uint32_t>(s), centre + 2 + static_cast<std::uint32_t>(s)});
  }
  OrientTriangles(v, indices);
  return v;
}

std::vector<Vertex> Mesh::MakePlane(float size, int cells, std::vector<std::uint32_t>& indices) {
  std::vector<Vertex> v;
  indices.clear();
  // There is one more vertex than cells along each side: 10 cells give 121 vertices and 200
  // triangles. `cells` must be at least 1, as it is a divisor.
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x) {
      const float fx = static_cast<float>(x) / static_cast<float>(cells), fz = static_cast<float>(z) / static_cast<float>(cells);
      v.push_back({{(fx - 0.5f) * size, 0, (fz - 0.5f) * size}, {0, 1, 0}, {fx, fz}});
    }
  StitchRows(0, cells + 1, cells, indices);
  OrientTriangles(v, indices);
  return v;
}

std::vector<Vertex> Mesh::MakeQuad(std::vector<std::uint32_t>& indices) {
  std::vector<Vertex> v = {{{-0.5f, -0.5f, 0}, {0, 0, -1}, {0, 0}},
                           {{0.5f, -0.5f, 0}, {0, 0, -1}, {1, 0}},
                           {{0.5f, 0.5f, 0}, {0, 0, -1}, {1, 1}},
                           {{-0.5f, 0.5f, 0}, {0, 0, -1}, {0, 1}}};
  indices = {0, 1, 2, 0, 2, 3};
  OrientTriangles(v, indices);
  return v;
}

}  // namespace engine
