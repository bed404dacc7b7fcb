#pragma once
// A ribbon behind a moving object: it keeps the object's recent world positions for `time`
// seconds (scaled time) and is drawn as a camera-facing strip from `width` at the object to
// `endWidth` at the tail. Clear() forgets the positions, so a reused object draws no streak from
// where it was before.
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"

namespace engine {

class TrailRenderer : public Component {
 public:
  static constexpr int kMaxPoints = 48;  // older points are dropped when a trail needs more

  float time = 0.3f;
  float width = 0.1f;
  float endWidth = 0;
  Color startColor = Color::White();
  Color endColor{1, 1, 1, 0};
  float minVertexDistance = 0.1f;
  bool emitting = true;
  Ref<Material> material;  // none: the render world's default trail material

  void Clear() { count_ = 0; }
  // Recorded positions, oldest first (the object's current position is not among them).
  int positionCount() const { return count_; }
  Vector3 GetPosition(int i) const { return points_[Index(i)].position; }
  // Seconds since position i was recorded.
  float GetAge(int i, double now) const { return static_cast<float>(now - points_[Index(i)].time); }

  void OnEnable();
  void OnDisable();
  void OnLateUpdate();

 private:
  friend struct RenderSlot;
  struct Point {
    Vector3 position;
    double time;
  };
  int Index(int i) const { return (head_ + i) % kMaxPoints; }
  std::array<Point, kMaxPoints> points_{};
  int head_ = 0, count_ = 0;
  int renderSlot_ = -1;
};

}  // namespace engine
