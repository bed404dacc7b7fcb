#pragma once
// The overlay: 2D drawing over the finished 3D image, for the interface kit and other screen
// furniture. Coordinates are pixels of the window with the origin at the bottom-left (as the
// pointer's). Drawers record rectangles, rounded rectangles, images and text in order; the
// renderer draws the lot in as few calls as the textures and clip rectangles allow. Needs no GL
// context, so what a drawer records can be checked without a window.
//
// A module draws here each frame by connecting a drawer once:
//   connection_ = engine.Get<RenderWorld>().AddOverlayDrawer([this](Overlay& o) { ... });
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Font.h"

namespace engine {

class Texture;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // bottom-left corner and size
};

enum class VerticalAlign { Top, Middle, Bottom };

struct TextStyle {
  float size = 32;  // pixels from the lowest descender to the highest ascender
  Color color = Color::White();
  TextAlign align = TextAlign::Center;
  VerticalAlign verticalAlign = VerticalAlign::Middle;
  bool wrap = false;  // wrap lines at the box's width
  Color outlineColor = Color::Clear();
  float outlineWidth = 0;  // pixels
};

// The vertex of text, images and rounded rectangles (world labels use it too).
struct SpriteVertex {
  Vector3 position;
  Vector2 uv;
  std::uint32_t color;   // RGBA8
  std::uint32_t color2;  // RGBA8: text outline
  Vector4 params;        // x: 0 image, 1 text, 2 rounded rectangle; see the "Sprite" shader
};
std::uint32_t PackColor(const Color& c);

class Overlay {
 public:
  enum class Source { Any, Font, Image };
  struct Command {
    Source source = Source::Any;  // what the draw samples (Any: nothing)
    const Texture* texture = nullptr;
    bool clipped = false;
    Rect clip;
    std::uint32_t firstIndex = 0, indexCount = 0;
  };

  explicit Overlay(Font* font = nullptr) : font_(font) {}

  // Starts a new frame of `width` x `height` pixels (the renderer does this).
  void Begin(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  Font* font() const { return font_; }

  void FillRect(const Rect& r, const Color& c);
  void FillRoundedRect(const Rect& r, float radius, const Color& c);
  void DrawImage(const Texture& texture, const Rect& r, const Color& tint = Color::White(),
                 const Rect& uv = {0, 0, 1, 1});
  // Text placed in a box by the style's alignment (and wrapped to its width when asked).
  // Returns the size of the laid-out text.
  Vector2 DrawText(std::string_view text, const Rect& box, const TextStyle& style);

  // Clips what follows to a rectangle (within any enclosing clip) until the matching PopClip.
  void PushClip(const Rect& r);
  void PopClip();

  const std::vector<SpriteVertex>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  const std::vector<Command>& commands() const { return commands_; }
  // Bytes its lists hold between frames.
  std::size_t capacityBytes() const {
    return vertices_.capacity() * sizeof(SpriteVertex) + indices_.capacity() * sizeof(std::uint32_t) +
           commands_.capacity() * sizeof(Command) + clips_.capacity() * sizeof(Rect) +
           glyphs_.capacity() * sizeof(GlyphQuad);
  }

 private:
  void Quad(const Rect& r, const Rect& uv, std::uint32_t color, std::uint32_t color2, const Vector4& params,
            Source source, const Texture* texture);
  Command& CommandFor(Source source, const Texture* texture);

  Font* font_;
  int width_ = 0, height_ = 0;
  std::vector<SpriteVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<Command> commands_;
  std::vector<Rect> clips_;
  std::vector<GlyphQuad> glyphs_;
};

}  // namespace engine
