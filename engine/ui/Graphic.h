#pragma once
// Graphics: what an interface element draws, and whether it catches touches.
//
// Image draws a sprite from the interface's sprite set by name (sliced in nine when the sprite has
// borders), or, without a sprite, a plain rectangle with rounded corners. Text draws a label,
// broken into lines to fit its rectangle.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Palette.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiComponent.h"

namespace engine::ui {

enum class GraphicKind : std::uint8_t { Image, Text };

class Graphic : public UiComponent {
 public:
  Color color = Color::White();  // tint; its alpha multiplies with the groups' opacity
  bool raycastTarget = true;     // catches touches

  GraphicKind graphicKind() const { return graphicKind_; }

  void SetColor(const Color& c) { color = c; }
  void SetRaycastTarget(bool on) { raycastTarget = on; }

  void OnCreate() { RequireRect(gameObject()); }

 protected:
  explicit Graphic(GraphicKind kind) : UiComponent(UiKind::Graphic), graphicKind_(kind) {}

 private:
  GraphicKind graphicKind_;
};

class Image : public Graphic {
 public:
  Image() : Graphic(GraphicKind::Image) {}

  std::string sprite;        // a name in the sprite set; empty draws the plain rectangle
  float cornerRadius = 0;    // reference units, for the plain rectangle (half the height: a pill)
  float pixelsPerUnit = 1;   // sprite pixels per reference unit: how large a sliced sprite's borders are

  void SetSprite(const std::string& name) { sprite = name; }

  // The sprite's index in the set, -1 when unset or unknown (cached by name and set generation).
  int ResolveSprite(const class SpriteSet& sprites) const;

 private:
  mutable std::string resolvedName_;
  mutable std::uint32_t resolvedGeneration_ = 0;
  mutable int resolved_ = -1;
};

// Where the lines sit in the label's rectangle.
enum class TextAlignment {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

class Text : public Graphic {
 public:
  Text() : Graphic(GraphicKind::Text) {
    color = palette::kInk;
    raycastTarget = false;  // labels let touches through to what they label
  }

  float fontSize = 48;  // reference units
  TextAlignment alignment = TextAlignment::MiddleCenter;
  bool wrap = true;
  float lineSpacing = 1;  // multiplies the font's line height

  const std::string& text() const { return text_; }
  void SetText(std::string text);

  // The lines for a rectangle `width` units wide (cached until text, size, width or measure change).
  const std::vector<TextLine>& Lines(float width, const TextMeasure& measure, std::uint32_t measureGeneration) const;

 private:
  std::string text_;
  std::uint32_t version_ = 1;
  mutable std::vector<TextLine> lines_;
  mutable std::uint32_t linesVersion_ = 0, linesMeasure_ = 0;
  mutable float linesSize_ = -1, linesWidth_ = -1;
  mutable bool linesWrap_ = false;
};

}  // namespace engine::ui
