/*
 * Turns a text into positioned lines using the kernel's width tables, then measures or draws them.
 * LayoutTextWithSlot does the work in three passes: ShowText takes out the prefix marks, the
 * paragraph loop cuts the shown text into spans (through Wrapper when words may wrap), and the
 * last loop gives the spans their coordinates. MeasureTextWithSlot and DrawTextWithSlot both start
 * from that layout, so a measured height agrees with what is drawn for the same rectangle and
 * flags. Spans, lines and underline marks all index the shown text, not the caller's text.
 */
#include "kernel/draw_text_wrap.h"

#include <algorithm>
#include <cstring>

#include "kernel/kernel.h"
#include "platform/draw_dc.h"
#include "platform/draw_objects.h"
#include "platform/draw_types.h"

namespace {

struct Span {
  int start;
  int length;
};

// Holds references to the caller's width table and shown text, so both must outlive it and the
// text must not change while it is in use. Sums are 64-bit so that long texts and large widths do
// not overflow before ClampWidth narrows them.
class Wrapper {
 public:
  Wrapper(const std::uint32_t* widths, const std::vector<char>& text, std::int32_t maxWidth)
      : widths_(widths), text_(text), maxWidth_(maxWidth) {}

  // The cast keeps characters above 127 from becoming negative indexes where char is signed.
  std::int64_t WidthOf(char c) const { return widths_[static_cast<unsigned char>(c)]; }
  std::int64_t WidthOf(const Span& s) const {
    std::int64_t sum = 0;
    for (int i = s.start; i < s.start + s.length; ++i) sum += WidthOf(text_[i]);
    return sum;
  }

  // The lines of the paragraph [p, q) broken at blanks and inside words that
  // are wider than the line.
  void Wrap(int p, int q, std::vector<Span>& out) const {
    // Each round emits one line from s and moves s forward. With widths of 10 and a limit of 50,
    // "ab cd ef" gives "ab cd" and "ef": the e would reach 70, so the line ends at the blank run
    // before it.
    int s = p;
    while (s < q) {
      std::int64_t width = 0;
      int runStart = -1;  // the blank run after the last word of the line so far
      int i = s;
      int next = -1;      // where the next line starts when this one broke
      while (i < q) {
        const char c = text_[i];
        if (c == ' ') {
          // Only the first blank of a run is recorded, so the whole run is left out when the line
          // breaks here.
          if (i > s && text_[i - 1] != ' ') runStart = i;
          width += WidthOf(c);
          ++i;
          continue;
        }
        // Only a non-blank character is tested against the limit; blanks add to the width but are
        // let through.
        if (width + WidthOf(c) > maxWidth_) {
          if (runStart > s && HasWordBefore(s, runStart)) {
            out.push_back({s, runStart - s});
            i = runStart;
          } else {
            // No blank to break at: the word is broken where it stops fitting,
            // keeping at least one character on the line.
            const int end = i > s ? i : s + 1;
            out.push_back({s, end - s});
            i = end;
          }
          next = i;
          break;
        }
        width += WidthOf(c);
        ++i;
      }
      // The scan reached q without a break, so the rest is the paragraph's last line.
      if (next < 0) {
        out.push_back(TrimTrailingBlanksToFit({s, q - s}));
        return;
      }
      s = next;
      while (s < q && text_[s] == ' ') ++s;  // the blanks at a break belong to no line
    }
  }

 private:
  bool HasWordBefore(int s, int end) const {
    for (int i = s; i < end; ++i) {
      if (text_[i] != ' ') return true;
    }
    return false;
  }

  // The paragraph's last line keeps its trailing blanks only as far as they
  // fit into the width.
  Span TrimTrailingBlanksToFit(Span s) const {
    // With widths of 10 and a limit of 30, "ab" followed by three blanks measures 50 and loses two
    // of them. A word is never shortened here.
    std::int64_t width = WidthOf(s);
    while (s.length > 0 && text_[s.start + s.length - 1] == ' ' && width > maxWidth_) {
      width -= WidthOf(' ');
      --s.length;
    }
    return s;
  }

  const std::uint32_t* widths_;
  const std::vector<char>& text_;
  std::int64_t maxWidth_;
};

std::int32_t ClampWidth(std::int64_t w) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(w, INT32_MIN, INT32_MAX));
}

// The shown text: the text itself, or with prefix processing "&&" as '&' and
// a single '&' dropped, marking the next character as underlined.
void ShowText(const char* text, int n, bool prefixes, std::vector<char>* shown,
              std::vector<int>* underlined) {
  shown->clear();
  underlined->clear();
  shown->reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const char c = text[i];
    if (prefixes && c == '&') {
      // The pair is tested first, so "A&&B &Cd" shows as "A&B Cd" with index 4, the C, underlined.
      if (i + 1 < n && text[i + 1] == '&') {
        shown->push_back('&');
        ++i;
        continue;
      }
      // The index is the current size because the next character will be stored there. A mark
      // before a line break or at the end of the text is dropped without an underline.
      if (i + 1 < n && text[i + 1] != '\r' && text[i + 1] != '\n') {
        underlined->push_back(static_cast<int>(shown->size()));
      }
      continue;
    }
    shown->push_back(c);
  }
}

}  // namespace

bool LayoutTextWithSlot(int slot, const char* text, int len, const Rect32& rect, unsigned flags,
                        WrappedText* out) {
  if (out == nullptr) return false;
  *out = WrappedText{};
  if (g_kernel == nullptr || slot < 0 || slot >= FONT_SLOT_COUNT) return false;
  const std::uint32_t* widths = g_kernel->fontSlots.charWidths[slot];
  out->lineHeight = g_kernel->fontSlots.fontHeights[slot];

  int n = 0;
  // A null text counts as empty whatever len says; a given len is taken as it is, without looking
  // for a NUL.
  if (text != nullptr) n = len >= 0 ? len : static_cast<int>(std::strlen(text));
  ShowText(text, n, !(flags & DT_NOPREFIX), &out->shown, &out->underlined);
  const std::vector<char>& shown = out->shown;
  const int count = static_cast<int>(shown.size());

  const std::int64_t maxWidth = static_cast<std::int64_t>(rect.right) - rect.left;
  Wrapper wrapper(widths, shown, maxWidth);
  std::vector<Span> spans;
  if (flags & DT_SINGLELINE) {
    if (count > 0) spans.push_back({0, count});
  } else {
    int p = 0;
    while (p < count) {
      int q = p;
      while (q < count && shown[q] != '\r' && shown[q] != '\n') ++q;
      if (flags & DT_WORDBREAK) {
        const std::size_t before = spans.size();
        wrapper.Wrap(p, q, spans);
        // Wrap emits nothing for an empty range, and without this zero-length line the lines below
        // would move up by one line height.
        if (spans.size() == before) spans.push_back({p, 0});  // an empty paragraph
      } else {
        spans.push_back({p, q - p});
      }
      if (q >= count) break;
      // CR LF is stepped over as one break: in "a", CR, LF, "b" the break is at 1 and the next
      // paragraph starts at 3.
      q += (shown[q] == '\r' && q + 1 < count && shown[q + 1] == '\n') ? 2 : 1;
      p = q;
    }
  }

  const std::int64_t lineHeight = out->lineHeight;
  const std::int64_t height = static_cast<std::int64_t>(rect.bottom) - rect.top;
  const unsigned align = flags & 3;
  std::int64_t widest = 0;
  for (std::size_t k = 0; k < spans.size(); ++k) {
    const std::int64_t width = wrapper.WidthOf(spans[k]);
    std::int64_t x = rect.left;
    if (align == DT_CENTER || align == (DT_CENTER | DT_RIGHT)) {
      // A line of 35 in a width of 100 starts 32 from the left. A line wider than the rectangle
      // gets a negative offset and sticks out on both sides.
      x += (maxWidth - width) / 2;
    } else if (align == DT_RIGHT) {
      x = static_cast<std::int64_t>(rect.right) - width;
    }
    std::int64_t y = rect.top + static_cast<std::int64_t>(k) * lineHeight;
    if (flags & DT_SINGLELINE) {
      if (flags & DT_VCENTER) {
        y = rect.top + (height - lineHeight) / 2;
      } else if (flags & DT_BOTTOM) {
        y = static_cast<std::int64_t>(rect.bottom) - lineHeight;
      }
    }
    widest = std::max(widest, width);
    out->lines.push_back({spans[k].start, spans[k].length, ClampWidth(x), ClampWidth(y), ClampWidth(width)});
  }
  out->widest = ClampWidth(widest);

  const std::int64_t total = static_cast<std::int64_t>(spans.size()) * lineHeight;
  const bool placed = (flags & DT_SINGLELINE) && (flags & (DT_VCENTER | DT_BOTTOM));
  if (placed && !out->lines.empty()) {
    // With top 10, bottom 40 and a line height of 12, DT_BOTTOM puts the line at 28 and the answer
    // is 30, not 12.
    out->answer = ClampWidth(out->lines.back().y + lineHeight - rect.top);
  } else {
    out->answer = ClampWidth(total);
  }
  return true;
}

int MeasureTextWithSlot(int slot, const char* text, int len, Rect32* rect, unsigned flags) {
  if (rect == nullptr) return 0;
  WrappedText layout;
  if (!LayoutTextWithSlot(slot, text, len, *rect, flags, &layout)) return 0;
  const std::int64_t lines = static_cast<std::int64_t>(layout.lines.size());
  // Left and top stay fixed. The right edge follows the widest line, so it can move inwards or,
  // for a line that did not wrap, outwards.
  rect->right = ClampWidth(static_cast<std::int64_t>(rect->left) + layout.widest);
  rect->bottom = ClampWidth(rect->top + lines * layout.lineHeight);
  return layout.answer;
}

int DrawTextWithSlot(Dc& dc, int slot, const char* text, int len, Rect32* rect, unsigned flags) {
  if (rect == nullptr) return 0;
  if (flags & DT_CALCRECT) return MeasureTextWithSlot(slot, text, len, rect, flags);
  WrappedText layout;
  if (!LayoutTextWithSlot(slot, text, len, *rect, flags, &layout)) return 0;
  // Leaving here for an empty text comes before the clip is saved and the brush created, so
  // nothing needs undoing.
  if (layout.lines.empty()) return layout.answer;

  const DrawRect box{rect->left, rect->top, rect->right, rect->bottom};
  const bool clip = !(flags & DT_NOCLIP);
  if (clip) {
    // Paired with the RestoreDc(-1) at the end; no path between the two may return early, or the
    // clip would stay in force.
    dc.SaveDc();
    dc.IntersectClipRect(box);
  }
  // The prefix bars sit one pixel below the baseline, one pixel high.
  BrushHandle bar{};
  std::int32_t barOffset = 0;
  if (!layout.underlined.empty()) {
    bar = CreateSolidBrush(dc.State().textColor);
    // The ascent comes from the font selected in dc, which is why the slot's font must be selected
    // beforehand. With ascent 11 a line at y 40 gets its bar from 52 to 53.
    barOffset = dc.GetTextMetrics().ascent + 1;
  }
  // Runs on across the lines and never goes back, which works because lines and underline indexes
  // both ascend. Marks that fall before a line's start are skipped.
  std::size_t nextBar = 0;
  const std::uint32_t* widths = g_kernel->fontSlots.charWidths[slot];
  for (const WrappedLine& line : layout.lines) {
    const int end = line.start + line.length;
    // Lines run downwards, so the first one at or below the bottom ends the drawing; break rather
    // than return keeps the cleanup below.
    if (clip && line.y >= rect->bottom) break;
    if (line.length > 0) dc.TextOut(line.x, line.y, layout.shown.data() + line.start, line.length);
    while (nextBar < layout.underlined.size() && layout.underlined[nextBar] < line.start) ++nextBar;
    std::int64_t x = line.x;
    int at = line.start;
    for (; nextBar < layout.underlined.size() && layout.underlined[nextBar] < end; ++nextBar) {
      const int index = layout.underlined[nextBar];
      // x and at carry over from one bar to the next, so each width in the line is added once.
      for (; at < index; ++at) x += widths[static_cast<unsigned char>(layout.shown[at])];
      const std::int64_t w = widths[static_cast<unsigned char>(layout.shown[index])];
      const std::int32_t top = line.y + barOffset;
      dc.FillRect(DrawRect{ClampWidth(x), top, ClampWidth(x + w), top + 1}, bar);
    }
  }
  if (bar) DeleteBrush(bar);
  if (clip) dc.RestoreDc(-1);
  return layout.answer;
}
