/*
 * Keeps pens, brushes and fonts in one table per kind and hands out ids into them. Creating cleans
 * up the description and adds it, looking up answers a copy, and deleting frees the slot so that
 * old ids stop matching. Stock objects go through the same tables but are marked so that they can
 * be neither deleted nor counted as live.
 */
#include "platform/draw_objects.h"

#include <cstring>

#include "platform/draw_object_table.h"

namespace {

// The table is built on first use, so a handle may be created during the static initialisation of
// another source file, whatever the order.
GdiObjectTable<PenDesc>& Pens() {
  static GdiObjectTable<PenDesc> table;
  return table;
}
GdiObjectTable<BrushDesc>& Brushes() {
  static GdiObjectTable<BrushDesc> table;
  return table;
}
GdiObjectTable<FontDesc>& Fonts() {
  static GdiObjectTable<FontDesc> table;
  return table;
}

// The whole array is cleared because FontDesc's == compares every byte of face; leftovers behind
// the terminator would make equal names differ. A name of 40 characters keeps its first 31.
void CopyFace(char (&dst)[FONT_FACE_MAX], const char* face) {
  std::memset(dst, 0, sizeof dst);
  if (!face) return;
  std::size_t n = std::strlen(face);
  if (n > FONT_FACE_MAX - 1) n = FONT_FACE_MAX - 1;
  std::memcpy(dst, face, n);
}

}  // namespace

// Each table is locked separately, so the counts are not one common snapshot while other threads
// create or delete.
GdiCounts LiveGdiObjects() {
  GdiCounts counts;
  counts.pens = Pens().Live();
  counts.brushes = Brushes().Live();
  counts.fonts = Fonts().Live();
  counts.bitmaps = LiveBitmapObjects();
  return counts;
}

// Equal arguments still make a new object each time, and each needs its own DeletePen. The mask
// keeps the three colour bytes. A full table gives the null handle.
PenHandle CreatePen(PenStyle style, int width, ColorRef color) {
  return PenHandle(Pens().Add(PenDesc{style, width < 1 ? 1 : width, color & 0xFFFFFF}));
}
std::optional<PenDesc> PenOf(PenHandle pen) { return Pens().Get(pen.id); }
// A pen in slot 0 with generation 0 has id 1; after its deletion the next pen in that slot gets
// 0x100001, so the old handle finds nothing.
bool DeletePen(PenHandle pen) { return Pens().Remove(pen.id); }

BrushHandle CreateSolidBrush(ColorRef color) {
  return BrushHandle(Brushes().Add(BrushDesc{BrushStyle::Solid, color & 0xFFFFFF}));
}
std::optional<BrushDesc> BrushOf(BrushHandle brush) { return Brushes().Get(brush.id); }
bool DeleteBrush(BrushHandle brush) { return Brushes().Remove(brush.id); }

FontDesc MakeFontDesc(int height, int width, int escapement, int orientation, int weight,
                      bool italic, bool underline, bool strikeout, int charSet, int outPrecision,
                      int clipPrecision, int quality, int pitchAndFamily, const char* face) {
  FontDesc d;
  d.height = height;
  d.width = width;
  d.escapement = escapement;
  d.orientation = orientation;
  d.weight = weight;
  d.italic = italic;
  d.underline = underline;
  d.strikeout = strikeout;
  d.charSet = charSet;
  d.outPrecision = outPrecision;
  d.clipPrecision = clipPrecision;
  d.quality = quality;
  d.pitchAndFamily = pitchAndFamily;
  CopyFace(d.face, face);
  return d;
}

FontHandle CreateFontFromDesc(const FontDesc& desc) {
  FontDesc d = desc;
  // The caller may have filled face directly, without a terminator, and later readers treat it as
  // a C string.
  d.face[FONT_FACE_MAX - 1] = '\0';
  return FontHandle(Fonts().Add(d));
}

FontHandle CreateFont(int height, int width, int escapement, int orientation, int weight,
                      int italic, int underline, int strikeout, int charSet, int outPrecision,
                      int clipPrecision, int quality, int pitchAndFamily, const char* face) {
  return CreateFontFromDesc(MakeFontDesc(height, width, escapement, orientation, weight,
                                         italic != 0, underline != 0, strikeout != 0, charSet,
                                         outPrecision, clipPrecision, quality, pitchAndFamily,
                                         face));
}
std::optional<FontDesc> FontOf(FontHandle font) { return Fonts().Get(font.id); }
bool DeleteFont(FontHandle font) { return Fonts().Remove(font.id); }

// The static handle makes the pen once, even with several threads calling; the final true marks it
// as stock, which makes Remove refuse it.
PenHandle StockBlackPen() {
  static const PenHandle pen(Pens().Add(PenDesc{PenStyle::Solid, 1, 0}, true));
  return pen;
}
PenHandle StockWhitePen() {
  static const PenHandle pen(Pens().Add(PenDesc{PenStyle::Solid, 1, Rgb(255, 255, 255)}, true));
  return pen;
}
PenHandle StockNullPen() {
  static const PenHandle pen(Pens().Add(PenDesc{PenStyle::Null, 1, 0}, true));
  return pen;
}
BrushHandle StockWhiteBrush() {
  static const BrushHandle brush(
      Brushes().Add(BrushDesc{BrushStyle::Solid, Rgb(255, 255, 255)}, true));
  return brush;
}
BrushHandle StockBlackBrush() {
  static const BrushHandle brush(Brushes().Add(BrushDesc{BrushStyle::Solid, 0}, true));
  return brush;
}
BrushHandle StockNullBrush() {
  static const BrushHandle brush(Brushes().Add(BrushDesc{BrushStyle::Null, 0}, true));
  return brush;
}
FontHandle StockSystemFont() {
  static const FontHandle font(Fonts().Add(
      MakeFontDesc(-13, 0, 0, 0, FW_BOLD, false, false, false, DEFAULT_CHARSET,
                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, "Arial"),
      true));
  return font;
}
