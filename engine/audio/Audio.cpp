/*
 * Decodes WAV files to mono, starts them on the mixer within each clip's limits, and keeps the
 * mixer going when no device pulls from it. A play passes from Play through the clip's Buffer to
 * Load, which fills the cache, and then to Mixer::Play. Calls that touch voices or volume hold the
 * device lock through Locked. OnEndOfFrame is needed every frame, for it applies the pause.
 */
#include "engine/audio/Audio.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Any WAV SDL reads (PCM 8/16/24/32-bit, float, ADPCM), as mono floats at `rate`.
std::unique_ptr<SoundBuffer> DecodeWav(const std::string& path, int rate, std::string& error) {
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  if (!file) {
    error = "cannot open it";
    return nullptr;
  }
  SDL_AudioSpec format{};
  Uint8* data = nullptr;
  Uint32 bytes = 0;
  // With freesrc set SDL closes the file on failure too, so no path here closes it.
  if (!SDL_LoadWAV_RW(file, /*freesrc=*/1, &format, &data, &bytes)) {
    error = SDL_GetError();
    return nullptr;
  }
  auto buffer = std::make_unique<SoundBuffer>();
  buffer->name = path;
  SDL_AudioStream* stream = SDL_NewAudioStream(format.format, format.channels, format.freq, AUDIO_F32SYS, 1, rate);
  // The flush makes the converter give up samples it holds back for more input; without it the
  // sound's tail could be missing.
  if (stream && SDL_AudioStreamPut(stream, data, static_cast<int>(bytes)) == 0 && SDL_AudioStreamFlush(stream) == 0) {
    buffer->samples.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(float));
    const int got = SDL_AudioStreamGet(stream, buffer->samples.data(),
                                       static_cast<int>(buffer->samples.size() * sizeof(float)));
    // Get returns bytes, or -1 on failure; that leaves an empty buffer, which becomes null below.
    buffer->samples.resize(got > 0 ? static_cast<size_t>(got) / sizeof(float) : 0);
  } else {
    error = SDL_GetError();
  }
  if (stream) SDL_FreeAudioStream(stream);
  SDL_FreeWAV(data);
  if (buffer->samples.empty()) {
    if (error.empty()) error = "it holds no sound";
    return nullptr;
  }
  return buffer;
}

}  // namespace

// The device lock around calls into the mixer, while a device thread mixes.
struct Audio::Locked {
  explicit Locked(const Audio& a) : audio(a) {
    if (audio.hasDevice_) audio.output_->Lock();
  }
  ~Locked() {
    if (audio.hasDevice_) audio.output_->Unlock();
  }
  const Audio& audio;
};

// Members initialise in declaration order, so mixer_ reads the rate before output_ takes the
// pointer; the other way round the mixer would run at the null output's rate.
Audio::Audio(Engine& engine, std::unique_ptr<AudioOutput> output)
    : engine_(engine),
      mixer_(kVoices, output ? output->sampleRate() : NullAudioOutput::kSampleRate),
      output_(output ? std::move(output) : std::make_unique<NullAudioOutput>()),
      random_(0x736f756e64ULL) {
  hasDevice_ = output_->Start(mixer_);
}

// buffers_ is declared after output_ and would be destroyed before it, while the device thread
// might still read the samples. The reset stops the device first.
Audio::~Audio() { output_.reset(); }

void Audio::SetMasterVolume(float volume) {
  Locked lock(*this);
  mixer_.SetMasterVolume(volume);
}

float Audio::masterVolume() const {
  Locked lock(*this);
  return mixer_.masterVolume();
}

const SoundBuffer* Audio::Load(std::string_view file) {
  // Nothing is cached here, so the file can still load once a folder is set.
  if (folder_.empty()) return nullptr;
  if (auto it = buffers_.find(file); it != buffers_.end()) return it->second.get();
  const std::string path = (folder_ / file).string();
  std::string error;
  std::unique_ptr<SoundBuffer> buffer = DecodeWav(path, mixer_.sampleRate(), error);
  if (!buffer) Log::ErrorF("Sound file {} could not be loaded ({}); the game goes on without it.", path, error);
  const SoundBuffer* loaded = buffer.get();
  buffers_.emplace(std::string(file), std::move(buffer));  // a failure is kept too: one message per file
  return loaded;
}

PlayResult Audio::Play(AudioClip& clip, float pitch) {
  ++stats_.requests;
  const double now = engine_.time().unscaledTime;
  // With minInterval 0.04 and a start at 10.00, a play at 10.03 is dropped and one at 10.05
  // passes. Unscaled time is used, and a skipped play does not move lastStart_.
  if (clip.minInterval > 0 && now - clip.lastStart_ < static_cast<double>(clip.minInterval)) {
    ++stats_.limited;
    return PlayResult::Dropped;
  }
  // Counted before the buffer is looked up, so plays add up even without a sound file.
  clip.lastStart_ = now;
  ++clip.plays_;
  ++stats_.played;
  const SoundBuffer* buffer = clip.Buffer(*this);
  if (!buffer) return PlayResult::Dropped;
  const float vary = std::clamp(clip.pitchVariation, 0.f, 0.5f);
  VoiceRequest request;
  request.buffer = buffer;
  request.volume = clip.volume;
  request.pitch = pitch * (vary > 0 ? 1 + random_.Range(-vary, vary) : 1.f);
  request.priority = clip.priority;
  request.maxVoicesOfBuffer = clip.maxVoices;
  PlayResult result;
  {
    Locked lock(*this);
    result = mixer_.Play(request);
  }
  if (result == PlayResult::Stole) ++stats_.stolen;
  if (result == PlayResult::Dropped) ++stats_.dropped;
  return result;
}

void Audio::StopAll() {
  Locked lock(*this);
  mixer_.StopAll();
}

float Audio::lastPeak() const {
  Locked lock(*this);
  return mixer_.lastPeak();
}

int Audio::activeVoices() const {
  Locked lock(*this);
  return mixer_.activeVoices();
}

void Audio::OnEndOfFrame() {
  // The pause is seen at the end of the frame it began in; what that frame started (the pause
  // button's tap) is not held.
  {
    Locked lock(*this);
    if (engine_.time().paused != holding_) {
      holding_ = engine_.time().paused;
      holding_ ? mixer_.Hold(frameSerial_) : mixer_.ReleaseHeld();
    }
    // Voices started from now on get this serial or a higher one. If it is 7 and the pause begins
    // next frame, Hold(7) stops voices up to 6 while a tap numbered 7 plays.
    frameSerial_ = mixer_.nextSerial();
  }
  // The device's callback does the mixing; doing it here too would advance the voices twice.
  if (hasDevice_) return;
  // The frame's real time worth of sound, carrying the fraction of a sample to the next frame.
  owedFrames_ += static_cast<double>(engine_.time().unscaledDeltaTime) * mixer_.sampleRate();
  // At 48000 Hz a frame of 1/144 s owes 333.33 samples: 333 are mixed and the rest carries over,
  // so about every third frame mixes 334.
  const auto frames = static_cast<int>(std::floor(owedFrames_));
  owedFrames_ -= frames;
  if (scratch_.size() < static_cast<size_t>(frames) * 2) scratch_.resize(static_cast<size_t>(frames) * 2);
  mixer_.Mix(scratch_.data(), frames);
}

}  // namespace engine
