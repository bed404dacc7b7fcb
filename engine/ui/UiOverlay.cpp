/*
 * Draws the interface through the renderer's overlay. Each time the overlay calls Draw, the
 * current font is handed to UiSystem for measuring, the draw list is rebuilt, and its items are
 * issued in list order as text, images or plain fills. Sprite textures are made on demand, cached
 * by sprite index and dropped after lying idle.
 */
#include "engine/ui/UiOverlay.h"

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Font.h"
#include "engine/render/Image.h"
#include "engine/render/Overlay.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Sprites.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

namespace {

// The engine service that owns the connection, the frame's list and the sprites' textures.
class InterfaceOverlay {
 public:
  // The callback captures this, so the object has to stay at one address while connected.
  explicit InterfaceOverlay(Engine& engine) : engine_(engine) {
    connection_ = engine.Get<RenderWorld>().AddOverlayDrawer([this](Overlay& o) { Draw(o); });
  }

 private:
  void Draw(Overlay& o) {
    UiSystem& ui = engine_.Get<UiSystem>();
    // The measure is replaced only when the font pointer changes, and before the list is built, so
    // measuring done during the build uses the new font. With no font, the earlier measure stays.
    if (Font* font = o.font(); font && font != measuredWith_) {
      measuredWith_ = font;
      ui.SetTextMeasure([font](std::string_view text, float size) { return font->Measure(text, size).x; });
    }
    BuildDrawList(engine_, list_);
    for (const DrawItem& item : list_.items) {
      const engine::Rect r{item.rect.x, item.rect.y, item.rect.width, item.rect.height};
      // Each item pushes and pops its own clip, so none carries over to the next.
      if (item.clipped) o.PushClip({item.clip.x, item.clip.y, item.clip.width, item.clip.height});
      if (item.kind == DrawKind::Text) {
        TextStyle style;
        style.size = item.fontSize;
        style.color = item.color;
        style.align = item.align == HorizontalAlign::Left    ? TextAlign::Left
                      : item.align == HorizontalAlign::Right ? TextAlign::Right
                                                             : TextAlign::Center;
        o.DrawText(item.text, r, style);
      } else if (item.sprite >= 0 && list_.sprites) {
        // The kit's v runs down from the top row; textures hold rows from the bottom.
        const engine::Rect uv{item.uv.x, 1 - item.uv.y - item.uv.height, item.uv.width, item.uv.height};
        // The top quarter of a sprite (y 0, height 0.25) is passed with a v of 0.75, the same rows
        // counted from the bottom.
        o.DrawImage(TextureOf(item.sprite), r, item.color, uv);
      } else if (item.cornerRadius > 0) {
        o.FillRoundedRect(r, item.cornerRadius, item.color);
      } else {
        o.FillRect(r, item.color);
      }
      if (item.clipped) o.PopClip();
    }
    // Images off screen for a while (a card of the last level) give their textures back; one
    // shown again is made again.
    if (++frame_ % kIdleFrames == 0)
      for (Slot& slot : textures_)
        if (slot.texture && frame_ - slot.lastDrawn > kIdleFrames) slot.texture.reset();
  }

  // One texture per sprite, rebuilt when the sprite's pixels change.
  const Texture& TextureOf(int index) {
    const Sprite& s = list_.sprites->at(index);
    if (static_cast<size_t>(index) >= textures_.size()) textures_.resize(static_cast<size_t>(index) + 1);
    Slot& slot = textures_[static_cast<size_t>(index)];
    slot.lastDrawn = frame_;
    // A dropped texture is remade even when the version still matches.
    if (!slot.texture || slot.version != s.version) {
      Image image(s.width, s.height);
      const std::vector<std::uint8_t>& pixels = s.pixels();
      // Rows are copied in reverse: in a sprite 64 high, row 0 lands in row 63.
      for (int y = 0; y < s.height; ++y) {
        const std::uint8_t* src = pixels.data() + static_cast<size_t>(y) * s.width * 4;
        std::uint8_t* dst = image.rgba.data() + static_cast<size_t>(s.height - 1 - y) * s.width * 4;
        std::copy(src, src + static_cast<size_t>(s.width) * 4, dst);
      }
      // An existing texture takes the new image in place, so the object itself is kept.
      if (slot.texture)
        slot.texture->SetImage(std::move(image));
      else
        slot.texture = std::make_unique<Texture>("ui/" + s.name, std::move(image));
      slot.version = s.version;
    }
    return *slot.texture;
  }

  // Serves as both the sweep interval and the idle limit: a sprite last drawn at frame 10 survives
  // the sweep at 60 (50 idle) and loses its texture at 120 (110 idle).
  static constexpr std::uint64_t kIdleFrames = 60;
  struct Slot {
    // Held by pointer, so references from TextureOf survive a resize of textures_.
    std::unique_ptr<Texture> texture;
    std::uint32_t version = 0;
    std::uint64_t lastDrawn = 0;
  };
  std::uint64_t frame_ = 0;
  Engine& engine_;
  Connection connection_;
  DrawList list_;
  std::vector<Slot> textures_;
  Font* measuredWith_ = nullptr;
};

}  // namespace

void DrawInterfaceInOverlay(Engine& engine) {
  // The check makes repeated calls harmless; a second instance would draw the interface twice.
  if (!engine.Has<InterfaceOverlay>()) engine.Emplace<InterfaceOverlay>(engine);
}

}  // namespace engine::ui
