/*
 * Eases the vignette strength once per update and runs the camera image through the enabled
 * passes. In OnRenderImage, image points at the newest result: it starts as the source, moves to a
 * temporary target after the vignette and to a smaller one after the blur, and is finally copied
 * to the destination. Each temporary target must be released exactly once, while source and
 * destination belong to the caller. Materials are built lazily by MaterialFor and dropped in
 * OnDisable.
 */
#include "game/rendering/PostProcessor.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTargets.h"

void PostProcessor::ActivePowerVariation(bool /*active*/) { powerVariationEnabled = false; }

void PostProcessor::OnUpdate() {
  const float dt = engine().time().deltaTime;
  currentTime += dt;
  if (currentTime > 0.1f) {
    currentTime = 0;
    // Maps a random value from 0 to 1 onto -0.5 to 0.5, so 0.75 gives 0.25. The number is then
    // held for about a tenth of a second.
    randomNumber = (2 * engine().random().Value() - 1) * 0.5f;
  }
  float target = targetVignettePower;
  if (powerVariationEnabled) target += randomNumber;
  // Capping the step at 1 makes a long frame land on the target instead of overshooting it. With
  // dt 0.02 and speed 5, t is 0.1, so a power of 0.5 heading for 0.85 becomes 0.535.
  const float t = std::clamp(dt * vignetteSmoothSpeed, 0.f, 1.f);
  VignettePower += (std::clamp(target, 0.f, 1.f) - VignettePower) * t;
}

void PostProcessor::OnDisable() {
  // The cached references expire with their materials, so the next use makes new ones.
  Materials.clear();
}

engine::Material* PostProcessor::MaterialFor(engine::Ref<engine::Material>& cached, engine::Shader* shader,
                                             const char* name) {
  if (engine::Material* m = cached.get()) return m;
  // Owned by this component, never by the asset list: nothing saves or lists it.
  auto made = std::make_unique<engine::Material>(shader, name);
  // The reference is taken before the move empties made; the material itself stays at the same
  // address when its owner moves into the vector.
  cached.Reset(made.get());
  Materials.push_back(std::move(made));
  return cached.get();
}

engine::Material* PostProcessor::VignetteMaterial() {
  return MaterialFor(CurVignetteMaterial, VignetteShader, "PostProcessor vignette");
}
engine::Material* PostProcessor::BlurMaterial() { return MaterialFor(CurBlurMaterial, BlurShader, "PostProcessor blur"); }

void PostProcessor::VignettePass(engine::Graphics& g, engine::RenderTexture& from, engine::RenderTexture& to) {
  if (!VignetteShader) {
    g.Blit(from, to);
    engine::Log::Error("Vignette shader missing");
    return;
  }
  engine::Material* m = VignetteMaterial();
  m->SetFloat(ShaderUniforms::VignettePower, VignettePower);
  m->SetVector(ShaderUniforms::VignetteCenter, {VignetteCenter.x, VignetteCenter.y, 0, 0});
  m->SetColor(ShaderUniforms::VignetteColor, VignetteColor);
  g.Blit(from, to, m);
}

void PostProcessor::BlurPass(engine::Graphics& g, engine::RenderTexture& from, engine::RenderTexture& vertical,
                             engine::RenderTexture& horizontal) {
  if (!BlurShader) {
    g.Blit(from, horizontal);
    // BlurPass releases vertical on both of its paths, and the result in horizontal is left for
    // the caller to release.
    g.ReleaseTemporary(&vertical);
    engine::Log::Error("Blur shader missing");
    return;
  }
  engine::Material* m = BlurMaterial();
  m->SetVector(ShaderUniforms::BlurDir, {0, 1, 0, 0});
  m->SetFloat(ShaderUniforms::BlurRadius, BlurRadius);
  g.Blit(from, vertical, m);
  // Both blits share one material, so the direction has to be switched between them.
  m->SetVector(ShaderUniforms::BlurDir, {1, 0, 0, 0});
  g.Blit(vertical, horizontal, m);
  g.ReleaseTemporary(&vertical);
}

void PostProcessor::OnRenderImage(engine::Graphics& g, engine::RenderTexture& source,
                                  engine::RenderTexture& destination) {
  engine::RenderTexture* image = &source;
  if (VignetteEnabled) {
    // If no target is available the vignette is skipped for this frame and image remains the
    // source.
    if (engine::RenderTexture* v = g.GetTemporary(source.width(), source.height())) {
      VignettePass(g, source, *v);
      image = v;
    }
  }
  if (BlurEnabled && BlurRadius > 0) {
    // A divider below 1 would enlarge the blur targets, so it is raised to 1. A divider of 2.5
    // turns a width of 1080 into 432.
    BlurTextureResolutionDivider = std::max(1.f, BlurTextureResolutionDivider);
    BlurRadius = std::max(0.f, BlurRadius);
    // Truncated toward zero; a target has at least one pixel, however large the divider.
    const int w = std::max(1, static_cast<int>(static_cast<float>(image->width()) / BlurTextureResolutionDivider));
    const int h = std::max(1, static_cast<int>(static_cast<float>(image->height()) / BlurTextureResolutionDivider));
    engine::RenderTexture* horizontal = g.GetTemporary(w, h);
    engine::RenderTexture* vertical = g.GetTemporary(w, h);
    if (horizontal && vertical) {
      BlurPass(g, *image, *vertical, *horizontal);
      // The vignetted image has been read by now and goes back to the pool; the test keeps the
      // caller's source out of it.
      if (image != &source) g.ReleaseTemporary(image);
      image = horizontal;
    } else {  // the pool could not make them: no blur this frame
      if (horizontal) g.ReleaseTemporary(horizontal);
      if (vertical) g.ReleaseTemporary(vertical);
    }
  }
  g.Blit(*image, destination);
  if (image != &source) g.ReleaseTemporary(image);
}

void DepthTexture::OnStart() {
  // The lookup gives null on an object without a camera, and the request is then dropped.
  cam = gameObject().GetComponent<engine::Camera>();
  if (cam) cam->depthTextureMode = engine::DepthTextureMode::Depth;
}
