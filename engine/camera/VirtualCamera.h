#pragma once
// The virtual-camera system. Virtual cameras each compute where a camera would stand and look;
// a mixing camera blends its children by weight; the camera brain on the real camera applies the
// result in the late frame. A virtual camera's state passes through the stages Body (follow),
// Aim (look), Noise (impulse shake) and Finalize; extensions on the camera's object get a callback
// after every stage and may change the state.
//
// Sections: state and stages · extensions · virtual camera · mixing camera · impulses · brain ·
// the system that runs them.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace engine {

class TypeRegistry;
class VirtualCamera;

enum class CameraStage { Body, Aim, Noise, Finalize };

struct CameraState {
  Vector3 rawPosition{0, 0, 0};
  Quaternion rawOrientation{1, 0, 0, 0};
  Vector3 positionCorrection{0, 0, 0};  // noise: added on top of the raw position
  float fieldOfView = 60;

  Vector3 FinalPosition() const { return rawPosition + positionCorrection; }
};

// ---------------------------------------------------------------------------------------------
// Extensions

// Base of pipeline extensions. Its creation step attaches it to the virtual camera on the same
// object; a subclass that has its own OnCreate calls this one first.
class CameraExtension : public Component {
 public:
  ~CameraExtension() override;
  void OnCreate();
  void OnDestroy();
  // After each stage of the owning camera's pipeline, every time the camera updates.
  virtual void PostPipelineStageCallback(VirtualCamera& vcam, CameraStage stage, CameraState& state, float deltaTime);

 private:
  Ref<VirtualCamera> vcam_;
};

// ---------------------------------------------------------------------------------------------
// Virtual camera

class VirtualCamera : public Component {
 public:
  // Body: stand at the follow target's position plus followOffset (world axes), approaching it
  // per axis with a time constant (`damping` seconds; 0 snaps). Without a target the camera
  // stays where its object is.
  Ref<SceneObject> follow;
  Vector3 followOffset{0, 0, 0};
  Vector3 damping{0, 0, 0};
  // Aim: look at `lookAt` (plus lookAtOffset) when set, else keep the object's own rotation.
  Ref<SceneObject> lookAt;
  Vector3 lookAtOffset{0, 0, 0};
  float fieldOfView = 60;

  void OnEnable();
  void OnDisable();

  // Runs the pipeline for this frame; the camera's object moves to the raw position.
  void UpdateCameraState(float deltaTime);
  const CameraState& state() const { return state_; }
  // Forgets the damping history: the next update lands on the target at once.
  void SnapToTarget() { warm_ = false; }

  void AddExtension(CameraExtension& e);
  void RemoveExtension(CameraExtension& e);


 private:
  void Stage(CameraStage stage, float dt);
  CameraState state_;
  std::vector<Ref<CameraExtension>> extensions_;
  bool warm_ = false;
};

// ---------------------------------------------------------------------------------------------
// Mixing camera

// Blends the virtual cameras on its direct children by weight (position, rotation, field of
// view). Weights need not add up to 1; all zero keeps the last blend.
class MixingCamera : public Component {
 public:
  std::vector<float> weights;  // weight of child k; missing entries count as 0

  void OnEnable();
  void OnDisable();

  // The virtual cameras of the direct children, in order.
  const std::vector<VirtualCamera*>& ChildCameras();
  size_t childCount() { return ChildCameras().size(); }
  float GetWeight(size_t k) const { return k < weights.size() ? weights[k] : 0.f; }
  void SetWeight(size_t k, float w);

  void Blend();
  const CameraState& state() const { return state_; }


 private:
  std::vector<VirtualCamera*> children_;
  CameraState state_;
  bool hasState_ = false;
};

// ---------------------------------------------------------------------------------------------
// Impulses

// Raises camera shakes: each impulse is a decaying oscillation along `direction`, `amplitude`
// world units at its peak, lasting `duration` seconds.
class ImpulseSource : public Component {
 public:
  Vector3 direction{0, 1, 0};
  float amplitude = 0.15f;
  float frequency = 12;  // oscillations per second
  float duration = 0.35f;

  void GenerateImpulse() { GenerateImpulse(1.f); }
  void GenerateImpulse(float strength);
  std::uint64_t generated() const { return generated_; }


 private:
  std::uint64_t generated_ = 0;
};

// An extension that turns the impulses of the engine into shake, in the Noise stage.
class ImpulseListener : public CameraExtension {
 public:
  float gain = 1;
  // The most the shake moves the camera (world units; 0 for no bound): many impulses at once (a
  // row of runners into a block) add up to a shake, not a jump.
  float maxDisplacement = 0;
  void PostPipelineStageCallback(VirtualCamera& vcam, CameraStage stage, CameraState& state, float deltaTime) override;
};

// ---------------------------------------------------------------------------------------------
// Brain

// On the real camera: applies the output of the mixing camera (or, without one, of the first
// enabled virtual camera) to its object's transform and reports the field of view.
class CameraBrain : public Component {
 public:
  void OnEnable();
  void OnDisable();
  bool hasOutput() const { return hasOutput_; }
  void Apply(const CameraState& s);


 private:
  bool hasOutput_ = false;
};

// ---------------------------------------------------------------------------------------------
// The system

class CameraSystem : public EngineSystem {
 public:
  explicit CameraSystem(Engine& engine) : engine_(&engine) {}

  void OnLateFrame() override;

  struct Impulse {
    Vector3 direction;
    float amplitude, frequency, duration;
    double startTime;
  };
  void AddImpulse(const Impulse& i) { impulses_.push_back(i); }
  // Sum of the live impulses' displacement now.
  Vector3 ImpulseDisplacement(double now) const;
  size_t liveImpulses() const { return impulses_.size(); }

  // Sets the brain's field of view on the real camera (the renderer installs this).
  std::function<void(CameraBrain&, float fieldOfView)> applyFieldOfView;

 private:
  friend class VirtualCamera;
  friend class MixingCamera;
  friend class CameraBrain;
  std::vector<VirtualCamera*> cameras_;
  std::vector<MixingCamera*> mixers_;
  std::vector<CameraBrain*> brains_;
  std::vector<Impulse> impulses_;
  Engine* engine_ = nullptr;
};


}  // namespace engine
