/*
 * Paints a sheet of small button and arrow pictures in memory and hands it out, either one pixel
 * at a time or whole to the drawing layer. DrawSheet starts from a grey Sheet and lets the Draw
 * helpers paint into it, taking each cell's place from the header, so moving a cell there moves
 * its drawing too. TheSheet does this once, on first use, and keeps the result unchanged;
 * DiversPicturePixel and RegisterDiversPicture both read that one copy. DiversCells paints
 * nothing: it lists the same places with names.
 */
#include "kernel/draw_divers.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw_bitmaps.h"

namespace {

constexpr ColorRef kBlack = Rgb(0, 0, 0);
constexpr ColorRef kDark = Rgb(128, 128, 128);
constexpr ColorRef kFace = Rgb(192, 192, 192);
constexpr ColorRef kLight = Rgb(223, 223, 223);
constexpr ColorRef kWhite = Rgb(255, 255, 255);
constexpr ColorRef kBlue = Rgb(0, 0, 160);
constexpr ColorRef kNavy = Rgb(0, 0, 128);
constexpr ColorRef kYellow = Rgb(255, 224, 0);
constexpr ColorRef kGreen = Rgb(160, 224, 160);
constexpr ColorRef kRed = Rgb(192, 0, 0);

// Cells outside the scroll bar block. DiversCells copies these first and then appends the scroll
// bar cells, whose names it puts together itself.
const NamedDiversCell kFixedCells[] = {
    {"mark off", DiversMarkCell(false)},
    {"mark on", DiversMarkCell(true)},
    {"info 0", DiversInfoCell(0, false)},
    {"info 0 pressed", DiversInfoCell(0, true)},
    {"info 1", DiversInfoCell(1, false)},
    {"info 1 pressed", DiversInfoCell(1, true)},
    {"choice list", DIVERS_CHOICE_LIST},
    {"data exchange", DiversDataExchangeCell(false)},
    {"data exchange pressed", DiversDataExchangeCell(true)},
    {"calculator", DiversCalculatorCell(false)},
    {"calculator pressed", DiversCalculatorCell(true)},
    {"workflow", DiversWorkflowCell(false)},
    {"workflow pressed", DiversWorkflowCell(true)},
    {"calculator design", DIVERS_CALCULATOR_DESIGN},
    {"combo arrow", DIVERS_COMBO_ARROW},
};

// A sheet of pixels with the few drawing steps the cells need.
class Sheet {
 public:
  // Every pixel starts as face grey, so the gaps between cells match what At answers outside the
  // sheet.
  Sheet() : pixels_(static_cast<std::size_t>(DIVERS_PICTURE_WIDTH) * DIVERS_PICTURE_HEIGHT, kFace) {}

  // Pixels lie row after row from the top: (72, 136) is index 136 * 120 + 72 = 16392.
  ColorRef At(int x, int y) const {
    if (x < 0 || y < 0 || x >= DIVERS_PICTURE_WIDTH || y >= DIVERS_PICTURE_HEIGHT) return kFace;
    return pixels_[static_cast<std::size_t>(y) * DIVERS_PICTURE_WIDTH + x];
  }
  // Clips at the edge of the sheet, not of a cell: a glyph too large for its cell would paint over
  // the neighbouring one.
  void Set(int x, int y, ColorRef c) {
    if (x < 0 || y < 0 || x >= DIVERS_PICTURE_WIDTH || y >= DIVERS_PICTURE_HEIGHT) return;
    pixels_[static_cast<std::size_t>(y) * DIVERS_PICTURE_WIDTH + x] = c;
  }
  void Fill(int x, int y, int w, int h, ColorRef c) {
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) Set(x + i, y + j, c);
    }
  }
  // A box with a one-pixel outline; the far edges are inside the size.
  void Box(int x, int y, int w, int h, ColorRef outline, ColorRef inside) {
    // The outline colour first covers the whole box and the inside is then painted over it, so the
    // order matters. A 6 x 6 box keeps a 4 x 4 inside.
    Fill(x, y, w, h, outline);
    Fill(x + 1, y + 1, w - 2, h - 2, inside);
  }
  // A button-face cell with a raised two-ring frame, or a sunken one when pressed.
  void Button(const DiversCell& cell, bool pressed) {
    Fill(cell.x, cell.y, cell.w, cell.h, kFace);
    // Light falls from the top left. Pressing swaps the two colours of each ring, which makes the
    // same frame look sunken.
    const ColorRef outerTl = pressed ? kBlack : kLight, outerBr = pressed ? kLight : kBlack;
    const ColorRef innerTl = pressed ? kDark : kWhite, innerBr = pressed ? kWhite : kDark;
    Ring(cell, 0, outerTl, outerBr);
    Ring(cell, 1, innerTl, innerBr);
  }
  // A glyph of rows of characters at (x, y): '.' leaves the pixel, the
  // other characters are colours of the palette.
  template <std::size_t N>
  void Glyph(int x, int y, const std::array<std::string_view, N>& rows, ColorRef ink,
             ColorRef second = kWhite) {
    for (std::size_t j = 0; j < N; ++j) {
      for (std::size_t i = 0; i < rows[j].size(); ++i) {
        const char ch = rows[j][i];
        if (ch == '.') continue;
        // Only 'o' takes the second colour; any other character except '.' is drawn in ink.
        Set(x + static_cast<int>(i), y + static_cast<int>(j), ch == 'o' ? second : ink);
      }
    }
  }
  // Swaps red and blue on the way out: a ColorRef has red in its low byte, the result has blue
  // there. kYellow, 0x0000E0FF as a ColorRef, becomes 0x00FFE000.
  std::vector<std::uint32_t> Pixels() const {
    std::vector<std::uint32_t> out;
    out.reserve(pixels_.size());
    for (ColorRef c : pixels_) {
      out.push_back((static_cast<std::uint32_t>(RedOf(c)) << 16) |
                    (static_cast<std::uint32_t>(GreenOf(c)) << 8) |
                    static_cast<std::uint32_t>(BlueOf(c)));
    }
    return out;
  }

 private:
  void Ring(const DiversCell& c, int ring, ColorRef topLeft, ColorRef bottomRight) {
    const int left = c.x + ring, top = c.y + ring;
    // Both edges are inclusive, hence the - 1. For a 14-pixel cell at x = 56, ring 1 runs from 57
    // to 68.
    const int right = c.x + c.w - 1 - ring, bottom = c.y + c.h - 1 - ring;
    for (int x = left; x <= right; ++x) {
      // The top right and bottom left corners belong to the bottom-right colour. The loop over y
      // follows the same rule, so the corners come out alike whichever loop runs last.
      Set(x, top, x < right ? topLeft : bottomRight);
      Set(x, bottom, bottomRight);
    }
    for (int y = top; y <= bottom; ++y) {
      Set(left, y, y < bottom ? topLeft : bottomRight);
      Set(right, y, bottomRight);
    }
  }

  std::vector<ColorRef> pixels_;
};

// The icons' glyphs, 8 x 8 inside a 14 x 14 button (at 3, 3; pressed one
// pixel further right and down).
constexpr std::array<std::string_view, 8> kInfoI = {
    "..####..", ".##oo##.", "########", "###oo###",
    "###oo###", "###oo###", ".##oo##.", "..####..",
};
// The array type fixes the number of rows but not their length; a row shorter than 8 characters
// would compile and leave its right end unpainted.
constexpr std::array<std::string_view, 8> kInfoQuestion = {
    "..####..", ".#oooo#.", "##o##o##", "####o###",
    "###o####", "########", ".##o###.", "..####..",
};
constexpr std::array<std::string_view, 8> kChoiceList = {
    "########", "#oooooo#", "#o####o#", "#oooooo#",
    "#o###oo#", "#oooooo#", "########", "..####..",
};
constexpr std::array<std::string_view, 8> kExchange = {
    "...#....", "..##....", ".#######", "..##....",
    "....##..", "#######.", "....##..", "....#...",
};
// Drawn in two colour pairs, black with green on the button and grey with white in design mode, so
// a change here shows in both.
constexpr std::array<std::string_view, 8> kCalculator = {
    "########", "#oooooo#", "########", "#o#o#o##",
    "########", "#o#o#o##", "########", "#o#o#o##",
};
constexpr std::array<std::string_view, 8> kWorkflow = {
    "###.....", "#o#.....", "###.....", ".#......",
    ".####...", "....###.", "....#o#.", "....###.",
};
// The scroll arrows, 7 x 4 (down) and 4 x 7 (right), centred in 15 x 15.
constexpr std::array<std::string_view, 4> kArrowDown = {"#######", ".#####.", "..###..", "...#..."};
constexpr std::array<std::string_view, 4> kArrowUp = {"...#...", "..###..", ".#####.", "#######"};
constexpr std::array<std::string_view, 7> kArrowRight = {"#...", "##..", "###.", "####",
                                                          "###.", "##..", "#..."};
constexpr std::array<std::string_view, 7> kArrowLeft = {"...#", "..##", ".###", "####",
                                                         ".###", "..##", "...#"};

// The glyph covers pixels 3 to 10 of the 14, or 4 to 11 when pressed. The frame takes 0, 1, 12 and
// 13, so the shifted glyph still stays clear of it.
void DrawIcon(Sheet& sheet, const DiversCell& cell, bool pressed,
              const std::array<std::string_view, 8>& glyph, ColorRef ink, ColorRef second) {
  sheet.Button(cell, pressed);
  const int shift = pressed ? 1 : 0;
  sheet.Glyph(cell.x + 3 + shift, cell.y + 3 + shift, glyph, ink, second);
}

void DrawMarks(Sheet& sheet) {
  const DiversCell off = DiversMarkCell(false), on = DiversMarkCell(true);
  sheet.Box(off.x, off.y, off.w, off.h, kBlack, kWhite);
  sheet.Box(on.x, on.y, on.w, on.h, kBlack, kWhite);
  // With a mark of 6, i runs from 1 to 4: one diagonal goes from (1, 1) to (4, 4), the other from
  // (4, 1) to (1, 4), and the outline stays whole.
  for (int i = 1; i < DIVERS_MARK - 1; ++i) {  // a cross inside the box
    sheet.Set(on.x + i, on.y + i, kBlack);
    sheet.Set(on.x + DIVERS_MARK - 1 - i, on.y + i, kBlack);
  }
}

void DrawScrollColumn(Sheet& sheet, int column, bool horizontal) {
  // The pressed cells lie 15 pixels right of the released ones, so one call fills a strip 30 wide,
  // which is the distance between columns.
  for (int pressed = 0; pressed <= 1; ++pressed) {
    const int shift = pressed;
    const DiversCell first = DiversScrollCell(column, DIVERS_SCROLL_FIRST_ARROW, pressed != 0);
    const DiversCell second = DiversScrollCell(column, DIVERS_SCROLL_SECOND_ARROW, pressed != 0);
    const DiversCell thumb = DiversScrollCell(column, DIVERS_SCROLL_THUMB, pressed != 0);
    const DiversCell track = DiversScrollCell(column, DIVERS_SCROLL_TRACK, pressed != 0);
    sheet.Button(first, pressed != 0);
    sheet.Button(second, pressed != 0);
    if (horizontal) {
      // A 4-pixel arrow cannot sit exactly in the middle of 15. The left arrow covers 5 to 8 and
      // the right one 6 to 9, so each leans one pixel towards its tip; up and down do the same
      // vertically.
      sheet.Glyph(first.x + 5 + shift, first.y + 4 + shift, kArrowLeft, kBlack);
      sheet.Glyph(second.x + 6 + shift, second.y + 4 + shift, kArrowRight, kBlack);
    } else {
      sheet.Glyph(first.x + 4 + shift, first.y + 5 + shift, kArrowUp, kBlack);
      sheet.Glyph(second.x + 4 + shift, second.y + 6 + shift, kArrowDown, kBlack);
    }
    sheet.Button(thumb, pressed != 0);
    // The track: a fine checker of white and face grey, darker while pressed.
    for (int y = 0; y < track.h; ++y) {
      for (int x = 0; x < track.w; ++x) {
        // Counted from the cell's own corner, so the pattern starts with the white or dark pixel
        // wherever the cell lies.
        const bool even = ((x + y) & 1) == 0;
        sheet.Set(track.x + x, track.y + y, even ? (pressed ? kDark : kWhite) : kFace);
      }
    }
  }
}

// No button frame here: the arrow is as wide as the cell. The cell starts at row 136, just below
// the track cells (121 to 135), and ends on the last row of the sheet.
void DrawComboArrow(Sheet& sheet) {
  const DiversCell c = DIVERS_COMBO_ARROW;
  sheet.Fill(c.x, c.y, c.w, c.h, kFace);
  sheet.Glyph(c.x, c.y + 3, kArrowDown, kBlack);  // 7 x 4, rows 3..6 of the 9
}

// The cells do not overlap and each helper paints its own background, so these calls may run in
// any order.
Sheet DrawSheet() {
  Sheet sheet;
  DrawMarks(sheet);
  for (int pressed = 0; pressed <= 1; ++pressed) {
    const bool p = pressed != 0;
    DrawIcon(sheet, DiversInfoCell(0, p), p, kInfoI, kBlue, kWhite);
    DrawIcon(sheet, DiversInfoCell(1, p), p, kInfoQuestion, kNavy, kYellow);
    DrawIcon(sheet, DiversDataExchangeCell(p), p, kExchange, kRed, kWhite);
    DrawIcon(sheet, DiversCalculatorCell(p), p, kCalculator, kBlack, kGreen);
    DrawIcon(sheet, DiversWorkflowCell(p), p, kWorkflow, kNavy, kYellow);
  }
  // The choice list has a single look, so it stays outside the pressed loop.
  DrawIcon(sheet, DIVERS_CHOICE_LIST, false, kChoiceList, kBlack, kWhite);
  // The design-mode mark: the calculator drawn grey on a flat white cell.
  const DiversCell design = DIVERS_CALCULATOR_DESIGN;
  // A flat box instead of Button, and a glyph that never shifts, since this cell has no pressed
  // look.
  sheet.Box(design.x, design.y, design.w, design.h, kDark, kWhite);
  sheet.Glyph(design.x + 3, design.y + 3, kCalculator, kDark, kWhite);
  DrawScrollColumn(sheet, DIVERS_SCROLL_VERTICAL, false);
  DrawScrollColumn(sheet, DIVERS_SCROLL_VERTICAL_ALT, false);
  DrawScrollColumn(sheet, DIVERS_SCROLL_HORIZONTAL, true);
  DrawScrollColumn(sheet, DIVERS_SCROLL_HORIZONTAL_ALT, true);
  DrawComboArrow(sheet);
  return sheet;
}

// The language runs the initialiser of a local static once, even when threads race for it, and the
// const sheet can then be read without a lock.
const Sheet& TheSheet() {
  static const Sheet sheet = DrawSheet();
  return sheet;
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid. It holds
// 15 fixed cells and 4 columns x 4 rows x 2 looks = 32 scroll bar cells, 47 in all.
const std::vector<NamedDiversCell>& DiversCells() {
  static const std::vector<NamedDiversCell> cells = [] {
    std::vector<NamedDiversCell> all(std::begin(kFixedCells), std::end(kFixedCells));
    const struct {
      const char* name;
      int column;
    } columns[] = {{"vertical", DIVERS_SCROLL_VERTICAL},
                   {"vertical alt", DIVERS_SCROLL_VERTICAL_ALT},
                   {"horizontal", DIVERS_SCROLL_HORIZONTAL},
                   {"horizontal alt", DIVERS_SCROLL_HORIZONTAL_ALT}};
    // Like column above, row is a pixel position and not an index: it becomes the cell's y.
    const struct {
      const char* name;
      int row;
    } rows[] = {{"first arrow", DIVERS_SCROLL_FIRST_ARROW},
                {"second arrow", DIVERS_SCROLL_SECOND_ARROW},
                {"thumb", DIVERS_SCROLL_THUMB},
                {"track", DIVERS_SCROLL_TRACK}};
    for (const auto& column : columns) {
      for (const auto& row : rows) {
        for (int pressed = 0; pressed <= 1; ++pressed) {
          // For example "scroll horizontal alt thumb pressed" is the cell at x = 90 + 15 = 105, y
          // = 106.
          all.push_back({std::string("scroll ") + column.name + " " + row.name +
                             (pressed != 0 ? " pressed" : ""),
                         DiversScrollCell(column.column, row.row, pressed != 0)});
        }
      }
    }
    return all;
  }();
  return cells;
}

ColorRef DiversPicturePixel(int x, int y) { return TheSheet().At(x, y); }

// The pixels are a fresh copy of 120 x 145 = 17400 values, in step with the width and height
// passed along. The sheet itself stays, so DiversPicturePixel answers the same before and after.
bool RegisterDiversPicture() {
  const std::vector<std::uint32_t> pixels = TheSheet().Pixels();
  return RegisterResourcePicture(DIVERS_PICTURE_NAME, DIVERS_PICTURE_WIDTH, DIVERS_PICTURE_HEIGHT,
                                 pixels);
}
