#pragma once
// Engine-facing math names over glm. Rotations are quaternions; files and helpers speak Euler degrees
// (applied in the order z, then x, then y about world axes: yaw-pitch-roll, y up, +z forward).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
  friend constexpr bool operator==(const Color&, const Color&) = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

inline Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace math {
inline constexpr Vector3 Up{0, 1, 0};
inline constexpr Vector3 Forward{0, 0, 1};
inline constexpr Vector3 Right{1, 0, 0};

// Euler angles in degrees (x pitch, y yaw, z roll) to a rotation, and back.
Quaternion FromEuler(const Vector3& degrees);
Vector3 ToEuler(const Quaternion& q);
// A rotation whose forward (+z) looks along `forward`, with `up` as the up hint.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Up);
inline Quaternion Identity() { return Quaternion(1, 0, 0, 0); }
}  // namespace math

}  // namespace engine
