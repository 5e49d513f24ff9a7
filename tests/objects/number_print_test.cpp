/*
 * Checks printf-style printing of a double and the reading of one from C notation. A format is
 * first parsed against a set of accepted conversion letters, and printing must agree with that
 * verdict: an unusable format returns false and leaves an empty string. The value tests go through
 * one helper that expects success and hands back the text, so their rows compare the output alone.
 */
#include "objects/number_print.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace {

// A refused format is reported here with its text, yet the test runs on, because EXPECT does not
// return. The default letters admit f and d, so e and G need NUMBER_FLOATING.
std::string Print(const char* format, double value, unsigned letters = NUMBER_F | NUMBER_D) {
  std::string out;
  EXPECT_TRUE(PrintNumber(out, format, value, letters)) << format;
  return out;
}

TEST(NumberPrintTest, FormatsFromFormDataAreParsedBeforeAnythingIsPrinted) {
  struct Case {
    const char* format;
    unsigned letters;
    bool usable;
    bool conversion;
  };
  // Usable and hasConversion are separate answers: "100%% sicher" is usable plain text with no
  // conversion, while a refused format reports no conversion even when a valid one came before the
  // fault, as in "%5.2f%d".
  const Case cases[] = {
      {"%10.2f", NUMBER_F, true, true},
      {"%lf", NUMBER_F, true, true},
      {"%-+ 08.3f", NUMBER_F, true, true},
      {"%ld", NUMBER_D, true, true},
      {"%lld", NUMBER_D, true, true},
      {"100%% sicher", NUMBER_F, true, false},
      {"", NUMBER_F, true, false},
      {"%.2f %%", NUMBER_F, true, true},
      {"%s", NUMBER_F | NUMBER_D, false, false},       // would read a missing pointer
      {"%n%f", NUMBER_F, false, false},                // would write through one
      {"%5.2f%d", NUMBER_F | NUMBER_D, false, false},  // two conversions
      {"%*d", NUMBER_D, false, false},                 // width from a missing argument
      {"%.*f", NUMBER_F, false, false},
      {"%5.2f U:%", NUMBER_F, false, false},           // a lone '%' at the end
      {"%d", NUMBER_F, false, false},                  // letter not accepted
      {"%e", NUMBER_F | NUMBER_D, false, false},
      {"%e", NUMBER_FLOATING, true, true},
      {"%llf", NUMBER_F, false, false},
      {"%#d", NUMBER_D, false, false},
      {"%Lf", NUMBER_F, false, false},
      {"%999.999f", NUMBER_F, true, true},             // the largest fields
      {"%1000f", NUMBER_F, false, false},              // one past
      {"%.1000f", NUMBER_F, false, false},
      {"%99999999999999999999d", NUMBER_D, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const NumberFormat parsed = ParseNumberFormat(c.format, c.letters);
    EXPECT_EQ(parsed.usable, c.usable);
    EXPECT_EQ(parsed.hasConversion, c.conversion);
    // Starting from other text shows that a refused format empties the string instead of leaving
    // it alone.
    std::string out = "stale";
    EXPECT_EQ(PrintNumber(out, c.format, 1.5, c.letters), c.usable);
    if (!c.usable) {
      EXPECT_EQ(out, "");
    }
  }
}

TEST(NumberPrintTest, FixedConversionsRoundTheTypedDigitsHalfAwayFromZero) {
  struct Case {
    const char* format;
    double value;
    const char* expected;
  };
  // Width applies after rounding: 9.96 with %5.1f becomes 10.0, four characters, so one blank is
  // left to fill.
  const Case cases[] = {
      {"%.2f", 0.125, "0.13"},      // an exact half: C would give 0.12 (to even)
      {"%.2f", 1.005, "1.01"},      // binary 1.00499999...: C would give 1.00
      {"%.2f", 2.675, "2.68"},
      {"%.0f", 2.5, "3"},
      {"%.0f", 3.5, "4"},
      {"%.0f", -2.5, "-3"},
      {"%.2f", 0.004, "0.00"},
      {"%.2f", -0.004, "-0.00"},    // the sign of the value stays, as in C
      {"%.2f", 0.005, "0.01"},
      {"%.2f", 999.995, "1000.00"}, // the carry adds a digit
      {"%5.1f", 9.96, " 10.0"},
      {"%.2f", 0.1 + 0.2, "0.30"},
      {"%.3f", 1e-20, "0.000"},
      {"%f", 1.5, "1.500000"},
      {"%.0f", 0.0, "0"},
      {"%.0f", 0.4, "0"},
      {"%.0f", 0.5, "1"},
      {"%#.0f", 2.0, "2."},
      {"%+.1f", 2.0, "+2.0"},
      {"% .1f", 2.0, " 2.0"},
      {"%08.2f", -3.14159, "-0003.14"},
      {"%-8.2f|", 3.14159, "3.14    |"},
      {"%8.2f", 3.14159, "    3.14"},
      {"%.0f", 1e22, "10000000000000000000000"},
      {"%.2f", 1234567.891, "1234567.89"},
      {"%.1f", 0.05, "0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.value));
    EXPECT_EQ(Print(c.format, c.value), c.expected);
  }
}

TEST(NumberPrintTest, IntegerAndScientificConversionsFollowC) {
  EXPECT_EQ(Print("%5d", 42.9), "   42");   // truncated towards zero
  EXPECT_EQ(Print("%d", -42.9), "-42");
  EXPECT_EQ(Print("%05d", -7), "-0007");
  EXPECT_EQ(Print("%.3d", 7), "007");
  EXPECT_EQ(Print("%d", 1e30), "9223372036854775807");  // held inside 64 bits
  EXPECT_EQ(Print("%d", -1e30), "-9223372036854775808");
  EXPECT_EQ(Print("%d", NAN), "0");
  EXPECT_EQ(Print("%.2e", 1234.5, NUMBER_FLOATING), "1.23e+03");
  EXPECT_EQ(Print("%G", 0.00001, NUMBER_FLOATING), "1E-05");
  EXPECT_EQ(Print("%.2f", INFINITY), "inf");
  // 12.25 is an exact half at one decimal and goes up to 12.3, where rounding to even would give
  // 12.2.
  EXPECT_EQ(Print("[%.1f%%]", 12.25), "[12.3%]");
}

TEST(NumberPrintTest, TheLargestFieldsStayInsideTheOutput) {
  const std::string wide = Print("%999.999f", 1.0);
  EXPECT_EQ(wide.size(), 1001u);  // "1." and 999 digits, wider than the width
  EXPECT_EQ(wide.substr(0, 4), "1.00");
  // The largest finite double has 309 digits before the point, so the output length depends on the
  // value as well as on width and precision.
  EXPECT_EQ(Print("%.0f", 1.7976931348623157e308).size(), 309u);
}

// Reading stops at the first character that cannot continue a number: "12,5" gives 12, so a
// decimal comma loses its fraction. Text with no number at its start gives 0, which cannot be told
// from a real zero.
TEST(NumberPrintTest, NumbersAreReadAsAtofReadsThemInTheCLocale) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"1234.5", 1234.5}, {"  -12.5abc", -12.5}, {"+3", 3}, {"1e3", 1000}, {"abc", 0},
      {"", 0},            {"12,5", 12},          {".5", 0.5}, {"0x10", 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadCNumber(c.text), c.value);
  }
  EXPECT_EQ(ReadCNumber(nullptr), 0);
}

}  // namespace
