#pragma once
// A code-built scene that shows every part of the renderer: a track on grass, a small crowd of
// primitive characters with blob shadows firing bullets with trails, two transparent gates
// labelled "x2" and "x3", a wall with a hit counter, spark and confetti particles, and a small
// overlay: the app's --demo, for a look at the renderer on its own.
namespace engine {
class Scene;
}  // namespace engine

void BuildRenderDemo(engine::Scene& scene);
