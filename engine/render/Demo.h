#pragma once
// A code-built scene that shows every part of the renderer: a track on grass, a small crowd of
// primitive characters with blob shadows firing bullets with trails, two transparent gates
// labelled "x2" and "x3", a wall with a hit counter, spark and confetti particles, and a small
// overlay. The app shows it until the game's content takes its place; tests and screenshots use it.
namespace engine {

class Scene;

void BuildRenderDemo(Scene& scene);

}  // namespace engine
