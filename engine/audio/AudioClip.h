#pragma once
// A sound as content: a WAV file and how it plays. Templates and components hold clips in fields
// (`AudioClip* hitSound`); wired events call Play or PlayPitched on the asset.
//
//   {"type": "AudioClip", "name": "Shot", "file": "sounds/shot.wav", "volume": 0.25,
//    "pitchVariation": 0.1, "maxVoices": 4, "minInterval": 0.04, "priority": 0}
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/DataAsset.h"

namespace engine {

class Audio;
struct SoundBuffer;

class AudioClip : public DataAsset {
 public:
  std::string file;          // a WAV file under the content folder, e.g. "sounds/shot.wav"
  float volume = 1;          // 0 to 1
  float pitchVariation = 0;  // each play's pitch is off by up to this fraction either way (0 to 0.5)
  int maxVoices = 0;         // copies playing at once; another restarts the oldest (0: no limit)
  float minInterval = 0;     // real seconds before it may start again; plays sooner are skipped
  int priority = 0;          // a sound may take the voice of one of lower or equal priority

  void Play();
  void PlayPitched(float pitch);
  // Plays that passed the limits (what was heard, or would have been with a device).
  std::uint64_t plays() const { return plays_; }

  // Decodes the file now when the sound folder is known, else at the first play.
  void OnEnable() override;

 private:
  friend class Audio;
  const SoundBuffer* Buffer(Audio& audio);

  const SoundBuffer* buffer_ = nullptr;
  bool loaded_ = false;
  double lastStart_ = -std::numeric_limits<double>::infinity();
  std::uint64_t plays_ = 0;
};

}  // namespace engine
