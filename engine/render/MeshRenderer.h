#pragma once
// Draws a mesh with a material at its object's placement. Renderers that share a mesh and a
// material are drawn together in one instanced call, however many there are.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshRenderer : public Component {
 public:
  Ref<const Mesh> mesh;
  Ref<Material> material;  // none: the render world's default lit material

  MeshRenderer() = default;
  MeshRenderer(const Mesh& m, Material* mat) : mesh(&m), material(mat) {}
  MeshRenderer(PrimitiveType primitive, Material* mat) : MeshRenderer(Mesh::Primitive(primitive), mat) {}

  // Content's shortcut for the shared primitives (Box when the mesh is none of them).
  PrimitiveType primitive() const;
  void SetPrimitive(PrimitiveType type) { mesh.Reset(&Mesh::Primitive(type)); }

  void OnEnable();
  void OnDisable();

 private:
  friend class Renderer;
  friend struct RenderSlot;
  int renderSlot_ = -1;
  // The renderer's batch for the pair seen last frame, checked before it is trusted.
  int batchHint_ = -1;
};

}  // namespace engine
