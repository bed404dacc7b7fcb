#include "game/framework/TextCollation.h"

#include <cstdint>

namespace {

// Base letters of U+00C0..U+00FF and U+0100..U+017F ('.' where the character is no letter with a
// Latin base).
constexpr char kLatin1Bases[] = "AAAAAAACEEEEIIIIDNOOOOO.OUUUUY.saaaaaaaceeeeiiiidnooooo.ouuuuy.y";
constexpr char kLatinExtendedABases[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(sizeof kLatin1Bases - 1 == 0x40);
static_assert(sizeof kLatinExtendedABases - 1 == 0x80);

// Primary groups, in sort order.
enum Group : std::uint32_t { kSpace = 1, kSymbol, kDigit, kLetter, kOtherScript };

struct Element {
  std::uint32_t primary = 0;    // 0: ignorable at the first level (a combining accent)
  std::uint32_t secondary = 0;  // the accent; 0 for none
  std::uint32_t tertiary = 0;   // 1 for upper case
};

std::uint32_t DecodeUtf8(std::string_view s, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t b0 = byte(pos);
  int extra = b0 >= 0xF0 && b0 < 0xF8 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
  if (b0 >= 0x80 && extra == 0) extra = -1;  // a continuation byte on its own
  if (extra > 0 && pos + static_cast<size_t>(extra) < s.size()) {
    std::uint32_t cp = b0 & (0x3F >> extra);
    bool ok = true;
    for (int i = 1; i <= extra; ++i) {
      const std::uint8_t b = byte(pos + static_cast<size_t>(i));
      ok &= (b & 0xC0) == 0x80;
      cp = (cp << 6) | (b & 0x3F);
    }
    if (ok) {
      pos += static_cast<size_t>(extra) + 1;
      return cp;
    }
  }
  ++pos;
  return b0;
}

std::uint32_t Weight(Group g, std::uint32_t value) { return (static_cast<std::uint32_t>(g) << 24) | value; }

Element Classify(std::uint32_t cp) {
  Element e;
  if (cp >= 0x300 && cp <= 0x36F) {
    e.secondary = cp;
    return e;
  }
  char base = 0;
  if (cp >= 'a' && cp <= 'z') base = static_cast<char>(cp);
  else if (cp >= 'A' && cp <= 'Z') base = static_cast<char>(cp), e.tertiary = 1;
  else if (cp >= 0xC0 && cp <= 0xFF) base = kLatin1Bases[cp - 0xC0];
  else if (cp >= 0x100 && cp <= 0x17F) base = kLatinExtendedABases[cp - 0x100];
  if (base != 0 && base != '.') {
    if (base >= 'A' && base <= 'Z') {
      e.tertiary = 1;
      base = static_cast<char>(base - 'A' + 'a');
    }
    e.primary = Weight(kLetter, static_cast<std::uint32_t>(base));
    if (cp > 0x7F) e.secondary = cp;
    return e;
  }
  if (cp <= 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0xA0)) e.primary = Weight(kSpace, cp);
  else if (cp >= '0' && cp <= '9') e.primary = Weight(kDigit, cp);
  else if (cp < 0xC0 || cp == 0xD7 || cp == 0xF7) e.primary = Weight(kSymbol, cp);
  else if (cp < 0x250) e.primary = Weight(kLetter, cp);  // Latin letters without a base: after z
  else e.primary = Weight(kOtherScript, cp);
  return e;
}

// Walks the elements of a text.
struct Cursor {
  std::string_view s;
  size_t pos = 0;
  bool Next(Element& e) {
    if (pos >= s.size()) return false;
    e = Classify(DecodeUtf8(s, pos));
    return true;
  }
};

// Compares one level: `key` picks the weight, `skipIgnorable` leaves out elements with no
// primary weight (combining accents), which count at the accent level only.
template <typename Key>
int CompareLevel(std::string_view a, std::string_view b, Key key, bool skipIgnorable) {
  Cursor ca{a}, cb{b};
  Element ea, eb;
  for (;;) {
    bool ha = ca.Next(ea);
    while (ha && skipIgnorable && ea.primary == 0) ha = ca.Next(ea);
    bool hb = cb.Next(eb);
    while (hb && skipIgnorable && eb.primary == 0) hb = cb.Next(eb);
    if (!ha || !hb) return ha == hb ? 0 : (ha ? 1 : -1);
    const std::uint32_t ka = key(ea), kb = key(eb);
    if (ka != kb) return ka < kb ? -1 : 1;
  }
}

}  // namespace

int CompareText(std::string_view a, std::string_view b) {
  if (a == b) return 0;
  if (int c = CompareLevel(a, b, [](const Element& e) { return e.primary; }, true)) return c;
  if (int c = CompareLevel(a, b, [](const Element& e) { return e.secondary; }, false)) return c;
  if (int c = CompareLevel(a, b, [](const Element& e) { return e.tertiary; }, true)) return c;
  return a.compare(b) < 0 ? -1 : 1;
}
