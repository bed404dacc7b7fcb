#pragma once
// A culture-aware order of texts, independent of the device's locale settings.
//
// Texts compare level by level, as dictionaries order them:
//   1. base letters, ignoring case and accents ("Äpfel" < "apple" < "Zebra"); spaces and controls
//      sort first, then punctuation and symbols, then digits, then letters (Latin by their base
//      letter), then other scripts by code point;
//   2. accents ("resume" < "résumé");
//   3. case, lower before upper ("a" < "A");
//   4. the bytes themselves, so that only identical texts compare equal.
// Latin letters of the Latin-1 and Latin Extended-A blocks know their base letter; combining
// accents (U+0300 to U+036F) count at the accent level only. Texts are UTF-8; a stray byte counts
// as the character of the same number.
#include <string_view>

// Negative, zero or positive as a sorts before, with, or after b.
int CompareText(std::string_view a, std::string_view b);
