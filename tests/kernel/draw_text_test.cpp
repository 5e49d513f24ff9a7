// Text cut to a width and justified text, written with the kernel's
// character-width tables on the recording device context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/text_fit.h"
#include "platform/draw_recording_dc.h"
#include "tests/support/kernel_fixture.h"

namespace {

constexpr int kSlot = 3;

// Slot 3: every character 6 pixels wide, 'i' 2, 'W' 10, the blank 3; lines
// of 12 pixels.
class DrawText : public KernelFixture {
 protected:
  void SetUp() override {
    FontSlots& slots = kernel().fontSlots;
    for (auto& width : slots.charWidths[kSlot]) width = 6;
    slots.charWidths[kSlot][static_cast<unsigned char>('i')] = 2;
    slots.charWidths[kSlot][static_cast<unsigned char>('W')] = 10;
    slots.charWidths[kSlot][static_cast<unsigned char>(' ')] = 3;
    slots.fontHeights[kSlot] = 12;
  }
  static std::string Out(int x, int y, const std::string& text) {
    return "TextOut " + std::to_string(x) + " " + std::to_string(y) + " \"" + text + "\"";
  }
  RecordingDc dc;
};

struct FitCase {
  const char* text;
  int width;
  int fitted;
};

TEST_F(DrawText, FittedLengthKeepsWhatFits) {
  const FitCase cases[] = {
      {"abc", 18, 3},   // the sum equal to the width still fits
      {"abc", 17, 2},   // the character that passed the width is dropped
      {"abc", 100, 3},
      {"abc", 0, 0},
      {"", 10, 0},
      {"iWi", 12, 2},   // 2 + 10
      {"iWi", 13, 2},
      {"iWi", 14, 3},
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(FittedLength(kSlot, c.text, c.width), c.fitted) << c.text << " " << c.width;
  }
}

TEST_F(DrawText, TextOutFittedWritesWhatFitsAndCentresOnlyAWholeText) {
  TextOutFitted(dc, 10, 5, 18, kSlot, "abc", 1);    // exactly the width: no shift
  TextOutFitted(dc, 10, 5, 20, kSlot, "ab", 1);     // 8 unused: 4 to the right
  TextOutFitted(dc, 10, 5, 21, kSlot, "ab", 1);     // 9 unused: still 4
  TextOutFitted(dc, 10, 5, 20, kSlot, "abcd", 1);   // cut: not centred
  TextOutFitted(dc, 10, 5, 20, kSlot, "ab", 0);
  TextOutFitted(dc, 10, 5, 3, kSlot, "ab", 1);      // nothing fits: nothing written
  EXPECT_EQ(dc.Calls(), (std::vector<std::string>{Out(10, 5, "abc"), Out(14, 5, "ab"),
                                                  Out(14, 5, "ab"), Out(10, 5, "abc"),
                                                  Out(10, 5, "ab")}));
}

TEST_F(DrawText, VerticalTextCentresAlongItsDirection) {
  TextOutFittedBottomUp(dc, 10, 100, 20, kSlot, "ab", 1);  // upwards: y moves up
  TextOutFittedTopDown(dc, 10, 100, 20, kSlot, "ab", 1);   // downwards: y moves down
  TextOutFittedBottomUp(dc, 10, 100, 11, kSlot, "ab", 1);  // cut to one character
  EXPECT_EQ(dc.Calls(), (std::vector<std::string>{Out(10, 96, "ab"), Out(10, 104, "ab"),
                                                  Out(10, 100, "a")}));
}

TEST_F(DrawText, ASlotOutsideTheTableDrawsNothing) {
  TextOutFitted(dc, 0, 0, 100, FONT_SLOT_COUNT, "abc", 0);
  TextOutFitted(dc, 0, 0, 100, -1, "abc", 0);
  DrawTextJustified(dc, Rect32{0, 0, 100, 100}, FONT_SLOT_COUNT, "abc");
  EXPECT_TRUE(dc.Calls().empty());
  EXPECT_EQ(FittedLength(-1, "abc", 100), 0);
}

struct WordCase {
  const char* text;
  const char* word;
  int width;
  int consumed;
};

TEST_F(DrawText, MeasureWordTakesOneWord) {
  const WordCase cases[] = {
      {"abc def", "abc ", 21, 4},   // the blank is copied and counted
      {"abc\r\ndef", "abc", 18, 4}, // the CR is consumed, not copied
      {"\ndef", "", -1, 1},         // an LF alone: a line end
      {"abc\ndef", "abc", 18, 3},   // the LF after a word is left for the next call
      {"abc", "abc", 18, 3},
      {"", "", 0, 0},
  };
  for (const WordCase& c : cases) {
    char word[16] = "#";
    int consumed = -5;
    EXPECT_EQ(MeasureWord(kSlot, c.text, word, sizeof word, &consumed), c.width) << c.text;
    EXPECT_STREQ(word, c.word) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
  }
}

TEST_F(DrawText, MeasureWordMeasuresALongWordWholeAndKeepsItCut) {
  char word[4];
  int consumed = 0;
  EXPECT_EQ(MeasureWord(kSlot, "abcdef gh", word, sizeof word, &consumed), 6 * 6 + 3);
  EXPECT_STREQ(word, "abc");
  EXPECT_EQ(consumed, 7);
}

TEST_F(DrawText, JustifiedLinesSpreadTheUnusedWidthOverTheGaps) {
  // Words of 15 pixels ("aa " ...); 60 is reached by the fourth word, which
  // opens the next line. Line 1: 45 used, 15 spread over 2 gaps: 7 each and
  // the remainder 1 to the first gap. The last line is left-aligned.
  DrawTextJustified(dc, Rect32{0, 0, 60, 100}, kSlot, "aa bb cc dd ee");
  EXPECT_EQ(dc.Calls(), (std::vector<std::string>{Out(0, 0, "aa "), Out(23, 0, "bb "),
                                                  Out(45, 0, "cc "), Out(0, 12, "dd "),
                                                  Out(15, 12, "ee")}));
}

TEST_F(DrawText, AWordWiderThanTheRectangleStandsAloneLeftAligned) {
  DrawTextJustified(dc, Rect32{5, 5, 20, 100}, kSlot, "abcdefgh ab");
  EXPECT_EQ(dc.Calls(), (std::vector<std::string>{Out(5, 5, "abcdefgh "), Out(5, 17, "ab")}));
}

// The word before a bare LF used to be measured as a line end and dropped.
TEST_F(DrawText, TheWordBeforeABareLineFeedIsDrawnNotLost) {
  DrawTextJustified(dc, Rect32{0, 0, 200, 100}, kSlot, "eins zwei\ndrei\n");
  EXPECT_EQ(dc.Calls(), (std::vector<std::string>{Out(0, 0, "eins "), Out(23, 0, "zwei"),
                                                  Out(0, 12, "drei")}));
}

TEST_F(DrawText, CrLfLineEndsAndEmptyLinesKeepTheirPlace) {
  DrawTextJustified(dc, Rect32{0, 0, 200, 100}, kSlot, "eins\r\n\r\nzwei");
  EXPECT_EQ(dc.Calls(), (std::vector<std::string>{Out(0, 0, "eins"), Out(0, 24, "zwei")}));
}

TEST_F(DrawText, LinesStopAtTheRectanglesBottomButTheFirstIsAlwaysDrawn) {
  DrawTextJustified(dc, Rect32{0, 0, 200, 30}, kSlot, "a\nb\nc\nd");
  EXPECT_EQ(dc.Calls(), (std::vector<std::string>{Out(0, 0, "a"), Out(0, 12, "b")}));
  dc.Clear();
  DrawTextJustified(dc, Rect32{0, 0, 200, 5}, kSlot, "a\nb");
  EXPECT_EQ(dc.Calls(), (std::vector<std::string>{Out(0, 0, "a")}));
}

TEST_F(DrawText, AnEmptyTextDrawsNothing) {
  DrawTextJustified(dc, Rect32{0, 0, 200, 100}, kSlot, "");
  EXPECT_TRUE(dc.Calls().empty());
}

}  // namespace
