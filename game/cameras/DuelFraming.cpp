/*
 * Places a virtual camera so that two opposing crowds both fit in the view while the player's
 * crowd is not active. At the Aim stage the callback measures the ground area the crowds cover,
 * has Framing turn it into a camera position, and eases towards that. The measured range, the
 * eased position and their two flags live between frames and are dropped once the player's crowd
 * is active or gone.
 */
#include "game/cameras/DuelFraming.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "game/combat/Crowd.h"
#include "game/combat/CrowdAgent.h"
#include "game/combat/References.h"

namespace {
Crowd* CrowdOf(const CrowdReference* ref) { return ref ? ref->crowd.get() : nullptr; }
}  // namespace

// Keeps the viewing direction and solves for the smallest distance, not below minDistance, at
// which the box's eight corners are in view.
engine::Vector3 DuelFraming::Framing(float minX, float maxX, float minZ, float maxZ, const engine::Vector3& forward,
                                     float fovDegrees, float aspect, float margin, float minDistance) {
  minX -= margin, maxX += margin, minZ -= margin, maxZ += margin;
  const engine::Vector3 centre((minX + maxX) / 2, 0, (minZ + maxZ) / 2);
  const float halfV = std::tan(glm::radians(fovDegrees) / 2);
  // The floor of 0.1 keeps the divisions below away from zero. At 60 degrees and 9:16, halfV is
  // about 0.577 and halfH about 0.325.
  const float halfH = halfV * std::max(aspect, 0.1f);
  const engine::Vector3 f = glm::normalize(forward);
  engine::Vector3 up = engine::math::Up - f * glm::dot(engine::math::Up, f);
  // Looking straight up or down leaves no upward part to normalize, so world Z stands in.
  up = glm::length(up) > 1e-4f ? glm::normalize(up) : engine::Vector3(0, 0, 1);
  const engine::Vector3 right = glm::cross(up, f);
  // The camera stands at centre - f * d; each corner of the box (feet and heads) must fall
  // inside the view: |x| <= depth * halfH and |y| <= depth * halfV, with depth = (P - c).f + d.
  float distance = minDistance;
  for (float x : {minX, maxX})
    for (float z : {minZ, maxZ})
      for (float y : {0.f, kFigureHeight}) {
        const engine::Vector3 v = engine::Vector3(x, y, z) - centre;
        const float along = glm::dot(v, f);
        // A corner 3 units to the side at the centre's depth needs 3 / 0.325, about 9.2 units; one
        // lying 2 further along the view needs 2 less.
        distance = std::max({distance, std::abs(glm::dot(v, right)) / halfH - along,
                             std::abs(glm::dot(v, up)) / halfV - along});
      }
  return centre - f * distance;
}

// One pass over both lists; only while the player's crowd is not running, a few times a second.
bool DuelFraming::Measure() {
  Crowd* player = CrowdOf(playerCrowd);
  Crowd* enemy = CrowdOf(enemyCrowd);
  if (!player || !enemy) return false;
  bool any = false;
  for (Crowd* c : {player, enemy}) {
    const engine::Vector3 p = c->transform().position();
    // Starts from a real position, so the world origin does not stretch the range. A crowd with no
    // agents still counts by its own place.
    if (!any) minX_ = maxX_ = p.x, minZ_ = maxZ_ = p.z, any = true;
    for (auto& ref : c->SpawnedAgents()) {
      const CrowdAgent* a = ref.get();
      if (!a) continue;
      const engine::Vector3 q = a->transform().position();
      minX_ = std::min(minX_, q.x), maxX_ = std::max(maxX_, q.x);
      minZ_ = std::min(minZ_, q.z), maxZ_ = std::max(maxZ_, q.z);
    }
    minX_ = std::min(minX_, p.x), maxX_ = std::max(maxX_, p.x);
    minZ_ = std::min(minZ_, p.z), maxZ_ = std::max(maxZ_, p.z);
  }
  return any;
}

void DuelFraming::PostPipelineStageCallback(engine::VirtualCamera&, engine::CameraStage stage, engine::CameraState& state,
                                            float deltaTime) {
  if (stage != engine::CameraStage::Aim) return;
  Crowd* player = CrowdOf(playerCrowd);
  if (!player || player->Active()) {
    placed_ = false;  // the run: the follow offset holds; the next end phase starts afresh
    measured_ = false;
    return;
  }
  engine::Engine& e = engine();
  const double now = e.time().unscaledTime;
  if (!measured_ || now >= nextScan_) {
    // A failed first scan is tried again next frame. A later failure keeps the last good range.
    if (Measure()) measured_ = true;
    nextScan_ = now + rescanSeconds;
  }
  if (!measured_) return;
  const engine::Input& input = e.input();
  const float aspect = input.screenHeight() > 0
                           ? static_cast<float>(input.screenWidth()) / static_cast<float>(input.screenHeight())
                           : 9.f / 16.f;
  const engine::Vector3 forward = state.rawOrientation * engine::math::Forward;
  const engine::Vector3 want =
      Framing(minX_, maxX_, minZ_, maxZ_, forward, state.fieldOfView, aspect, margin, minDistance);
  if (!placed_ || smoothTime <= 0) {
    position_ = want;
    placed_ = true;
  } else {
    // Smooths at the same rate at any frame rate: with smoothTime 0.5, half a second covers about
    // 63% of the way, in one step or in many.
    position_ += (want - position_) * (1.f - std::exp(-std::max(deltaTime, 0.f) / smoothTime));
  }
  state.rawPosition = position_;
}
