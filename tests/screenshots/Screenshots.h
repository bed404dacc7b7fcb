#pragma once
// The README's pictures: the game drawn offscreen while the autopilot plays from a fresh save
// (seed 1, a fixed step of 1/60 s, the local ad network), each saved at a named moment of play
// rather than at a frame number, so a change of timing moves the moment with it. And the check
// that a folder of such pictures still shows what the README's own copies show.
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/render/Image.h"

namespace screenshots {

// The pictures by file name (without ".png"), in the order they are taken.
const std::vector<std::string>& Names();

// Plays the game from `contentDir` and writes every picture into `outDir` as NAME.png. Errors
// name the picture whose moment never came. Only the pictures' frames are drawn, unless
// `drawEveryFrame` (as a window would; the pictures come out the same, forty times slower).
engine::Result<void> Take(const std::string& contentDir, const std::string& outDir, bool drawEveryFrame = false);

// A coarse summary of a picture that small changes of look leave close: the share of its pixels
// in each of 64 colour boxes (2 bits a channel) and the mean colour of each cell of an 18 x 32
// grid.
struct Signature {
  int width = 0, height = 0;
  std::vector<float> histogram;  // 64 shares, summing to 1
  std::vector<engine::Color> cells;  // rows top to bottom
  float spread = 0;  // the standard deviation of the pixels' brightness: ~0 for a blank picture
};
Signature Summarise(const engine::Image& image);

// Why `got` does not show what `reference` shows ("" when it does): another size, a blank
// picture, colours too far apart overall, or too many cells of another colour.
std::string Compare(const Signature& got, const Signature& reference);

}  // namespace screenshots
