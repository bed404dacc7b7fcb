/*
 * Makes the camera components known to content: each call ties a type to its content name, and the
 * chained calls list the fields and methods content can refer to by name. CameraExtension is
 * registered ahead of ImpulseListener, which gives it as its base.
 */
#include "engine/camera/CameraTypes.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/content/TypeRegistry.h"

namespace engine {

void RegisterCameraTypes(TypeRegistry& r) {
  r.Component<CameraExtension>("CameraExtension").Abstract();
  r.Component<VirtualCamera>("VirtualCamera")
      .Field("follow", &VirtualCamera::follow)
      .Field("followOffset", &VirtualCamera::followOffset)
      .Field("damping", &VirtualCamera::damping)
      .Field("lookAt", &VirtualCamera::lookAt)
      .Field("lookAtOffset", &VirtualCamera::lookAtOffset)
      .Field("fieldOfView", &VirtualCamera::fieldOfView)
      .Method("SnapToTarget", &VirtualCamera::SnapToTarget);
  r.Component<MixingCamera>("MixingCamera").Field("weights", &MixingCamera::weights);
  // GenerateImpulse is overloaded, so the casts pick which function each entry means; both share
  // one name, one taking nothing and the other a float.
  r.Component<ImpulseSource>("ImpulseSource")
      .Field("direction", &ImpulseSource::direction)
      .Field("amplitude", &ImpulseSource::amplitude)
      .Field("frequency", &ImpulseSource::frequency)
      .Field("duration", &ImpulseSource::duration)
      .Method("GenerateImpulse", static_cast<void (ImpulseSource::*)()>(&ImpulseSource::GenerateImpulse))
      .Method("GenerateImpulse", static_cast<void (ImpulseSource::*)(float)>(&ImpulseSource::GenerateImpulse));
  r.Component<ImpulseListener, CameraExtension>("ImpulseListener")
      .Field("gain", &ImpulseListener::gain)
      .Field("maxDisplacement", &ImpulseListener::maxDisplacement);
  r.Component<CameraBrain>("CameraBrain");
}

}  // namespace engine
