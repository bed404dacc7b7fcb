// Hello, Throng: the smallest program on the engine. A scene object with a component that turns it,
// a routine that waits on game time, a tween, and a few frames at a fixed step. docs/hello.md walks
// through it; CTest runs it and checks what it prints.
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/runtime/Runtime.h"
#include "engine/tween/TweenManager.h"

// A component declares only the hooks it needs; the engine calls nothing else.
class Spinner : public engine::Component {
 public:
  float degreesPerSecond = 90;

  void OnStart() { StartRoutine(Announce()); }
  void OnUpdate() {
    const float dt = engine().time().deltaTime;
    transform().SetLocalRotation(transform().localRotation() *
                                  engine::math::FromEuler({0, degreesPerSecond * dt, 0}));
  }

 private:
  // A deferred routine: runs a step, waits, carries on, all on the main thread.
  engine::Routine Announce() {
    co_await engine::WaitSeconds(0.5f);
    std::printf("half a second in, the spinner has turned %.0f degrees\n",
                engine::math::ToEuler(transform().localRotation()).y);
  }
};

int main() {
  const std::unique_ptr<engine::Engine> running = engine::CreateEngine();  // every system, headless
  engine::Engine& engine = *running;
  engine.SetBuildList({{"Hello", nullptr}});  // one empty scene, made in code
  engine.LoadScene(0);

  engine::SceneObject* box = engine.CreateObject("Box");
  box->AddComponent<Spinner>();
  // Grow the box to twice its size over one second with the default ease.
  engine.Get<engine::TweenManager>().ScaleTo(box->transform(), 2.f, 1.f);

  for (int frame = 0; frame < 60; ++frame) engine.Tick(1.f / 60);  // one second at 60 frames a second
  std::printf("after one second the box is %.1f times its size\n", box->transform().localScale().x);
  return 0;
}
