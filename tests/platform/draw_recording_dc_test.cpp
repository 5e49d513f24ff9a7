/*
 * Tests a drawing context that writes each drawing or state call down as a line of text, and the
 * text layout that DrawText builds on. Selections, colours, origins and the clip form a state that
 * SaveDc stacks and RestoreDc brings back, while measuring calls answer from the selected font and
 * leave no line. The layout tests call LayoutDrawText directly with artificial widths. The last
 * one joins both by running the base class's DrawText on a recorder, so that its single steps show
 * up in the record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/draw_recording_dc.h"

namespace {

using Lines = std::vector<std::string>;

class RecordingDcTest : public ::testing::Test {
 protected:
  // The objects are made anew for each test by the member initializers, so they are deleted here
  // after each one. The context may still have them selected; it holds only handles.
  void TearDown() override {
    DeletePen(red_);
    DeleteBrush(gray_);
    DeleteFont(font_);
  }
  PenHandle red_ = CreatePen(PenStyle::Solid, 1, Rgb(255, 0, 0));
  BrushHandle gray_ = CreateSolidBrush(Rgb(192, 192, 192));
  FontHandle font_ = CreateFont(-12, 0, 0, 0, 800, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, 0,
                                DRAFT_QUALITY, 0, "Arial");
  RecordingDc dc_;
};

}  // namespace

TEST_F(RecordingDcTest, RecordsCallsInOrderWithTheirArguments) {
  // Keeps the stock pen the context starts with. Selecting it again at the end shows up in the
  // record as a solid black pen of width 1.
  const PenHandle oldPen = dc_.SelectPen(red_);
  dc_.SelectBrush(gray_);
  dc_.SelectFont(font_);
  dc_.SetBkMode(BkMode::Transparent);
  dc_.SetTextColor(Rgb(0, 0, 255));
  dc_.Rectangle(0, 0, 10, 10);
  dc_.MoveTo(1, 2);
  dc_.LineTo(3, 4);
  // The literal is split because the "e" after \xDF is a hex digit and would be drawn into the
  // escape.
  dc_.TextOut(5, 6, "Gr\xFC\xDF" "e");
  const DrawPoint tri[] = {{0, 10}, {0, 0}, {10, 5}};
  dc_.Polygon(tri);
  dc_.Pie(0, 0, 20, 20, 20, 10, 10, 0);
  dc_.SetRop2(Rop2::NotXorPen);
  dc_.SelectPen(oldPen);
  // Objects are recorded by their description and not by handle value, so the expected text does
  // not depend on what earlier tests created.
  EXPECT_EQ(dc_.Calls(), (Lines{
                             "SelectPen pen(solid,1,255,0,0)",
                             "SelectBrush brush(solid,192,192,192)",
                             "SelectFont font('Arial',-12,800)",
                             "SetBkMode transparent",
                             "SetTextColor rgb(0,0,255)",
                             "Rectangle 0 0 10 10",
                             "MoveTo 1 2",
                             "LineTo 3 4",
                             "TextOut 5 6 \"Gr\xFC\xDF" "e\"",
                             "Polygon 0,10 0,0 10,5",
                             "Pie 0 0 20 20 20 10 10 0",
                             "SetRop2 notxorpen",
                             "SelectPen pen(solid,1,0,0,0)",
                         }));
  // Three selections plus the one that puts the old pen back.
  EXPECT_EQ(dc_.CallsStartingWith("Select").size(), 4u);
}

TEST_F(RecordingDcTest, SelectAnswersThePreviousObjectStartingWithTheStockOnes) {
  EXPECT_EQ(dc_.SelectPen(red_), StockBlackPen());
  EXPECT_EQ(dc_.SelectPen(StockNullPen()), red_);
  EXPECT_EQ(dc_.SelectBrush(gray_), StockWhiteBrush());
  EXPECT_EQ(dc_.SelectFont(font_), StockSystemFont());
  EXPECT_EQ(dc_.SetTextColor(Rgb(1, 2, 3)), Rgb(0, 0, 0));
  EXPECT_EQ(dc_.SetBkColor(Rgb(1, 2, 3)), Rgb(255, 255, 255));
  EXPECT_EQ(dc_.SetBkMode(BkMode::Transparent), BkMode::Opaque);
  EXPECT_EQ(dc_.SetRop2(Rop2::XorPen), Rop2::CopyPen);
}

TEST_F(RecordingDcTest, RestoreDcPutsBackSelectionsOriginsAndClipping) {
  dc_.SelectPen(red_);
  const int level = dc_.SaveDc();
  EXPECT_EQ(level, 1);
  dc_.SelectPen(StockNullPen());
  dc_.SetViewportOrg(10, 20);
  dc_.IntersectClipRect({0, 0, 50, 50});
  EXPECT_EQ(dc_.SaveDc(), 2);
  dc_.SetTextColor(Rgb(9, 9, 9));
  // -1 undoes the latest save, level 2. The text colour set after it returns to black, while the
  // clip set before it stays.
  EXPECT_TRUE(dc_.RestoreDc(-1));
  EXPECT_EQ(dc_.State().textColor, Rgb(0, 0, 0));
  EXPECT_TRUE(dc_.State().clipped);
  // A positive number names the level to return to. Level 1 was saved with the red pen selected,
  // before the origin and clip changed, so exactly that comes back and the stack is empty
  // afterwards.
  EXPECT_TRUE(dc_.RestoreDc(level));
  EXPECT_EQ(dc_.State().pen, red_);
  EXPECT_EQ(dc_.State().viewportOrigin, (DrawPoint{0, 0}));
  EXPECT_FALSE(dc_.State().clipped);
  EXPECT_FALSE(dc_.RestoreDc(-1)) << "nothing is saved any more";
  EXPECT_FALSE(dc_.RestoreDc(0));
}

TEST_F(RecordingDcTest, ClippingIsKeptInDeviceUnitsAndReportedInLogicalOnes) {
  // A context of its own with a known surface of 200 x 100, which is what the clip box reports
  // while no clip is set.
  RecordingDc dc({0, 0, 200, 100});
  EXPECT_EQ(dc.GetClipBox(), (DrawRect{0, 0, 200, 100}));
  dc.SetWindowOrg(50, 0);                     // logical x 50 is device x 0
  dc.IntersectClipRect({60, 10, 100, 20});    // device 10..50
  EXPECT_EQ(dc.State().clip, (DrawRect{10, 10, 50, 20}));
  dc.SetWindowOrg(0, 0);                      // the clip stays where it is on the device
  EXPECT_EQ(dc.GetClipBox(), (DrawRect{10, 10, 50, 20}));
  // A new clip can only shrink the old one: x 10..50 with 40..300 leaves 40..50, and y 10..20
  // stays as it is.
  dc.IntersectClipRect({40, 0, 300, 300});
  EXPECT_EQ(dc.GetClipBox(), (DrawRect{40, 10, 50, 20}));
  dc.IntersectClipRect({100, 100, 120, 120});
  EXPECT_TRUE(dc.GetClipBox().IsEmpty()) << "disjoint clips leave nothing to draw on";
  dc.ResetClip();
  EXPECT_EQ(dc.GetClipBox(), (DrawRect{0, 0, 200, 100}));
}

TEST_F(RecordingDcTest, MeasuresTheSelectedFontWithTheHeadlessEngine) {
  dc_.SelectFont(font_);  // em 12, bold: 'x' is 7 wide
  EXPECT_EQ(dc_.GetTextMetrics().height, 14);
  // Two characters of 7 make 14 wide; the height is the font's cell of 14.
  EXPECT_EQ(dc_.GetTextExtent("xx"), (DrawSize{14, 14}));
  std::int32_t widths[3] = {};
  // Both ends of the range are included, so 'x' to 'z' fills three entries. A range reaching 256
  // is refused because character codes end at 255.
  EXPECT_TRUE(dc_.GetCharWidths('x', 'z', widths));
  EXPECT_EQ(widths[0], 7);
  EXPECT_FALSE(dc_.GetCharWidths(250, 256, widths));
  // The one recorded line is the SelectFont at the top.
  EXPECT_TRUE(dc_.Calls().size() == 1) << "measuring is not recorded";
}

TEST_F(RecordingDcTest, ADeletedSelectedFontIsMeasuredAsTheSystemFont) {
  const FontHandle temporary = CreateFont(-30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  dc_.SelectFont(temporary);
  DeleteFont(temporary);
  // The context still holds the deleted font's handle; it is resolved when measuring, and the
  // system font steps in.
  EXPECT_EQ(dc_.GetTextMetrics(), MetricsOfFont(StockSystemFont()));
}

TEST_F(RecordingDcTest, DrawTextIsRecordedOnceAndAnswersItsHeight) {
  dc_.SelectFont(font_);
  DrawRect rect{0, 0, 100, 100};
  // The answer is the height of the text, two lines of 14. The record shows the flags in hex:
  // DT_WORDBREAK 0x10 and DT_NOPREFIX 0x800 make 0x810.
  EXPECT_EQ(dc_.DrawText("a\r\nb", -1, rect, DT_WORDBREAK | DT_NOPREFIX), 28);
  EXPECT_EQ(dc_.Calls().back(), "DrawText 0 0 100 100 0x810 \"a\r\nb\"");
  EXPECT_EQ(rect, (DrawRect{0, 0, 100, 100})) << "only DT_CALCRECT changes the rectangle";
  EXPECT_EQ(dc_.DrawText("abc", -1, rect, DT_CALCRECT), 14);
  // With DT_CALCRECT the rectangle shrinks to the text: three characters of 7 are 21 wide, one
  // line is 14 high.
  EXPECT_EQ(rect, (DrawRect{0, 0, 21, 14}));
}

// ---- DrawText layout ---------------------------------------------------------------

namespace {

// Makes every character 10 wide, so a rectangle of width 50 holds exactly five characters and the
// cases can be checked by counting.
CharWidthTable TenEach() {
  CharWidthTable t{};
  t.fill(10);
  return t;
}

struct LayoutCase {
  const char* what;
  const char* text;
  unsigned flags;
  std::int32_t width;
  std::vector<std::string> lines;  // the texts of the lines
  std::vector<std::int32_t> xs;    // their x offsets (empty: all 0)
};

}  // namespace

TEST(DrawTextLayout, BreaksAlignsAndPlacesLines) {
  // In the second case "aa bb" fills the 50 exactly and "cc" moves down. Centring in 60 puts "aa"
  // at (60 - 20) / 2 = 20 and "bbbb" at 10; right alignment puts "ab" at 60 - 20 = 40.
  const LayoutCase cases[] = {
      {"no word break: only line ends break", "aaa bbb\r\nc\nd", DT_LEFT, 30,
       {"aaa bbb", "c", "d"}, {}},
      {"word break at the last blank that fits", "aa bb cc", DT_WORDBREAK, 50,
       {"aa bb", "cc"}, {}},
      {"exactly the width fits", "aaaaa", DT_WORDBREAK, 50, {"aaaaa"}, {}},
      {"blanks at a break are dropped", "aa    bb", DT_WORDBREAK, 30, {"aa", "bb"}, {}},
      {"a word wider than the rectangle stays whole", "a bbbbbbb c", DT_WORDBREAK, 40,
       {"a", "bbbbbbb", "c"}, {}},
      {"an empty paragraph is an empty line", "a\r\n\r\nb", DT_WORDBREAK, 100,
       {"a", "", "b"}, {}},
      {"centred lines", "aa bbbb", DT_WORDBREAK | DT_CENTER, 60, {"aa", "bbbb"}, {20, 10}},
      {"right-aligned line", "ab", DT_RIGHT, 60, {"ab"}, {40}},
      {"single line ignores line ends", "a\r\nb", DT_SINGLELINE, 100, {"a\r\nb"}, {}},
      {"empty text draws no line", "", DT_WORDBREAK, 100, {}, {}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    const DrawRect rect{0, 0, c.width, 100};
    const auto lines = LayoutDrawText(c.text, -1, rect, c.flags, TenEach(), 12, nullptr);
    std::vector<std::string> texts;
    // A line is a start offset and a length into the original text, not a copy, so the text must
    // outlive the lines.
    for (const DrawTextLine& l : lines) texts.emplace_back(c.text + l.start, l.length);
    EXPECT_EQ(texts, c.lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].y, static_cast<std::int32_t>(i) * 12);
      EXPECT_EQ(lines[i].x, c.xs.empty() ? 0 : c.xs[i]);
    }
  }
}

TEST(DrawTextLayout, SingleLinesCentreAndSinkVertically) {
  const DrawRect rect{0, 0, 100, 40};
  auto yOf = [&](unsigned flags) {
    return LayoutDrawText("a", -1, rect, DT_SINGLELINE | flags, TenEach(), 12, nullptr)[0].y;
  };
  // A line of 12 in a height of 40 leaves 28: half of it above when centred, all of it when at the
  // bottom.
  EXPECT_EQ(yOf(DT_VCENTER), 14);
  EXPECT_EQ(yOf(DT_BOTTOM), 28);
  EXPECT_EQ(yOf(DT_TOP), 0);
}

TEST(DrawTextLayout, ReportsTheWidestLine) {
  std::int32_t widest = 0;
  LayoutDrawText("aa bbbb c", -1, {0, 0, 50, 100}, DT_WORDBREAK, TenEach(), 12, &widest);
  // At width 50 the text breaks into "aa", "bbbb" and "c", since "bbbb c" would need 60. The
  // widest is four characters.
  EXPECT_EQ(widest, 40);
}

TEST(DrawTextLayout, DrawTextWritesEachLineClippedToTheRectangle) {
  RecordingDc dc;
  const FontHandle font = CreateFont(-10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  dc.SelectFont(font);  // lines of 12
  // Drops the SelectFont line so that the record holds only what DrawText does.
  dc.Clear();
  DrawRect rect{5, 7, 200, 100};
  // Call the base drawing path directly: the recorder's own override records
  // the call as one line instead.
  dc.Dc::DrawText("one\ntwo", -1, rect, DT_NOPREFIX);
  // The save and restore around the lines keep the temporary clip from outlasting the call. The
  // second line sits one line height lower, at 7 + 12 = 19.
  EXPECT_EQ(dc.Calls(), (Lines{"SaveDc", "IntersectClipRect 5 7 200 100", "TextOut 5 7 \"one\"",
                               "TextOut 5 19 \"two\"", "RestoreDc -1"}));
  DeleteFont(font);
}
