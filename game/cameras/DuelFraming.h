#pragma once
// An extension of the end phase's virtual camera: it stands the camera back along its own view
// direction until both crowds fit the screen, centred between them, whatever x the player's
// crowd ran to. The crowds' extents are taken a few times a second while the player's crowd is
// not running (never during the run), and the camera glides to the new framing.
#include "engine/camera/VirtualCamera.h"

class CrowdReference;

class DuelFraming : public engine::CameraExtension {
 public:
  CrowdReference* playerCrowd = nullptr;
  CrowdReference* enemyCrowd = nullptr;
  float margin = 1.2f;         // world units kept free around the crowds
  float minDistance = 10;      // from the crowds' centre, along the view
  float smoothTime = 0.35f;    // seconds for the camera to settle on a new framing
  float rescanSeconds = 0.25f; // real seconds between two measures of the crowds

  void PostPipelineStageCallback(engine::VirtualCamera& vcam, engine::CameraStage stage, engine::CameraState& state,
                                 float deltaTime) override;

  static constexpr float kFigureHeight = 1.7f;  // a member's head above the track

  // Where the camera stands to frame a box of the track (x and z ranges) from `forward`, with
  // vertical field of view `fovDegrees` and width / height `aspect`.
  static engine::Vector3 Framing(float minX, float maxX, float minZ, float maxZ, const engine::Vector3& forward,
                                 float fovDegrees, float aspect, float margin, float minDistance);

 private:
  bool Measure();

  float minX_ = 0, maxX_ = 0, minZ_ = 0, maxZ_ = 0;
  bool measured_ = false;
  double nextScan_ = 0;
  engine::Vector3 position_{0, 0, 0};
  bool placed_ = false;
};
