/*
 * Lists a renderer in the engine's RenderWorld when it is enabled, takes it off when disabled, and
 * reports its mesh as a primitive type.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderWorld.h"

namespace engine {

PrimitiveType MeshRenderer::primitive() const {
  PrimitiveType type = PrimitiveType::Box;
  Mesh::IsPrimitive(mesh.get(), type);
  return type;
}

void MeshRenderer::OnEnable() { engine().Get<RenderWorld>().meshRenderers.Add(this); }
void MeshRenderer::OnDisable() { engine().Get<RenderWorld>().meshRenderers.Remove(this); }

}  // namespace engine
