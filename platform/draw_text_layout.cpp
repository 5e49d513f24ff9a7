// DrawText's layout: lines, word wrap and alignment, from character widths
// alone, so that every backend (and the recorder's DT_CALCRECT) agrees.
#include <algorithm>

#include "platform/draw_dc.h"

namespace {

struct Span {
  int start;
  int length;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

class Layout {
 public:
  Layout(const char* text, const CharWidthTable& widths, std::int32_t maxWidth)
      : text_(text), widths_(widths), maxWidth_(maxWidth) {}

  std::int32_t WidthOf(char c) const {
    // The cast keeps bytes above 127 from becoming a negative index where char is signed. A tab
    // measures as one space.
    return widths_[static_cast<unsigned char>(c == '\t' ? ' ' : c)];
  }
  std::int32_t WidthOf(const Span& s) const {
    std::int32_t w = 0;
    for (int i = s.start; i < s.start + s.length; ++i) w += WidthOf(text_[i]);
    return w;
  }

  // Breaks the paragraph [p, q) at blanks so that each line fits maxWidth;
  // blanks at a break belong to no line, a word wider than maxWidth stays
  // whole.
  void Wrap(int p, int q, std::vector<Span>& out) const {
    int s = p;
    bool first = true;
    while (s < q) {
      // Only continuation lines drop their leading blanks; the first line of a paragraph keeps its
      // indent.
      if (!first) {
        while (s < q && IsBlank(text_[s])) ++s;
        if (s == q) break;
      }
      first = false;
      std::int32_t width = 0;
      int breakEnd = -1;  // end of the text before the last blank run seen
      int i = s;
      bool broke = false;
      while (i < q) {
        const char c = text_[i];
        if (IsBlank(c)) {
          // Only the first blank of a run moves breakEnd, so the whole run stays out of the line
          // before it.
          if (i > s && !IsBlank(text_[i - 1])) breakEnd = i;
          width += WidthOf(c);
          ++i;
          continue;
        }
        const std::int32_t w = WidthOf(c);
        // Blanks add to the width but never cause a break themselves. With i > s each line takes
        // at least one character, so the loop always advances. With every character 10 wide and
        // maxWidth 50, "ab cd ef" reaches width 60 at the "e" and breaks at breakEnd 5, giving "ab
        // cd" and then "ef".
        if (width + w > maxWidth_ && i > s) {
          if (breakEnd > s) {
            out.push_back({s, breakEnd - s});
            s = breakEnd;
          } else {
            while (i < q && !IsBlank(text_[i])) ++i;  // the long word stays whole
            out.push_back({s, i - s});
            s = i;
          }
          broke = true;
          break;
        }
        width += w;
        ++i;
      }
      if (!broke) {
        // The rest fits, and it keeps its trailing blanks, which count in the line's width.
        out.push_back({s, q - s});
        s = q;
      }
    }
  }

 private:
  const char* text_;
  const CharWidthTable& widths_;
  std::int32_t maxWidth_;
};

}  // namespace

// Splits the text into spans first, then measures and places each one. The x and y of a line are
// offsets from the rectangle's left and top, and its start is an index into text.
std::vector<DrawTextLine> LayoutDrawText(const char* text, int len, const DrawRect& rect,
                                         unsigned flags, const CharWidthTable& widths,
                                         std::int32_t lineHeight, std::int32_t* textWidth) {
  const int n = DcTextLength(text, len);
  const std::int32_t maxWidth = rect.Width();
  Layout layout(text, widths, maxWidth);
  std::vector<Span> spans;
  if (flags & DT_SINGLELINE) {
    // Line breaks are not looked for here, so CR and LF bytes stay in the single span and are
    // measured like other characters.
    if (n > 0) spans.push_back({0, n});
  } else {
    int p = 0;
    while (p < n) {
      int q = p;
      while (q < n && text[q] != '\r' && text[q] != '\n') ++q;
      if (flags & DT_WORDBREAK) {
        const std::size_t before = spans.size();
        layout.Wrap(p, q, spans);
        // The zero-length span keeps the paragraph's row, because y is counted from the span
        // index.
        if (spans.size() == before) spans.push_back({p, 0});  // an empty or blank paragraph
      } else {
        spans.push_back({p, q - p});
      }
      if (q >= n) break;
      // CR LF counts as one break, and so does a lone CR or LF. A break at the very end adds no
      // further line: "a\r\n" gives one span.
      q += (text[q] == '\r' && q + 1 < n && text[q + 1] == '\n') ? 2 : 1;
      p = q;
    }
  }

  std::vector<DrawTextLine> lines;
  std::int32_t widest = 0;
  const std::int32_t height = rect.Height();
  for (std::size_t k = 0; k < spans.size(); ++k) {
    DrawTextLine line;
    line.start = spans[k].start;
    line.length = spans[k].length;
    line.width = layout.WidthOf(spans[k]);
    if (flags & DT_CENTER) {
      // A line wider than the rectangle gets a negative x and sticks out on both sides: width 120
      // in 100 gives -10.
      line.x = (maxWidth - line.width) / 2;
    } else if (flags & DT_RIGHT) {
      line.x = maxWidth - line.width;
    }
    line.y = static_cast<std::int32_t>(k) * lineHeight;
    if (flags & DT_SINGLELINE) {
      if (flags & DT_VCENTER) {
        line.y = (height - lineHeight) / 2;
      } else if (flags & DT_BOTTOM) {
        line.y = height - lineHeight;
      }
    }
    widest = std::max(widest, line.width);
    lines.push_back(line);
  }
  if (textWidth) *textWidth = widest;
  return lines;
}
