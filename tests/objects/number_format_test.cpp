#include "objects/number_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct MaskCase {
  const char* text;
  const char* mask;
  const char* expected;
};

void ExpectMasks(const MaskCase* begin, const MaskCase* end) {
  for (const MaskCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(std::string("'") + c->text + "' with '" + c->mask + "'");
    EXPECT_EQ(FormatNumberText(c->text, c->mask), c->expected);
  }
}

TEST(NumberFormatTest, MasksLayOutGermanNumbers) {
  const MaskCase cases[] = {
      {"1234,5", "%10.2f TTZ", "  1.234,50"},
      {"1234,5", "%10.2f TTZ FN", "001.234,50"},
      {"-1234,5", "%10.2f TTZ", " -1.234,50"},
      {"-1234,5", "%10.2f TTZ FN", "-01.234,50"},
      {"1.000.000", "%.0f TTZ", "1.000.000"},
      {"12,5", "%8.2f U:EUR", "   12,50 EUR"},
      {"12,5", "%8.2f U:Std", "   12,50 Std"},  // the 'd' of the unit makes no integer
      {"42", "%5d", "   42"},
      {"12,5", "U:kg", "12.5 kg"},              // no conversion: plain notation
      {"1234,5", "TTZ %10.2f", "TTZ    1.234,50"},
      {"1234,5", "%10.2f", "   1234,50"},
      {"1234,5", "%10.2f FU", "___1234,50"},
      {"1234,5", "%10.2f FN FL", "   1234,50"},  // FL wins over FN
      {"1234,5", "%10.2f FU FN", "0001234,50"},  // FN wins over FU
      {"12", "%8.2f TTZ FU", "___12,00"},
      {"999999,999", "%.2f TTZ", "1.000.000,00"},  // the rounding carry gets its point
      {"1234567", "%12d TTZ", "   1.234.567"},
      {"1.234,7", "%5d TTZ", "1.234"},          // truncated
      {"1.234,7", "%6d", "  1234"},
      {"-42", "%5d", "  -42"},
      {"-42", "%5d FN", "-0042"},
      {"-42", "%5d FU", "-__42"},
      {"-0,004", "%5.2f", "-0,00"},
      {"", "%6.2f", "  0,00"},                  // empty input reads 0
      {"abc", "%6.2f", "  0,00"},
      {"0,125", "%.2f", "0,13"},                // commercial rounding
      {"1,005", "%.2f", "1,01"},
      {"2,5", "%.0f", "3"},
      {"12,5", "%8.2f € U:EUR", "   12,50 € EUR"},  // words before the flags stay
      {"12,5", "%5d FLASCHEN", "   12 FLASCHEN"},   // no flag word: printed
  };
  ExpectMasks(std::begin(cases), std::end(cases));
}

// Regression cases: printed as the mask stands, flags and unit behind the
// conversion turned into padding characters and the minus went behind the
// number or the unit came twice.
TEST(NumberFormatTest, FlagsAndUnitBehindTheConversionAreNeverPrinted) {
  const MaskCase cases[] = {
      {"-12,5", "%8.2f U:EUR", "  -12,50 EUR"},
      {"12,5", "%8.2f FN U:EUR", "00012,50 EUR"},
      {"-12,5", "%8.2f FN U:EUR", "-0012,50 EUR"},
      {"12,5", "%8.2f FN", "00012,50"},
      {"-12,5", "%8.2f FL", "  -12,50"},
      {"1234,5", "%10.2f TTZ U:Std", "  1.234,50 Std"},
      {"12,5", "%8.2fU:EUR", "   12,50 EUR"},
  };
  ExpectMasks(std::begin(cases), std::end(cases));
}

// Regression cases: the mask went to printf as it stood, so a unit with an
// 'f' made an integer mask print a double through %d, and "%s" or "%n" from
// a form read or wrote through a missing argument.
TEST(NumberFormatTest, TheConversionItselfDecidesAndUnusableMasksPrintNoNumber) {
  const MaskCase cases[] = {
      {"12", "%5d U:ft", "   12 ft"},
      {"12,5", "U:Pfund", "12.5 Pfund"},
      {"12,5", "%s", "12.5"},
      {"12,5", "%n %f", "12.5"},
      {"12,5", "%5.2f%5.2f", "12.5"},
      {"12,5", "%5.1f U:%", "12.5 %"},
      {"-12,5", "%s U:kg", "-12.5 kg"},
      {"12,5", "TTZ", "12.5"},                   // TTZ without a conversion
      {"12,5", "%1000f", "12.5"},
  };
  ExpectMasks(std::begin(cases), std::end(cases));
}

TEST(NumberFormatTest, InPlaceFormattingStaysInsideTheBuffer) {
  char text[200] = "1234,5";
  FormatNumber(text, sizeof text, "%10.2f TTZ");
  EXPECT_STREQ(text, "  1.234,50");

  char small[6] = "12,5";
  FormatNumber(small, sizeof small, "%10.2f");
  EXPECT_STREQ(small, "     ");  // cut to capacity - 1

  char wide[200] = "1";
  FormatNumber(wide, sizeof wide, "%999.2f");
  EXPECT_EQ(std::strlen(wide), 199u);

  char kept[20] = "12,5";
  FormatNumber(kept, sizeof kept, "");
  FormatNumber(kept, sizeof kept, nullptr);
  FormatNumber(kept, 0, "%5d");
  FormatNumber(nullptr, 20, "%5d");
  EXPECT_STREQ(kept, "12,5");

  // A text longer than the working buffer is read from its first 1023 characters.
  const std::string longText(5000, '1');
  EXPECT_EQ(FormatNumberText(longText, "U:x").size(), 1023u);
}

TEST(NumberFormatTest, GermanNumbersGetPointsBetweenThousands) {
  struct Case {
    double value;
    const char* format;
    const char* expected;
    int points;
  };
  const Case cases[] = {
      {1234.5, "%10.2f", "   1.234,50", 1},
      {-1234.5, "%.2f", "1.234,50", 1},  // the absolute value
      {123.0, "%.2f", "123,00", 0},
      {1234567.0, "%.0f", "1.234.567", 2},
      {1000.0, "%d", "1.000", 1},
      {12.0, "%8.3f", "  12,000", 0},
      {1234.5, "Nr %.1f", "Nr 1.234,5", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    char dst[64] = "stale";
    EXPECT_EQ(FormatGermanNumber(c.value, dst, sizeof dst, c.format), c.points);
    EXPECT_STREQ(dst, c.expected);
  }
  char dst[8] = "stale";
  EXPECT_EQ(FormatGermanNumber(1234567.0, dst, sizeof dst, "%.2f"), 2);
  EXPECT_STREQ(dst, "1.234.5");  // cut to size - 1
  EXPECT_EQ(FormatGermanNumber(1.0, nullptr, 8, "%f"), -1);
  EXPECT_EQ(FormatGermanNumber(1.0, dst, 0, "%f"), -1);
  EXPECT_EQ(FormatGermanNumber(1.0, dst, sizeof dst, ""), -1);
  EXPECT_STREQ(dst, "");
  std::strcpy(dst, "stale");
  EXPECT_EQ(FormatGermanNumber(1.0, dst, sizeof dst, "%s"), -1);
  EXPECT_STREQ(dst, "");
}

}  // namespace
