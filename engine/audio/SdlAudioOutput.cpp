#include <SDL2/SDL.h>

#include <fmt/format.h>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/Mixer.h"

namespace engine {

Result<std::unique_ptr<SdlAudioOutput>> SdlAudioOutput::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Fail(std::string(SDL_GetError()));
  std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput());
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 512;  // about 10 ms: a tap is heard in the frame it happens
  want.callback = &SdlAudioOutput::Callback;
  want.userdata = out.get();
  // The device's rate is taken as it is (the mixer runs at it); format and channels SDL converts.
  out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (out->device_ == 0) {
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return Fail(std::move(why));
  }
  out->rate_ = have.freq;
  out->blockFrames_ = have.samples;
  if (const char* d = SDL_GetCurrentAudioDriver()) out->driver_ = d;
  return out;
}

SdlAudioOutput::~SdlAudioOutput() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);  // waits for a running callback: the mixer is not touched after this
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioOutput::Start(Mixer& mixer) {
  Lock();
  mixer_ = &mixer;
  Unlock();
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioOutput::Lock() { SDL_LockAudioDevice(device_); }
void SdlAudioOutput::Unlock() { SDL_UnlockAudioDevice(device_); }

std::string SdlAudioOutput::description() const {
  return fmt::format("{} audio, {} Hz, {} frames a block", driver_, rate_, blockFrames_);
}

void SdlAudioOutput::Callback(void* self, unsigned char* stream, int bytes) {
  auto* out = static_cast<SdlAudioOutput*>(self);
  const int frames = bytes / static_cast<int>(2 * sizeof(float));
  if (!out->mixer_) {
    SDL_memset(stream, 0, static_cast<size_t>(bytes));
    return;
  }
  out->mixer_->Mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace engine
