/*
 * Binds the rendering components to the names that content uses for them, so that scenes can
 * create them, fill in their values and wire events to their methods. The strings are the contract
 * with that content: renaming a C++ member is harmless as long as its string stays, while changing
 * a string breaks the data that uses it.
 */
#include "game/rendering/RenderingTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "game/combat/Crowd.h"
#include "game/combat/References.h"
#include "game/rendering/DynamicResolution.h"
#include "game/rendering/PostProcessor.h"
#include "game/rendering/VignettePulse.h"

void RegisterRenderingTypes(engine::TypeRegistry& r) {
  // The target power and smoothing speed are private, so they are bound as properties through
  // their getter and setter. The same setters appear again as methods, which lets a wired event
  // change them at run time.
  r.Component<PostProcessor>("PostProcessor")
      .Field("VignetteEnabled", &PostProcessor::VignetteEnabled)
      .Field("VignettePower", &PostProcessor::VignettePower)
      .Property("targetVignettePower", &PostProcessor::targetVignettePowerValue, &PostProcessor::SetVignettePowerTarget)
      .Property("vignetteSmoothSpeed", &PostProcessor::vignetteSmoothSpeedValue, &PostProcessor::SetVignetteSmoothSpeed)
      .Field("VignetteCenter", &PostProcessor::VignetteCenter)
      .Field("VignetteColor", &PostProcessor::VignetteColor)
      .Field("VignetteShader", &PostProcessor::VignetteShader)
      .Field("BlurEnabled", &PostProcessor::BlurEnabled)
      .Field("BlurRadius", &PostProcessor::BlurRadius)
      .Field("BlurTextureResolutionDivider", &PostProcessor::BlurTextureResolutionDivider)
      .Field("BlurShader", &PostProcessor::BlurShader)
      .Method("SetVignetteSmoothSpeed", &PostProcessor::SetVignetteSmoothSpeed)
      .Method("SetVignettePowerTarget", &PostProcessor::SetVignettePowerTarget)
      .Method("ActivePowerVariation", &PostProcessor::ActivePowerVariation)
      .Method("SetBlurEnabled", &PostProcessor::SetBlurEnabled);
  // Pulse is the one method bound here, so an event can trigger the effect without any loss in the
  // crowd.
  r.Component<VignettePulse>("VignettePulse")
      .Field("postProcessor", &VignettePulse::postProcessor)
      .Field("crowdRef", &VignettePulse::crowdRef)
      .Field("restPower", &VignettePulse::restPower)
      .Field("pulsePower", &VignettePulse::pulsePower)
      .Field("holdSeconds", &VignettePulse::holdSeconds)
      .Field("restColor", &VignettePulse::restColor)
      .Field("pulseColor", &VignettePulse::pulseColor)
      .Method("Pulse", &VignettePulse::Pulse);
  // Nothing to configure: the component finds its camera on its own object at start.
  r.Component<DepthTexture>("DepthTexture");
  // Content sets the label, limits and step sizes; the current scales are left out and start at 1.
  r.Component<DynamicResolution>("DynamicResolution")
      .Field("screenText", &DynamicResolution::screenText)
      .Field("maxResolutionWidthScale", &DynamicResolution::maxResolutionWidthScale)
      .Field("maxResolutionHeightScale", &DynamicResolution::maxResolutionHeightScale)
      .Field("minResolutionWidthScale", &DynamicResolution::minResolutionWidthScale)
      .Field("minResolutionHeightScale", &DynamicResolution::minResolutionHeightScale)
      .Field("scaleWidthIncrement", &DynamicResolution::scaleWidthIncrement)
      .Field("scaleHeightIncrement", &DynamicResolution::scaleHeightIncrement);
}
