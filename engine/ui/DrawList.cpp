/*
 * Turns the interface tree into a flat list of screen-space quads and text lines. Walk fills
 * drawNodes_, then each node's graphic appends its items in that order, with the node's opacity
 * multiplied into the color and its clip copied along. An image yields one quad or up to nine
 * slices, a text one item per line. The list keeps a pointer to the system's sprite set, so it
 * must not outlive the system.
 */
#include "engine/ui/DrawList.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {
namespace {

DrawItem Base(DrawKind kind, const UiNode& node, Rect rect, Color color) {
  DrawItem item;
  item.kind = kind;
  item.rect = rect;
  item.color = color;
  item.clipped = node.clipped;
  item.clip = node.clip;
  return item;
}

void EmitImage(const UiNode& node, const Image& image, const SpriteSet& sprites, DrawList& out) {
  Color color = image.color;
  color.a *= node.alpha;
  const RectLayout& layout = *node.layout;
  const Rect r = layout.screen;
  // Invisible or empty images add no item, which also keeps the divisions by width and height
  // below away from zero-sized rectangles.
  if (color.a <= 0 || r.width <= 0 || r.height <= 0) return;
  const Vector2 scale = glm::abs(layout.scale);
  const int index = image.ResolveSprite(sprites);
  if (index < 0) {
    DrawItem item = Base(DrawKind::Quad, node, r, color);
    // The radius is capped at half the shorter side, so opposite corners cannot overlap: a 40 by
    // 20 quad gets at most 10.
    item.cornerRadius = std::clamp(image.cornerRadius * std::min(scale.x, scale.y), 0.f, std::min(r.width, r.height) / 2);
    out.items.push_back(item);
    return;
  }
  const Sprite& sprite = sprites.at(index);
  if (!sprite.sliced() || sprite.width <= 0 || sprite.height <= 0) {
    DrawItem item = Base(DrawKind::Quad, node, r, color);
    item.sprite = index;
    out.items.push_back(item);
    return;
  }
  // Nine slices: corners keep their size, edges stretch one way, the middle both. Borders that do
  // not fit shrink together.
  const float ppu = image.pixelsPerUnit > 0 ? image.pixelsPerUnit : 1;
  // Borders are x left, y bottom, z right, w top in sprite pixels. A border of 20 at 2 pixels per
  // unit and scale 1.5 covers 15 screen pixels.
  float left = sprite.border.x / ppu * scale.x, right = sprite.border.z / ppu * scale.x;
  float bottom = sprite.border.y / ppu * scale.y, top = sprite.border.w / ppu * scale.y;
  // Borders of 30 and 10 in a width of 20 get f = 0.5 and become 15 and 5; the middle column is
  // then empty.
  if (left + right > r.width) {
    const float f = r.width / (left + right);
    left *= f, right *= f;
  }
  if (bottom + top > r.height) {
    const float f = r.height / (bottom + top);
    bottom *= f, top *= f;
  }
  const float w = static_cast<float>(sprite.width), h = static_cast<float>(sprite.height);
  const float xs[4] = {r.x, r.x + left, r.xMax() - right, r.xMax()};
  const float ys[4] = {r.y, r.y + bottom, r.yMax() - top, r.yMax()};
  const float us[4] = {0, sprite.border.x / w, 1 - sprite.border.z / w, 1};
  const float vs[4] = {1, 1 - sprite.border.y / h, sprite.border.w / h, 0};  // v runs down from the top row
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // Skips slices without area, such as those of a zero border or a squeezed-out middle.
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      DrawItem item = Base(DrawKind::Quad, node, {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, color);
      item.sprite = index;
      // vs falls as j rises, so the lower v is at j + 1 and the height stays positive.
      item.uv = {us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]};
      out.items.push_back(item);
    }
}

void EmitText(const UiNode& node, const Text& text, const UiSystem& ui, DrawList& out) {
  Color color = text.color;
  color.a *= node.alpha;
  if (color.a <= 0 || text.text().empty() || text.fontSize <= 0) return;
  const RectLayout& layout = *node.layout;
  const Rect r = layout.rect;
  // Lines are broken at the unscaled layout width; positions and sizes are converted to the screen
  // only afterwards.
  const auto& lines = text.Lines(r.width, ui.textMeasure(), ui.measureGeneration());
  const float lineHeight = text.fontSize * ui.lineHeight() * text.lineSpacing;
  const float total = lineHeight * static_cast<float>(lines.size());
  // The alignment counts row by row, three columns each: 5 gives row 1, column 2. Reordering its
  // enumerators would break this.
  const int row = static_cast<int>(text.alignment) / 3, column = static_cast<int>(text.alignment) % 3;
  // y grows upwards. With a rectangle from 0 to 100 and 40 of text, the first line's top is at
  // 100, 70 or 40 for rows 0, 1 and 2; text too tall for the rectangle spills over.
  const float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + total / 2 : r.yMin() + total;
  const Vector2 scale = glm::abs(layout.scale);
  const std::string_view all = text.text();
  for (size_t i = 0; i < lines.size(); ++i) {
    const float lineTop = top - lineHeight * static_cast<float>(i);
    // Taking the minimum and maximum of both corners keeps the rectangle's size positive even if
    // the conversion mirrors an axis.
    const Vector2 a = layout.ToScreen({r.xMin(), lineTop - lineHeight}), b = layout.ToScreen({r.xMax(), lineTop});
    DrawItem item = Base(DrawKind::Text, node, Rect::MinMax(glm::min(a, b), glm::max(a, b)), color);
    item.text = all.substr(lines[i].begin, lines[i].length);
    item.fontSize = text.fontSize * scale.y;
    item.align = static_cast<HorizontalAlign>(column);
    item.width = lines[i].width * scale.x;
    out.items.push_back(item);
  }
}

}  // namespace

void UiSystem::BuildDrawList(DrawList& out) {
  out.Clear();
  out.sprites = &sprites_;
  out.screenWidth = engine_.input().screenWidth();
  out.screenHeight = engine_.input().screenHeight();
  Walk(drawNodes_);
  for (const UiNode& node : drawNodes_) {
    switch (node.graphic->graphicKind()) {
      case GraphicKind::Image: EmitImage(node, static_cast<const Image&>(*node.graphic), sprites_, out); break;
      case GraphicKind::Text: EmitText(node, static_cast<const Text&>(*node.graphic), *this, out); break;
    }
  }
}

void BuildDrawList(Engine& engine, DrawList& out) { engine.Get<UiSystem>().BuildDrawList(out); }

}  // namespace engine::ui
