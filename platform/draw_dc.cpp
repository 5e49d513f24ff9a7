/*
 * Holds the drawing state of a device context and the text work built on it. Setters change one
 * field of state_ and answer the old value so that a caller can put it back, while SaveDc and
 * RestoreDc stack copies of the whole state. Callers give logical coordinates, but the clip is
 * stored in device coordinates. Measuring and DrawText take widths from the current font engine
 * for the selected font, and DrawText hands each laid-out line to TextOut.
 */
#include "platform/draw_dc.h"

#include <cstring>

// Null text counts as length 0 even when len is positive; a negative len means the text ends at
// its zero byte.
int DcTextLength(const char* text, int len) {
  if (!text) return 0;
  if (len >= 0) return len;
  return static_cast<int>(std::strlen(text));
}

// The handle is not checked here. One that no longer names a pen shows up only in SelectedPen,
// which then falls back to a stock pen.
PenHandle Dc::SelectPen(PenHandle pen) {
  PenHandle old = state_.pen;
  state_.pen = pen;
  return old;
}
BrushHandle Dc::SelectBrush(BrushHandle brush) {
  BrushHandle old = state_.brush;
  state_.brush = brush;
  return old;
}
FontHandle Dc::SelectFont(FontHandle font) {
  FontHandle old = state_.font;
  state_.font = font;
  return old;
}
ColorRef Dc::SetTextColor(ColorRef color) {
  ColorRef old = state_.textColor;
  // Keeps the low 24 bits, the three colour channels.
  state_.textColor = color & 0xFFFFFF;
  return old;
}
ColorRef Dc::SetBkColor(ColorRef color) {
  ColorRef old = state_.bkColor;
  state_.bkColor = color & 0xFFFFFF;
  return old;
}
BkMode Dc::SetBkMode(BkMode mode) {
  BkMode old = state_.bkMode;
  state_.bkMode = mode;
  return old;
}
Rop2 Dc::SetRop2(Rop2 mode) {
  Rop2 old = state_.rop2;
  state_.rop2 = mode;
  return old;
}
StretchMode Dc::SetStretchBltMode(StretchMode mode) {
  StretchMode old = state_.stretchMode;
  state_.stretchMode = mode;
  return old;
}

// Changes later conversions only; a clip already set stays where it is on the device.
DrawPoint Dc::SetViewportOrg(std::int32_t x, std::int32_t y) {
  DrawPoint old = state_.viewportOrigin;
  state_.viewportOrigin = {x, y};
  return old;
}
DrawPoint Dc::SetWindowOrg(std::int32_t x, std::int32_t y) {
  DrawPoint old = state_.windowOrigin;
  state_.windowOrigin = {x, y};
  return old;
}

// With window origin (10, 0) and viewport origin (100, 50), logical (15, 5) becomes device (105,
// 55).
DrawPoint Dc::LogicalToDevice(DrawPoint p) const {
  return {p.x - state_.windowOrigin.x + state_.viewportOrigin.x,
          p.y - state_.windowOrigin.y + state_.viewportOrigin.y};
}
DrawRect Dc::LogicalToDevice(const DrawRect& r) const {
  const DrawPoint a = LogicalToDevice(DrawPoint{r.left, r.top});
  const DrawPoint b = LogicalToDevice(DrawPoint{r.right, r.bottom});
  return {a.x, a.y, b.x, b.y};
}
// The exact reverse: with the same origins dx is -90, so device x 105 gives 15 again.
DrawRect Dc::DeviceToLogical(const DrawRect& r) const {
  const std::int32_t dx = state_.windowOrigin.x - state_.viewportOrigin.x;
  const std::int32_t dy = state_.windowOrigin.y - state_.viewportOrigin.y;
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

void Dc::IntersectClipRect(const DrawRect& rect) {
  const DrawRect device = LogicalToDevice(rect);
  // Without a clip so far, the rectangle itself becomes the clip; otherwise the clip can only
  // shrink.
  state_.clip = state_.clipped ? IntersectRects(state_.clip, device) : device;
  // An empty result is stored as the zero rectangle with clipped still true, which means nothing
  // is visible, unlike ResetClip, which lifts the limit.
  if (state_.clip.IsEmpty()) state_.clip = DrawRect{};
  state_.clipped = true;
}
// Replaces the clip, so unlike IntersectClipRect it can also widen it.
void Dc::SetClipRect(const DrawRect& rect) {
  state_.clip = LogicalToDevice(rect);
  if (state_.clip.IsEmpty()) state_.clip = DrawRect{};
  state_.clipped = true;
}
void Dc::ResetClip() {
  state_.clipped = false;
  state_.clip = DrawRect{};
}
// Cut to the device bounds and converted back, so the answer shifts when an origin changes.
DrawRect Dc::GetClipBox() const {
  const DrawRect bounds = DeviceBounds();
  return DeviceToLogical(state_.clipped ? IntersectRects(state_.clip, bounds) : bounds);
}

int Dc::SaveDc() {
  saved_.push_back(state_);
  return static_cast<int>(saved_.size());
}
bool Dc::RestoreDc(int level) {
  const int depth = static_cast<int>(saved_.size());
  int target;  // the level to go back to (1-based)
  if (level > 0) {
    target = level;
  } else if (level < 0) {
    // Counts back from the newest: at depth 3, -1 gives level 3 and -3 gives level 1, while -4
    // gives 0 and is refused below.
    target = depth + level + 1;
  } else {
    return false;
  }
  if (target < 1 || target > depth) return false;
  state_ = saved_[static_cast<std::size_t>(target - 1)];
  // Drops the restored level as well as those above it: going back to level 2 of 3 leaves one
  // saved state.
  saved_.resize(static_cast<std::size_t>(target - 1));
  return true;
}

DrawPoint Dc::MoveTo(std::int32_t x, std::int32_t y) {
  DrawPoint old = state_.position;
  state_.position = {x, y};
  return old;
}

TextMetrics Dc::GetTextMetrics() { return CurrentFontEngine().Metrics(SelectedFont()); }

// out needs room for last - first + 1 values; the width of first goes to out[0].
bool Dc::GetCharWidths(int first, int last, std::int32_t* out) {
  if (!out || first < 0 || last > 255 || first > last) return false;
  const CharWidthTable widths = CurrentFontEngine().CharWidths(SelectedFont());
  for (int c = first; c <= last; ++c) out[c - first] = widths[static_cast<std::size_t>(c)];
  return true;
}

DrawSize Dc::GetTextExtent(const char* text, int len) {
  const FontDesc font = SelectedFont();
  FontEngine& engine = CurrentFontEngine();
  const CharWidthTable widths = engine.CharWidths(font);
  const int n = DcTextLength(text, len);
  std::int32_t width = 0;
  // Sums every byte as one line, line breaks and tabs included. The cast keeps bytes above 127
  // from becoming negative indexes.
  for (int i = 0; i < n; ++i) width += widths[static_cast<unsigned char>(text[i])];
  return DrawSize{width, engine.Metrics(font).height};
}

int Dc::DrawText(const char* text, int len, DrawRect& rect, unsigned flags) {
  const FontDesc font = SelectedFont();
  FontEngine& engine = CurrentFontEngine();
  const CharWidthTable widths = engine.CharWidths(font);
  const std::int32_t lineHeight = engine.Metrics(font).height;
  const int n = DcTextLength(text, len);
  std::int32_t textWidth = 0;
  const std::vector<DrawTextLine> lines =
      LayoutDrawText(text, n, rect, flags, widths, lineHeight, &textWidth);
  const std::int32_t lastBottom = lines.empty() ? 0 : lines.back().y + lineHeight;
  // For a single line moved down in rect, the answer is the distance from the top of rect to the
  // bottom of the text: a line at y 40 with height 16 answers 56, not 16.
  const bool placed = (flags & DT_SINGLELINE) && (flags & (DT_VCENTER | DT_BOTTOM));
  const int answer = placed ? lastBottom : static_cast<int>(lines.size()) * lineHeight;
  // Measures only: right and bottom are set from the text, left and top stay, and nothing is
  // drawn.
  if (flags & DT_CALCRECT) {
    rect.right = rect.left + textWidth;
    rect.bottom = rect.top + static_cast<std::int32_t>(lines.size()) * lineHeight;
    return answer;
  }
  const bool clip = !(flags & DT_NOCLIP);
  if (clip) {
    // Saved so that the narrowed clip can be undone after drawing; intersecting keeps a clip set
    // by the caller in force.
    SaveDc();
    IntersectClipRect(rect);
  }
  std::string line;
  for (const DrawTextLine& l : lines) {
    // Tabs are drawn as blanks.
    line.assign(text + l.start, static_cast<std::size_t>(l.length));
    // One blank for each tab keeps the length equal to l.length. The work is done on a copy, as
    // text is const.
    for (char& c : line) {
      if (c == '\t') c = ' ';
    }
    TextOut(rect.left + l.x, rect.top + l.y, line.data(), l.length);
  }
  // Takes off exactly the state pushed above, so the caller's own saved levels are untouched.
  if (clip) RestoreDc(-1);
  return answer;
}

// Falls back to the stock pen when the selected handle gives none, so drawing code gets a usable
// description. The brush and font versions below work the same way.
PenDesc Dc::SelectedPen() const {
  if (auto pen = PenOf(state_.pen)) return *pen;
  return *PenOf(StockBlackPen());
}
BrushDesc Dc::SelectedBrush() const {
  if (auto brush = BrushOf(state_.brush)) return *brush;
  return *BrushOf(StockWhiteBrush());
}
FontDesc Dc::SelectedFont() const {
  if (auto font = FontOf(state_.font)) return *font;
  return *FontOf(StockSystemFont());
}
