#pragma once
// The game's camera components: the run's and the end phase's follow cameras (both aim at the
// crowd their crowd reference holds, whenever a crowd is set in it), an extension that pins chosen axes of a virtual
// camera's position, and a placement beside the crowd across the track.
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/Signal.h"

namespace engine {
class TypeRegistry;
}

class Crowd;
class CrowdReference;

class InGameCamera : public engine::Component {
 public:
  // The most recently created one; a removed one reads as empty.
  static engine::Ref<InGameCamera> Instance;
  CrowdReference* crowdRef = nullptr;

  void OnCreate();
  void AssignFollowTarget();

 private:
  engine::Ref<engine::VirtualCamera> _vCam;
  engine::Connection _crowdSet;
};

class EndGameCamera : public engine::Component {
 public:
  static engine::Ref<EndGameCamera> Instance;
  CrowdReference* crowdRef = nullptr;

  void OnCreate();
  void AssignFollowTarget();

 private:
  engine::Ref<engine::VirtualCamera> _vCam;
  engine::Connection _crowdSet;
};

class VirtualCameraLockAxis : public engine::CameraExtension {
 public:
  bool lockX = false;
  bool lockY = false;
  bool lockZ = false;

  void OnCreate();
  void PostPipelineStageCallback(engine::VirtualCamera& vcam, engine::CameraStage stage, engine::CameraState& state,
                                 float deltaTime) override;

 private:
  engine::Vector3 _initialCameraPosition{0, 0, 0};
};

class CrowdCamera : public engine::Component {
 public:
  float lerpSpeed = 0;  // not read by any operation
  float xLimit = 0;
  engine::Ref<Crowd> crowd;
  float zOffset = 0;

  void UpdateCamera(float lerpValue);
};

