/*
 * Builds the three fallback materials once, and answers the main camera and main light queries
 * from the live registration lists, caching nothing between calls.
 */
#include "engine/render/RenderWorld.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"

namespace engine {

RenderWorld::RenderWorld()
    : defaultMaterial_(std::make_unique<Material>(Shader::Builtin("Lit"), "Default")),
      particleMaterial_(std::make_unique<Material>(Shader::Builtin("Particle"), "Default-Particle")),
      trailMaterial_(std::make_unique<Material>(Shader::Builtin("Trail"), "Default-Trail")) {
  defaultMaterial_->SetColor("_Color", {0.85f, 0.85f, 0.85f, 1});
  particleMaterial_->transparent = true;
  trailMaterial_->transparent = true;
}

RenderWorld::~RenderWorld() = default;

Camera* RenderWorld::mainCamera() const {
  for (Camera* c : cameras)
    if (c->gameObject().tag() == "MainCamera") return c;
  return nullptr;
}

Light* RenderWorld::mainLight() const {
  // First() yields a pointer to the stored entry, or null for an empty list, so it is tested
  // before the entry itself is read.
  Light* const* first = lights.First();
  return first ? *first : nullptr;
}

}  // namespace engine
