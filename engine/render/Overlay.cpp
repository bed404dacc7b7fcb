/*
 * Turns 2D drawing calls into one vertex list, one index list and a list of commands to be
 * replayed in order. Shapes, images and glyphs all end in Quad, which asks CommandFor for the
 * command to extend: the last one if source, texture and clip agree, else a new one, so painting
 * order is kept. Begin must come before a frame's drawing, or the lists keep growing.
 */
#include "engine/render/Overlay.h"

#include <algorithm>
#include <cmath>


namespace engine {

std::uint32_t PackColor(const Color& c) {
  // Clamping comes first so that a channel above 1 cannot spill into its neighbour's byte; 0.5
  // becomes 127.5 and rounds to 128. Red takes the lowest byte, so little-endian memory reads R,
  // G, B, A.
  const auto b = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
  return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

void Overlay::Begin(int width, int height) {
  width_ = width;
  height_ = height;
  vertices_.clear();
  indices_.clear();
  commands_.clear();
  // A PushClip left unmatched last frame ends here instead of cutting this frame's drawing.
  clips_.clear();
}

// The returned reference lasts only until commands_ grows again, so Quad uses it at once.
Overlay::Command& Overlay::CommandFor(Source source, const Texture* texture) {
  const bool clipped = !clips_.empty();
  const Rect clip = clipped ? clips_.back() : Rect{};
  if (!commands_.empty()) {
    Command& last = commands_.back();
    const bool sameClip = last.clipped == clipped &&
                          (!clipped || (last.clip.x == clip.x && last.clip.y == clip.y &&
                                        last.clip.width == clip.width && last.clip.height == clip.height));
    if (sameClip) {
      // Plain shapes sample nothing, so they join whatever texture is bound.
      if (source == Source::Any) return last;
      // A command holding only plain shapes takes on the newcomer's texture, which changes nothing
      // for the shapes already in it.
      if (last.source == Source::Any) {
        last.source = source;
        last.texture = texture;
        return last;
      }
      if (last.source == source && last.texture == texture) return last;
    }
  }
  commands_.push_back(Command{source, texture, clipped, clip, static_cast<std::uint32_t>(indices_.size()), 0});
  return commands_.back();
}

void Overlay::Quad(const Rect& r, const Rect& uv, std::uint32_t color, std::uint32_t color2, const Vector4& params,
                   Source source, const Texture* texture) {
  Command& cmd = CommandFor(source, texture);
  // Indices count from the start of the whole vertex list, not of the command: a second quad has
  // base 4 and adds 4, 5, 6, 4, 6, 7.
  const std::uint32_t base = static_cast<std::uint32_t>(vertices_.size());
  vertices_.push_back({{r.x, r.y, 0}, {uv.x, uv.y}, color, color2, params});
  vertices_.push_back({{r.x + r.width, r.y, 0}, {uv.x + uv.width, uv.y}, color, color2, params});
  vertices_.push_back({{r.x + r.width, r.y + r.height, 0}, {uv.x + uv.width, uv.y + uv.height}, color, color2, params});
  vertices_.push_back({{r.x, r.y + r.height, 0}, {uv.x, uv.y + uv.height}, color, color2, params});
  indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  cmd.indexCount += 6;
}

void Overlay::FillRect(const Rect& r, const Color& c) {
  if (c.a <= 0 || r.width <= 0 || r.height <= 0) return;
  const std::uint32_t packed = PackColor(c);
  // The rounded-rectangle mode with a box far larger than the quad: every pixel is inside, so the
  // edges stay as sharp as the quad's own, and nothing is sampled.
  Quad(r, {0, 0, 0, 0}, packed, packed, {2, r.width * 0.5f + 1e4f, r.height * 0.5f + 1e4f, 0}, Source::Any, nullptr);
}

void Overlay::FillRoundedRect(const Rect& r, float radius, const Color& c) {
  if (c.a <= 0 || r.width <= 0 || r.height <= 0) return;
  const float hw = r.width * 0.5f, hh = r.height * 0.5f;
  // A radius over half the shorter side would make corners overlap: a 100x20 box asked for 50 gets
  // 10, a pill.
  const float rad = std::clamp(radius, 0.f, std::min(hw, hh));
  const std::uint32_t packed = PackColor(c);
  // The uv carries each pixel's offset from the centre, running from -hw to hw and -hh to hh.
  Quad(r, {-hw, -hh, r.width, r.height}, packed, packed, {2, hw, hh, rad}, Source::Any, nullptr);
}

void Overlay::DrawImage(const Texture& texture, const Rect& r, const Color& tint, const Rect& uv) {
  if (tint.a <= 0 || r.width <= 0 || r.height <= 0) return;
  const std::uint32_t packed = PackColor(tint);
  Quad(r, uv, packed, packed, {0, 0, 0, 0}, Source::Image, &texture);
}

Vector2 Overlay::DrawText(std::string_view text, const Rect& box, const TextStyle& style) {
  if (!font_ || text.empty() || style.size <= 0) return {0, 0};
  glyphs_.clear();
  const TextLayoutResult laid = font_->Layout(text, style.size, style.wrap ? box.width : 0, style.align, &glyphs_);
  float x = box.x;
  if (style.align == TextAlign::Center) x += (box.width - laid.size.x) * 0.5f;
  if (style.align == TextAlign::Right) x += box.width - laid.size.x;
  // y grows upwards, so text hangs from its top edge. In a box at y 100 of height 50, text 20 high
  // set to Middle gets top 135 and fills 115 to 135, around the box's centre 125.
  float top = box.y + box.height;
  if (style.verticalAlign == VerticalAlign::Middle) top = box.y + (box.height + laid.size.y) * 0.5f;
  if (style.verticalAlign == VerticalAlign::Bottom) top = box.y + laid.size.y;
  const std::uint32_t fill = PackColor(style.color);
  const bool outlined = style.outlineWidth > 0 && style.outlineColor.a > 0;
  const std::uint32_t outline =
      outlined ? PackColor(style.outlineColor) : PackColor({style.color.r, style.color.g, style.color.b, 0});
  const Vector4 params{1, outlined ? font_->OutlineToDistance(style.outlineWidth / style.size) : 0, 0, 0};
  for (const GlyphQuad& g : glyphs_) {
    const Rect r{x + g.min.x, top + g.min.y, g.max.x - g.min.x, g.max.y - g.min.y};
    Quad(r, {g.uvMin.x, g.uvMin.y, g.uvMax.x - g.uvMin.x, g.uvMax.y - g.uvMin.y}, fill, outline, params, Source::Font,
         nullptr);
  }
  return laid.size;
}

void Overlay::PushClip(const Rect& r) {
  Rect c = r;
  if (!clips_.empty()) {
    const Rect& p = clips_.back();
    const float x0 = std::max(c.x, p.x), y0 = std::max(c.y, p.y);
    const float x1 = std::min(c.x + c.width, p.x + p.width), y1 = std::min(c.y + c.height, p.y + p.height);
    // Clips that do not overlap give a zero-sized rectangle, not a negative one. It is still
    // pushed, so each PopClip keeps matching its PushClip.
    c = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
  }
  clips_.push_back(c);
}

void Overlay::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
}

}  // namespace engine
