#pragma once
// Switches the view between the children of one mixing camera by tweening the selected child's
// weight to 1 and every other child's to 0. One per scene; wiring calls SetCamera.
#include <vector>

#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"
#include "game/framework/Singleton.h"

namespace engine {
class MixingCamera;
class TypeRegistry;
}  // namespace engine

class MixingCameraController : public Singleton<MixingCameraController> {
 public:
  // References
  engine::Ref<engine::MixingCamera> mixCam;
  // Settings
  engine::Ease easeType = engine::Ease::Unset;  // Unset: the tweening library's default
  float changeDuration = 0;
  int gameCameraIndex = 0;  // the child that index 0 stands for
  int awakeCamIndex = 0;
  int editorCamIndex = 0;  // not read by any operation

  // Position k: the last weight tween started for child k.
  std::vector<engine::Tween> currentTweens;

  void OnCreate();

  void SetCamera(int index) { SetCamera(index, changeDuration, easeType); }
  void SetCamera(int index, float time) { SetCamera(index, time, easeType); }
  // A blend in progress stops where it is and the new one starts from the weights reached. An
  // index other than 0 that names no child blends every weight to 0.
  void SetCamera(int index, float time, engine::Ease ease);
  // At once: for a change made behind the transition screen, which must not show a blend after.
  void CutToCamera(int index) { SetCamera(index, 0, easeType); }
  void SetChangeDuration(float time) { changeDuration = time; }

};
