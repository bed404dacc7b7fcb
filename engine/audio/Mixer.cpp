/*
 * Sums a fixed set of voices into stereo blocks. Play picks a voice and Start fills it; Mix moves
 * each voice on by its step and frees it after its last sample, a null buffer being the mark of a
 * free voice. The serials given out by Start serve both as age, when a voice has to be taken, and
 * as the line that Hold draws.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kKnee = 0.8f;
constexpr int kChunk = 512;  // frames summed at a time, in a buffer on the stack
}  // namespace

float SoftLimit(float x) {
  const float a = std::fabs(x);
  if (a <= kKnee) return x;
  // tanh has slope 1 at zero, so the curve leaves the knee without a corner. An input of 1 gives
  // 0.8 + 0.2 * tanh(1), about 0.95.
  const float bent = kKnee + (1 - kKnee) * std::tanh((a - kKnee) / (1 - kKnee));
  return std::copysign(bent, x);
}

Mixer::Mixer(int voices, int sampleRate) : voices_(static_cast<size_t>(std::max(voices, 1))), sampleRate_(sampleRate) {}

void Mixer::Start(Voice& v, const VoiceRequest& r) {
  v.buffer = r.buffer;
  v.position = 0;
  v.gain = std::max(r.volume, 0.f);
  // The lower bound keeps the step positive, so a voice that is not held reaches its end.
  v.step = std::clamp(r.pitch, 0.05f, 8.f);
  v.priority = r.priority;
  v.serial = nextSerial_++;
  v.held = false;
}

PlayResult Mixer::Play(const VoiceRequest& r) {
  if (!r.buffer || r.buffer->samples.empty()) return PlayResult::Dropped;
  // Its own limit first: the oldest copy of the same sound makes way.
  if (r.maxVoicesOfBuffer > 0) {
    Voice* oldest = nullptr;
    int same = 0;
    for (Voice& v : voices_)
      if (v.buffer == r.buffer) {
        ++same;
        if (!oldest || v.serial < oldest->serial) oldest = &v;
      }
    if (same >= r.maxVoicesOfBuffer) {
      // oldest is set here: the limit is at least 1, so at least one copy was found.
      Start(*oldest, r);
      return PlayResult::Stole;
    }
  }
  Voice* victim = nullptr;
  for (Voice& v : voices_) {
    if (!v.buffer) {
      Start(v, r);
      return PlayResult::Started;
    }
    if (v.priority > r.priority) continue;
    // For a request of priority 1 against voices of priority 0 (serials 5 and 3) and 2, the voice
    // with serial 3 is taken.
    if (!victim || v.priority < victim->priority || (v.priority == victim->priority && v.serial < victim->serial))
      victim = &v;
  }
  if (!victim) return PlayResult::Dropped;
  Start(*victim, r);
  return PlayResult::Stole;
}

void Mixer::StopAll() {
  for (Voice& v : voices_) v.buffer = nullptr;
}

void Mixer::Hold(std::uint64_t serial) {
  for (Voice& v : voices_)
    if (v.buffer && v.serial < serial) v.held = true;
}

void Mixer::ReleaseHeld() {
  for (Voice& v : voices_) v.held = false;
}

void Mixer::SetMasterVolume(float volume) { masterTarget_ = std::clamp(volume, 0.f, 1.f); }

int Mixer::activeVoices() const {
  int n = 0;
  for (const Voice& v : voices_) n += v.buffer != nullptr;
  return n;
}

void Mixer::Mix(float* out, int frames) {
  float peak = 0;
  // At 48000 Hz this is 1/240, so a full swing of the volume takes 240 frames.
  const float rampStep = 1.f / std::max(1.f, kRampSeconds * static_cast<float>(sampleRate_));
  float sum[kChunk];
  for (int done = 0; done < frames;) {
    const int n = std::min(kChunk, frames - done);
    std::fill(sum, sum + n, 0.f);
    for (Voice& v : voices_) {
      if (!v.buffer || v.held) continue;
      const std::vector<float>& s = v.buffer->samples;
      // Interpolation reads the sample after the current one, so it stops at the last index. Play
      // refuses empty buffers, so size() - 1 cannot wrap.
      const double last = static_cast<double>(s.size() - 1);
      for (int i = 0; i < n; ++i) {
        if (v.position >= last) {
          // The final sample, then the voice is free.
          if (v.position <= last) sum[i] += s.back() * v.gain;
          v.buffer = nullptr;
          break;
        }
        const auto at = static_cast<size_t>(v.position);
        const float t = static_cast<float>(v.position - static_cast<double>(at));
        sum[i] += (s[at] + (s[at + 1] - s[at]) * t) * v.gain;
        v.position += v.step;
      }
    }
    for (int i = 0; i < n; ++i) {
      // Stepped per frame, not per chunk, to keep the glide smooth; min and max stop it exactly on
      // the target.
      if (master_ != masterTarget_)
        master_ = master_ < masterTarget_ ? std::min(masterTarget_, master_ + rampStep)
                                          : std::max(masterTarget_, master_ - rampStep);
      const float y = SoftLimit(sum[i] * master_);
      peak = std::max(peak, std::fabs(y));
      out[2 * (done + i)] = y;
      out[2 * (done + i) + 1] = y;
    }
    done += n;
  }
  lastPeak_ = peak;
  framesMixed_ += static_cast<std::uint64_t>(std::max(frames, 0));
}

}  // namespace engine
