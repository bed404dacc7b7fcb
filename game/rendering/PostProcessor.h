#pragma once
// Post-processing on the game camera: after the camera renders, its image goes through up to two
// full-screen passes, a vignette and a separable blur (vertical, then horizontal, at a reduced
// size), into the camera's output. The vignette's strength eases toward a target that wired
// events change (a red pulse when members die); a random flicker can be added to the target.
// The passes' materials are made on first use from the content's shaders and destroyed when the
// component is disabled. A missing shader degrades its pass to a plain copy and logs an error.
//
// DepthTexture asks the camera on its object to keep the scene's depth for shaders.
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"

namespace engine {
class Camera;
}  // namespace engine

class PostProcessor : public engine::Component, public engine::ImageHook {
 public:
  // The shaders' property names, resolved once for the whole program.
  struct ShaderUniforms {
    inline static const engine::PropertyId VignettePower = engine::Shader::PropertyToID("_VignettePower");
    inline static const engine::PropertyId VignetteCenter = engine::Shader::PropertyToID("_VignetteCenter");
    inline static const engine::PropertyId VignetteColor = engine::Shader::PropertyToID("_VignetteColor");
    inline static const engine::PropertyId BlurRadius = engine::Shader::PropertyToID("_Radius");
    inline static const engine::PropertyId BlurDir = engine::Shader::PropertyToID("_Dir");
  };

  // Every material this component made; owned here, destroyed when the component is disabled.
  std::vector<std::unique_ptr<engine::Material>> Materials;
  bool VignetteEnabled = true;
  float VignettePower = 0.5f;  // eased every frame toward the target
  engine::Vector2 VignetteCenter{0, 0};
  engine::Color VignetteColor{0, 0, 0, 1};
  engine::Shader* VignetteShader = nullptr;
  bool BlurEnabled = false;
  float BlurRadius = 2;                     // at least 0 when used (written back)
  float BlurTextureResolutionDivider = 1;   // at least 1 when used (written back)
  engine::Shader* BlurShader = nullptr;

  // Targets of wired events.
  void SetVignetteSmoothSpeed(float value) { vignetteSmoothSpeed = value; }
  void SetVignettePowerTarget(float value) { targetVignettePower = value; }
  // Switches the random flicker off whatever is passed: content wired to it with true relies on
  // the flicker staying off.
  void ActivePowerVariation(bool active);
  // Wired from the win and fail phases: the blur behind their cards.
  void SetBlurEnabled(bool enabled) { BlurEnabled = enabled; }

  float vignetteSmoothSpeedValue() const { return vignetteSmoothSpeed; }
  float targetVignettePowerValue() const { return targetVignettePower; }
  bool powerVariation() const { return powerVariationEnabled; }
  float currentRandomNumber() const { return randomNumber; }

  void OnUpdate();
  void OnDisable();
  void OnRenderImage(engine::Graphics& graphics, engine::RenderTexture& source,
                     engine::RenderTexture& destination) override;

 private:
  engine::Material* VignetteMaterial();
  engine::Material* BlurMaterial();
  engine::Material* MaterialFor(engine::Ref<engine::Material>& cached, engine::Shader* shader, const char* name);
  void VignettePass(engine::Graphics& g, engine::RenderTexture& from, engine::RenderTexture& to);
  void BlurPass(engine::Graphics& g, engine::RenderTexture& from, engine::RenderTexture& vertical,
                engine::RenderTexture& horizontal);

  float targetVignettePower = 0;
  float vignetteSmoothSpeed = 0;  // per second
  float randomNumber = 0;         // in [-0.5, 0.5]
  float currentTime = std::numeric_limits<float>::infinity();  // so the first frame draws
  bool powerVariationEnabled = false;
  engine::Ref<engine::Material> CurVignetteMaterial;
  engine::Ref<engine::Material> CurBlurMaterial;
};

class DepthTexture : public engine::Component {
 public:
  void OnStart();

 private:
  engine::Camera* cam = nullptr;
};
