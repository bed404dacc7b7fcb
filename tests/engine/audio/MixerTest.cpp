// The mixer: voice stealing, pitch, the master volume and its glide, the limiter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/Mixer.h"

using engine::Mixer;
using engine::PlayResult;
using engine::SoundBuffer;
using engine::VoiceRequest;

namespace {

// At 1000 frames a second one frame is one millisecond, so times in ms can be read as frame
// counts.
constexpr int kRate = 1000;

// A constant signal makes the peak equal to the voice's level and lets a test count the frames in
// which it is heard.
SoundBuffer Constant(float value, int samples) {
  SoundBuffer b;
  b.samples.assign(static_cast<size_t>(samples), value);
  return b;
}

// The request holds a pointer to the buffer, not a copy. The tests declare their buffers before
// the mixer, so the buffers are destroyed after it. A maxVoices of 0 sets no limit for the buffer.
VoiceRequest Request(const SoundBuffer& b, int priority = 0, int maxVoices = 0) {
  VoiceRequest r;
  r.buffer = &b;
  r.priority = priority;
  r.maxVoicesOfBuffer = maxVoices;
  return r;
}

// Mixes `frames` and returns the left channel.
std::vector<float> MixFrames(Mixer& m, int frames) {
  // The output is interleaved stereo, two floats a frame, so the left channel sits at the even
  // indices.
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  m.Mix(out.data(), frames);
  std::vector<float> left;
  for (int i = 0; i < frames; ++i) left.push_back(out[static_cast<size_t>(i) * 2]);
  return left;
}

}  // namespace

TEST(Mixer, StealsTheOldestOfTheLowestPriorityAndDropsWhenAllAreMoreImportant) {
  const SoundBuffer a = Constant(0.1f, 100), b = Constant(0.1f, 100), c = Constant(0.1f, 100);
  Mixer m(3, kRate);
  EXPECT_EQ(m.Play(Request(a, 1)), PlayResult::Started);
  EXPECT_EQ(m.Play(Request(b, 0)), PlayResult::Started);  // the only low one
  EXPECT_EQ(m.Play(Request(a, 1)), PlayResult::Started);
  // Full: a priority-1 sound takes the priority-0 voice, not the older priority-1 one.
  EXPECT_EQ(m.Play(Request(c, 1)), PlayResult::Stole);
  // Mixing one frame shows that the stolen voice was replaced, not added: three are still active.
  MixFrames(m, 1);
  EXPECT_EQ(m.activeVoices(), 3);
  // Now all are priority 1: a priority-0 sound finds nothing to take.
  EXPECT_EQ(m.Play(Request(b, 0)), PlayResult::Dropped);
  // An equal one takes the oldest: mixing shows three voices still, the first `a` restarted.
  EXPECT_EQ(m.Play(Request(b, 1)), PlayResult::Stole);
  EXPECT_EQ(m.activeVoices(), 3);
}

TEST(Mixer, ASoundAtItsOwnLimitRestartsItsOldestCopy) {
  const SoundBuffer shot = Constant(0.1f, 1000), other = Constant(0.1f, 1000);
  Mixer m(8, kRate);
  EXPECT_EQ(m.Play(Request(other)), PlayResult::Started);
  // The limit is 2 in a mixer of 8 voices. Five voices stay free, so the steals that follow come
  // from the buffer's own limit and not from a full mixer.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(m.Play(Request(shot, 0, 2)), PlayResult::Started);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(m.Play(Request(shot, 0, 2)), PlayResult::Stole);
  EXPECT_EQ(m.activeVoices(), 3) << "two shots at most, and the other sound untouched";
}

TEST(Mixer, PitchChangesHowLongASoundPlays) {
  const SoundBuffer b = Constant(0.5f, 100);
  for (const float pitch : {0.5f, 1.f, 2.f}) {
    Mixer m(4, kRate);
    VoiceRequest r = Request(b);
    r.pitch = pitch;
    m.Play(r);
    // The slowest case, pitch 0.5, needs 100 / 0.5 = 200 frames, so 400 let each pitch run to its
    // end and free its voice.
    const std::vector<float> left = MixFrames(m, 400);
    const auto heard = std::count_if(left.begin(), left.end(), [](float s) { return s > 0; });
    EXPECT_NEAR(static_cast<double>(heard), 100 / pitch, 2) << pitch;
    EXPECT_EQ(m.activeVoices(), 0) << pitch;
  }
}

TEST(Mixer, MasterVolumeGlidesToSilenceAndBack) {
  // Ten thousand samples outlast the 40 frames mixed here, so silence can only come from the
  // volume and not from the end of the sound.
  const SoundBuffer b = Constant(0.5f, 10000);
  Mixer m(4, kRate);
  m.Play(Request(b));
  MixFrames(m, 10);
  EXPECT_FLOAT_EQ(m.lastPeak(), 0.5f);
  m.SetMasterVolume(0);
  const std::vector<float> glide = MixFrames(m, 10);
  EXPECT_GT(glide.front(), 0.f) << "no click: the first samples still sound";
  EXPECT_FLOAT_EQ(glide.back(), 0.f) << "5 ms at 1 kHz: silent within the block";
  MixFrames(m, 10);
  EXPECT_EQ(m.lastPeak(), 0.f);
  EXPECT_EQ(m.activeVoices(), 1) << "muted sounds go on playing, unheard";
  m.SetMasterVolume(1);
  // The glide back takes half of this block. The peak is the loudest sample of the block, so it
  // still reaches the full 0.5.
  MixFrames(m, 10);
  EXPECT_FLOAT_EQ(m.lastPeak(), 0.5f);
}

TEST(Mixer, ManyLoudVoicesBendBelowFullScaleAndQuietOnesPassUnchanged) {
  const SoundBuffer loud = Constant(0.9f, 100);
  Mixer m(300, kRate);
  // The plain sum would be 300 * 0.9 = 270, far above full scale.
  for (int i = 0; i < 300; ++i) m.Play(Request(loud));
  MixFrames(m, 50);
  EXPECT_LE(m.lastPeak(), 1.f);
  EXPECT_GT(m.lastPeak(), 0.95f);
  // Values up to the knee at 0.8 must come out exactly as they went in, whatever their sign.
  for (const float x : {0.f, 0.3f, -0.8f}) EXPECT_FLOAT_EQ(engine::SoftLimit(x), x);
  // A very large input may round to exactly 1 in a float, so only the upper bound is checked here.
  // An input of 1 must end up strictly below it.
  EXPECT_LE(engine::SoftLimit(50.f), 1.f);
  EXPECT_LT(engine::SoftLimit(1.f), 1.f);
  EXPECT_GT(engine::SoftLimit(0.81f), engine::SoftLimit(0.8f)) << "monotonic past the knee";
}
