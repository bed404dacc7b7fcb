// The text order of string conditions: letters before case before bytes, accents after base
// letters, and only identical texts equal.
#include <gtest/gtest.h>

#include "game/framework/TextCollation.h"

TEST(TextCollation, DictionaryOrder) {
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"apple", "Banana"},      // case does not beat the letters
      {"a", "A"},               // lower before upper when only case differs
      {"resume", "r\xC3\xA9sum\xC3\xA9"},  // "résumé": the accent counts after the letters
      {"\xC3\x84pfel", "apple2"},          // "Äpfel" sorts with A
      {"item 2", "item2"},      // a space before a digit
      {"9", "a"},               // digits before letters
      {"!", "0"},               // punctuation before digits
      {"ab", "abc"},            // a prefix first
      {"z", "\xD0\x90"},        // Latin before other scripts (Cyrillic A)
  };
  for (const Case& c : cases) {
    EXPECT_LT(CompareText(c.before, c.after), 0) << c.before << " < " << c.after;
    EXPECT_GT(CompareText(c.after, c.before), 0) << c.after << " > " << c.before;
  }
  EXPECT_EQ(CompareText("same", "same"), 0);
  EXPECT_NE(CompareText("e\xCC\x81", "\xC3\xA9"), 0) << "different bytes never compare equal";
  EXPECT_NE(CompareText("\xFF", "\xFE"), 0) << "stray bytes still order";
}
