// The attribute-string readers: an integer attribute is found only after a
// blank, a string attribute also at the very start of the string.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kernel/exports.h"

namespace {

struct IntCase {
  const char* attrs;
  const char* name;
  int found;
  int value;  // the default is -99
};

class IntAttributes : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntAttributes, ParseIntAndParseLongAgree) {
  const IntCase& c = GetParam();
  int value = 12345;
  EXPECT_EQ(ParseIntAttr(c.name, &value, c.attrs, -99), c.found) << c.attrs;
  EXPECT_EQ(value, c.value) << c.attrs;
  std::int32_t longValue = 12345;
  EXPECT_EQ(ParseLongAttr(c.name, &longValue, c.attrs, -99), c.found) << c.attrs;
  EXPECT_EQ(longValue, c.value) << c.attrs;
}

INSTANTIATE_TEST_SUITE_P(
    Table, IntAttributes,
    ::testing::Values(
        IntCase{"x=5 y=7", "x", 0, -99},              // at the very start: not found
        IntCase{" x=5 y=7", "x", 1, 5},               // after a leading blank
        IntCase{"x=5 y=7", "y", 1, 7},
        IntCase{" a=-12 b=+3", "a", 1, -12},          // a sign
        IntCase{" a=-12 b=+3", "b", 1, 3},
        IntCase{" a=abc", "a", 1, 0},                 // no digits: 0, but found
        IntCase{" a=", "a", 1, 0},
        IntCase{" ab=4", "a", 0, -99},                // a longer name is another attribute
        IntCase{" xa=4 a=9", "a", 1, 9},
        IntCase{" t=\"q w=3\"", "w", 1, 3},           // also inside a quoted value
        IntCase{" n=99999999999", "n", 1, INT32_MAX},  // saturates instead of overflowing
        IntCase{"", "x", 0, -99}));

TEST(IntAttributes, ANameTooLongForThePatternBufferGivesTheDefaultAndZero) {
  const std::string longest(49, 'n');  // " " + 49 + "=" + end mark = 52 bytes
  const std::string tooLong(50, 'n');
  const std::string attrs = " " + longest + "=1 " + tooLong + "=2";
  int value = 0;
  EXPECT_EQ(ParseIntAttr(longest.c_str(), &value, attrs.c_str(), -1), 1);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(ParseIntAttr(tooLong.c_str(), &value, attrs.c_str(), -1), 0);
  EXPECT_EQ(value, -1);
  std::int32_t longValue = 0;
  EXPECT_EQ(ParseLongAttr(tooLong.c_str(), &longValue, attrs.c_str(), -1), 0);
  EXPECT_EQ(longValue, -1);
}

struct StringCase {
  const char* attrs;
  const char* name;
  int max;
  int found;
  const char* value;  // the default is "dflt"
};

class StringAttributes : public ::testing::TestWithParam<StringCase> {};

TEST_P(StringAttributes, ReadsTheQuotedValue) {
  const StringCase& c = GetParam();
  char out[64];
  std::fill(std::begin(out), std::end(out), '#');
  EXPECT_EQ(ParseStringAttr(c.name, out, c.attrs, "dflt", c.max), c.found) << c.attrs;
  EXPECT_STREQ(out, c.value) << c.attrs;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StringAttributes,
    ::testing::Values(
        StringCase{"t=\"Ja\" x=1", "t", 20, 1, "Ja"},        // at the very start
        StringCase{"x=1 t=\"Nein\"", "t", 20, 1, "Nein"},    // after a blank
        StringCase{" t=\"sechse\"", "t", 3, 1, "sec"},       // max 3 of six characters
        StringCase{" t=\"offen", "t", 20, 1, "offen"},       // no closing quote: to the end
        StringCase{" t=\"\"", "t", 20, 1, ""},
        StringCase{" t=5", "t", 20, 0, "dflt"},              // no opening quote
        StringCase{" u=\"a\"", "t", 20, 0, "dflt"},          // not there
        StringCase{"xt=\"a\"", "t", 20, 0, "dflt"},          // only a name's end
        StringCase{" u=\"x t=\"z\"\"", "t", 20, 1, "z"},    // found inside another value
        StringCase{" u=\"a\"", "t", 2, 0, "df"}));           // the default is cut to max too

TEST(StringAttributes, ANameTooLongForThePatternBufferGivesTheDefaultAndZero) {
  const std::string longest(53, 's');  // " " + 53 + "=" + end mark = 56 bytes
  const std::string tooLong(54, 's');
  char out[16];
  const std::string atLongest = longest + "=\"ok\"";
  EXPECT_EQ(ParseStringAttr(longest.c_str(), out, atLongest.c_str(), "d", 10), 1);
  EXPECT_STREQ(out, "ok");
  const std::string atTooLong = tooLong + "=\"ok\"";
  EXPECT_EQ(ParseStringAttr(tooLong.c_str(), out, atTooLong.c_str(), "d", 10), 0);
  EXPECT_STREQ(out, "d");
}

TEST(StringAttributes, NullArgumentsGiveTheDefault) {
  char out[8];
  EXPECT_EQ(ParseStringAttr("t", out, nullptr, "d", 5), 0);
  EXPECT_STREQ(out, "d");
  int value = 0;
  EXPECT_EQ(ParseIntAttr(nullptr, &value, " x=1", 7), 0);
  EXPECT_EQ(value, 7);
}

}  // namespace
