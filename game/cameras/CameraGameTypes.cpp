// Every camera type of the game that content can name.
#include "game/cameras/CameraGameTypes.h"

#include "engine/content/TypeRegistry.h"
#include "game/cameras/DuelFraming.h"
#include "game/cameras/FollowCameras.h"
#include "game/combat/Crowd.h"
#include "game/combat/References.h"
#include "game/cameras/MixingCameraController.h"

// The strings are what content refers to, so keep them when a C++ member is renamed. SetCamera, at
// the end, is overloaded: the cast picks the version taking an int, as a bare member address would
// be ambiguous.
void RegisterCameraGameTypes(engine::TypeRegistry& r) {
  // Follow cameras
  r.Component<InGameCamera>("InGameCamera")
      .Field("crowdRef", &InGameCamera::crowdRef)
      .Method("AssignFollowTarget", &InGameCamera::AssignFollowTarget);
  // Registered with its own crowdRef and method, although they match InGameCamera's: no common
  // base is named that could supply them.
  r.Component<EndGameCamera>("EndGameCamera")
      .Field("crowdRef", &EndGameCamera::crowdRef)
      .Method("AssignFollowTarget", &EndGameCamera::AssignFollowTarget);
  // The second type is the base, which marks this as an extension of a virtual camera rather than
  // a camera of its own.
  r.Component<VirtualCameraLockAxis, engine::CameraExtension>("VirtualCameraLockAxis")
      .Field("lockX", &VirtualCameraLockAxis::lockX)
      .Field("lockY", &VirtualCameraLockAxis::lockY)
      .Field("lockZ", &VirtualCameraLockAxis::lockZ);
  // A smoothTime of zero or less places the camera at once. rescanSeconds counts unscaled time, so
  // slow motion does not delay the next measurement.
  r.Component<DuelFraming, engine::CameraExtension>("DuelFraming")
      .Field("playerCrowd", &DuelFraming::playerCrowd)
      .Field("enemyCrowd", &DuelFraming::enemyCrowd)
      .Field("margin", &DuelFraming::margin)
      .Field("minDistance", &DuelFraming::minDistance)
      .Field("smoothTime", &DuelFraming::smoothTime)
      .Field("rescanSeconds", &DuelFraming::rescanSeconds);
  r.Component<CrowdCamera>("CrowdCamera")
      .Field("lerpSpeed", &CrowdCamera::lerpSpeed)
      .Field("xLimit", &CrowdCamera::xLimit)
      .Field("crowd", &CrowdCamera::crowd)
      .Field("zOffset", &CrowdCamera::zOffset)
      .Method("UpdateCamera", &CrowdCamera::UpdateCamera);

  // MixingCameraController
  r.Component<MixingCameraController>("MixingCameraController")
      .Field("mixCam", &MixingCameraController::mixCam)
      .Field("easeType", &MixingCameraController::easeType)
      .Field("changeDuration", &MixingCameraController::changeDuration)
      .Field("gameCameraIndex", &MixingCameraController::gameCameraIndex)
      .Field("awakeCamIndex", &MixingCameraController::awakeCamIndex)
      .Field("editorCamIndex", &MixingCameraController::editorCamIndex)
      .Method("SetCamera", static_cast<void (MixingCameraController::*)(int)>(&MixingCameraController::SetCamera))
      .Method("CutToCamera", &MixingCameraController::CutToCamera)
      .Method("SetChangeDuration", &MixingCameraController::SetChangeDuration);
}
