/*
 * Converts between Euler degrees and quaternions, and builds a rotation from a viewing direction.
 * ToEuler solves the matrix that FromEuler's multiplication order produces, so the two have to
 * change together.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace engine::math {

Quaternion FromEuler(const Vector3& degrees) {
  const Vector3 r = glm::radians(degrees);
  const Quaternion qx = glm::angleAxis(r.x, Right);
  const Quaternion qy = glm::angleAxis(r.y, Up);
  const Quaternion qz = glm::angleAxis(r.z, Forward);
  return qy * qx * qz;
}

Vector3 ToEuler(const Quaternion& q) {
  // Inverse of FromEuler's y * x * z order.
  const Matrix4 m = glm::mat4_cast(q);
  // Column-major: m[col][row].
  const float sx = -m[2][1];
  float x, y, z;
  if (std::abs(sx) < 0.99999f) {
    x = std::asin(std::clamp(sx, -1.f, 1.f));
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // At a pitch of 90 or -90 degrees yaw and roll turn about the same axis, so only their
    // combination survives. Yaw takes all of it: (90, 30, 10) comes back as (90, 20, 0).
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  Vector3 deg = glm::degrees(Vector3(x, y, z));
  // Negative angles go up by a full turn: -30 becomes 330.
  for (int i = 0; i < 3; ++i)
    if (deg[i] < 0) deg[i] += 360.f;
  return deg;
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  const float len = glm::length(forward);
  if (len < 1e-6f) return Identity();
  const Vector3 f = forward / len;
  Vector3 r = glm::cross(up, f);
  // An up hint parallel to f gives a zero cross product, so another axis stands in.
  if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.y) < 0.999f ? Up : Forward, f);
  r = glm::normalize(r);
  const Vector3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace engine::math
