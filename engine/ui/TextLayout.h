#pragma once
// Breaking label text into lines. The width of a run of text comes from a measure function: the
// renderer's font provides the real one; without it an approximate advance per character keeps
// headless layout (and tests) working.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace engine::ui {

// The width of `text` at `fontSize`, in the same units as the size.
using TextMeasure = std::function<float(std::string_view text, float fontSize)>;

// About the average advance of a sans-serif font: 0.55 of the size per character (UTF-8 aware).
float ApproximateTextWidth(std::string_view text, float fontSize);

struct TextLine {
  std::uint32_t begin = 0;   // byte offset into the text
  std::uint32_t length = 0;  // bytes, without the breaking space or newline
  float width = 0;
};

// Greedy word wrap: lines break at newlines, and, with `wrap`, at the last space that keeps the
// line within `maxWidth`; a word longer than the width is broken between characters. Replaces
// the contents of `out`.
void BreakLines(std::string_view text, float fontSize, float maxWidth, bool wrap, const TextMeasure& measure,
                std::vector<TextLine>& out);

}  // namespace engine::ui
