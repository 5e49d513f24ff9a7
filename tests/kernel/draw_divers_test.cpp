// The program's own "DIVERS" picture sheet: every cell at its fixed place,
// inside the sheet, apart from the others, and with a picture in it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kernel/draw_divers.h"
#include "kernel/kernel.h"
#include "platform/draw_bitmaps.h"
#include "tests/support/kernel_fixture.h"

namespace {

// Each row sets a cell computed by the sheet's helpers against coordinates written out as literals
// in the order x, y, width, height. A change to the helpers' arithmetic therefore cannot move both
// sides at once.
struct Expected {
  const char* what;
  DiversCell actual;
  DiversCell fixed;  // the place the kinds copy from
};

TEST(DiversSheet, EveryCellLiesWhereTheKindsCopyFrom) {
  // A pressed look lies one cell width to the right of the plain one: info type 3 is odd, so it
  // starts at 28 and moves to 28 + 14 = 42. Scroll columns are 30 apart, two glyphs of 15: type 3
  // pressed gives 3 * 30 + 15 = 105. Types 5 and 6 fall into the columns of types 1 and 2.
  const Expected cases[] = {
      {"mark off", DiversMarkCell(false), {0, 0, 6, 6}},
      {"mark on", DiversMarkCell(true), {6, 0, 6, 6}},
      {"info type 0", DiversInfoCell(0, false), {0, 6, 14, 14}},
      {"info type 0 pressed", DiversInfoCell(0, true), {14, 6, 14, 14}},
      {"info type 1", DiversInfoCell(1, false), {28, 6, 14, 14}},
      {"info type 3 pressed", DiversInfoCell(3, true), {42, 6, 14, 14}},
      {"info type 2 uses bit 0 only", DiversInfoCell(2, false), {0, 6, 14, 14}},
      {"choice list", DIVERS_CHOICE_LIST, {56, 6, 14, 14}},
      {"data exchange", DiversDataExchangeCell(false), {0, 20, 14, 14}},
      {"data exchange pressed", DiversDataExchangeCell(true), {14, 20, 14, 14}},
      {"calculator", DiversCalculatorCell(false), {56, 20, 14, 14}},
      {"calculator pressed", DiversCalculatorCell(true), {70, 20, 14, 14}},
      {"calculator design", DIVERS_CALCULATOR_DESIGN, {42, 62, 14, 14}},
      {"workflow", DiversWorkflowCell(false), {56, 34, 14, 14}},
      {"workflow pressed", DiversWorkflowCell(true), {70, 34, 14, 14}},
      {"scroll type 0 up", DiversScrollCell(DiversScrollColumn(0), 76, false), {0, 76, 15, 15}},
      {"scroll type 1 down pressed", DiversScrollCell(DiversScrollColumn(1), 91, true),
       {45, 91, 15, 15}},
      {"scroll type 5 thumb", DiversScrollCell(DiversScrollColumn(5), 106, false),
       {30, 106, 15, 15}},
      {"scroll type 2 track", DiversScrollCell(DiversScrollColumn(2), 121, false),
       {60, 121, 15, 15}},
      {"scroll type 6 left", DiversScrollCell(DiversScrollColumn(6), 76, true), {75, 76, 15, 15}},
      {"scroll type 3 right pressed", DiversScrollCell(DiversScrollColumn(3), 91, true),
       {105, 91, 15, 15}},
      {"combo arrow", DIVERS_COMBO_ARROW, {72, 136, 7, 9}},
  };
  for (const Expected& c : cases) EXPECT_EQ(c.actual, c.fixed) << c.what;
}

TEST(DiversSheet, CellsFitTheSheetAndDoNotOverlap) {
  const std::vector<NamedDiversCell>& cells = DiversCells();
  // This has to be an ASSERT: with an empty list the loops below would pass without checking a
  // single cell.
  ASSERT_EQ(cells.size(), 15u + 32u);  // the icons and marks, 4 x 4 x 2 scroll glyphs
  std::set<std::string> names;
  for (const NamedDiversCell& c : cells) {
    // insert answers false in second for a name already in the set. Names must be unique because
    // the failure messages identify a cell by nothing else.
    EXPECT_TRUE(names.insert(c.name).second) << c.name;
    EXPECT_GE(c.cell.x, 0) << c.name;
    EXPECT_GE(c.cell.y, 0) << c.name;
    // The right and bottom edges are exclusive, so a cell may end exactly at the sheet's width or
    // height.
    EXPECT_LE(c.cell.x + c.cell.w, DIVERS_PICTURE_WIDTH) << c.name;
    EXPECT_LE(c.cell.y + c.cell.h, DIVERS_PICTURE_HEIGHT) << c.name;
  }
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // Starting at i + 1 visits each pair once and never compares a cell with itself.
    for (std::size_t j = i + 1; j < cells.size(); ++j) {
      const DiversCell& a = cells[i].cell;
      const DiversCell& b = cells[j].cell;
      // Two cells are apart as soon as one lies wholly to one side of the other on either axis.
      // Touching is allowed: the off mark ends at 0 + 6 = 6, just where the on mark begins.
      const bool apart =
          a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
      EXPECT_TRUE(apart) << cells[i].name << " overlaps " << cells[j].name;
    }
  }
}

// Gathers the distinct colours of a cell, read in sheet coordinates. A result of size 1 means that
// the cell is one flat colour, which the test below reports as blank.
std::set<ColorRef> ColoursOf(const DiversCell& c) {
  std::set<ColorRef> colours;
  for (int y = c.y; y < c.y + c.h; ++y) {
    for (int x = c.x; x < c.x + c.w; ++x) colours.insert(DiversPicturePixel(x, y));
  }
  return colours;
}

// Compares pixels at equal offsets inside the two cells and stops at the first difference. Only
// the size of a bounds the loops, so both cells must have the same size; a larger b would be
// compared in part.
bool SamePicture(const DiversCell& a, const DiversCell& b) {
  for (int y = 0; y < a.h; ++y) {
    for (int x = 0; x < a.w; ++x) {
      if (DiversPicturePixel(a.x + x, a.y + y) != DiversPicturePixel(b.x + x, b.y + y)) {
        return false;
      }
    }
  }
  return true;
}

TEST(DiversSheet, EveryCellHoldsAPictureAndPressedLooksDiffer) {
  for (const NamedDiversCell& c : DiversCells()) {
    EXPECT_GE(ColoursOf(c.cell).size(), 2u) << c.name << " is blank";
  }
  // Besides plain against pressed, the pairs set look-alike kinds against each other: info type 0
  // and 1, calculator and its design icon, first and second arrow, and the vertical arrow at
  // column 0 against the horizontal one at column 60.
  const std::pair<DiversCell, DiversCell> pairs[] = {
      {DiversMarkCell(false), DiversMarkCell(true)},
      {DiversInfoCell(0, false), DiversInfoCell(0, true)},
      {DiversInfoCell(1, false), DiversInfoCell(1, true)},
      {DiversInfoCell(0, false), DiversInfoCell(1, false)},
      {DiversDataExchangeCell(false), DiversDataExchangeCell(true)},
      {DiversCalculatorCell(false), DiversCalculatorCell(true)},
      {DiversCalculatorCell(false), DIVERS_CALCULATOR_DESIGN},
      {DiversWorkflowCell(false), DiversWorkflowCell(true)},
      {DiversScrollCell(0, DIVERS_SCROLL_FIRST_ARROW, false),
       DiversScrollCell(0, DIVERS_SCROLL_FIRST_ARROW, true)},
      {DiversScrollCell(0, DIVERS_SCROLL_FIRST_ARROW, false),
       DiversScrollCell(0, DIVERS_SCROLL_SECOND_ARROW, false)},
      {DiversScrollCell(0, DIVERS_SCROLL_FIRST_ARROW, false),
       DiversScrollCell(60, DIVERS_SCROLL_FIRST_ARROW, false)},
  };
  for (const auto& [a, b] : pairs) {
    EXPECT_FALSE(SamePicture(a, b)) << a.x << "," << a.y << " and " << b.x << "," << b.y;
  }
}

TEST(DiversSheet, TheComboArrowPointsDownOnTheButtonFace) {
  const ColorRef black = Rgb(0, 0, 0), face = Rgb(192, 192, 192);
  const DiversCell a = DIVERS_COMBO_ARROW;
  // Rows 3..6: 7, 5, 3 and 1 black pixels, centred; the other rows face grey.
  const int widths[9] = {0, 0, 0, 7, 5, 3, 1, 0, 0};
  for (int y = 0; y < a.h; ++y) {
    for (int x = 0; x < a.w; ++x) {
      // Integer division gives the reach to each side of the middle column 3: width 5 gives half 2
      // and columns 1 to 5, width 1 gives half 0 and column 3 alone.
      const int half = widths[y] / 2;
      // The test for a width above 0 is needed because an empty row also has half 0 and would
      // otherwise expect ink at column 3.
      const bool ink = widths[y] > 0 && x >= 3 - half && x <= 3 + half;
      EXPECT_EQ(DiversPicturePixel(a.x + x, a.y + y), ink ? black : face) << x << "," << y;
    }
  }
  // Around the cell: the scroll glyphs above it and the plain sheet beside it.
  EXPECT_EQ(DiversPicturePixel(71, 140), face);
  // The arrow cell covers x 72 to 78, so 79 is the first column to its right and 71 the last one
  // to its left.
  EXPECT_EQ(DiversPicturePixel(79, 140), face);
}

TEST(DiversSheet, ScrollArrowsPointTheirWay) {
  const ColorRef black = Rgb(0, 0, 0);
  // Vertical: the up arrow's tip above its base, the down arrow's below.
  const DiversCell up = DiversScrollCell(0, DIVERS_SCROLL_FIRST_ARROW, false);
  // Offsets are from the cell's corner, with 7 as the middle of 15 pixels. The tip is at row 5 and
  // the base at row 8 reaches out to column 4; the NE check between them makes a solid block fail.
  EXPECT_EQ(DiversPicturePixel(up.x + 7, up.y + 5), black);
  EXPECT_NE(DiversPicturePixel(up.x + 4, up.y + 5), black);
  EXPECT_EQ(DiversPicturePixel(up.x + 4, up.y + 8), black);
  const DiversCell down = DiversScrollCell(0, DIVERS_SCROLL_SECOND_ARROW, false);
  // The down arrow is the mirror image: its base is at row 6 and its tip at row 9.
  EXPECT_EQ(DiversPicturePixel(down.x + 4, down.y + 6), black);
  EXPECT_EQ(DiversPicturePixel(down.x + 7, down.y + 9), black);
  EXPECT_NE(DiversPicturePixel(down.x + 4, down.y + 9), black);
  // Horizontal: left and right.
  const DiversCell left = DiversScrollCell(60, DIVERS_SCROLL_FIRST_ARROW, false);
  // For the horizontal arrows the roles of x and y are exchanged, so the left tip is at column 5
  // in the middle row 7.
  EXPECT_EQ(DiversPicturePixel(left.x + 5, left.y + 7), black);
  EXPECT_NE(DiversPicturePixel(left.x + 5, left.y + 4), black);
  const DiversCell right = DiversScrollCell(60, DIVERS_SCROLL_SECOND_ARROW, false);
  EXPECT_EQ(DiversPicturePixel(right.x + 6, right.y + 4), black);
  EXPECT_EQ(DiversPicturePixel(right.x + 9, right.y + 7), black);
}

TEST(DiversSheet, TheOnMarkIsCrossedAndTheOffMarkIsEmpty) {
  const ColorRef black = Rgb(0, 0, 0), white = Rgb(255, 255, 255);
  // Offsets 1 to 4 are the diagonal inside the one-pixel outline of a 6 x 6 mark. The on mark
  // starts at x 6, the off mark at x 0.
  for (int i = 1; i < 5; ++i) {
    EXPECT_EQ(DiversPicturePixel(6 + i, i), black);
    EXPECT_EQ(DiversPicturePixel(i, i), white);
  }
  EXPECT_EQ(DiversPicturePixel(0, 0), black);  // both are outlined
  EXPECT_EQ(DiversPicturePixel(11, 5), black);
}

// A suite of its own is required, because googletest does not allow TEST and TEST_F with different
// fixture classes under one suite name.
class DiversRegistered : public KernelFixture {};

TEST_F(DiversRegistered, TheKernelLoadsTheRegisteredSheetPixelForPixel) {
  // Registration has to come before StartView, after which the kernel's bitmap is expected to be
  // there; the next test shows the handle staying empty when the picture is missing at that point.
  ASSERT_TRUE(RegisterDiversPicture());
  StartView();
  const BitmapHandle sheet = kernel().diversBitmap;
  ASSERT_TRUE(sheet);
  const BitmapInfo info = BitmapInfoOf(sheet);
  EXPECT_EQ(info.width, DIVERS_PICTURE_WIDTH);
  EXPECT_EQ(info.height, DIVERS_PICTURE_HEIGHT);
  int mismatches = 0;
  for (int y = 0; y < info.height; ++y) {
    for (int x = 0; x < info.width; ++x) {
      // The counter sits behind the && so that it grows only for differing pixels. The first three
      // are reported one by one, the rest only through the total checked after the loops.
      if (BitmapPixel(sheet, x, y) != DiversPicturePixel(x, y) && ++mismatches <= 3) {
        ADD_FAILURE() << "pixel " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(DiversRegistered, WithoutTheSheetTheKernelHasNoPicture) {
  UnregisterResourcePicture(DIVERS_PICTURE_NAME);
  StartView();
  EXPECT_FALSE(kernel().diversBitmap);
  ASSERT_TRUE(RegisterDiversPicture());  // leave it for the other tests
}

}  // namespace
