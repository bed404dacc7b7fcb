/*
 * Turns text into measured lines held as byte ranges, so a line is read back from the same text it
 * was broken from. BreakLines cuts at newlines and hands each stretch to BreakParagraph, which
 * wraps it greedily and appends through Push. Offsets stay relative to the whole text throughout.
 */
#include "engine/ui/TextLayout.h"

namespace engine::ui {
namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t NextBoundary(std::string_view text, size_t i) {
  // Steps at least one byte, so from the end of the text it returns size + 1, which ends the
  // caller's loop.
  ++i;
  while (i < text.size() && IsContinuation(text[i])) ++i;
  return i;
}

void Push(std::vector<TextLine>& out, std::string_view text, size_t begin, size_t end, const TextMeasure& measure,
          float fontSize) {
  out.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end - begin),
                 measure(text.substr(begin, end - begin), fontSize)});
}

void BreakParagraph(std::string_view text, size_t begin, size_t end, float fontSize, float maxWidth, bool wrap,
                    const TextMeasure& measure, std::vector<TextLine>& out) {
  // An empty paragraph still gives one line of length zero, so blank lines keep their place.
  if (!wrap || begin == end) {
    Push(out, text, begin, end, measure, fontSize);
    return;
  }
  size_t start = begin;
  while (start < end) {
    if (measure(text.substr(start, end - start), fontSize) <= maxWidth) {
      Push(out, text, start, end, measure, fontSize);
      return;
    }
    // The last space that keeps the line within the width.
    size_t breakAt = std::string_view::npos;
    // With 5.5 units per character and a width of 40, "aaa bbb ccc" fits up to the space at 7
    // (38.5), so "ccc" starts the next line at 8.
    for (size_t sp = text.find(' ', start + 1); sp < end; sp = text.find(' ', sp + 1)) {
      if (measure(text.substr(start, sp - start), fontSize) > maxWidth) break;
      breakAt = sp;
    }
    if (breakAt != std::string_view::npos) {
      Push(out, text, start, breakAt, measure, fontSize);
      start = breakAt;
      while (start < end && text[start] == ' ') ++start;
      continue;
    }
    // A word wider than the line: as many characters as fit, at least one.
    size_t cut = NextBoundary(text, start);
    for (size_t next = NextBoundary(text, cut); cut < end && next <= end; next = NextBoundary(text, next)) {
      if (measure(text.substr(start, next - start), fontSize) > maxWidth) break;
      cut = next;
    }
    // The cut lies past start even when one character is too wide, so the loop always advances.
    Push(out, text, start, cut, measure, fontSize);
    start = cut;
  }
}

}  // namespace

float ApproximateTextWidth(std::string_view text, float fontSize) {
  size_t characters = 0;
  for (char c : text) characters += !IsContinuation(c);
  return 0.55f * fontSize * static_cast<float>(characters);
}

void BreakLines(std::string_view text, float fontSize, float maxWidth, bool wrap, const TextMeasure& measure,
                std::vector<TextLine>& out) {
  out.clear();
  size_t begin = 0;
  while (true) {
    const size_t newline = text.find('\n', begin);
    const size_t end = newline == std::string_view::npos ? text.size() : newline;
    // A width of zero or less turns wrapping off; otherwise every character would get its own
    // line.
    BreakParagraph(text, begin, end, fontSize, maxWidth, wrap && maxWidth > 0, measure, out);
    if (newline == std::string_view::npos) break;
    begin = newline + 1;
  }
}

}  // namespace engine::ui
