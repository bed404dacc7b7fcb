#include "game/cameras/MixingCameraController.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Engine.h"

void MixingCameraController::OnCreate() {
  // A component is enabled only after its creation step, so this call is ignored: the scene's
  // own weights hold until the first call from wiring.
  SetCamera(awakeCamIndex, 0, easeType);
}

void MixingCameraController::SetCamera(int index, float time, engine::Ease ease) {
  if (!isActiveAndEnabled()) return;
  engine::MixingCamera* mix = mixCam.get();
  if (!mix) return;
  const int target = index == 0 ? gameCameraIndex : index;
  engine::TweenManager& tweens = engine().Get<engine::TweenManager>();
  const size_t children = mix->childCount();
  for (size_t k = 0; k < children; ++k) {
    if (k < currentTweens.size()) currentTweens[k].Kill();
    const float end = static_cast<int>(k) == target ? 1.f : 0.f;
    engine::Ref<engine::MixingCamera> weak(mix);
    engine::Tween t =
        tweens
            .To<float>(
                mix, [weak, k] { return weak ? weak->GetWeight(k) : 0.f; },
                [weak, k](float w) {
                  if (weak) weak->SetWeight(k, w);
                },
                end, time)
            .SetEase(ease);
    if (k < currentTweens.size())
      currentTweens[k] = t;
    else
      currentTweens.push_back(t);
  }
}

