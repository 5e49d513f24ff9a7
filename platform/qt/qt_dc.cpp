/*
 * Draws lines, figures, text and bitmaps through a QPainter while the base Dc keeps the drawing
 * state. The setters change the base's state first and then send the transform or clip to the
 * painter, so the two stay in step. Pens and brushes are built from the selected objects when a
 * figure is drawn. The painter keeps the last composition mode, so drawing code sets the mode it
 * needs first: the selected mix for lines and figures, plain copying for fills and text, the
 * raster operation for bitmaps.
 */
#include "platform/qt/qt_dc.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/cp1252.h"
#include "platform/qt/draw_qt_convert.h"
#include "platform/qt/qt_font_engine.h"

QtDc::QtDc(QPainter& painter, DrawRect bounds) : painter_(painter), bounds_(bounds) {
  if (bounds_.IsEmpty() && painter_.device()) {
    bounds_ = {0, 0, painter_.device()->width(), painter_.device()->height()};
  }
  // Paired with the restore() in the destructor, which gives the caller its painter back with the
  // transform, clip and hints it had.
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
  ApplyTransform();
  ApplyClip();
}

QtDc::~QtDc() { painter_.restore(); }

DrawPoint QtDc::SetViewportOrg(std::int32_t x, std::int32_t y) {
  DrawPoint old = Dc::SetViewportOrg(x, y);
  ApplyTransform();
  return old;
}
DrawPoint QtDc::SetWindowOrg(std::int32_t x, std::int32_t y) {
  DrawPoint old = Dc::SetWindowOrg(x, y);
  ApplyTransform();
  return old;
}
void QtDc::IntersectClipRect(const DrawRect& rect) {
  Dc::IntersectClipRect(rect);
  ApplyClip();
}
void QtDc::SetClipRect(const DrawRect& rect) {
  Dc::SetClipRect(rect);
  ApplyClip();
}
void QtDc::ResetClip() {
  Dc::ResetClip();
  ApplyClip();
}
bool QtDc::RestoreDc(int level) {
  // A saved level can differ in origins and clip, so both are sent again. When the base refuses
  // the level, the painter stays as it is.
  if (!Dc::RestoreDc(level)) return false;
  ApplyTransform();
  ApplyClip();
  return true;
}

void QtDc::ApplyTransform() {
  const DcState& s = State();
  // A point moves by viewport origin minus window origin: with window x 100 and viewport x 20,
  // logical x 130 lands on device x 50.
  painter_.setTransform(QTransform::fromTranslate(s.viewportOrigin.x - s.windowOrigin.x,
                                                  s.viewportOrigin.y - s.windowOrigin.y));
}

void QtDc::ApplyClip() {
  const DcState& s = State();
  if (!s.clipped) {
    painter_.setClipping(false);
    return;
  }
  // The clip is kept in device units: set it with no transform.
  const QTransform transform = painter_.transform();
  // setClipRect reads its rectangle through the current transform, so with an offset of 20 a clip
  // starting at 0 would start at 20. Once set, the clip stays put when the transform changes,
  // which is why ApplyTransform need not renew it.
  painter_.resetTransform();
  painter_.setClipRect(ToQRect(s.clip), Qt::ReplaceClip);
  painter_.setTransform(transform);
}

bool QtDc::RasterOpsWork() const {
  // A painter that is not active has no engine and counts as unable to mix.
  const QPaintEngine* engine = painter_.paintEngine();
  return engine && engine->hasFeature(QPaintEngine::RasterOpModes);
}

bool QtDc::UseMode(QPainter::CompositionMode mode) {
  // The painter still holds the previous mode in this case, so a caller that drew anyway would
  // draw with that one.
  if (mode == QPainter::CompositionMode_Destination) return false;  // draws nothing
  if (mode != QPainter::CompositionMode_SourceOver && !RasterOpsWork()) {
    mode = QPainter::CompositionMode_SourceOver;
  }
  painter_.setCompositionMode(mode);
  return true;
}

bool QtDc::UseMix() { return UseMode(CompositionForRop2(State().rop2)); }

// ---- lines and shapes -------------------------------------------------------------

QPen QtDc::CurrentQPen() const {
  const PenDesc pen = SelectedPen();
  if (pen.style == PenStyle::Null) return QPen(Qt::NoPen);
  QPen q(ToQColor(pen.color));
  q.setWidth(std::max(1, pen.width));
  switch (pen.style) {
    case PenStyle::Dash: q.setStyle(Qt::DashLine); break;
    case PenStyle::Dot: q.setStyle(Qt::DotLine); break;
    case PenStyle::DashDot: q.setStyle(Qt::DashDotLine); break;
    case PenStyle::DashDotDot: q.setStyle(Qt::DashDotDotLine); break;
    // InsideFrame ends up here too, because Qt has no such pen style; Rectangle and FigureBox keep
    // the stroke inside by choosing the geometry.
    default: q.setStyle(Qt::SolidLine); break;
  }
  // A one-pixel line leaves out its end point; wide lines have round ends.
  if (pen.width <= 1) {
    q.setCapStyle(Qt::FlatCap);
    q.setJoinStyle(Qt::MiterJoin);
  } else {
    q.setCapStyle(Qt::RoundCap);
    q.setJoinStyle(Qt::RoundJoin);
  }
  return q;
}

QBrush QtDc::CurrentQBrush() const {
  const BrushDesc brush = SelectedBrush();
  if (brush.style == BrushStyle::Null) return QBrush(Qt::NoBrush);
  // Any style other than Null is painted as a solid colour.
  return QBrush(ToQColor(brush.color));
}

void QtDc::LineTo(std::int32_t x, std::int32_t y) {
  const DrawPoint from = State().position;
  // The position moves even when nothing gets drawn (null pen, zero length, Nop mix), so the next
  // LineTo starts from the right point. The old position has to be read before this.
  SetPosition({x, y});
  const QPen pen = CurrentQPen();
  if (pen.style() == Qt::NoPen || (from.x == x && from.y == y) || !UseMix()) return;
  painter_.setPen(pen);
  painter_.drawLine(QPoint(from.x, from.y), QPoint(x, y));
}

void QtDc::Polyline(std::span<const DrawPoint> points) {
  const QPen pen = CurrentQPen();
  // Unlike LineTo, this neither reads nor moves the current position.
  if (points.size() < 2 || pen.style() == Qt::NoPen || !UseMix()) return;
  QPolygon polygon;
  for (const DrawPoint& p : points) polygon << QPoint(p.x, p.y);
  painter_.setPen(pen);
  painter_.drawPolyline(polygon);
}

void QtDc::Polygon(std::span<const DrawPoint> points) {
  if (points.size() < 2 || !UseMix()) return;
  QPolygon polygon;
  for (const DrawPoint& p : points) polygon << QPoint(p.x, p.y);
  painter_.setPen(CurrentQPen());
  painter_.setBrush(CurrentQBrush());
  // drawPolygon joins the last point to the first. With odd-even filling, an area enclosed twice
  // stays empty, such as the middle of a five-pointed star drawn in one stroke.
  painter_.drawPolygon(polygon, Qt::OddEvenFill);
}

// right and bottom are exclusive. Empty or reversed strips are dropped, so Rectangle and FrameRect
// can pass strips that have collapsed on small figures. The caller must have set the composition
// mode.
void QtDc::FillStrip(int left, int top, int right, int bottom, const QColor& color) {
  if (right > left && bottom > top) painter_.fillRect(QRect(left, top, right - left, bottom - top), color);
}

void QtDc::Rectangle(std::int32_t left, std::int32_t top, std::int32_t right,
                     std::int32_t bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (!UseMix()) return;
  const PenDesc pen = SelectedPen();
  const QBrush brush = CurrentQBrush();
  if (pen.style == PenStyle::Null) {
    // Without an outline the figure loses its last column and row: left 0 and right 10 fill
    // columns 0 to 8.
    if (brush.style() != Qt::NoBrush) FillStrip(left, top, right - 1, bottom - 1, brush.color());
    return;
  }
  const bool styled = pen.style != PenStyle::Solid && pen.style != PenStyle::InsideFrame;
  if (styled) {
    // The fill stays inside the outline, so the gaps between dashes keep the old background. For
    // left 0 and right 10 it covers columns 1 to 8, and drawRect, which strokes one pixel beyond
    // the width it is given, gets width 9 to put its lines on columns 0 and 9.
    if (brush.style() != Qt::NoBrush) FillStrip(left + 1, top + 1, right - 1, bottom - 1, brush.color());
    painter_.setPen(CurrentQPen());
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    return;
  }
  // Solid outlines as four strips that do not overlap (so that an inverting
  // mix touches each pixel once), the inside filled within them.
  const int w = std::max(1, pen.width);
  int ol = left, ot = top, orr = right, ob = bottom;
  // An inside-frame pen skips this step and grows inwards from the given edges.
  if (pen.style == PenStyle::Solid && w > 1) {
    const int before = (w - 1) / 2;  // the pen is centred on the one-pixel outline
    // With left 10, right 20 and w 3, before is 1, ol 9 and orr 21: the sides cover columns 9 to
    // 11 and 18 to 20, centred on 10 and 19. An even width puts its extra pixel to the right and
    // below.
    ol = left - before;
    ot = top - before;
    orr = right - 1 - before + w;
    ob = bottom - 1 - before + w;
  }
  const QColor color = ToQColor(pen.color);
  if (brush.style() != Qt::NoBrush) FillStrip(ol + w, ot + w, orr - w, ob - w, brush.color());
  // The top and bottom strips take the corners, and the sides fill only the rows between. The min
  // and max matter when the pen is thick for the box: with ot 0, ob 4 and w 3 the top strip takes
  // rows 0 to 2, the bottom strip row 3, and the sides vanish.
  FillStrip(ol, ot, orr, std::min(ot + w, ob), color);
  FillStrip(ol, std::max(ob - w, ot + w), orr, ob, color);
  FillStrip(ol, ot + w, std::min(ol + w, orr), ob - w, color);
  FillStrip(std::max(orr - w, ol + w), ot + w, orr, ob - w, color);
}

// The box of a closed figure for the painter: the one-pixel outline's box,
// or, for an inside-frame pen, the box that keeps the pen inside.
QRectF QtDc::FigureBox(std::int32_t left, std::int32_t top, std::int32_t right,
                       std::int32_t bottom) const {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const PenDesc pen = SelectedPen();
  if (pen.style == PenStyle::Null) return QRectF(left, top, right - left - 1, bottom - top - 1);
  if (pen.style == PenStyle::InsideFrame && pen.width > 1) {
    // Half the pen lies on either side of the path, so the path moves in by that much. For 0 to 20
    // with width 5 the inset is 2 and the box runs from 2 to 17; the stroke then covers 0 to 4 and
    // 15 to 19. Even widths need the half pixel, hence the double.
    const double inset = (pen.width - 1) / 2.0;
    return QRectF(left + inset, top + inset, right - left - 1 - 2 * inset,
                  bottom - top - 1 - 2 * inset);
  }
  return QRectF(left, top, right - left - 1, bottom - top - 1);
}

void QtDc::StrokeAndFill(const QPainterPath& path) {
  if (!UseMix()) return;
  painter_.setPen(CurrentQPen());
  painter_.setBrush(CurrentQBrush());
  painter_.drawPath(path);
}

void QtDc::RoundRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                     std::int32_t ellipseWidth, std::int32_t ellipseHeight) {
  QPainterPath path;
  // The corner sizes arrive as full ellipse diameters, while addRoundedRect takes radii.
  path.addRoundedRect(FigureBox(left, top, right, bottom), ellipseWidth / 2.0,
                      ellipseHeight / 2.0);
  StrokeAndFill(path);
}

void QtDc::Ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  if (!UseMix()) return;
  painter_.setPen(CurrentQPen());
  painter_.setBrush(CurrentQBrush());
  painter_.drawEllipse(FigureBox(left, top, right, bottom));
}

void QtDc::Pie(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
               std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  const QRectF box = FigureBox(left, top, right, bottom);
  const double cx = (left + right) / 2.0;
  const double cy = (top + bottom) / 2.0;
  // The floor of 1 keeps the divisions in angleOf finite for a box without width or height.
  const double rx = std::max(1.0, std::abs(right - left) / 2.0);
  const double ry = std::max(1.0, std::abs(bottom - top) / 2.0);
  // The ellipse's parameter angle where each ray meets it, counter-clockwise
  // from three o'clock with y growing upwards.
  auto angleOf = [&](double x, double y) {
    // Dividing by the radii turns the ellipse into a circle, which is how Qt counts arc angles. In
    // a box 200 wide and 100 high at (0, 0), the ray through (200, 0) gives atan2(1, 1), so 45
    // degrees, although it looks flatter on the screen.
    return std::atan2((cy - y) / ry, (x - cx) / rx) * 180.0 / std::numbers::pi;
  };
  const double start = angleOf(x1, y1);
  // The slice runs counter-clockwise from the first ray to the second: from 90 to -90 the
  // difference is -180, which the loop turns into 180.
  double span = angleOf(x2, y2) - start;
  while (span <= 0) span += 360.0;  // the same ray twice: the whole ellipse
  if (!UseMix()) return;
  painter_.setPen(CurrentQPen());
  painter_.setBrush(CurrentQBrush());
  // Qt takes angles in sixteenths of a degree, so 45 becomes 720.
  painter_.drawPie(box, static_cast<int>(std::lround(start * 16)),
                   static_cast<int>(std::lround(span * 16)));
}

void QtDc::FillRect(const DrawRect& rect, BrushHandle brush) {
  auto desc = BrushOf(brush);
  if (!desc || desc->style == BrushStyle::Null || rect.IsEmpty()) return;
  // The selected mix does not apply here. The mode is set because an earlier call may have left an
  // inverting one, and the answer can be ignored since SourceOver is never refused.
  UseMode(QPainter::CompositionMode_SourceOver);
  painter_.fillRect(ToQRect(rect), ToQColor(desc->color));
}

void QtDc::FrameRect(const DrawRect& r, BrushHandle brush) {
  auto desc = BrushOf(brush);
  if (!desc || desc->style == BrushStyle::Null || r.IsEmpty()) return;
  UseMode(QPainter::CompositionMode_SourceOver);
  const QColor color = ToQColor(desc->color);
  FillStrip(r.left, r.top, r.right, r.top + 1, color);
  // The size checks and the shortened sides keep a pixel from being painted twice: a rectangle one
  // row high is just its top strip.
  if (r.Height() > 1) FillStrip(r.left, r.bottom - 1, r.right, r.bottom, color);
  FillStrip(r.left, r.top + 1, r.left + 1, r.bottom - 1, color);
  if (r.Width() > 1) FillStrip(r.right - 1, r.top + 1, r.right, r.bottom - 1, color);
}

void QtDc::InvertRect(const DrawRect& rect) {
  // Falling back to a plain copy would paint a black box, so a device that cannot mix is left
  // unchanged.
  if (rect.IsEmpty() || !RasterOpsWork()) return;
  // This mode reads only the destination, so the fill colour has no effect, and inverting the same
  // area twice brings the old pixels back.
  painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
  painter_.fillRect(ToQRect(rect), Qt::black);
}

void QtDc::SetPixel(std::int32_t x, std::int32_t y, ColorRef color) {
  UseMode(QPainter::CompositionMode_SourceOver);
  painter_.fillRect(QRect(x, y, 1, 1), ToQColor(color));
}

// ---- text --------------------------------------------------------------------

void QtDc::TextOut(std::int32_t x, std::int32_t y, const char* text, int len) {
  const int n = DcTextLength(text, len);
  if (n <= 0) return;
  const FontDesc font = SelectedFont();
  // Positions and the cell come from the engine that measures for the
  // program (the Qt one in the application), so drawn text matches what was
  // measured; the glyphs always come from Qt's face.
  FontEngine& measure = CurrentFontEngine();
  const TextMetrics metrics = measure.Metrics(font);
  const CharWidthTable widths = measure.CharWidths(font);
  const QRawFont raw = TheQtFontEngine().RawFontFor(font);

  QList<quint32> glyphs;
  QList<QPointF> positions;
  std::int32_t advance = 0;
  for (int i = 0; i < n; ++i) {
    const auto code = static_cast<unsigned char>(text[i]);
    const char32_t u = Cp1252ToUnicode(code);
    // Control codes and characters without a glyph draw nothing but still add their width below,
    // so the text after them stays where it was measured.
    if (u >= 0x20 && !(u >= 0x7F && u < 0xA0) && raw.isValid()) {
      const QChar ch(static_cast<char16_t>(u));
      const QList<quint32> g = raw.glyphIndexesForString(QString(ch));
      // Glyph 0 is the font's own symbol for a missing character.
      if (!g.isEmpty() && g.front() != 0) {
        glyphs << g.front();
        // A glyph's position is on its baseline; the ascent as y makes (0, 0) the top left corner
        // of the text cell.
        positions << QPointF(advance, metrics.ascent);
      }
    }
    // Only the measured widths count, not Qt's own advances or kerning: after widths 7 and 5 the
    // third glyph sits at 12.
    advance += widths[code];
  }

  painter_.save();
  painter_.translate(x, y);
  // The angle is in tenths of a degree counter-clockwise, while rotate() turns clockwise on the
  // screen: 900 becomes -90 and the text runs upwards. It follows the translation, so the text
  // turns about (x, y) and its background turns with it.
  if (font.escapement != 0) painter_.rotate(-font.escapement / 10.0);
  UseMode(QPainter::CompositionMode_SourceOver);
  if (State().bkMode == BkMode::Opaque) {
    painter_.fillRect(QRect(0, 0, advance, metrics.height), ToQColor(State().bkColor));
  }
  if (!glyphs.isEmpty()) {
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    run.setUnderline(font.underline);
    run.setStrikeOut(font.strikeout);
    painter_.setPen(ToQColor(State().textColor));
    painter_.drawGlyphRun(QPointF(0, 0), run);
  }
  painter_.restore();
}

// ---- bitmaps -----------------------------------------------------------------------

bool QtDc::BitBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                  BitmapHandle bitmap, std::int32_t srcX, std::int32_t srcY, RasterOp op) {
  auto data = BitmapDataOf(bitmap);
  // False means no bitmap or no size. A copy that lies wholly outside the bitmap, or whose mode
  // draws nothing, still answers true.
  if (!data || w <= 0 || h <= 0) return false;
  // Cut the source part to the bitmap, moving the destination with it.
  if (srcX < 0) { x -= srcX; w += srcX; srcX = 0; }
  // With srcY -3, h 10 and y 50 this gives srcY 0, h 7 and y 53, so the remaining rows land where
  // they would have without the cut.
  if (srcY < 0) { y -= srcY; h += srcY; srcY = 0; }
  w = std::min(w, data->width - srcX);
  h = std::min(h, data->height - srcY);
  if (w <= 0 || h <= 0) return true;
  if (!UseBlitMode(op, QRect(x, y, w, h))) return true;
  painter_.drawImage(QPoint(x, y), SourceImage(data), QRect(srcX, srcY, w, h));
  return true;
}

const QImage& QtDc::SourceImage(const std::shared_ptr<const BitmapData>& data) {
  // Pointers are compared, not pixels. Holding sourceData_ keeps the pixels under sourceImage_
  // alive and also keeps a new bitmap from getting the same address and passing for the old one.
  // The returned reference shows another image after a call with another bitmap.
  if (data != sourceData_) {
    sourceData_ = data;
    sourceImage_ = ImageOf(*data);
  }
  return sourceImage_;
}

bool QtDc::StretchBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                      BitmapHandle bitmap, std::int32_t srcX, std::int32_t srcY,
                      std::int32_t srcW, std::int32_t srcH, RasterOp op) {
  auto data = BitmapDataOf(bitmap);
  if (!data || w <= 0 || h <= 0 || srcW <= 0 || srcH <= 0) return false;
  // Cut the source part to the bitmap; the destination shrinks in proportion.
  const double sx = static_cast<double>(w) / srcW;
  const double sy = static_cast<double>(h) / srcH;
  const QRectF source = QRectF(srcX, srcY, srcW, srcH) & QRectF(0, 0, data->width, data->height);
  if (source.isEmpty()) return true;
  // With srcX -2, srcW 12 and w 24 the scale is 2. On a bitmap at least 10 wide the cut source is
  // columns 0 to 9, so the target starts at x + 4 and is 20 wide.
  const QRectF target(x + (source.left() - srcX) * sx, y + (source.top() - srcY) * sy,
                      source.width() * sx, source.height() * sy);
  // The target can have fractional edges; ops without a source get the whole-pixel box around it.
  if (!UseBlitMode(op, target.toAlignedRect())) return true;
  // Smoothing is on for this copy at most and goes off again below, so that later copies keep hard
  // pixel edges.
  painter_.setRenderHint(QPainter::SmoothPixmapTransform,
                         State().stretchMode == StretchMode::Halftone);
  painter_.drawImage(target, SourceImage(data), source);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
  return true;
}

// Sets the mode for copying a bitmap with op; ops that need no source are
// done here on area (answering false: nothing left to copy).
bool QtDc::UseBlitMode(RasterOp op, const QRect& area) {
  if (const auto mode = CompositionForSourceOp(op)) return UseMode(*mode);
  // PatBlt does nothing for ops that need a source, so it must handle the very ops for which
  // CompositionForSourceOp answers nothing.
  PatBlt(area.x(), area.y(), area.width(), area.height(), op);
  return false;
}

void QtDc::PatBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, RasterOp op) {
  if (w <= 0 || h <= 0) return;
  const QRect area(x, y, w, h);
  const QBrush brush = CurrentQBrush();
  switch (op) {
    case RasterOp::PatCopy:
      if (brush.style() == Qt::NoBrush) return;
      UseMode(QPainter::CompositionMode_SourceOver);
      painter_.fillRect(area, brush.color());
      return;
    case RasterOp::PatInvert:
      // On a device that cannot mix, UseMode falls back and the plain brush colour is painted,
      // whereas DstInvert paints nothing there.
      if (brush.style() == Qt::NoBrush || !UseMode(QPainter::RasterOp_SourceXorDestination)) return;
      painter_.fillRect(area, brush.color());
      return;
    case RasterOp::DstInvert:
      InvertRect(DrawRect{x, y, x + w, y + h});
      return;
    case RasterOp::Blackness:
      UseMode(QPainter::CompositionMode_SourceOver);
      painter_.fillRect(area, Qt::black);
      return;
    case RasterOp::Whiteness:
      UseMode(QPainter::CompositionMode_SourceOver);
      painter_.fillRect(area, Qt::white);
      return;
    default:
      return;  // needs a source
  }
}

// ---- image device context ------------------------------------------------------

QtImageDc::QtImageDc(QImage& image) : qt_dc_detail::ImagePainter(image), QtDc(painter) {}
