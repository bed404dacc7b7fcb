/*
 * Looks up sprites by name and breaks label text into lines on demand, keeping each result in
 * mutable members so const callers can ask repeatedly and pay only when an input differs.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/Sprites.h"

namespace engine::ui {

int Image::ResolveSprite(const SpriteSet& sprites) const {
  if (sprite.empty()) return -1;
  if (resolvedGeneration_ != sprites.generation() || resolvedName_ != sprite) {
    resolvedName_ = sprite;
    resolvedGeneration_ = sprites.generation();
    // A failed lookup is cached as well, so an unknown name is searched again only after the name
    // or the generation changes.
    resolved_ = sprites.Find(sprite);
  }
  return resolved_;
}

void Text::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  // The count starts at 1 and linesVersion_ at 0, so the first Lines() call computes.
  ++version_;
}

const std::vector<TextLine>& Text::Lines(float width, const TextMeasure& measure, std::uint32_t measureGeneration) const {
  if (linesVersion_ != version_ || linesMeasure_ != measureGeneration || linesSize_ != fontSize ||
      linesWidth_ != width || linesWrap_ != wrap) {
    BreakLines(text_, fontSize, width, wrap, measure, lines_);
    linesVersion_ = version_;
    linesMeasure_ = measureGeneration;
    linesSize_ = fontSize;
    linesWidth_ = width;
    linesWrap_ = wrap;
  }
  return lines_;
}

}  // namespace engine::ui
