/*
 * Checks the conversions between Windows-1252 bytes, Unicode code points and UTF-8, and the
 * lower-casing of single bytes. Code points without a byte give -1 one at a time and a "?" in a
 * converted string.
 */
#include "platform/cp1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1252, TheBytes80To9FAreNotLatin1) {
  const struct {
    unsigned char byte;
    char32_t cp;
  } cases[] = {
      {0x80, 0x20AC},  // euro sign
      {0x84, 0x201E},  // low double quote, as German texts open a quotation
      {0x8A, 0x0160}, {0x93, 0x201C}, {0x96, 0x2013}, {0x99, 0x2122}, {0x9F, 0x0178},
      {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},  // undefined: C1
      {0x41, 0x41}, {0xA0, 0xA0}, {0xC4, 0xC4}, {0xDF, 0xDF}, {0xFF, 0xFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(Cp1252ToUnicode(c.byte), c.cp);
    EXPECT_EQ(UnicodeToCp1252(c.cp), c.byte);
  }
  EXPECT_EQ(UnicodeToCp1252(0x80), -1) << "U+0080 has no byte: 0x80 is the euro sign";
  EXPECT_EQ(UnicodeToCp1252(0x0100), -1);
  EXPECT_EQ(UnicodeToCp1252(0x1F600), -1);
}

TEST(Cp1252, EveryByteRoundTripsThroughUnicodeAndUtf8) {
  std::string all;
  // Collects the bytes 1 to 255 into one string, so the UTF-8 round trip below covers them
  // together.
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(UnicodeToCp1252(Cp1252ToUnicode(static_cast<unsigned char>(b))), b);
    all.push_back(static_cast<char>(b));
  }
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252, Utf8ConversionMarksWhatItCannotCarry) {
  EXPECT_EQ(Cp1252ToUtf8("\x80 \xDC" "ber"), "\xE2\x82\xAC \xC3\x9C" "ber");
  const struct {
    const char* utf8;
    const char* cp1252;
  } cases[] = {
      {"Gr\xC3\xBC\xC3\x9F" "e", "Gr\xFC\xDF" "e"},
      {"\xE2\x80\x9E" "x\xE2\x80\x9C", "\x84x\x93"},
      {"\xC5\x82", "?"},           // ł is not in Windows-1252
      {"\xF0\x9F\x98\x80", "?"},   // beyond the basic plane
      {"a\xC3", "a?"},             // truncated sequence
      {"\xC0\xAF", "??"},          // overlong form
      {"\xED\xA0\x80", "???"},     // surrogate
      {"\xFF", "?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
  }
  std::u32string points;
  EXPECT_TRUE(Utf8ToCodePoints("a\xE2\x82\xAC", &points));
  EXPECT_EQ(points, U"a\u20AC");
  // FC is ü in Windows-1252 but cannot start a UTF-8 sequence, so the strict decoder reports
  // failure instead of substituting.
  EXPECT_FALSE(Utf8ToCodePoints("\xFC", &points));
}

TEST(Cp1252, LowerCaseCoversTheAccentedLetters) {
  EXPECT_EQ(Cp1252ToLower('A'), 'a');
  EXPECT_EQ(Cp1252ToLower(0xC4), 0xE4);  // Ä
  EXPECT_EQ(Cp1252ToLower(0xDC), 0xFC);  // Ü
  // Adding 0x20, as for Ä (C4 to E4), would turn this sign into F7, the division sign; Š and Ÿ
  // below need other distances, 0x10 and 0x60.
  EXPECT_EQ(Cp1252ToLower(0xD7), 0xD7);  // the multiplication sign has no case
  EXPECT_EQ(Cp1252ToLower(0xDF), 0xDF);  // ß
  EXPECT_EQ(Cp1252ToLower(0x8A), 0x9A);  // Š
  EXPECT_EQ(Cp1252ToLower(0x9F), 0xFF);  // Ÿ
  EXPECT_EQ(Cp1252ToLower('1'), '1');
}

}  // namespace
