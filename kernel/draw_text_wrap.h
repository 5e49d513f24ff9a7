#pragma once
// DrawText laid out with the kernel's character-width tables: the one
// word-wrapping text writer of the object kinds (TEXT's left, centred and
// right renderers and its height fitting, ALTTEXT's alternatives). Widths
// come from charWidths[slot] and the line height from fontHeights[slot] of
// the kernel's font table, never from the device, so that a text wraps the
// same on the screen, on paper and in a test. The caller selects the slot's
// font and the text colour into dc first, as for TextOutFitted.
//
//   Rect32 inner = ...;
//   DrawTextWithSlot(dc, font, text, -1, &inner, DT_WORDBREAK | DT_NOPREFIX);
//   Rect32 fit = viewRect;                      // TEXT's CM_ACTION 4:
//   MeasureTextWithSlot(font, text, -1, &fit, (type & 3) | DT_WORDBREAK | DT_NOPREFIX);
//   viewRect.bottom = viewRect.top + (fit.bottom - fit.top);
//
// Flags (platform/draw_types.h) and what they do here:
// - Alignment (flags AND 3): 0 DT_LEFT, 1 DT_CENTER (x = left + (width -
//   line width) / 2, integer division), 2 DT_RIGHT (x = right - line width);
//   3 (both bits) aligns as DT_CENTER. Lines start at the rectangle's top,
//   one line height apart.
// - Line breaks: CR LF, a lone LF and a lone CR end a line; a break at the
//   very end of the text opens no further line; an empty line between two
//   breaks is a line. With DT_SINGLELINE the whole text is one line (CR and
//   LF are characters), placed at the top, or by DT_VCENTER at top +
//   (height - line height) / 2, or by DT_BOTTOM at bottom - line height.
// - DT_WORDBREAK (not with DT_SINGLELINE): a line also ends before the blank
//   run in front of the first word that would take it past the rectangle's
//   width; the blanks at such a break belong to no line, and the next line
//   starts at the next word. A word wider than the whole line is broken after
//   its last character that fits (at least one character per line) and goes
//   on in the next line. Blanks never force a break: those at the end of a
//   paragraph stay in its last line (they count in its width, so they move a
//   centred or right-aligned line left) as far as they fit. Only the blank
//   (32) is a break point; a tab is an ordinary character.
// - Prefixes: without DT_NOPREFIX "&&" shows one '&', a single '&' is not
//   shown and underlines the character after it (a one-pixel bar in the text
//   colour under the baseline); with DT_NOPREFIX '&' is a character.
// - DT_CALCRECT: nothing is drawn; rect->right := left + the widest line's
//   width, rect->bottom := top + lines x line height.
// - Clipping: the lines are clipped to rect unless DT_NOCLIP; lines that
//   start below the rectangle are then not drawn at all.
// - Each line is written with one TextOut at its (x, y), y the top of the
//   character cell, in the dc's current text colour and background mode.
// DT_EXPANDTABS and the other flags are ignored.
//
// The answer is the height of the text (lines x line height), or with
// DT_SINGLELINE and DT_VCENTER or DT_BOTTOM the distance from the
// rectangle's top to the bottom of the line. An empty text has no lines:
// answer 0 (with DT_CALCRECT the rectangle becomes right = left, bottom =
// top). A slot outside the table, no kernel or a null rect measure and draw
// nothing and answer 0, rect unchanged.
#include <cstdint>
#include <vector>

#include "kernel/kernel_types.h"

class Dc;

// One laid-out line: the shown text from start, length characters (indexes
// into the shown text: the text itself with DT_NOPREFIX, else the text with
// its prefix marks taken out), drawn at (x, y) in the rectangle's
// coordinates (absolute, not relative to its corner), width its width.
struct WrappedLine {
  int start = 0;
  int length = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
};

// The layout that DrawTextWithSlot draws: the shown text, its lines and the
// indexes (into shown) of the characters underlined by a prefix.
struct WrappedText {
  std::vector<char> shown;
  std::vector<WrappedLine> lines;
  std::vector<int> underlined;
  std::int32_t lineHeight = 0;
  std::int32_t widest = 0;
  int answer = 0;  // what DrawText answers (see above)
};

// Lays text (len characters; len < 0: up to its NUL) out in rect by flags.
// False for a slot outside the table or without a kernel.
bool LayoutTextWithSlot(int slot, const char* text, int len, const Rect32& rect, unsigned flags,
                        WrappedText* out);

// DrawText with DT_CALCRECT, without a device context: adjusts *rect and
// answers the text's height as described above (flags may hold DT_CALCRECT
// or not; nothing is ever drawn).
int MeasureTextWithSlot(int slot, const char* text, int len, Rect32* rect, unsigned flags);

// DrawText: writes text into *rect by flags (with DT_CALCRECT only measures,
// as MeasureTextWithSlot) and answers the text's height.
int DrawTextWithSlot(Dc& dc, int slot, const char* text, int len, Rect32* rect, unsigned flags);
