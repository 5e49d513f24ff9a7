/*
 * Checks the helpers that copy, read, trim, convert, split, replace, unescape and match C strings.
 * Several tests run a table of inputs with expected results and name the current row in a scoped
 * trace, so a failure shows which row it belongs to. Helpers that change text in place get a
 * writable array, because a string literal must not be modified.
 */
#include "foundation/text_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(TextHelpersTest, StrCopyBoundedCutsToSizeLessOne) {
  char buffer[8] = "#######";
  StrCopyBounded(buffer, "abcdef", 4);
  EXPECT_STREQ(buffer, "abc");
  StrCopyBounded(buffer, "ab", 4);
  EXPECT_STREQ(buffer, "ab");
  // Size 0 has no room even for a terminator, so the buffer keeps the text of the call before.
  StrCopyBounded(buffer, "xyz", 0);
  EXPECT_STREQ(buffer, "ab");
}

// Writes the bytes to a temporary file and reads them back line by line until ReadTextLine returns
// 0. The return value counts the terminator, so an empty line gives 1 and is not taken for the end
// of the file.
std::vector<std::string> ReadAllLines(const std::string& bytes, std::size_t capacity) {
  std::FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  // A stream must be repositioned between writing and reading; this also goes back to the first
  // byte.
  std::rewind(file);
  std::vector<std::string> lines;
  std::vector<char> buffer(capacity);
  while (int n = ReadTextLine(buffer.data(), capacity, file)) {
    EXPECT_EQ(static_cast<std::size_t>(n), std::string(buffer.data()).size() + 1);
    lines.emplace_back(buffer.data());
  }
  std::fclose(file);
  return lines;
}

TEST(TextHelpersTest, ReadTextLineFollowsTheLineRules) {
  struct LineCase {
    const char* what;
    std::string bytes;
    std::size_t capacity;
    std::vector<std::string> lines;
  };
  // A Ctrl-Z inside a line also discards the rest of that line, so cd is lost and ef comes next.
  // The literals are split after \x1a because the hex escape would otherwise take the c and d as
  // further digits.
  const LineCase cases[] = {
      {"line feeds end lines, CRs anywhere are dropped", "a\r\nb\rc\n\nd", 16, {"a", "bc", "", "d"}},
      {"an empty file has no line", "", 16, {}},
      {"a Ctrl-Z ends its line", "ab\x1a" "cd\nef\n", 16, {"ab", "ef"}},
      {"a Ctrl-Z at a line start ends the file", "ab\n\x1a" "cd\nef\n", 16, {"ab"}},
      {"a long line is cut and its rest skipped", "abcdefgh\nxy\n", 4, {"abc", "xy"}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadAllLines(c.bytes, c.capacity), c.lines);
  }
}

TEST(TextHelpersTest, TrimRightRemovesOnlyTrailingSpaces) {
  // The tab stops the trimming, so just the two spaces after it go.
  char text[] = " a\t  ";
  EXPECT_STREQ(TrimRight(text), " a\t");
}

TEST(TextHelpersTest, StrUpperChangesAsciiAndDosUmlautsOnly) {
  char text[] = "x\xe4\x84\x81\x94z";  // x, Windows-1252 ä, DOS ä ü ö, z
  StrUpper(text);
  EXPECT_STREQ(text, "X\xe4\x8e\x9a\x99Z");
}

TEST(TextHelpersTest, ParseDecimalReadsLikeAtoiWithoutOverflow) {
  EXPECT_EQ(ParseDecimal("  -12x"), -12);
  EXPECT_EQ(ParseDecimal("+7"), 7);
  EXPECT_EQ(ParseDecimal("abc"), 0);
  // Values outside 32 bits stop at the nearer limit instead of wrapping around.
  EXPECT_EQ(ParseDecimal("99999999999"), INT32_MAX);
  EXPECT_EQ(ParseDecimal("-2147483648"), INT32_MIN);
  EXPECT_EQ(ParseDecimal("-99999999999"), INT32_MIN);
}

TEST(TextHelpersTest, GetFieldSplitsAtTheSeparator) {
  struct FieldCase {
    const char* text;
    int index;
    // 0 sets no limit. Any other value counts the terminator too, so 2 cuts abc to a.
    std::size_t max;
    int result;
    const char* field;
  };
  // An empty field between two separators is found and answers 1, but nothing is found after a
  // final separator. A miss still empties the output, which is why the field starts as junk.
  const FieldCase cases[] = {
      {"a;b;;d", 1, 0, 1, "b"}, {"a;b;;d", 2, 0, 1, ""}, {"a;b;;d", 3, 0, 1, "d"},
      {"a;b;;d", 4, 0, 0, ""},  {"abc;d", 0, 2, 1, "a"}, {"a;", 1, 0, 0, ""},
      {"", 0, 0, 0, ""},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " #" + std::to_string(c.index));
    char field[16] = "junk";
    EXPECT_EQ(GetField(field, sizeof field, c.text, c.index, ';', c.max), c.result);
    EXPECT_STREQ(field, c.field);
  }
  char small[3];
  EXPECT_EQ(GetField(small, sizeof small, "abcdef", 0, ';'), 1);
  EXPECT_STREQ(small, "ab");
}

TEST(TextHelpersTest, ReplaceAllReplacesInTheOriginalTextAndCuts) {
  struct ReplaceCase {
    const char* text;
    std::size_t capacity;
    const char* oldText;
    const char* newText;
    const char* result;
  };
  // In the second row the text is longer than the capacity: the capacity limits the result, not
  // the text that is read. 123-123 is cut to four characters and a terminator.
  const ReplaceCase cases[] = {
      {"@TAN@-@TAN@", 64, "@TAN@", "123", "123-123"},
      {"@TAN@-@TAN@", 5, "@TAN@", "123", "123-"},
      {"aaa", 64, "a", "aa", "aaaaaa"},  // a replacement is not searched again
      {"abc", 64, "", "x", "abc"},
      {"abc", 64, "b", "", "ac"},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.text);
    char buffer[64];
    StrCopyBounded(buffer, c.text, sizeof buffer);
    ReplaceAll(buffer, c.capacity, c.oldText, c.newText);
    EXPECT_STREQ(buffer, c.result);
  }
}

TEST(TextHelpersTest, UnescapeStringDecodesBackslashEscapes) {
  struct EscapeCase {
    const char* text;
    const char* result;
  };
  // An unknown escape loses just its backslash, a decoded zero ends the text, and a lone backslash
  // at the end is dropped.
  const EscapeCase cases[] = {
      {"a\\nb", "a\nb"}, {"\\q", "q"},  {"\\\"\\'\\?\\\\", "\"'?\\"}, {"\\t\\r\\a\\b\\f\\v", "\t\r\a\b\f\v"},
      {"ab\\0cd", "ab"}, {"ab\\", "ab"},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.text);
    char buffer[32];
    StrCopyBounded(buffer, c.text, sizeof buffer);
    UnescapeString(buffer);
    EXPECT_STREQ(buffer, c.result);
  }
}

TEST(TextHelpersTest, WildcardMatchFollowsTheMaskRules) {
  struct MatchCase {
    const char* pattern;
    const char* text;
    int result;
  };
  // A star stops at the first match for what follows and is not tried again: in acbc it ends at
  // the first c, and bc is left over. At the end of a pattern it needs at least one character.
  const MatchCase cases[] = {
      {"a?c", "abc", 1},       {"a?c", "ac", 0},         {"a*c", "abbc", 1},
      {"a*c", "acbc", 0},      {"abc*", "abcd", 1},      {"abc*", "abc", 0},
      {"[a-c]x", "bx", 1},     {"[a-c]x", "dx", 0},      {"[!0-9]", "a", 1},
      {"[!0-9]", "5", 0},      {"\\*", "*", 1},          {"\\*", "a", 0},
      {"[\xe4\xf6\xfc]", "\xf6", 1}, {"[\xe4\xf6\xfc]", "o", 0}, {"[xyz]1", "y1", 1},
      {"abc", "abc", 1},       {"abc", "ABC", 0},        {"", "", 1},
      {"*", "", 0},            {"a\\", "ab", 0},         {"*?", "a?", 1},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
    EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.result);
  }
}

TEST(TextHelpersTest, WildcardSetMarksARangeOrAList) {
  // The table is indexed by the unsigned byte value, so umlauts lie above 127 and never at a
  // negative index.
  const unsigned char* set = WildcardSet("[b-d]");
  EXPECT_FALSE(set['a']);
  EXPECT_TRUE(set['b'] && set['c'] && set['d']);
  set = WildcardSet("[!\xfc]");
  EXPECT_FALSE(set[0xFC]);
  EXPECT_TRUE(set['u']);
}

}  // namespace
