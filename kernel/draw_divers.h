#pragma once
// The kernel's "DIVERS" picture: one sheet from which several object kinds
// cut their small pictures. Only the cells' places are fixed (the kinds
// copy from them by position); what is inside each cell is our own drawing.
//
//   cell                                   x, y          size
//   mark off / on (clock box, list marks)  0 / 6, 0      6 x 6
//   info icon: x = 28 (type & 1) + 14 p    0..42, 6      14 x 14
//   choice list, closed                    56, 6         14 x 14
//   data-exchange icon: x = 14 p           0 / 14, 20    14 x 14
//   calculator: x = 56 + 14 p              56 / 70, 20   14 x 14
//   workflow descriptor: x = 56 + 14 p     56 / 70, 34   14 x 14
//   calculator in design mode (not type 0) 42, 62        14 x 14
//   scroll bar glyphs: x = column + 15 p   0..105        15 x 15
//     rows: first arrow 76, second arrow 91, thumb 106, track 121;
//     columns: vertical 0 (type 0) and 30, horizontal 60 and 90 (type 3)
//   combo field's drop-down arrow          72, 136       7 x 9
//
// (p: 1 for the pressed look, 0 for the released one.)
#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw_types.h"

inline constexpr const char* DIVERS_PICTURE_NAME = "DIVERS";

// Size of the picture this program draws for itself: every cell fits.
inline constexpr int DIVERS_PICTURE_WIDTH = 120;
inline constexpr int DIVERS_PICTURE_HEIGHT = 145;

// One cell of the sheet: its top-left corner and size in pixels.
struct DiversCell {
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  friend constexpr bool operator==(const DiversCell&, const DiversCell&) = default;
};

inline constexpr int DIVERS_ICON = 14;         // the icons' cells
inline constexpr int DIVERS_SCROLL_GLYPH = 15;  // the scroll bar's cells
inline constexpr int DIVERS_MARK = 6;          // the small marks

// The small mark of a clock's box or a choice list's row: on = the crossed one.
constexpr DiversCell DiversMarkCell(bool on) { return {on ? 6 : 0, 0, DIVERS_MARK, DIVERS_MARK}; }

// The info button: type bit 0 chooses the picture, pressed its look.
constexpr DiversCell DiversInfoCell(int type, bool pressed) {
  return {28 * (type & 1) + (pressed ? 14 : 0), 6, DIVERS_ICON, DIVERS_ICON};
}

// The closed choice list.
inline constexpr DiversCell DIVERS_CHOICE_LIST{56, 6, DIVERS_ICON, DIVERS_ICON};

// The data-exchange icon.
constexpr DiversCell DiversDataExchangeCell(bool pressed) {
  return {pressed ? 14 : 0, 20, DIVERS_ICON, DIVERS_ICON};
}

// The calculator's icon (type 0), and the mark other types show in design mode.
constexpr DiversCell DiversCalculatorCell(bool pressed) {
  return {56 + (pressed ? 14 : 0), 20, DIVERS_ICON, DIVERS_ICON};
}
inline constexpr DiversCell DIVERS_CALCULATOR_DESIGN{42, 62, DIVERS_ICON, DIVERS_ICON};

// The workflow descriptor's icon.
constexpr DiversCell DiversWorkflowCell(bool pressed) {
  return {56 + (pressed ? 14 : 0), 34, DIVERS_ICON, DIVERS_ICON};
}

// The scroll bar's glyph columns and rows.
inline constexpr int DIVERS_SCROLL_VERTICAL = 0;        // type 0
inline constexpr int DIVERS_SCROLL_VERTICAL_ALT = 30;   // other vertical types
inline constexpr int DIVERS_SCROLL_HORIZONTAL = 60;     // horizontal types but 3
inline constexpr int DIVERS_SCROLL_HORIZONTAL_ALT = 90; // type 3
inline constexpr int DIVERS_SCROLL_FIRST_ARROW = 76;    // up or left
inline constexpr int DIVERS_SCROLL_SECOND_ARROW = 91;   // down or right
inline constexpr int DIVERS_SCROLL_THUMB = 106;         // also both arrows while the range is 0
inline constexpr int DIVERS_SCROLL_TRACK = 121;

// The glyph column of a scroll bar type (bit 1 set: horizontal).
constexpr int DiversScrollColumn(int type) {
  if ((type & 2) == 0) return type == 0 ? DIVERS_SCROLL_VERTICAL : DIVERS_SCROLL_VERTICAL_ALT;
  return type == 3 ? DIVERS_SCROLL_HORIZONTAL_ALT : DIVERS_SCROLL_HORIZONTAL;
}
constexpr DiversCell DiversScrollCell(int column, int row, bool pressed) {
  return {column + (pressed ? DIVERS_SCROLL_GLYPH : 0), row, DIVERS_SCROLL_GLYPH,
          DIVERS_SCROLL_GLYPH};
}

// The combo field's drop-down arrow.
inline constexpr DiversCell DIVERS_COMBO_ARROW{72, 136, 7, 9};

// Every cell of the sheet with a short name, for tests and tools.
struct NamedDiversCell {
  std::string name;
  DiversCell cell;
};
const std::vector<NamedDiversCell>& DiversCells();

// Colour of one pixel of the program's own "DIVERS" picture (0x00BBGGRR);
// outside the sheet, and between the cells, the button face grey.
ColorRef DiversPicturePixel(int x, int y);

// Creates the program's "DIVERS" picture and registers it under
// DIVERS_PICTURE_NAME with the drawing layer's resource pictures (a second
// call replaces it); answers false when it cannot be registered. Call it at
// start, before the kernel loads its pictures (QKernelC::InitGdi).
bool RegisterDiversPicture();
