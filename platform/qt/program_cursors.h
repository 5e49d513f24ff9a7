#pragma once
// The program's own cursors "cursor2" .. "cursor7", which form objects ask
// for in their mouse word: drawn with QPainter at start, no picture files.
//   cursor2  a hand pointing up (something to press)
//   cursor3  an arrow with a small tick box (a box to tick)
//   cursor4  an arrow with a question mark (help)
//   cursor5  a cross hair
//   cursor6  an arrow with a small page (something to open)
//   cursor7  a pointing hand with a white cuff (buttons, calculators, choices)
#include <QCursor>
#include <QPixmap>
#include <string_view>

// The picture of cursor n (2..7), 32 x 32 with a transparent background; a
// null pixmap for any other n.
QPixmap ProgramCursorPixmap(int n);
// The cursor of that name with its hot spot; the arrow for any name other
// than "cursor2" .. "cursor7".
QCursor ProgramCursor(std::string_view name);
