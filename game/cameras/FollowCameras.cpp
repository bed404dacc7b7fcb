/*
 * Keeps the run's and the end phase's virtual cameras on the crowd held in their crowd reference,
 * pins chosen axes of a camera position, and places an object beside a crowd. Each follow camera
 * connects to the reference's signal at creation and then runs the same assignment itself, so
 * crowd and camera can be made in either order. The axis lock instead acts inside the camera
 * pipeline, on a position recorded at creation.
 */
#include "game/cameras/FollowCameras.h"

#include <algorithm>

#include "game/cameras/MixingCameraController.h"
#include "game/combat/Crowd.h"
#include "game/combat/References.h"

engine::Ref<InGameCamera> InGameCamera::Instance;
engine::Ref<EndGameCamera> EndGameCamera::Instance;

namespace {
Crowd* CrowdOf(const CrowdReference* ref) { return ref ? ref->crowd.get() : nullptr; }

// A new crowd is a new level, loaded behind the transition screen: the camera cuts to it rather
// than flying back down the old track after the screen has gone.
void Follow(engine::VirtualCamera& v, Crowd& crowd) {
  // Setting the same crowd again stops here, before the snap, so a repeated signal causes no cut.
  if (v.follow.get() == &crowd.gameObject()) return;
  v.follow.Reset(&crowd.gameObject());
  v.SnapToTarget();
}
}  // namespace

void InGameCamera::OnCreate() {
  Instance.Reset(this);
  _vCam.Reset(gameObject().GetComponent<engine::VirtualCamera>());
  if (crowdRef) {
    _crowdSet = crowdRef->crowdSet().Connect([this] { AssignFollowTarget(); });
    AssignFollowTarget();  // a crowd made before this camera
  }
}

void InGameCamera::AssignFollowTarget() {
  Crowd* crowd = CrowdOf(crowdRef);
  if (!crowd) return;
  if (engine::VirtualCamera* v = _vCam.get()) Follow(*v, *crowd);
}

void EndGameCamera::OnCreate() {
  Instance.Reset(this);
  _vCam.Reset(gameObject().GetComponent<engine::VirtualCamera>());
  if (crowdRef) {
    _crowdSet = crowdRef->crowdSet().Connect([this] { AssignFollowTarget(); });
    AssignFollowTarget();  // a crowd made before this camera
  }
}

void EndGameCamera::AssignFollowTarget() {
  Crowd* crowd = CrowdOf(crowdRef);
  engine::VirtualCamera* v = _vCam.get();
  if (!crowd || !v) return;
  Follow(*v, *crowd);
}

void VirtualCameraLockAxis::OnCreate() {
  CameraExtension::OnCreate();
  // The pinned values are the world position at creation; moving the camera later does not change
  // them.
  _initialCameraPosition = transform().position();
}

void VirtualCameraLockAxis::PostPipelineStageCallback(engine::VirtualCamera&, engine::CameraStage,
                                                      engine::CameraState& state, float) {
  if (lockX) state.rawPosition.x = _initialCameraPosition.x;
  if (lockY) state.rawPosition.y = _initialCameraPosition.y;
  if (lockZ) state.rawPosition.z = _initialCameraPosition.z;
}

void CrowdCamera::UpdateCamera(float lerpValue) {
  const float t = std::clamp(lerpValue, 0.f, 1.f);
  engine::Vector3 p = transform().position();
  // Maps 0..1 onto -xLimit..xLimit: with xLimit 4, 0.25 gives -4 + 8 * 0.25 = -2. The clamp above
  // keeps x inside the limits.
  p.x = -xLimit + (xLimit - (-xLimit)) * t;
  if (Crowd* c = crowd.get()) p.z = c->transform().position().z + zOffset;
  transform().SetPosition(p);
}

