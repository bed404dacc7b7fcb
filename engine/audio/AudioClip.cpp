/*
 * Passes a clip's plays to its engine's Audio and remembers the decoded buffer; without an engine
 * or an Audio, a play does nothing.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"

namespace engine {

namespace {
Audio* AudioOf(const DataAsset& asset) {
  Engine* e = asset.engine();
  return e && e->Has<Audio>() ? &e->Get<Audio>() : nullptr;
}
}  // namespace

void AudioClip::OnEnable() {
  if (Audio* audio = AudioOf(*this); audio && !audio->soundFolder().empty()) Buffer(*audio);
}

const SoundBuffer* AudioClip::Buffer(Audio& audio) {
  // loaded_ is set even when Load returns null, so a failed file is not asked for again.
  if (!loaded_ && !audio.soundFolder().empty()) {
    buffer_ = audio.Load(file);
    loaded_ = true;
  }
  return buffer_;
}

void AudioClip::Play() { PlayPitched(1); }

void AudioClip::PlayPitched(float pitch) {
  if (Audio* audio = AudioOf(*this)) audio->Play(*this, pitch);
}

}  // namespace engine
