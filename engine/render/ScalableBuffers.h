#pragma once
// Scalable render buffers: the camera's 3D image is drawn at a fraction of the screen in each
// direction and stretched to the window at the end (the interface stays sharp). Works headless:
// it only holds the factors, which the renderer reads every frame.
namespace engine {

class ScalableBufferManager {
 public:
  static constexpr float kMinScale = 0.1f;

  // Asks for buffers of this fraction of the screen; each factor is clamped to 0.1 .. 1.
  void ResizeBuffers(float widthScale, float heightScale);

  // The factors the buffers have (the clamped request).
  float widthScaleFactor() const { return widthScale_; }
  float heightScaleFactor() const { return heightScale_; }
  // Resize requests so far, for diagnostics.
  int resizeRequests() const { return resizeRequests_; }

  // The automatic mode (AutoResolutionSystem): the scale follows the frame time. Off by default.
  void SetAutomatic(bool on) { automatic_ = on; }
  bool automatic() const { return automatic_; }

  // The buffer size for a screen: ceiling(factor * size), at least 1.
  static int ScaledSize(float factor, int size);

 private:
  float widthScale_ = 1, heightScale_ = 1;
  int resizeRequests_ = 0;
  bool automatic_ = false;
};

}  // namespace engine
