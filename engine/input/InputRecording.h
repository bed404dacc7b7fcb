#pragma once
// A run's input, recorded and played back: what the engine saw each frame (the primary pointer,
// buttons held, scroll, screen size, whether the window has the focus: losing it pauses the
// game), with what else decides a run: the random seed, the fixed frame step, a fingerprint of
// the content and the settings store's contents at the start.
// Played back on the same build and content, a run takes the same course frame by frame.
//
// The file is text, one line per frame that differs from the one before:
//   throng-input 2
//   seed 42
//   dt 0x1.1111111111111p-6                (hex floats: exact)
//   content 5f1c0e2a9b7d3c41
//   store 2
//   i 43757272656e744c6576656c4944 3       (keys and strings in hex: any text survives)
//   f 766f6c756d65 0x1p-1
//   frames 5400
//   17 1 1 0 0x1.0ep+8 0x1.2cp+8 0x0p+0 540 960 1 0    (frame held down up x y scroll w h focused buttons...)
// (Format 1 had no focus column; its frames load as focused.)
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Result.h"
#include "engine/input/Input.h"

namespace engine {

struct InputRecording {
  using StoredValue = std::variant<int, float, std::string>;
  std::uint64_t seed = 0;
  float fixedDeltaTime = 1.f / 60.f;
  std::string contentFingerprint;
  std::vector<std::pair<std::string, StoredValue>> store;
  std::vector<InputSnapshot> frames;

  Result<void> Save(const std::filesystem::path& file) const;
  // The recording in `file`, or what is wrong with it (naming the line).
  static Result<InputRecording> Load(const std::filesystem::path& file);
};

// Passes another source's input on and keeps each frame of it.
class RecordingInput : public InputSource {
 public:
  RecordingInput(std::unique_ptr<InputSource> inner, InputRecording& recording)
      : inner_(std::move(inner)), recording_(recording) {}
  void Poll(InputSnapshot& state) override;

 private:
  std::unique_ptr<InputSource> inner_;
  InputRecording& recording_;
};

// Plays a recording's frames back in order; after the last it holds still (nothing pressed).
class ReplayInput : public InputSource {
 public:
  explicit ReplayInput(const InputRecording& recording) : recording_(recording) {}
  void Poll(InputSnapshot& state) override;
  bool finished() const { return next_ >= recording_.frames.size(); }

 private:
  const InputRecording& recording_;
  size_t next_ = 0;
};

}  // namespace engine
