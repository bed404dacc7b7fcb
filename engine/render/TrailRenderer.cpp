/*
 * Keeps a ring of timestamped positions; each late update drops expired ones, even when not
 * emitting, then may add the current one.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderWorld.h"

namespace engine {

void TrailRenderer::OnEnable() {
  Clear();
  engine().Get<RenderWorld>().trails.Add(this);
}

void TrailRenderer::OnDisable() { engine().Get<RenderWorld>().trails.Remove(this); }

void TrailRenderer::OnLateUpdate() {
  const double now = engine().time().time;
  while (count_ > 0 && now - points_[head_].time > time) {
    head_ = (head_ + 1) % kMaxPoints;
    --count_;
  }
  if (!emitting) return;
  const Vector3 p = transform().position();
  if (count_ > 0) {
    const Vector3 d = p - points_[Index(count_ - 1)].position;
    // Both sides are squared: 0.05 moved against 0.1 compares 0.0025 with 0.01 and adds nothing.
    if (glm::dot(d, d) < minVertexDistance * minVertexDistance) return;
  }
  if (count_ == kMaxPoints) {
    // The oldest makes room.
    head_ = (head_ + 1) % kMaxPoints;
    --count_;
  }
  points_[Index(count_)] = {p, now};
  ++count_;
}

}  // namespace engine
