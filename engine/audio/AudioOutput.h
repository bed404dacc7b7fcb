#pragma once
// Where the mixer's sound goes. The SDL device pulls mixed blocks on its own thread; the null
// output (no device: CI, headless, a machine without sound) pulls nothing, so the engine mixes
// each frame itself, silently, and tests can read what would have been heard.
#include <memory>
#include <string>

#include "engine/core/Result.h"

namespace engine {

class Mixer;

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual int sampleRate() const = 0;
  // Starts feeding the device from `mixer`. False when there is no device to feed.
  virtual bool Start(Mixer& mixer) = 0;
  // Held around every call into the mixer from the game thread while the device runs.
  virtual void Lock() {}
  virtual void Unlock() {}
  virtual std::string description() const = 0;
};

class NullAudioOutput : public AudioOutput {
 public:
  static constexpr int kSampleRate = 48000;
  int sampleRate() const override { return kSampleRate; }
  bool Start(Mixer&) override { return false; }
  std::string description() const override { return "no audio device (mixed silently)"; }
};

// SDL's default playback device: 32-bit float stereo, at the device's own rate.
class SdlAudioOutput : public AudioOutput {
 public:
  // Opens the device (initialising SDL's audio), or says why there is none.
  static Result<std::unique_ptr<SdlAudioOutput>> Open();
  ~SdlAudioOutput() override;

  int sampleRate() const override { return rate_; }
  bool Start(Mixer& mixer) override;
  void Lock() override;
  void Unlock() override;
  std::string description() const override;

 private:
  SdlAudioOutput() = default;
  static void Callback(void* self, unsigned char* stream, int bytes);

  unsigned device_ = 0;
  int rate_ = 0;
  int blockFrames_ = 0;
  std::string driver_;
  Mixer* mixer_ = nullptr;
};

}  // namespace engine
