/*
 * Measures and draws text from the character widths the kernel holds for a font slot, so the Dc is
 * never asked for an extent. Fit finds how many characters go into a width; FittedLength returns
 * that count, and the three TextOutFitted variants draw it through WriteFitted, differing only in
 * the coordinate that centring moves. DrawTextJustified takes its words from MeasureWord, gathers
 * them into a line, and draws the line once its spacing is known.
 */
#include "kernel/text_fit.h"

#include <vector>

#include "kernel/kernel.h"
#include "platform/draw_dc.h"

namespace {

// The width table of a slot, or null for a slot outside the table or
// without a kernel (nothing is then measured or drawn).
const std::uint32_t* SlotWidths(int slot) {
  if (g_kernel == nullptr || slot < 0 || slot >= FONT_SLOT_COUNT) return nullptr;
  return g_kernel->fontSlots.charWidths[slot];
}

std::int32_t CharWidth(const std::uint32_t* widths, char c) {
  // Without the cast, characters from 0x80 up would index before the table wherever char is
  // signed.
  return static_cast<std::int32_t>(widths[static_cast<unsigned char>(c)]);
}

// Number of characters that fit into width and their width in *used.
int Fit(const std::uint32_t* widths, const char* text, std::int32_t width, std::int32_t* used) {
  // The loop may take one character too many, which is then taken back. Three characters of width
  // 10 in a width of 25 run up to 30, so the result is count 2 and *used 20; in a width of 30 all
  // three stay.
  std::int64_t sum = 0;
  int count = 0;
  while (text[count] != '\0' && sum < width) sum += CharWidth(widths, text[count++]);
  if (sum > width) sum -= CharWidth(widths, text[--count]);
  *used = static_cast<std::int32_t>(sum);
  return count;
}

// Picks the coordinate that centring shifts; turning the glyphs is left to the font selected in
// dc.
enum class Direction { Right, Up, Down };

void WriteFitted(Dc& dc, std::int32_t x, std::int32_t y, std::int32_t width, int slot,
                 const char* text, int centre, Direction direction) {
  const std::uint32_t* widths = SlotWidths(slot);
  if (widths == nullptr || text == nullptr) return;
  std::int32_t used = 0;
  const int count = Fit(widths, text, width, &used);
  // text[count] is the end mark only when the whole text fitted, so a cut text keeps its start
  // position. A text of 60 in a width of 100 moves by 20.
  if (centre == 1 && text[count] == '\0' && used < width) {
    const std::int32_t shift = (width - used) / 2;
    switch (direction) {
      case Direction::Right: x += shift; break;
      case Direction::Up: y -= shift; break;
      case Direction::Down: y += shift; break;
    }
  }
  if (count > 0) dc.TextOut(x, y, text, count);
}

}  // namespace

int FittedLength(int slot, const char* text, std::int32_t width) {
  const std::uint32_t* widths = SlotWidths(slot);
  if (widths == nullptr || text == nullptr) return 0;
  std::int32_t used = 0;
  return Fit(widths, text, width, &used);
}

void TextOutFitted(Dc& dc, std::int32_t x, std::int32_t y, std::int32_t width, int slot,
                   const char* text, int centre) {
  WriteFitted(dc, x, y, width, slot, text, centre, Direction::Right);
}

void TextOutFittedBottomUp(Dc& dc, std::int32_t x, std::int32_t y, std::int32_t width, int slot,
                           const char* text, int centre) {
  WriteFitted(dc, x, y, width, slot, text, centre, Direction::Up);
}

void TextOutFittedTopDown(Dc& dc, std::int32_t x, std::int32_t y, std::int32_t width, int slot,
                          const char* text, int centre) {
  WriteFitted(dc, x, y, width, slot, text, centre, Direction::Down);
}

std::int32_t MeasureWord(int slot, const char* text, char* word, std::size_t wordSize,
                         int* consumed) {
  const std::uint32_t* widths = SlotWidths(slot);
  // kept counts what is stored in word and taken what is consumed from text. They part when the
  // word is cut or a CR ends it, so *consumed is right even with a short or null buffer.
  std::size_t kept = 0;
  int taken = 0;
  std::int32_t width = 0;
  if (text != nullptr && text[0] == '\n') {
    taken = 1;
    // A width of 0 could not mark the line end, since a lone CR also measures 0.
    width = -1;
  } else if (text != nullptr) {
    while (text[taken] != '\0' && text[taken] != '\n') {
      const char c = text[taken++];
      if (c == '\r') break;
      if (word != nullptr && kept + 1 < wordSize) word[kept++] = c;
      if (widths != nullptr) width += CharWidth(widths, c);
      if (c == ' ') break;
    }
  }
  if (word != nullptr && wordSize > 0) word[kept] = '\0';
  if (consumed != nullptr) *consumed = taken;
  return width;
}

void DrawTextJustified(Dc& dc, const Rect32& rect, int slot, const char* text) {
  // This also guards the next line, which uses g_kernel and slot unchecked.
  if (SlotWidths(slot) == nullptr || text == nullptr) return;
  const std::int32_t lineHeight = g_kernel->fontSlots.fontHeights[slot];
  const std::int32_t width = rect.right - rect.left;

  // A word points into text instead of holding a copy, so it can be put back by setting p to its
  // start.
  struct Word {
    const char* start;
    int length;  // characters drawn (a CR that ended the word is not one)
    std::int32_t width;
  };
  std::vector<Word> line;
  char scratch[MEASURE_WORD_SIZE];
  const char* p = text;
  std::int32_t y = rect.top;
  for (bool first = true;; first = false) {
    if (!first && y + lineHeight > rect.bottom) return;
    line.clear();
    std::int32_t sum = 0;
    bool leftAligned = false;  // ended by a line end or the end of the text
    while (true) {
      if (*p == '\0') {
        leftAligned = true;
        break;
      }
      int consumed = 0;
      const std::int32_t w = MeasureWord(slot, p, scratch, sizeof scratch, &consumed);
      if (w < 0) {  // an LF: the line ends here
        p += consumed;
        leftAligned = true;
        break;
      }
      int length = consumed;
      // consumed is at least 1 here because *p is not the end mark. A lone CR leaves length 0 and
      // adds no word.
      if (p[consumed - 1] == '\r') --length;
      if (length > 0) {
        line.push_back({p, length, w});
        sum += w;
      }
      p += consumed;
      if (sum >= width) {
        // With words of 40, 30 and 50 in a width of 100 the sum reaches 120, so the third goes
        // back and 70 remains. A single word too wide for the line must stay, or p would never
        // advance.
        if (line.size() > 1) {  // the word that did not fit opens the next line
          p = line.back().start;
          sum -= line.back().width;
          line.pop_back();
        }
        break;
      }
    }
    // Reached when no text is left for this line. An empty line in the middle of the text passes
    // this test, draws nothing and still moves y down.
    if (line.empty() && *p == '\0' && leftAligned) return;

    const int gaps = static_cast<int>(line.size()) - 1;
    std::int32_t spread = 0, remainder = 0;
    // The division leaves a remainder that goes out one unit at a time to the first gaps: 10 units
    // over 3 gaps become 4, 3 and 3, so the last word ends exactly at the right edge.
    if (!leftAligned && gaps > 0) {
      spread = (width - sum) / gaps;
      remainder = (width - sum) % gaps;
    }
    std::int32_t x = rect.left;
    for (int i = 0; i < static_cast<int>(line.size()); ++i) {
      dc.TextOut(x, y, line[i].start, line[i].length);
      x += line[i].width + spread + (i < remainder ? 1 : 0);
    }
    y += lineHeight;
    if (*p == '\0' && leftAligned && !line.empty()) {
      // The text ended on this line; an LF just before the end still leaves
      // nothing to draw below it.
      return;
    }
  }
}
