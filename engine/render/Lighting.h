#pragma once
// The sun and blob shadows. One directional light lights the scene (the first enabled one); its
// light travels along its object's forward axis. Ambient light and fog are in RenderSettings.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Light : public Component {
 public:
  Color color{1.f, 0.96f, 0.88f};
  float intensity = 0.8f;

  void OnEnable();
  void OnDisable();

 private:
  friend struct RenderSlot;
  int renderSlot_ = -1;
};

// A soft dark disc on the ground under its object (characters), all drawn in one call.
class BlobShadow : public Component {
 public:
  float radius = 0.45f;
  float opacity = 0.35f;
  float groundHeight = 0;  // world y of the ground the disc lies on

  void OnEnable();
  void OnDisable();

 private:
  friend struct RenderSlot;
  int renderSlot_ = -1;
};

}  // namespace engine
