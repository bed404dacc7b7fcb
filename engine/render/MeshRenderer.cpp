#include "engine/render/MeshRenderer.h"

#include "engine/render/RenderWorld.h"

namespace engine {

void MeshRenderer::OnEnable() { RenderWorld::Of(engine()).meshRenderers.Add(*this); }
void MeshRenderer::OnDisable() { RenderWorld::Of(engine()).meshRenderers.Remove(*this); }

}  // namespace engine
