/*
 * Turns follow and look-at targets into a camera pose once per late frame. Components put raw
 * pointers to themselves in the CameraSystem's lists on enable and take them out on disable.
 * OnLateFrame walks those lists in a fixed order: virtual cameras compute their states, mixers
 * blend their children's states, and a brain receives one state. Impulses also wait in the system,
 * and listeners read them back as a position offset that stays apart from the raw position until a
 * mixer or brain adds the two.
 */
#include "engine/camera/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>


namespace engine {
namespace {
template <typename T>
void Remove(std::vector<T*>& v, T* item) {
  std::erase(v, item);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Extensions

CameraExtension::~CameraExtension() = default;

void CameraExtension::OnCreate() {
  // On an object without a virtual camera vcam_ stays empty, and OnDestroy then has nothing to
  // detach from.
  if (auto* vcam = gameObject().GetComponent<VirtualCamera>()) {
    vcam_.Reset(vcam);
    vcam->AddExtension(*this);
  }
}

void CameraExtension::OnDestroy() {
  if (VirtualCamera* v = vcam_.get()) v->RemoveExtension(*this);
}

void CameraExtension::PostPipelineStageCallback(VirtualCamera&, CameraStage, CameraState&, float) {}

// ---------------------------------------------------------------------------------------------
// Virtual camera

void VirtualCamera::OnEnable() {
  engine().Get<CameraSystem>().cameras_.push_back(this);
  // A camera that was off for a while lands on its target instead of gliding in from its old
  // position.
  warm_ = false;
}
void VirtualCamera::OnDisable() { Remove(engine().Get<CameraSystem>().cameras_, this); }

void VirtualCamera::AddExtension(CameraExtension& e) {
  // A second registration is ignored, so an extension gets one callback per stage.
  for (auto& x : extensions_)
    if (x.get() == &e) return;
  extensions_.emplace_back(&e);
}
void VirtualCamera::RemoveExtension(CameraExtension& e) {
  std::erase_if(extensions_, [&](const Ref<CameraExtension>& x) { return !x || x.get() == &e; });
}

void VirtualCamera::Stage(CameraStage stage, float dt) {
  // Indexed because a callback may add an extension, and growing the vector would invalidate
  // iterators.
  for (size_t i = 0; i < extensions_.size(); ++i)
    if (CameraExtension* e = extensions_[i].get(); e && e->enabled()) e->PostPipelineStageCallback(*this, stage, state_, dt);
}

void VirtualCamera::UpdateCameraState(float dt) {
  // Body
  Vector3 pos = transform().position();
  if (SceneObject* target = follow.get()) {
    const Vector3 desired = target->transform().position() + followOffset;
    if (!warm_) {
      pos = desired;
    } else {
      // Damping continues from the last raw position, including what extensions made of it, not
      // from the transform.
      pos = state_.rawPosition;
      // The exponential makes the approach independent of frame rate. With damping 0.5 and dt 0.5
      // the factor is 1 - e^-1, about 0.63, so an axis going from 0 to 10 reaches 6.3.
      for (int i = 0; i < 3; ++i)
        pos[i] = damping[i] <= 0 ? desired[i] : pos[i] + (desired[i] - pos[i]) * (1.f - std::exp(-dt / damping[i]));
    }
  }
  state_.rawPosition = pos;
  // Listeners add to the correction, so without this reset the shake would pile up frame after
  // frame.
  state_.positionCorrection = Vector3(0);
  state_.fieldOfView = fieldOfView;
  Stage(CameraStage::Body, dt);

  // Aim
  if (SceneObject* target = lookAt.get()) {
    // Measured from the state after the Body callbacks, so the aim allows for an extension that
    // moved the camera.
    const Vector3 dir = target->transform().position() + lookAtOffset - state_.rawPosition;
    state_.rawOrientation = glm::length(dir) > 1e-5f ? math::LookRotation(dir) : transform().rotation();
  } else {
    state_.rawOrientation = transform().rotation();
  }
  Stage(CameraStage::Aim, dt);
  Stage(CameraStage::Noise, dt);
  Stage(CameraStage::Finalize, dt);

  // Shake stays out of the transform: without a follow target the next update starts from this
  // position and would drift.
  transform().SetPositionAndRotation(state_.rawPosition, state_.rawOrientation);
  warm_ = true;
}

// ---------------------------------------------------------------------------------------------
// Mixing camera

void MixingCamera::OnEnable() { engine().Get<CameraSystem>().mixers_.push_back(this); }
void MixingCamera::OnDisable() { Remove(engine().Get<CameraSystem>().mixers_, this); }

const std::vector<VirtualCamera*>& MixingCamera::ChildCameras() {
  // The buffer is shared by all calls, so a returned reference changes with the next one. Disabled
  // children stay listed, which keeps the weight indices steady.
  children_.clear();
  for (auto& child : gameObject().children())
    if (auto* v = child->GetComponent<VirtualCamera>()) children_.push_back(v);
  return children_;
}

void MixingCamera::SetWeight(size_t k, float w) {
  if (weights.size() <= k) weights.resize(k + 1, 0.f);
  weights[k] = std::max(0.f, w);
}

void MixingCamera::Blend() {
  const auto& cams = ChildCameras();
  float total = 0;
  Vector3 pos(0);
  // The sum starts at zero, so the first camera's dot product is 0 and its sign is kept.
  Quaternion rot(0, 0, 0, 0);
  float fov = 0;
  for (size_t k = 0; k < cams.size(); ++k) {
    const float w = GetWeight(k);
    if (w <= 0 || !cams[k]->isActiveAndEnabled()) continue;
    const CameraState& s = cams[k]->state();
    total += w;
    // The children's shake is included here, which is why the blended correction is zero below.
    pos += s.FinalPosition() * w;
    Quaternion q = s.rawOrientation;
    if (glm::dot(q, rot) < 0) q = -q;  // blend along the short way
    rot = Quaternion(rot.w + q.w * w, rot.x + q.x * w, rot.y + q.y * w, rot.z + q.z * w);
    fov += s.fieldOfView * w;
  }
  // Leaves before dividing by zero and keeps the last blend. Otherwise weights 1 and 3 with fields
  // of view 60 and 40 give 180 / 4 = 45.
  if (total <= 0) return;
  state_.rawPosition = pos / total;
  state_.positionCorrection = Vector3(0);
  state_.rawOrientation = glm::normalize(rot);
  state_.fieldOfView = fov / total;
  hasState_ = true;
}

// ---------------------------------------------------------------------------------------------
// Impulses

void ImpulseSource::GenerateImpulse(float strength) {
  ++generated_;
  engine().Get<CameraSystem>().AddImpulse(
      {glm::length(direction) > 0 ? glm::normalize(direction) : Vector3(0, 1, 0), amplitude * strength, frequency,
       duration, engine().time().time});
}

Vector3 CameraSystem::ImpulseDisplacement(double now) const {
  Vector3 sum(0);
  for (const Impulse& i : impulses_) {
    const double t = now - i.startTime;
    if (t < 0 || t >= i.duration || i.duration <= 0) continue;
    const double fade = 1.0 - t / i.duration;
    // The quarter-turn phase starts the wave at its peak, so the full amplitude shows at t = 0.
    // Halfway through, the squared fade leaves a quarter.
    const double wave = std::sin(2.0 * glm::pi<double>() * i.frequency * t + glm::half_pi<double>());
    sum += i.direction * static_cast<float>(i.amplitude * fade * fade * wave);
  }
  return sum;
}

void ImpulseListener::PostPipelineStageCallback(VirtualCamera&, CameraStage stage, CameraState& state, float) {
  // Without this test the shake would be added once for each of the four stages.
  if (stage != CameraStage::Noise) return;
  Vector3 shake = gain * engine().Get<CameraSystem>().ImpulseDisplacement(engine().time().time);
  const float size = glm::length(shake);
  // Scales the whole vector, so the direction survives: a shake of 0.6 under a bound of 0.2 is
  // multiplied by a third.
  if (maxDisplacement > 0 && size > maxDisplacement) shake *= maxDisplacement / size;
  state.positionCorrection += shake;
}

// ---------------------------------------------------------------------------------------------
// Brain and system

void CameraBrain::OnEnable() { engine().Get<CameraSystem>().brains_.push_back(this); }
void CameraBrain::OnDisable() { Remove(engine().Get<CameraSystem>().brains_, this); }

void CameraBrain::Apply(const CameraState& s) {
  hasOutput_ = true;
  transform().SetPositionAndRotation(s.FinalPosition(), s.rawOrientation);
  if (auto& apply = engine().Get<CameraSystem>().applyFieldOfView) apply(*this, s.fieldOfView);
}

void CameraSystem::OnLateFrame() {
  if (!engine_) return;
  const float dt = engine_->time().deltaTime;
  const double now = engine_->time().time;
  std::erase_if(impulses_, [&](const Impulse& i) { return now - i.startTime >= i.duration; });
  // Index loops: an extension may enable or disable cameras.
  for (size_t i = 0; i < cameras_.size(); ++i) cameras_[i]->UpdateCameraState(dt);
  // Mixers read their children's states, so they run after the cameras have updated.
  for (size_t i = 0; i < mixers_.size(); ++i) mixers_[i]->Blend();
  for (size_t i = 0; i < brains_.size(); ++i) {
    CameraBrain* brain = brains_[i];
    const CameraState* source = nullptr;
    // The first enabled mixer wins, then the first camera that is not under a mixer. With neither,
    // the brain keeps its pose.
    for (MixingCamera* m : mixers_)
      if (!source && m->isActiveAndEnabled()) source = &m->state();
    if (!source)
      for (VirtualCamera* v : cameras_)
        if (!source && !v->gameObject().GetComponentInParent<MixingCamera>()) source = &v->state();
    if (source) brain->Apply(*source);
  }
}

}  // namespace engine
