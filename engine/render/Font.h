#pragma once
// A TrueType font turned into a signed-distance glyph atlas (stb_truetype), so one atlas draws
// sharp text at any size, with an optional outline. Printable ASCII is baked at load; other
// characters are baked on first use. Also lays text out in lines, with wrapping and alignment.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

// One glyph placed by Layout: a quad in layout units and its atlas coordinates.
struct GlyphQuad {
  Vector2 min, max;      // y up
  Vector2 uvMin, uvMax;  // v grows downwards in the atlas
};

struct TextLayoutResult {
  Vector2 size{0, 0};  // width of the widest line, height of all lines
  int lines = 0;
};

class Font {
 public:
  ~Font();
  // Loads a TrueType file, or says why it cannot.
  static Result<std::unique_ptr<Font>> Load(const std::string& path);
  // The game's font: content/fonts/DejaVuSans.ttf beside the executable, else in the build
  // folder named by THRONG_BUILD_DIR, else the system's DejaVu Sans.
  static std::string DefaultPath();

  // Distance from one line's baseline to the next, per unit of text size.
  float lineSpacing() const { return lineSpacing_; }
  // Converts an outline width in units of text size to the shader's distance units.
  float OutlineToDistance(float width) const;

  // Lays out UTF-8 text of `size` (the height from the lowest descender to the highest ascender)
  // into quads. Origin at the top-left of the block, y up, so lines go to negative y. A
  // `maxWidth` above 0 wraps lines at spaces; lines are aligned within the widest line. '\n'
  // breaks lines. Characters the font lacks show as '?'.
  TextLayoutResult Layout(std::string_view text, float size, float maxWidth, TextAlign align,
                          std::vector<GlyphQuad>* out);
  Vector2 Measure(std::string_view text, float size, float maxWidth = 0) { return Layout(text, size, maxWidth, TextAlign::Left, nullptr).size; }

  // The atlas: one byte of distance per texel, 0.5 (128) on the outline of a glyph.
  int atlasSize() const { return kAtlasSize; }
  const std::vector<std::uint8_t>& atlas() const { return atlas_; }
  std::uint32_t atlasVersion() const { return atlasVersion_; }

 private:
  struct Glyph {
    float advance = 0;
    Vector2 min{0, 0}, max{0, 0};  // bake pixels from the pen, y up
    Vector2 uvMin{0, 0}, uvMax{0, 0};
    int index = 0;
    bool visible = false;
  };
  static constexpr int kAtlasSize = 1024;
  static constexpr float kBakeSize = 48;
  static constexpr int kPadding = 6;

  // One laid-out line of Layout: a range of the text and its width.
  struct Line {
    size_t begin, end;
    float width;
  };

  Font();
  const Glyph& GetGlyph(char32_t c);
  bool Bake(char32_t c, Glyph& out);

  struct Info;
  std::unique_ptr<Info> info_;
  std::vector<std::uint8_t> fontData_;
  std::vector<std::uint8_t> atlas_;
  std::uint32_t atlasVersion_ = 1;
  float scale_ = 1, ascent_ = 0, descent_ = 0, lineSpacing_ = 1;
  int penX_ = 1, penY_ = 1, rowHeight_ = 0;
  bool atlasFullReported_ = false;
  std::vector<Line> lines_;  // Layout's lines, kept so that laying text out every frame allocates nothing
  std::array<Glyph, 128> ascii_{};
  std::array<bool, 128> asciiBaked_{};
  std::unordered_map<char32_t, Glyph> others_;
};

// Decodes the next UTF-8 character at `i`, advancing it; malformed bytes read as U+FFFD.
char32_t NextCodepoint(std::string_view text, size_t& i);

}  // namespace engine
