#pragma once
// The interface's sprites: RGBA images by name that images draw and the renderer uploads, and the
// built-in set drawn from code at start (rounded panel, pill button, circle, hand and arrow hints,
// settings icons, coin), white so that an image's colour tints them (the coin keeps its gold
// under a white tint); reaction faces, in colour.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine::ui {

struct Sprite {
  std::string name;
  int width = 0, height = 0;
  // Rows from the top, straight (not premultiplied) alpha. Empty until first asked for when the
  // sprite is drawn from code (`paint`): read them through pixels().
  mutable std::vector<std::uint8_t> rgba;
  Vector4 border{0, 0, 0, 0};      // left, bottom, right, top in pixels; any above 0: drawn sliced in nine
  std::uint32_t version = 1;       // bumped when the pixels change, so the renderer re-uploads
  Sprite (*paint)() = nullptr;     // draws the whole sprite again, pixels included

  bool sliced() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
  const std::vector<std::uint8_t>& pixels() const;
};

class SpriteSet {
 public:
  // Adds a sprite, or replaces the one of the same name (bumping its version). Returns its index,
  // which stays the same for the life of the set.
  int Add(Sprite sprite);
  int Find(std::string_view name) const;  // -1 when absent
  const Sprite& at(int index) const { return sprites_[static_cast<size_t>(index)]; }
  int size() const { return static_cast<int>(sprites_.size()); }
  // Bumped by every Add, so names resolved against the set can be cached.
  std::uint32_t generation() const { return generation_; }

 private:
  std::vector<Sprite> sprites_;
  std::uint32_t generation_ = 1;
};

// The built-in sprites' names.
namespace sprites {
inline constexpr std::string_view kPanel = "Panel";    // rounded panel with a soft shadow, sliced
inline constexpr std::string_view kPill = "Pill";      // pill button with a darker lower lip, sliced
inline constexpr std::string_view kCircle = "Circle";  // filled disc
inline constexpr std::string_view kHand = "Hand";      // pointing hand, finger up: the "tap here" hint
inline constexpr std::string_view kArrow = "Arrow";    // arrow pointing up: the "look here" hint
inline constexpr std::string_view kGear = "Gear";      // cogwheel: settings
inline constexpr std::string_view kMute = "Mute";      // loudspeaker struck through: sound off
inline constexpr std::string_view kVibration = "Vibration";  // phone between shake marks: haptics
inline constexpr std::string_view kCross = "Cross";    // an X: close
// Reaction faces, drawn in colour (an image shows them as drawn with its white tint).
inline constexpr std::string_view kFaceHappy = "FaceHappy";      // smile, dot eyes
inline constexpr std::string_view kFaceGrin = "FaceGrin";        // open smile, closed happy eyes
inline constexpr std::string_view kFaceLaugh = "FaceLaugh";      // the grin with blushing cheeks
inline constexpr std::string_view kFaceSad = "FaceSad";          // frown and a tear
inline constexpr std::string_view kFaceShocked = "FaceShocked";  // raised brows, open mouth
inline constexpr std::string_view kCoin = "Coin";      // a gold coin with a star, in its own colours
}  // namespace sprites

// Adds the built-in sprites with their names, sizes and borders; each one's pixels are drawn the
// first time they are asked for (a game without a window never draws them).
void AddBuiltInSprites(SpriteSet& set);

}  // namespace engine::ui
