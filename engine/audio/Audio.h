#pragma once
// The engine's audio: decoded sounds by file, the mixer, the master (listener) volume and the
// output device. Sounds are content: an AudioClip asset names a WAV file under the sound folder
// (the content folder) and how it plays; code and wired events call its Play.
//
//   engine.Get<engine::Audio>().SetMasterVolume(0);   // mute everything
//   if (hitSound) hitSound->Play();                   // an AudioClip* field set in content
//
// While Time::paused is up (the game's pause) the sounds that were playing are held where they
// are and go on when it drops; sounds started during the pause (its buttons' taps) play.
//
// Without a device (headless, CI) the mixer still runs: it mixes each frame's worth of sound at
// the end of the frame, into nothing, so tests read what would have been heard (lastPeak) and
// what was asked for (stats, AudioClip::plays).
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"

namespace engine {

class AudioClip;

class Audio : public EngineSystem {
 public:
  static constexpr int kVoices = 32;

  struct Stats {
    std::uint64_t requests = 0;  // Play calls
    std::uint64_t limited = 0;   // skipped: the clip played less than its minInterval ago
    std::uint64_t played = 0;    // passed the clip's limits: started, or would have with its file
    std::uint64_t stolen = 0;    // of those, started on a voice taken from another sound
    std::uint64_t dropped = 0;   // of those, not started: every voice held something more important
  };

  // Null output: no device.
  Audio(Engine& engine, std::unique_ptr<AudioOutput> output = nullptr);
  ~Audio() override;

  // The listener's volume, 0 to 1 (what the sound setting switches).
  void SetMasterVolume(float volume);
  float masterVolume() const;

  // The folder sound files are named relative to. Until one is set, clips stay silent (and
  // say nothing): a test or tool without sounds needs none.
  void SetSoundFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
  const std::filesystem::path& soundFolder() const { return folder_; }
  // Decodes a WAV file under the sound folder once and keeps it; null, with one logged error
  // naming the file, when it is missing or damaged (the game goes on without that sound).
  const SoundBuffer* Load(std::string_view file);

  // Plays a clip with its volume, limits and pitch variation, at `pitch` times its pitch.
  PlayResult Play(AudioClip& clip, float pitch = 1);
  void StopAll();

  const Stats& stats() const { return stats_; }
  // The loudest sample of the last mixed block (a frame's worth without a device).
  float lastPeak() const;
  int activeVoices() const;
  bool hasDevice() const { return hasDevice_; }
  std::string outputDescription() const { return output_->description(); }

  void OnEndOfFrame() override;

 private:
  struct Locked;

  Engine& engine_;
  Mixer mixer_;
  // After the mixer, so the device stops before the mixer goes.
  std::unique_ptr<AudioOutput> output_;
  bool hasDevice_ = false;
  std::filesystem::path folder_;
  std::map<std::string, std::unique_ptr<SoundBuffer>, std::less<>> buffers_;  // null: failed to load
  Random random_;  // its own, so sounds never shift the game's random sequence
  Stats stats_;
  std::vector<float> scratch_;  // the null output's mixed frame
  double owedFrames_ = 0;
  bool holding_ = false;             // the voices are held for a pause
  std::uint64_t frameSerial_ = 1;    // the mixer's next serial when this frame began
};
}  // namespace engine
