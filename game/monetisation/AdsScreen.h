#pragma once
// The ads screen: a full-screen overlay the ads manager puts up for a moment before it asks for an
// ad. It fades in over half of `delay`, swallows touches, and is taken down by Close when the ad
// is on screen; if none comes, it stops swallowing touches after 1 s and fades out by 1.2 s (its
// canvas stays on until Close).
//
//   AdsScreen::Instance().Show();    // the manager then waits AdsScreen::Instance().delay
//
// States: hidden (canvas off, transparent, lets touches through), covering (rising to opaque,
// blocks touches), faded out (falling to transparent, lets touches through). Its look is authored
// on the scene: the canvas and group sit on the component's own object (the one Instance() makes
// when the scene has none gets a bare pair, so Show and Close still work on it).
#include "engine/core/Object.h"
#include "game/framework/Singleton.h"

namespace engine {
namespace ui {
class Canvas;
class CanvasGroup;
}  // namespace ui
}  // namespace engine

class AdsScreen : public Singleton<AdsScreen> {
 public:
  float delay = 0.1f;  // seconds the manager waits after Show before asking for the ad

  void Show();
  void Close();

  void OnCreate();

 private:
  void SetCovering(bool covering);

  engine::Ref<engine::ui::CanvasGroup> canvasGroup;
  engine::Ref<engine::ui::Canvas> canvas;
};
