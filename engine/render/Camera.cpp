#include "engine/render/Camera.h"

#include <algorithm>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Lighting.h"
#include "engine/render/RenderWorld.h"

namespace engine {

Matrix4 Camera::ViewMatrix() const {
  const Transform& t = transform();
  // Rigid part only: the view ignores the camera object's scale.
  const Matrix4 world = glm::translate(Matrix4(1.f), t.position()) * glm::mat4_cast(t.rotation());
  return glm::inverse(world);
}

Matrix4 Camera::ProjectionMatrix(float aspect) const {
  // Left-handed: view space is x right, y up, z forward, as the engine's world is.
  const float fov = glm::radians(std::clamp(fieldOfView, 1.f, 179.f));
  const float nearZ = std::max(nearClipPlane, 1e-4f);
  const float farZ = std::max(farClipPlane, nearZ * 1.001f);
  return glm::perspectiveLH_NO(fov, std::max(aspect, 1e-4f), nearZ, farZ);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world, int screenWidth, int screenHeight) const {
  const float aspect = static_cast<float>(screenWidth) / static_cast<float>(std::max(screenHeight, 1));
  const Vector4 view = ViewMatrix() * Vector4(world, 1.f);
  const Vector4 clip = ProjectionMatrix(aspect) * view;
  const float w = std::abs(clip.w) > 1e-6f ? clip.w : 1e-6f;
  return {(clip.x / w * 0.5f + 0.5f) * static_cast<float>(screenWidth),
          (clip.y / w * 0.5f + 0.5f) * static_cast<float>(screenHeight), view.z};
}

void Camera::OnEnable() {
  auto& list = engine().Get<RenderWorld>().cameras;
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
  // The virtual-camera brain drives the field of view of the camera on its object, else of the
  // main camera; installed here so that headless runs (no renderer) see it too.
  CameraSystem& cameras = engine().Get<CameraSystem>();
  if (!cameras.applyFieldOfView)
    cameras.applyFieldOfView = [](CameraBrain& brain, float fieldOfView) {
      Camera* camera = brain.gameObject().GetComponent<Camera>();
      if (!camera) camera = brain.engine().Get<RenderWorld>().mainCamera();
      if (camera) camera->fieldOfView = fieldOfView;
    };
}

void Camera::OnDisable() {
  auto& list = engine().Get<RenderWorld>().cameras;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Light::OnEnable() { engine().Get<RenderWorld>().lights.Add(this); }
void Light::OnDisable() { engine().Get<RenderWorld>().lights.Remove(this); }
void BlobShadow::OnEnable() { engine().Get<RenderWorld>().blobShadows.Add(this); }
void BlobShadow::OnDisable() { engine().Get<RenderWorld>().blobShadows.Remove(this); }

}  // namespace engine
