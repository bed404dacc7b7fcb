/*
 * Loads a TrueType font, packs its glyphs as distance fields into one atlas and lays text out with
 * them. Load bakes printable ASCII; Layout decodes characters with NextCodepoint and takes glyphs
 * from GetGlyph, which calls Bake on first use. Even measuring text can therefore change the atlas
 * and raise atlasVersion_. Layout first finds the lines, then places quads, keeping the lines in
 * the member lines_, so one Font must not lay out text on two threads at once.
 */
#include "engine/render/Font.h"

#include <SDL2/SDL.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/content/Files.h"
#include "engine/core/Log.h"

namespace engine {

struct Font::Info {
  stbtt_fontinfo font;
};

Font::Font() : info_(std::make_unique<Info>()), atlas_(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0) {}
Font::~Font() = default;

std::string Font::DefaultPath() {
  namespace fs = std::filesystem;
  std::vector<fs::path> candidates;
  if (char* base = SDL_GetBasePath()) {
    candidates.push_back(fs::path(base) / "content/fonts/DejaVuSans.ttf");
    SDL_free(base);
  }
  if (const char* build = std::getenv("THRONG_BUILD_DIR")) candidates.push_back(fs::path(build) / "content/fonts/DejaVuSans.ttf");
#ifdef __ANDROID__
  candidates.emplace_back("content/fonts/DejaVuSans.ttf");  // in the package's assets
#endif
  candidates.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  for (const fs::path& p : candidates) {
    // Opened through SDL, so a file inside Android assets counts as well.
    if (SDL_RWops* rw = SDL_RWFromFile(p.string().c_str(), "rb")) {
      SDL_RWclose(rw);
      return p.string();
    }
  }
  // Nothing could be opened; the last candidate is returned anyway, so Load fails with a path in
  // its message.
  return candidates.back().string();
}

Result<std::unique_ptr<Font>> Font::Load(const std::string& path) {
  Result<std::string> bytes = ReadWholeFile(path);
  if (!bytes) return Fail("cannot open font file " + path + ": " + bytes.error());
  std::unique_ptr<Font> f(new Font());
  // stb_truetype keeps a pointer into these bytes instead of copying them, so fontData_ must stay
  // unchanged for as long as info_ is used.
  f->fontData_.assign(bytes->begin(), bytes->end());
  const unsigned char* data = f->fontData_.data();
  const int offset = stbtt_GetFontOffsetForIndex(data, 0);
  if (f->fontData_.size() < 12 || offset < 0 || !stbtt_InitFont(&f->info_->font, data, offset))
    return Fail("not a TrueType font: " + path);
  f->scale_ = stbtt_ScaleForPixelHeight(&f->info_->font, kBakeSize);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&f->info_->font, &ascent, &descent, &gap);
  f->ascent_ = static_cast<float>(ascent) * f->scale_;
  f->descent_ = static_cast<float>(descent) * f->scale_;
  // The descent is negative, so subtracting it adds its depth. Dividing by kBakeSize makes the
  // spacing a factor of the text size.
  f->lineSpacing_ = (f->ascent_ - f->descent_ + static_cast<float>(gap) * f->scale_) / kBakeSize;
  for (char32_t c = 32; c < 127; ++c) f->GetGlyph(c);
  return f;
}

float Font::OutlineToDistance(float width) const {
  // The distance field spans kPadding bake pixels on either side of the outline (0.5).
  const float pixels = width * kBakeSize;
  // A width of 0.05 is 2.4 bake pixels, 0.4 of the padding, and gives about 0.2. Widths above
  // about 0.11 hit the 0.45 cap, which stays short of the field's outer end.
  return std::clamp(pixels / static_cast<float>(kPadding) * (128.f / 255.f), 0.f, 0.45f);
}

bool Font::Bake(char32_t c, Glyph& g) {
  const int index = stbtt_FindGlyphIndex(&info_->font, static_cast<int>(c));
  // Index 0 means the font lacks the character, and false makes GetGlyph fall back to '?'. '?'
  // itself is let through, so the fallback at least gets the font's missing-glyph shape.
  if (index == 0 && c != U'?') return false;
  int advance = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&info_->font, index, &advance, &lsb);
  g = Glyph{};
  g.index = index;
  g.advance = static_cast<float>(advance) * scale_;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* sdf = stbtt_GetGlyphSDF(&info_->font, scale_, index, kPadding, 128,
                                         128.f / static_cast<float>(kPadding), &w, &h, &xoff, &yoff);
  if (!sdf) return true;  // a blank glyph (space)
  // Glyphs fill the atlas in rows, left to right, each row as high as its tallest glyph. One empty
  // texel is kept between neighbours so that filtered sampling does not pick up the next glyph.
  if (penX_ + w + 1 > kAtlasSize) {
    penX_ = 1;
    penY_ += rowHeight_ + 1;
    rowHeight_ = 0;
  }
  if (penY_ + h + 1 > kAtlasSize) {
    stbtt_FreeSDF(sdf, nullptr);
    if (!atlasFullReported_) Log::Error("The glyph atlas is full; further characters show as blanks.");
    atlasFullReported_ = true;
    // The glyph keeps its advance but stays invisible, so the text keeps its spacing. GetGlyph
    // caches this result, and the character is not tried again.
    return true;
  }
  for (int y = 0; y < h; ++y)
    std::memcpy(&atlas_[static_cast<size_t>(penY_ + y) * kAtlasSize + static_cast<size_t>(penX_)], sdf + y * w,
                static_cast<size_t>(w));
  stbtt_FreeSDF(sdf, nullptr);
  const float inv = 1.f / static_cast<float>(kAtlasSize);
  // stb_truetype counts y downwards from the baseline, the layout upwards. With yoff -30 and h 36
  // the glyph spans y -6 to 30. uvMin belongs to the bottom edge, so it has the larger v.
  g.min = {static_cast<float>(xoff), -static_cast<float>(yoff + h)};
  g.max = {static_cast<float>(xoff + w), -static_cast<float>(yoff)};
  g.uvMin = {static_cast<float>(penX_) * inv, static_cast<float>(penY_ + h) * inv};
  g.uvMax = {static_cast<float>(penX_ + w) * inv, static_cast<float>(penY_) * inv};
  g.visible = true;
  penX_ += w + 1;
  rowHeight_ = std::max(rowHeight_, h);
  ++atlasVersion_;
  return true;
}

const Font::Glyph& Font::GetGlyph(char32_t c) {
  if (c < 128) {
    if (!asciiBaked_[c]) {
      asciiBaked_[c] = true;
      if (c < 32) {
        // Control characters take no width and draw nothing.
        ascii_[c] = Glyph{};
      } else if (!Bake(c, ascii_[c])) {
        ascii_[c] = GetGlyph(U'?');
      }
    }
    return ascii_[c];
  }
  auto it = others_.find(c);
  if (it != others_.end()) return it->second;
  Glyph g;
  if (!Bake(c, g)) g = GetGlyph(U'?');
  // References to elements of an unordered_map survive rehashing, so a returned glyph stays valid
  // as more are added.
  return others_.emplace(c, g).first->second;
}

// The caller must ensure i < s.size(). Each path moves i forward, so a loop over the text ends
// even on malformed bytes.
char32_t NextCodepoint(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  int extra = 0;
  char32_t c = 0;
  if (b0 < 0x80) {
    ++i;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1, c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, c = b0 & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // A sequence cut off by the end of the text uses up the rest of it as a single U+FFFD.
  if (i + static_cast<size_t>(extra) >= s.size()) {
    i = s.size();
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char b = byte(i + static_cast<size_t>(k));
    if ((b & 0xC0) != 0x80) {
      // Stops at the offending byte, which is then read as a new start: E2 41 42 gives U+FFFD,
      // 'A', 'B'.
      i += static_cast<size_t>(k);
      return 0xFFFD;
    }
    // C3 A9 gives 0x03 shifted left by 6, or 0x29, which is U+00E9.
    c = (c << 6) | (b & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return c;
}

TextLayoutResult Font::Layout(std::string_view text, float size, float maxWidth, TextAlign align,
                              std::vector<GlyphQuad>* out) {
  const float k = size / kBakeSize;  // layout units per bake pixel
  std::vector<Line>& lines = lines_;
  lines.clear();
  const auto advanceOf = [&](const Glyph& g, int prev) {
    float a = g.advance;
    if (prev) a += static_cast<float>(stbtt_GetGlyphKernAdvance(&info_->font, prev, g.index)) * scale_;
    return a * k;
  };

  size_t p = 0;
  // The <= makes empty text one empty line and gives a trailing '\n' an empty line after it.
  while (p <= text.size()) {
    size_t pEnd = text.find('\n', p);
    if (pEnd == std::string_view::npos) pEnd = text.size();
    size_t lineStart = p, i = p;
    // width counts trailing spaces, trimmed does not, and widthAtBreak is trimmed as it was at the
    // last space. Alignment thus ignores spaces at a line's end.
    float width = 0, trimmed = 0, widthAtBreak = 0;
    size_t lastBreak = std::string_view::npos;
    int prev = 0;
    while (i < pEnd) {
      const size_t at = i;
      const char32_t c = NextCodepoint(text, i);
      const Glyph& g = GetGlyph(c);
      const float adv = advanceOf(g, prev);
      if (c == U' ') {
        lastBreak = at;
        widthAtBreak = trimmed;
      } else if (maxWidth > 0 && width + adv > maxWidth && lastBreak != std::string_view::npos) {
        lines.push_back({lineStart, lastBreak, widthAtBreak});
        // Goes back to just after the space, so the word begun on the old line is measured again
        // on the new one, without kerning against what came before.
        lineStart = i = lastBreak + 1;
        width = trimmed = 0;
        lastBreak = std::string_view::npos;
        prev = 0;
        continue;
      }
      width += adv;
      if (c != U' ') trimmed = width;
      prev = g.index;
    }
    lines.push_back({lineStart, pEnd, trimmed});
    p = pEnd + 1;
  }

  TextLayoutResult result;
  result.lines = static_cast<int>(lines.size());
  for (const Line& l : lines) result.size.x = std::max(result.size.x, l.width);
  // Three lines of size 20 with a spacing of 1.2 are 2 * 1.2 * 20 + 20 = 68 high.
  result.size.y = lines.empty() ? 0 : static_cast<float>(lines.size() - 1) * lineSpacing_ * size + size;
  // Measuring ends here. Otherwise quads are appended to `out`, which is not cleared first.
  if (!out) return result;

  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    float x = align == TextAlign::Left ? 0 : align == TextAlign::Center ? (result.size.x - l.width) * 0.5f
                                                                         : result.size.x - l.width;
    const float baseline = -ascent_ * k - static_cast<float>(li) * lineSpacing_ * size;
    int prev = 0;
    for (size_t i = l.begin; i < l.end;) {
      const char32_t c = NextCodepoint(text, i);
      const Glyph& g = GetGlyph(c);
      // The same kerning as in the first pass; if the two differed, the quads would no longer
      // match the widths used for alignment.
      if (prev) x += static_cast<float>(stbtt_GetGlyphKernAdvance(&info_->font, prev, g.index)) * scale_ * k;
      if (g.visible)
        out->push_back({{x + g.min.x * k, baseline + g.min.y * k}, {x + g.max.x * k, baseline + g.max.y * k}, g.uvMin, g.uvMax});
      x += g.advance * k;
      prev = g.index;
    }
  }
  return result;
}

}  // namespace engine
