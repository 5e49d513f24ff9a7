/*
 * Checks the character filter for typed input on two levels: first the bare yes-or-no decision per
 * class through a table, then the wrapper that also beeps on a refusal, observed through the
 * fixture's recorded UI calls.
 */
#include "objects/char_class.h"

#include <gtest/gtest.h>

#include <string>

#include "check_fixture.h"

namespace {

TEST(CharClassTest, EachClassLetsInItsCharacters) {
  struct Case {
    // An int keeps codes from 0x80 up positive; in a signed char 0xE4 would become -28.
    int instval;
    int code;
    // Text already entered; it decides the decimal comma: "12" accepts one, "1,2" refuses a
    // second.
    const char* text;
    int fits;
  };
  // Sharp s (0xDF) fits both letter cases, while 0xE9 fails as lower case although it is a letter
  // in Latin-1. The values 0, 5 and -1 restrict nothing.
  const Case cases[] = {
      {INSTVAL_LOWER, 'a', "", 1},   {INSTVAL_LOWER, 'z', "", 1},   {INSTVAL_LOWER, 'A', "", 0},
      {INSTVAL_LOWER, 0xE4, "", 1},  {INSTVAL_LOWER, 0xF6, "", 1},  {INSTVAL_LOWER, 0xFC, "", 1},
      {INSTVAL_LOWER, 0xDF, "", 1},  {INSTVAL_LOWER, 0xC4, "", 0},  {INSTVAL_LOWER, 0xE9, "", 0},
      {INSTVAL_LOWER, ' ', "", 0},   {INSTVAL_LOWER, '1', "", 0},   {INSTVAL_UPPER, 'A', "", 1},
      {INSTVAL_UPPER, 'Z', "", 1},   {INSTVAL_UPPER, 'a', "", 0},   {INSTVAL_UPPER, 0xC4, "", 1},
      {INSTVAL_UPPER, 0xD6, "", 1},  {INSTVAL_UPPER, 0xDC, "", 1},  {INSTVAL_UPPER, 0xDF, "", 1},
      {INSTVAL_UPPER, 0xE4, "", 0},  {INSTVAL_UPPER, '@', "", 0},   {INSTVAL_UPPER, '[', "", 0},
      {INSTVAL_DIGITS, '0', "", 1},  {INSTVAL_DIGITS, '9', "", 1},  {INSTVAL_DIGITS, ',', "", 0},
      {INSTVAL_DIGITS, '-', "", 0},  {INSTVAL_DIGITS, '.', "", 0},  {INSTVAL_DECIMAL, '5', "1,2", 1},
      {INSTVAL_DECIMAL, ',', "12", 1}, {INSTVAL_DECIMAL, ',', "1,2", 0},
      {INSTVAL_DECIMAL, ',', ",", 0},  {INSTVAL_DECIMAL, '.', "12", 0},
      {INSTVAL_DECIMAL, '-', "", 0},   {0, 0xFF, "", 1},   {5, ' ', "", 1},   {-1, 0x80, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.instval) + " " + std::to_string(c.code) + " '" + c.text + "'");
    EXPECT_EQ(CharFitsClass(c.instval, c.code, c.text), c.fits);
  }
}

class CharFilterTest : public CheckFixture {};

TEST_F(CharFilterTest, RefusedCharactersBeepOnceAndShowNoMessage) {
  EXPECT_EQ(FilterChar(INSTVAL_DIGITS, '7', ""), 1);
  EXPECT_EQ(Beeps(), 0u);
  EXPECT_EQ(FilterChar(INSTVAL_DIGITS, 'x', ""), 0);
  EXPECT_EQ(Beeps(), 1u);
  // Exactly one recorded call means the beep came without a message box.
  const std::vector<UiCall> calls = platform().ui.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].style, 0u);  // MessageBeep(0)
  EXPECT_TRUE(Stops().empty());
}

// Replacing that comma would still leave just one, yet the filter gets no selection range and must
// refuse.
TEST_F(CharFilterTest, CommaOverASelectionHoldingTheOnlyCommaIsRefused) {
  // The filter sees the text before the selection ("," of "1,5") is replaced.
  EXPECT_EQ(FilterChar(INSTVAL_DECIMAL, ',', "1,5"), 0);
  EXPECT_EQ(Beeps(), 1u);
}

}  // namespace
