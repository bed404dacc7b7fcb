#pragma once
// The mixer: a fixed number of voices summed into interleaved stereo floats, each voice a mono
// sound played at its own volume and pitch, then the master (listener) volume and a soft limiter
// so that many sounds at once bend instead of clipping.
//
// Voice stealing: a sound whose own limit of voices is reached restarts the oldest of its voices;
// otherwise it takes a free voice, else the oldest voice of the lowest priority not above its
// own; when every voice plays something more important it is dropped.
//
// Not thread-safe: the audio device's thread calls Mix while the game thread starts voices, so
// the owner (engine::Audio) locks the device around every call.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A decoded sound: mono samples in [-1, 1] at the mixer's rate.
struct SoundBuffer {
  std::string name;  // the file it came from, for messages
  std::vector<float> samples;
};

struct VoiceRequest {
  const SoundBuffer* buffer = nullptr;
  float volume = 1;
  float pitch = 1;           // playback speed: 2 plays an octave up, in half the time
  int priority = 0;          // higher steals lower
  int maxVoicesOfBuffer = 0; // voices this sound may hold at once (0: no limit of its own)
};

enum class PlayResult : std::uint8_t {
  Started,  // on a free voice
  Stole,    // by taking a voice from another (or an older copy of itself)
  Dropped,  // every voice holds something more important (or the request was empty)
};

class Mixer {
 public:
  static constexpr float kRampSeconds = 0.005f;  // master volume changes glide this long: no clicks

  Mixer(int voices, int sampleRate);

  PlayResult Play(const VoiceRequest& request);
  void StopAll();
  // Holds the voices started before `serial` where they are, silent, until ReleaseHeld: a pause
  // keeps the game's sounds for its end, while sounds started since (a button's tap) still play.
  void Hold(std::uint64_t serial);
  void ReleaseHeld();
  // The serial the next started voice gets.
  std::uint64_t nextSerial() const { return nextSerial_; }

  // The listener's volume, 0 (silent) to 1; a change glides over kRampSeconds.
  void SetMasterVolume(float volume);
  float masterVolume() const { return masterTarget_; }

  // Writes `frames` stereo frames (2 floats each) into `out`, advancing every voice.
  void Mix(float* out, int frames);

  int voiceCount() const { return static_cast<int>(voices_.size()); }
  int activeVoices() const;
  int sampleRate() const { return sampleRate_; }
  // The loudest sample written by the last Mix (after volume and limiter), and frames mixed so far.
  float lastPeak() const { return lastPeak_; }
  std::uint64_t framesMixed() const { return framesMixed_; }

 private:
  struct Voice {
    const SoundBuffer* buffer = nullptr;  // null: free
    double position = 0;                  // in samples of the buffer
    float gain = 1;
    float step = 1;
    int priority = 0;
    std::uint64_t serial = 0;  // start order: lower is older
    bool held = false;
  };
  void Start(Voice& v, const VoiceRequest& r);

  std::vector<Voice> voices_;
  int sampleRate_;
  float master_ = 1, masterTarget_ = 1;
  std::uint64_t nextSerial_ = 1;
  float lastPeak_ = 0;
  std::uint64_t framesMixed_ = 0;
};

// The limiter's curve: unchanged up to the knee, then bending smoothly toward 1, never past it.
float SoftLimit(float x);

}  // namespace engine
