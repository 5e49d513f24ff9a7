// DrawText laid out with the kernel's width tables: line and word positions
// for the three alignments, broken long words, line breaks, blanks, prefixes,
// clipping and the heights of DT_CALCRECT, on the recording device context.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kernel/draw_text_wrap.h"
#include "platform/draw_recording_dc.h"
#include "platform/draw_types.h"
#include "tests/support/kernel_fixture.h"

namespace {

constexpr int kSlot = 4;
constexpr unsigned kWrap = DT_WORDBREAK | DT_NOPREFIX;

// Slot 4: every character 6 pixels wide, the blank 3, 'i' 2, 'W' 10; lines
// of 12 pixels. The rectangle starts at (10, 20).
class WrapText : public KernelFixture {
 protected:
  void SetUp() override {
    FontSlots& slots = kernel().fontSlots;
    for (auto& width : slots.charWidths[kSlot]) width = 6;
    slots.charWidths[kSlot][static_cast<unsigned char>(' ')] = 3;
    slots.charWidths[kSlot][static_cast<unsigned char>('i')] = 2;
    slots.charWidths[kSlot][static_cast<unsigned char>('W')] = 10;
    slots.fontHeights[kSlot] = 12;
  }

  static int WidthOf(char c) { return c == ' ' ? 3 : c == 'i' ? 2 : c == 'W' ? 10 : 6; }

  // Each drawn word as "word@x,y", its x from the line's x and the widths of
  // the characters before it, so that a test reads where every word went.
  std::vector<std::string> Words() const {
    std::vector<std::string> words;
    for (const std::string& call : dc.CallsStartingWith("TextOut ")) {
      std::istringstream in(call.substr(8));
      int x = 0, y = 0;
      in >> x >> y;
      const std::size_t open = call.find('"');
      const std::string text = call.substr(open + 1, call.size() - open - 2);
      std::string word;
      int wordX = x;
      for (char c : text + ' ') {
        if (c == ' ') {
          if (!word.empty()) words.push_back(word + "@" + std::to_string(wordX) + "," + std::to_string(y));
          word.clear();
        } else {
          if (word.empty()) wordX = x;
          word += c;
        }
        x += WidthOf(c);
      }
    }
    return words;
  }

  int Draw(const char* text, int width, unsigned flags, int height = 200) {
    Rect32 rect{10, 20, 10 + width, 20 + height};
    return DrawTextWithSlot(dc, kSlot, text, -1, &rect, flags);
  }

  RecordingDc dc;
};

using WordList = std::vector<std::string>;

struct AlignCase {
  unsigned align;
  WordList words;
};

TEST_F(WrapText, LinesAndWordsAreAlignedLeftCentredAndRight) {
  // "aa bb" is 27 wide and fits into 30; " cc" would reach 36 and wraps.
  const AlignCase cases[] = {
      {DT_LEFT, {"aa@10,20", "bb@25,20", "cc@10,32"}},
      {DT_CENTER, {"aa@11,20", "bb@26,20", "cc@19,32"}},          // (30-27)/2, (30-12)/2
      {DT_RIGHT, {"aa@13,20", "bb@28,20", "cc@28,32"}},           // 40-27, 40-12
      {DT_CENTER | DT_RIGHT, {"aa@11,20", "bb@26,20", "cc@19,32"}},  // both bits centre
  };
  for (const AlignCase& c : cases) {
    dc.Clear();
    EXPECT_EQ(Draw("aa bb cc", 30, kWrap | c.align), 24) << c.align;
    EXPECT_EQ(Words(), c.words) << c.align;
  }
}

TEST_F(WrapText, AWordWiderThanTheLineIsBrokenWhereItStopsFitting) {
  EXPECT_EQ(Draw("ab xxxxxxxxxxxx m", 30, kWrap), 48);
  EXPECT_EQ(Words(), (WordList{"ab@10,20", "xxxxx@10,32", "xxxxx@10,44", "xx@10,56", "m@25,56"}));

  dc.Clear();  // a character wider than the whole line still gets a line of its own
  EXPECT_EQ(Draw("ab", 5, kWrap), 24);
  EXPECT_EQ(Words(), (WordList{"a@10,20", "b@10,32"}));

  dc.Clear();  // a broken word continues at the next line's left edge, also centred
  Draw("xxxxxxx", 30, kWrap | DT_CENTER);
  EXPECT_EQ(Words(), (WordList{"xxxxx@10,20", "xx@19,32"}));
}

TEST_F(WrapText, BlanksAtABreakAreDroppedAndTrailingBlanksCountAsFarAsTheyFit) {
  Draw("aa    bb", 20, kWrap);  // the run of blanks at the break belongs to no line
  EXPECT_EQ(dc.CallsStartingWith("TextOut "),
            (std::vector<std::string>{"TextOut 10 20 \"aa\"", "TextOut 10 32 \"bb\""}));

  dc.Clear();  // two trailing blanks (6) widen the centred and right-aligned line
  Draw("ab  ", 30, kWrap | DT_CENTER);
  Draw("ab  ", 30, kWrap | DT_RIGHT);
  EXPECT_EQ(dc.CallsStartingWith("TextOut "),
            (std::vector<std::string>{"TextOut 16 20 \"ab  \"", "TextOut 22 20 \"ab  \""}));

  dc.Clear();  // blanks past the width are cut, never a line of their own
  EXPECT_EQ(Draw("xxxxx   ", 30, kWrap | DT_RIGHT), 12);
  EXPECT_EQ(dc.CallsStartingWith("TextOut "), (std::vector<std::string>{"TextOut 10 20 \"xxxxx\""}));

  dc.Clear();  // leading blanks of a paragraph are kept
  Draw("  ab", 30, kWrap);
  EXPECT_EQ(Words(), (WordList{"ab@16,20"}));
}

TEST_F(WrapText, CrLfLfAndLoneCrBreakLinesAndAFinalBreakOpensNone) {
  EXPECT_EQ(Draw("ab\r\ncd\nef\r\r\ngh", 100, kWrap), 60);  // "\r\r\n": an empty line between
  EXPECT_EQ(Words(), (WordList{"ab@10,20", "cd@10,32", "ef@10,44", "gh@10,68"}));

  dc.Clear();
  EXPECT_EQ(Draw("ab\r\n", 100, kWrap), 12);
  EXPECT_EQ(Draw("ab\n\n", 100, kWrap), 24);
  EXPECT_EQ(Draw("\r\n", 100, kWrap), 12);
  EXPECT_EQ(Draw("ab\r\ncd", 100, DT_NOPREFIX), 24);  // without word wrap too
}

TEST_F(WrapText, WithoutWordBreakOrWithSingleLineALineIsNotWrapped) {
  EXPECT_EQ(Draw("aa bb cc dd", 30, DT_NOPREFIX), 12);
  EXPECT_EQ(Draw("ab\r\ncd", 100, DT_NOPREFIX | DT_SINGLELINE | DT_WORDBREAK), 12);
  EXPECT_EQ(dc.CallsStartingWith("TextOut "),
            (std::vector<std::string>{"TextOut 10 20 \"aa bb cc dd\"", "TextOut 10 20 \"ab\r\ncd\""}));

  dc.Clear();  // a single line placed in the middle or at the bottom answers its bottom
  EXPECT_EQ(Draw("ab", 100, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER, 40), 26);  // (40-12)/2 + 12
  EXPECT_EQ(Draw("ab", 100, DT_NOPREFIX | DT_SINGLELINE | DT_BOTTOM, 40), 40);
  EXPECT_EQ(dc.CallsStartingWith("TextOut "),
            (std::vector<std::string>{"TextOut 10 34 \"ab\"", "TextOut 10 48 \"ab\""}));
}

TEST_F(WrapText, CalcRectAnswersTheHeightAndFitsTheRectangleWithoutDrawing) {
  struct Case {
    const char* text;
    int width;
    unsigned flags;
    int height;
    int right;  // rect.right after the call
  };
  const Case cases[] = {
      {"aa bb cc", 30, kWrap, 24, 37},            // widest line "aa bb" 27
      {"aa bb cc", 30, kWrap | DT_RIGHT, 24, 37},  // alignment changes no size
      {"aa bb cc", 100, kWrap, 12, 52},           // one line: the rectangle narrows to it
      {"xxxxxxxxxxxx", 30, kWrap, 36, 40},        // a broken word never widens it
      {"ab\r\n\r\ncd", 100, kWrap, 36, 22},
      {"", 30, kWrap, 0, 10},                     // an empty text has no line at all
      {"aa bb cc", 30, DT_NOPREFIX, 12, 52},      // no wrap: as wide as the text
  };
  for (const Case& c : cases) {
    Rect32 rect{10, 20, 10 + c.width, 500};
    EXPECT_EQ(DrawTextWithSlot(dc, kSlot, c.text, -1, &rect, c.flags | DT_CALCRECT), c.height) << c.text;
    EXPECT_EQ(rect.left, 10) << c.text;
    EXPECT_EQ(rect.top, 20) << c.text;
    EXPECT_EQ(rect.right, c.right) << c.text;
    EXPECT_EQ(rect.bottom, 20 + c.height) << c.text;
    Rect32 again{10, 20, 10 + c.width, 500};
    EXPECT_EQ(MeasureTextWithSlot(kSlot, c.text, -1, &again, c.flags), c.height) << c.text;
    EXPECT_EQ(again.bottom, rect.bottom) << c.text;
  }
  EXPECT_TRUE(dc.Calls().empty());
}

TEST_F(WrapText, AnEmptyTextDrawsNothingAndAnswersZero) {
  EXPECT_EQ(Draw("", 30, kWrap), 0);
  Rect32 rect{0, 0, 30, 30};
  EXPECT_EQ(DrawTextWithSlot(dc, kSlot, nullptr, -1, &rect, kWrap), 0);
  EXPECT_EQ(DrawTextWithSlot(dc, kSlot, "abc", 0, &rect, kWrap), 0);
  EXPECT_TRUE(dc.Calls().empty());
}

TEST_F(WrapText, TheLinesAreClippedToTheRectangleUnlessNoClip) {
  Draw("aa bb cc dd", 15, kWrap, 30);  // four lines, only 30 pixels high
  EXPECT_EQ(dc.Calls(), (std::vector<std::string>{"SaveDc", "IntersectClipRect 10 20 25 50",
                                                  "TextOut 10 20 \"aa\"", "TextOut 10 32 \"bb\"",
                                                  "TextOut 10 44 \"cc\"", "RestoreDc -1"}));
  dc.Clear();
  EXPECT_EQ(Draw("aa bb cc dd", 15, kWrap | DT_NOCLIP, 30), 48);
  EXPECT_EQ(dc.CallsStartingWith("TextOut ").size(), 4u);
  EXPECT_TRUE(dc.CallsStartingWith("IntersectClipRect").empty());
}

TEST_F(WrapText, PrefixesUnderlineTheirCharacterUnlessNoPrefix) {
  dc.SetTextColor(Rgb(0, 0, 255));
  const int bar = dc.GetTextMetrics().ascent + 1;
  dc.Clear();
  Draw("a&bc && d", 100, DT_WORDBREAK);
  const std::vector<std::string> texts = dc.CallsStartingWith("TextOut ");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "TextOut 10 20 \"abc & d\"");
  const std::vector<std::string> bars = dc.CallsStartingWith("FillRect ");
  ASSERT_EQ(bars.size(), 1u);  // under the 'b', which starts 6 pixels in
  EXPECT_EQ(bars[0], "FillRect 16 " + std::to_string(20 + bar) + " 22 " + std::to_string(21 + bar) +
                         " brush(solid,0,0,255)");

  dc.Clear();
  Draw("a&bc && d", 100, kWrap);
  EXPECT_EQ(dc.CallsStartingWith("TextOut "), (std::vector<std::string>{"TextOut 10 20 \"a&bc && d\""}));
  EXPECT_TRUE(dc.CallsStartingWith("FillRect ").empty());
}

TEST_F(WrapText, WidthsComeFromTheSlotTable) {
  Draw("iiii W", 20, kWrap);  // 8 + 3 + 10 = 21 passes 20: W wraps
  EXPECT_EQ(Words(), (WordList{"iiii@10,20", "W@10,32"}));
  kernel().fontSlots.charWidths[kSlot][static_cast<unsigned char>('W')] = 9;
  dc.Clear();
  Draw("iiii W", 20, kWrap);  // 20 fits exactly
  EXPECT_EQ(dc.CallsStartingWith("TextOut "), (std::vector<std::string>{"TextOut 10 20 \"iiii W\""}));
}

TEST_F(WrapText, ASlotOutsideTheTableDrawsAndMeasuresNothing) {
  Rect32 rect{10, 20, 40, 60};
  EXPECT_EQ(DrawTextWithSlot(dc, FONT_SLOT_COUNT, "abc", -1, &rect, kWrap), 0);
  EXPECT_EQ(DrawTextWithSlot(dc, -1, "abc", -1, &rect, kWrap | DT_CALCRECT), 0);
  EXPECT_EQ(DrawTextWithSlot(dc, kSlot, "abc", -1, nullptr, kWrap), 0);
  EXPECT_EQ(rect.right, 40);
  EXPECT_EQ(rect.bottom, 60);
  EXPECT_TRUE(dc.Calls().empty());
}

}  // namespace
