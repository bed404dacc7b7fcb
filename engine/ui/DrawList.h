#pragma once
// The interface's drawing for one frame, in drawing order (later items on top), for the renderer
// to consume after the 3D image. Everything is in screen pixels, origin bottom-left.
//
// Quads are plain rectangles with rounded corners, or parts of sprites (a sliced sprite gives up
// to nine quads). Text items are single lines: the renderer draws the text at `fontSize` in the
// line's box, aligned as told; `width` is the kit's own measure of it. Texts point into their
// labels and stay valid until the next frame's events and updates run.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace engine {
class Engine;
}

namespace engine::ui {

class SpriteSet;

enum class DrawKind : std::uint8_t { Quad, Text };
enum class HorizontalAlign : std::uint8_t { Left, Center, Right };

struct DrawItem {
  DrawKind kind = DrawKind::Quad;
  Rect rect;
  Color color;          // alpha already multiplied by the groups' opacity
  bool clipped = false;  // draw only inside `clip` (a scroll view's viewport)
  Rect clip;
  // Quads
  int sprite = -1;            // index in `DrawList::sprites`, -1 for a plain rectangle
  Rect uv{0, 0, 1, 1};        // part of the sprite, as fractions; v runs down from the top row
  float cornerRadius = 0;     // pixels, plain rectangles only
  // Texts
  std::string_view text;
  float fontSize = 0;  // pixels
  HorizontalAlign align = HorizontalAlign::Center;
  float width = 0;  // measured width of the line, pixels
};

struct DrawList {
  std::vector<DrawItem> items;
  const SpriteSet* sprites = nullptr;
  int screenWidth = 0, screenHeight = 0;

  void Clear() { items.clear(); }  // keeps the capacity: no allocation in steady frames
};

// Fills `out` with the interface of every enabled canvas (empty without any).
void BuildDrawList(Engine& engine, DrawList& out);

}  // namespace engine::ui
