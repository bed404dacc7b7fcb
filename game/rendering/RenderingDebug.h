#pragma once
// The debug panel's "Rendering" entries: "Dynamic Resolution" puts the dynamic-resolution report
// (the content's DynamicResolutionOverlay template) over every scene, or takes it away.
namespace engine {
class DebugOptionsList;
class Engine;
}  // namespace engine

void AddRenderingToPanel(engine::DebugOptionsList& panel, engine::Engine& engine);
