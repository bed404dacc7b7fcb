#pragma once
// Meshes: vertices (position, normal, texture coordinate) and triangles, kept on the CPU; the
// renderer uploads them on first use. The primitives (box, sphere, capsule, cylinder, plane,
// quad) are generated once and shared.
//
// Winding: the engine's frame is x right, y up, z forward (left-handed), so a front face's
// corners run counter-clockwise as seen from outside, which makes cross(b - a, c - a) point
// into the mesh.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/core/Math.h"

namespace engine {

struct Vertex {
  Vector3 position;
  Vector3 normal;
  Vector2 uv;
};

enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Plane, Quad };

class Mesh : public DataAsset {
 public:
  Mesh() = default;
  Mesh(std::string name, std::vector<Vertex> vertices, std::vector<std::uint32_t> indices);

  const std::vector<Vertex>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  int triangleCount() const { return static_cast<int>(indices_.size() / 3); }
  // Replaces the geometry; the renderer uploads it again.
  void Set(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices);
  std::uint32_t version() const { return version_; }

  // Bounding sphere in the mesh's own space (for culling).
  const Vector3& boundsCenter() const { return boundsCenter_; }
  float boundsRadius() const { return boundsRadius_; }

  // The shared primitives, unit sized and centred on the origin:
  //   Box       1 x 1 x 1
  //   Sphere    diameter 1
  //   Capsule   height 2 along y, radius 0.5
  //   Cylinder  height 2 along y, radius 0.5
  //   Plane     10 x 10 in x and z, facing up
  //   Quad      1 x 1 in x and y, facing -z (towards a camera that looks along +z)
  static const Mesh& Primitive(PrimitiveType type);
  // Which shared primitive `mesh` is; false for any other mesh.
  static bool IsPrimitive(const Mesh* mesh, PrimitiveType& type);

  // A mesh asset written in content generates a primitive's geometry (a copy of it).
  PrimitiveType primitive() const { return primitive_; }
  void SetPrimitive(PrimitiveType type);

  static std::vector<Vertex> MakeBox(std::vector<std::uint32_t>& indices);
  static std::vector<Vertex> MakeSphere(int segments, int rings, std::vector<std::uint32_t>& indices);
  static std::vector<Vertex> MakeCapsule(float height, float radius, int segments, int capRings,
                                         std::vector<std::uint32_t>& indices);
  static std::vector<Vertex> MakeCylinder(float height, float radius, int segments,
                                          std::vector<std::uint32_t>& indices);
  static std::vector<Vertex> MakePlane(float size, int cells, std::vector<std::uint32_t>& indices);
  static std::vector<Vertex> MakeQuad(std::vector<std::uint32_t>& indices);

 private:
  void ComputeBounds();
  std::vector<Vertex> vertices_;
  std::vector<std::uint32_t> indices_;
  Vector3 boundsCenter_{0, 0, 0};
  float boundsRadius_ = 0;
  std::uint32_t version_ = 1;
  PrimitiveType primitive_ = PrimitiveType::Box;
};

}  // namespace engine
