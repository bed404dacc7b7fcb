#include "engine/render/MeshRenderer.h"

#include "engine/render/RenderWorld.h"

namespace engine {

PrimitiveType MeshRenderer::primitive() const {
  PrimitiveType type = PrimitiveType::Box;
  Mesh::IsPrimitive(mesh.get(), type);
  return type;
}

void MeshRenderer::OnEnable() { RenderWorld::Of(engine()).meshRenderers.Add(*this); }
void MeshRenderer::OnDisable() { RenderWorld::Of(engine()).meshRenderers.Remove(*this); }

}  // namespace engine
