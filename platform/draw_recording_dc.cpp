/*
 * Writes each drawing or state call as one line of text, so that tests can compare what was drawn
 * without any pixels. State calls are recorded and then passed to the base class, which keeps
 * selections, modes, origins and clipping; shape, text and bitmap calls leave just their line.
 * Objects are described by their properties at the time of the call, so deleting one later does
 * not change the record. Coordinates are written as passed, before origins or clipping apply.
 */
#include "platform/draw_recording_dc.h"

#include <cstdio>

namespace {

std::string Num(std::int32_t v) { return std::to_string(v); }

// Four numbers in the order given; callers also use it for x, y, width and height, and for the two
// ray points of Pie.
std::string Rect4(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  return Num(l) + " " + Num(t) + " " + Num(r) + " " + Num(b);
}

// Each point brings its own leading blank, so callers add none after the call's name, and an empty
// span adds nothing.
std::string Points(std::span<const DrawPoint> points) {
  std::string s;
  for (const DrawPoint& p : points) s += " " + Num(p.x) + "," + Num(p.y);
  return s;
}

std::string Quoted(const char* text, int len) {
  return "\"" + std::string(text ? text : "", static_cast<std::size_t>(DcTextLength(text, len))) +
         "\"";
}

// The switch has no default, so compilers can warn when a new style lacks a name; a value outside
// the enumeration comes out as "?".
const char* PenStyleName(PenStyle style) {
  switch (style) {
    case PenStyle::Solid: return "solid";
    case PenStyle::Dash: return "dash";
    case PenStyle::Dot: return "dot";
    case PenStyle::DashDot: return "dashdot";
    case PenStyle::DashDotDot: return "dashdotdot";
    case PenStyle::Null: return "null";
    case PenStyle::InsideFrame: return "insideframe";
  }
  return "?";
}

std::string Rgb3(ColorRef c) {
  return Num(RedOf(c)) + "," + Num(GreenOf(c)) + "," + Num(BlueOf(c));
}

const char* StretchModeName(StretchMode mode) {
  switch (mode) {
    case StretchMode::BlackOnWhite: return "blackonwhite";
    case StretchMode::WhiteOnBlack: return "whiteonblack";
    case StretchMode::ColorOnColor: return "coloroncolor";
    case StretchMode::Halftone: return "halftone";
  }
  return "?";
}

}  // namespace

// "none" means that the handle finds no pen, while "null" is a real pen that draws nothing. Ids
// are left out because they depend on what was created before. The stock black pen reads
// pen(solid,1,0,0,0).
std::string DescribePen(PenHandle pen) {
  auto desc = PenOf(pen);
  if (!desc) return "pen(none)";
  if (desc->style == PenStyle::Null) return "pen(null)";
  return std::string("pen(") + PenStyleName(desc->style) + "," + Num(desc->width) + "," +
         Rgb3(desc->color) + ")";
}

std::string DescribeBrush(BrushHandle brush) {
  auto desc = BrushOf(brush);
  if (!desc) return "brush(none)";
  if (desc->style == BrushStyle::Null) return "brush(null)";
  return "brush(solid," + Rgb3(desc->color) + ")";
}

// Height and weight are always written, the other parts only when set, so the stock system font
// reads font('Arial',-13,700). Character set, precision, quality, pitch and orientation are not
// shown; fonts that differ only in those look the same in a record.
std::string DescribeFont(FontHandle font) {
  auto desc = FontOf(font);
  if (!desc) return "font(none)";
  std::string s = std::string("font('") + desc->face + "'," + Num(desc->height) + "," +
                  Num(desc->weight);
  if (desc->italic) s += ",italic";
  if (desc->underline) s += ",underline";
  if (desc->strikeout) s += ",strikeout";
  if (desc->escapement != 0) s += ",esc=" + Num(desc->escapement);
  if (desc->width != 0) s += ",width=" + Num(desc->width);
  return s + ")";
}

// A named bitmap gives its name and size, an unnamed one just its size, such as bitmap(32x16). Two
// unnamed bitmaps of equal size therefore cannot be told apart in a record.
std::string DescribeBitmap(BitmapHandle bitmap) {
  auto data = BitmapDataOf(bitmap);
  if (!data) return "bitmap(none)";
  std::string size = Num(data->width) + "x" + Num(data->height);
  return "bitmap(" + (data->name.empty() ? size : data->name + " " + size) + ")";
}

std::string DescribeColor(ColorRef color) { return "rgb(" + Rgb3(color) + ")"; }

const char* Rop2Name(Rop2 mode) {
  switch (mode) {
    case Rop2::Black: return "black";
    case Rop2::NotMergePen: return "notmergepen";
    case Rop2::MaskNotPen: return "masknotpen";
    case Rop2::NotCopyPen: return "notcopypen";
    case Rop2::MaskPenNot: return "maskpennot";
    case Rop2::Not: return "not";
    case Rop2::XorPen: return "xorpen";
    case Rop2::NotMaskPen: return "notmaskpen";
    case Rop2::MaskPen: return "maskpen";
    case Rop2::NotXorPen: return "notxorpen";
    case Rop2::Nop: return "nop";
    case Rop2::MergeNotPen: return "mergenotpen";
    case Rop2::CopyPen: return "copypen";
    case Rop2::MergePenNot: return "mergepennot";
    case Rop2::MergePen: return "mergepen";
    case Rop2::White: return "white";
  }
  return "?";
}

const char* RasterOpName(RasterOp op) {
  switch (op) {
    case RasterOp::SrcCopy: return "srccopy";
    case RasterOp::SrcPaint: return "srcpaint";
    case RasterOp::SrcAnd: return "srcand";
    case RasterOp::SrcInvert: return "srcinvert";
    case RasterOp::SrcErase: return "srcerase";
    case RasterOp::NotSrcCopy: return "notsrccopy";
    case RasterOp::NotSrcErase: return "notsrcerase";
    case RasterOp::MergePaint: return "mergepaint";
    case RasterOp::DstInvert: return "dstinvert";
    case RasterOp::PatCopy: return "patcopy";
    case RasterOp::PatInvert: return "patinvert";
    case RasterOp::Blackness: return "blackness";
    case RasterOp::Whiteness: return "whiteness";
  }
  return "?";
}

// No drawing call below compares its coordinates with these bounds, so drawing outside them is
// recorded as well.
RecordingDc::RecordingDc(DrawRect bounds) : bounds_(bounds) {}

// Every line, the last one included, ends in a newline; with no calls the result is empty.
std::string RecordingDc::Text() const {
  std::string s;
  for (const std::string& line : calls_) s += line + "\n";
  return s;
}

std::vector<std::string> RecordingDc::CallsStartingWith(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& line : calls_) {
    // A line shorter than the prefix does not match and does not throw. The prefix need not be a
    // whole name: "SetBk" finds both SetBkColor and SetBkMode, while "SetBkMode " finds one of
    // them. The order of the calls is kept.
    if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
  }
  return out;
}

void RecordingDc::Record(std::string line) { calls_.push_back(std::move(line)); }

// The line is written first and the base then makes the selection and answers the previous pen.
// The qualified Dc:: call is needed, as a plain SelectPen would call this override again without
// end. The other state calls follow the same pattern.
PenHandle RecordingDc::SelectPen(PenHandle pen) {
  Record("SelectPen " + DescribePen(pen));
  return Dc::SelectPen(pen);
}
BrushHandle RecordingDc::SelectBrush(BrushHandle brush) {
  Record("SelectBrush " + DescribeBrush(brush));
  return Dc::SelectBrush(brush);
}
FontHandle RecordingDc::SelectFont(FontHandle font) {
  Record("SelectFont " + DescribeFont(font));
  return Dc::SelectFont(font);
}
ColorRef RecordingDc::SetTextColor(ColorRef color) {
  Record("SetTextColor " + DescribeColor(color));
  return Dc::SetTextColor(color);
}
ColorRef RecordingDc::SetBkColor(ColorRef color) {
  Record("SetBkColor " + DescribeColor(color));
  return Dc::SetBkColor(color);
}
BkMode RecordingDc::SetBkMode(BkMode mode) {
  // Any value other than Transparent is written as opaque.
  Record(std::string("SetBkMode ") + (mode == BkMode::Transparent ? "transparent" : "opaque"));
  return Dc::SetBkMode(mode);
}
Rop2 RecordingDc::SetRop2(Rop2 mode) {
  Record(std::string("SetRop2 ") + Rop2Name(mode));
  return Dc::SetRop2(mode);
}
StretchMode RecordingDc::SetStretchBltMode(StretchMode mode) {
  Record(std::string("SetStretchBltMode ") + StretchModeName(mode));
  return Dc::SetStretchBltMode(mode);
}
DrawPoint RecordingDc::SetViewportOrg(std::int32_t x, std::int32_t y) {
  Record("SetViewportOrg " + Num(x) + " " + Num(y));
  return Dc::SetViewportOrg(x, y);
}
DrawPoint RecordingDc::SetWindowOrg(std::int32_t x, std::int32_t y) {
  Record("SetWindowOrg " + Num(x) + " " + Num(y));
  return Dc::SetWindowOrg(x, y);
}
// The line shows the rectangle asked for, not the narrowed clipping that results from it; State()
// or GetClipBox() gives that.
void RecordingDc::IntersectClipRect(const DrawRect& r) {
  Record("IntersectClipRect " + Rect4(r.left, r.top, r.right, r.bottom));
  Dc::IntersectClipRect(r);
}
void RecordingDc::SetClipRect(const DrawRect& r) {
  Record("SetClipRect " + Rect4(r.left, r.top, r.right, r.bottom));
  Dc::SetClipRect(r);
}
void RecordingDc::ResetClip() {
  Record("ResetClip");
  Dc::ResetClip();
}
int RecordingDc::SaveDc() {
  Record("SaveDc");
  return Dc::SaveDc();
}
// The level is written as passed, so -1 and the matching positive level give different lines for
// the same effect. A level that is not saved leaves its line too, although the base then answers
// false. Lines recorded since the save stay.
bool RecordingDc::RestoreDc(int level) {
  Record("RestoreDc " + Num(level));
  return Dc::RestoreDc(level);
}

DrawPoint RecordingDc::MoveTo(std::int32_t x, std::int32_t y) {
  Record("MoveTo " + Num(x) + " " + Num(y));
  return Dc::MoveTo(x, y);
}
void RecordingDc::LineTo(std::int32_t x, std::int32_t y) {
  Record("LineTo " + Num(x) + " " + Num(y));
  // LineTo is pure in the base, so the position has to be moved here; without this the next MoveTo
  // would answer an outdated point.
  SetPosition({x, y});
}
void RecordingDc::Polyline(std::span<const DrawPoint> points) {
  Record("Polyline" + Points(points));
}
void RecordingDc::Polygon(std::span<const DrawPoint> points) {
  Record("Polygon" + Points(points));
}
// The pen and brush in use are not repeated here; they follow from the earlier Select lines and
// the state. The same holds for the other shapes drawn with the selected objects.
void RecordingDc::Rectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  Record("Rectangle " + Rect4(l, t, r, b));
}
void RecordingDc::RoundRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b,
                            std::int32_t w, std::int32_t h) {
  Record("RoundRect " + Rect4(l, t, r, b) + " " + Num(w) + " " + Num(h));
}
void RecordingDc::Ellipse(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  Record("Ellipse " + Rect4(l, t, r, b));
}
void RecordingDc::Pie(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b,
                      std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  Record("Pie " + Rect4(l, t, r, b) + " " + Rect4(x1, y1, x2, y2));
}
// The brush is written because it comes as an argument and no Select line would show it.
void RecordingDc::FillRect(const DrawRect& r, BrushHandle brush) {
  Record("FillRect " + Rect4(r.left, r.top, r.right, r.bottom) + " " + DescribeBrush(brush));
}
void RecordingDc::FrameRect(const DrawRect& r, BrushHandle brush) {
  Record("FrameRect " + Rect4(r.left, r.top, r.right, r.bottom) + " " + DescribeBrush(brush));
}
void RecordingDc::InvertRect(const DrawRect& r) {
  Record("InvertRect " + Rect4(r.left, r.top, r.right, r.bottom));
}
void RecordingDc::SetPixel(std::int32_t x, std::int32_t y, ColorRef color) {
  Record("SetPixel " + Num(x) + " " + Num(y) + " " + DescribeColor(color));
}
void RecordingDc::TextOut(std::int32_t x, std::int32_t y, const char* text, int len) {
  Record("TextOut " + Num(x) + " " + Num(y) + " " + Quoted(text, len));
}
int RecordingDc::DrawText(const char* text, int len, DrawRect& rect, unsigned flags) {
  // Room for "0x", the eight digits of a 32-bit value and the terminator, 11 characters in all.
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%x", flags);
  Record("DrawText " + Rect4(rect.left, rect.top, rect.right, rect.bottom) + " " + hex + " " +
         Quoted(text, len));
  // The caller wants the size in rect, so the base works on the rectangle itself.
  if (flags & DT_CALCRECT) return Dc::DrawText(text, len, rect, flags);
  // The caller still needs the text height, so the base lays the text out with DT_CALCRECT added,
  // which draws nothing. That flag changes the rectangle's right and bottom, hence the copy: a
  // call that draws must leave the caller's rect as it was.
  DrawRect measured = rect;
  return Dc::DrawText(text, len, measured, flags | DT_CALCRECT);
}
bool RecordingDc::BitBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                         BitmapHandle bitmap, std::int32_t srcX, std::int32_t srcY, RasterOp op) {
  Record("BitBlt " + Rect4(x, y, w, h) + " " + DescribeBitmap(bitmap) + " " + Num(srcX) + " " +
         Num(srcY) + " " + RasterOpName(op));
  // The call is recorded even when it would draw nothing; the answer tells the caller so, for a
  // null or deleted bitmap and for a width or height of 0 or less.
  return BitmapDataOf(bitmap) != nullptr && w > 0 && h > 0;
}
bool RecordingDc::StretchBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                             BitmapHandle bitmap, std::int32_t srcX, std::int32_t srcY,
                             std::int32_t srcW, std::int32_t srcH, RasterOp op) {
  Record("StretchBlt " + Rect4(x, y, w, h) + " " + DescribeBitmap(bitmap) + " " +
         Rect4(srcX, srcY, srcW, srcH) + " " + RasterOpName(op));
  // The source size must be positive as well, so a negative size on either side answers false.
  return BitmapDataOf(bitmap) != nullptr && w > 0 && h > 0 && srcW > 0 && srcH > 0;
}
void RecordingDc::PatBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                         RasterOp op) {
  // For the pattern operations the result depends on the selected brush, which shows only in an
  // earlier SelectBrush line.
  Record("PatBlt " + Rect4(x, y, w, h) + " " + RasterOpName(op));
}
