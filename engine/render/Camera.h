#pragma once
// The camera component. The renderer draws through the main camera: the first enabled camera on
// an object tagged "MainCamera". It looks along its object's forward axis (+z), with y up.
// Components on the camera's object that derive from ImageHook (Graphics.h) post-process its image.
// A CameraBrain (engine/camera) on the same object, or else on any object, sets its field of view.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class DepthTextureMode { None, Depth };

class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color backgroundColor{0.55f, 0.76f, 0.95f};
  // Depth: the scene's depth is kept as a texture (_CameraDepthTexture) for the image hooks.
  DepthTextureMode depthTextureMode = DepthTextureMode::None;

  Matrix4 ViewMatrix() const;
  Matrix4 ProjectionMatrix(float aspect) const;
  // Pixels with the origin at the bottom-left; z is the distance in front of the camera.
  Vector3 WorldToScreenPoint(const Vector3& world, int screenWidth, int screenHeight) const;

  void OnEnable();
  void OnDisable();
};

}  // namespace engine
