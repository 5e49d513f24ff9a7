#pragma once
// Text written with the kernel's character-width tables (charWidths and
// fontHeights of a font slot at the current zoom) instead of asking the
// graphics system: text cut to a width, in three directions, and justified
// text. The caller selects the slot's font into dc first.
#include <cstddef>
#include <cstdint>

#include "kernel/kernel_types.h"

class Dc;

// A word buffer for MeasureWord large enough for ordinary words: 255
// characters and the end mark (longer words are still measured whole).
inline constexpr int MEASURE_WORD_SIZE = 256;

// The number of leading characters of text whose widths in slot fit into
// width: characters are added while the sum is below width, and the last one
// is dropped again when it took the sum past width (a sum equal to width fits).
int FittedLength(int slot, const char* text, std::int32_t width);

// Writes as many characters as fit into width at (x, y) (y = top of the
// cell). centre = 1 and a whole text narrower than width: x moves right by
// half the unused width (integer division).
void TextOutFitted(Dc& dc, std::int32_t x, std::int32_t y, std::int32_t width, int slot,
                   const char* text, int centre);

// The same for text running upwards (the font's escapement 900): centring
// moves y up by half the unused width.
void TextOutFittedBottomUp(Dc& dc, std::int32_t x, std::int32_t y, std::int32_t width, int slot,
                           const char* text, int centre);

// The same for text running downwards (escapement 2700): centring moves y down.
void TextOutFittedTopDown(Dc& dc, std::int32_t x, std::int32_t y, std::int32_t width, int slot,
                          const char* text, int centre);

// Copies the next word of text into word (wordSize bytes; a longer word is
// measured whole and kept cut) and answers its width in slot: characters until
// a blank (copied and counted, ends the word), a CR (consumed, not copied,
// ends the word), the end of the text, or an LF. An LF right at the start is
// consumed and answers -1 (a line end); an LF after a word is left for the
// next call, so the word before it is measured and drawn. *consumed := the
// characters taken from text.
std::int32_t MeasureWord(int slot, const char* text, char* word, std::size_t wordSize,
                         int* consumed);

// Word-wrapped, justified text in rect, line by line from its top with the
// slot's line height; the first line is always drawn, each further one while
// its bottom stays inside rect. A line ended by an LF or by the end of the
// text, and a line of one word, is left-aligned; other lines spread their
// unused width over the gaps between the words. An LF (alone or after a CR)
// ends a line; no word is lost.
void DrawTextJustified(Dc& dc, const Rect32& rect, int slot, const char* text);
