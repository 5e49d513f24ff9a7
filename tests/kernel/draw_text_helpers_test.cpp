// The kernel's small text helpers: separated fields, quoted strings, comma
// lists and decimal separators.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/text_helpers.h"

namespace {

struct FieldCase {
  const char* text;
  int n;
  int found;
  const char* field;
};

TEST(TextHelpers, GetAtFieldTakesTheNthField) {
  const FieldCase cases[] = {
      {"5@25@1", 0, 1, "5"},  {"5@25@1", 1, 1, "25"}, {"5@25@1", 2, 1, "1"},
      {"5@25@1", 3, 0, ""},   // two "@", n = 3: fewer fields
      {"a@@b", 1, 1, ""},     // an empty field
      {"", 0, 0, ""},         {"name", 0, 1, "name"}, {"a@b", -1, 0, ""},
  };
  for (const FieldCase& c : cases) {
    char dst[32] = "old";
    EXPECT_EQ(GetAtField(dst, sizeof dst, c.text, c.n), c.found) << c.text << " " << c.n;
    EXPECT_STREQ(dst, c.field) << c.text << " " << c.n;
  }
}

TEST(TextHelpers, GetSepFieldUsesAnySeparatorAndCutsToTheBuffer) {
  char dst[4];
  EXPECT_EQ(GetSepField(dst, sizeof dst, "a;langesfeld;c", 1, ';'), 1);
  EXPECT_STREQ(dst, "lan");
  EXPECT_EQ(GetSepField(dst, sizeof dst, "a;b", 2, ';'), 0);
  EXPECT_STREQ(dst, "");
}

TEST(TextHelpers, ParseIntCommaReadsANumberAndAnswersTheRestBehindTheComma) {
  int value = 0;
  const char* text = "12,-34, 5,x";
  const char* rest = ParseIntComma(&value, text);
  EXPECT_EQ(value, 12);
  EXPECT_STREQ(rest, "-34, 5,x");
  rest = ParseIntComma(&value, rest);
  EXPECT_EQ(value, -34);
  rest = ParseIntComma(&value, rest);
  EXPECT_EQ(value, 5);
  rest = ParseIntComma(&value, rest);
  EXPECT_EQ(value, 0);  // no digits
  EXPECT_EQ(rest, text + std::strlen(text));  // the end, not past it
}

struct QuotedCase {
  const char* text;
  const char* value;
  const char* rest;  // null: the answer is null
};

class QuotedStrings : public ::testing::TestWithParam<QuotedCase> {};

TEST_P(QuotedStrings, ParseQuotedStringNeverStepsOverTheEndOfItsText) {
  const QuotedCase& c = GetParam();
  // The text sits at the end of a buffer so that a step past its end mark
  // is seen by the sanitizers, and by the position check below.
  const std::string text = c.text;
  char* buffer = new char[text.size() + 1];
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  char dst[32] = "old";
  const char* rest = ParseQuotedString(dst, sizeof dst, buffer);
  EXPECT_STREQ(dst, c.value) << c.text;
  if (c.rest == nullptr) {
    EXPECT_EQ(rest, nullptr) << c.text;
  } else {
    ASSERT_NE(rest, nullptr) << c.text;
    EXPECT_GE(rest, buffer);
    EXPECT_LE(rest, buffer + text.size()) << c.text;
    EXPECT_STREQ(rest, c.rest) << c.text;
  }
  delete[] buffer;
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuotedStrings,
    ::testing::Values(QuotedCase{"'abc',x", "abc", "x"},        // the separator is skipped
                      QuotedCase{"'a\\'b' y", "a'b", "y"},     // a backslash escapes
                      QuotedCase{"'a\\\\b',", "a\\b", ""},
                      QuotedCase{"'',z", "", "z"},
                      QuotedCase{"'abc'", "abc", ""},          // the quote is the last character
                      QuotedCase{"'abc", "abc", ""},           // no closing quote
                      QuotedCase{"'abc\\", "abc", ""},         // a trailing backslash
                      QuotedCase{"'", "", ""},
                      QuotedCase{"\"abc\"", "", nullptr},      // a double quote is no quote here
                      QuotedCase{"abc", "", nullptr},
                      QuotedCase{"", "", nullptr}));

TEST(TextHelpers, ParseQuotedStringCutsToTheDestination) {
  char dst[4];
  const char* rest = ParseQuotedString(dst, sizeof dst, "'abcdef',g");
  EXPECT_STREQ(dst, "abc");
  EXPECT_STREQ(rest, "g");
}

TEST(TextHelpers, DecimalSeparatorsAreSwitchedInPlace) {
  char german[] = "1.234,5";
  DecimalCommaToPoint(german);
  EXPECT_STREQ(german, "1234.5");
  char point[] = "12.50";
  PointToComma(point);
  EXPECT_STREQ(point, "12,50");
  char text[] = "a-b-c";
  ReplaceChar(text, '-', '+');
  EXPECT_STREQ(text, "a+b+c");
}

}  // namespace
