#pragma once
// The debug panel's "Rendering" entries: "Dynamic Resolution" puts the dynamic-resolution report
// (the content's DynamicResolutionOverlay template) over every scene, or takes it away; "Auto
// Resolution" switches the render scale's automatic mode.
namespace engine {
class DebugOptionsList;
class Engine;
}  // namespace engine

void AddRenderingToPanel(engine::DebugOptionsList& panel, engine::Engine& engine);
