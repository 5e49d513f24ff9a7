#pragma once
// The device context over a QPainter: the view's paint event (QWidget), an
// image in memory (QImage) and a printer page (QPrinter) draw alike.
// Coordinates are the painter device's pixels (for a printer: its dots).
//
// The painter is used without antialiasing so that pixels land where the
// program's rules put them (platform/draw_dc.h). Mix modes and raster
// operations map to the painter's raster-op composition modes, which the
// raster engine (images, widgets) supports; a printer draws them as plain
// copies.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <memory>

#include "platform/draw_bitmaps.h"
#include "platform/draw_dc.h"

class QtDc : public Dc {
 public:
  // Draws with painter (not owned; it must be active for the Dc's life).
  // bounds: the device area to draw on (the paint event's rectangle for a
  // widget; the whole device when empty).
  explicit QtDc(QPainter& painter, DrawRect bounds = {});
  ~QtDc() override;

  DrawPoint SetViewportOrg(std::int32_t x, std::int32_t y) override;
  DrawPoint SetWindowOrg(std::int32_t x, std::int32_t y) override;
  void IntersectClipRect(const DrawRect& rect) override;
  void SetClipRect(const DrawRect& rect) override;
  void ResetClip() override;
  bool RestoreDc(int level) override;

  void LineTo(std::int32_t x, std::int32_t y) override;
  void Polyline(std::span<const DrawPoint> points) override;
  void Polygon(std::span<const DrawPoint> points) override;
  void Rectangle(std::int32_t left, std::int32_t top, std::int32_t right,
                 std::int32_t bottom) override;
  void RoundRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                 std::int32_t ellipseWidth, std::int32_t ellipseHeight) override;
  void Ellipse(std::int32_t left, std::int32_t top, std::int32_t right,
               std::int32_t bottom) override;
  void Pie(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
           std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  void FillRect(const DrawRect& rect, BrushHandle brush) override;
  void FrameRect(const DrawRect& rect, BrushHandle brush) override;
  void InvertRect(const DrawRect& rect) override;
  void SetPixel(std::int32_t x, std::int32_t y, ColorRef color) override;
  void TextOut(std::int32_t x, std::int32_t y, const char* text, int len = -1) override;
  bool BitBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
              BitmapHandle bitmap, std::int32_t srcX, std::int32_t srcY, RasterOp op) override;
  bool StretchBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                  BitmapHandle bitmap, std::int32_t srcX, std::int32_t srcY, std::int32_t srcW,
                  std::int32_t srcH, RasterOp op) override;
  void PatBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
              RasterOp op) override;

  DrawRect DeviceBounds() const override { return bounds_; }
  QPainter& Painter() { return painter_; }

 private:
  void ApplyTransform();
  void ApplyClip();
  // The painter's engine can mix (images and widgets can, printers cannot).
  bool RasterOpsWork() const;
  // Sets the composition mode; false when nothing is to be drawn (Rop2::Nop).
  // Without raster operations every mode becomes a plain copy.
  bool UseMode(QPainter::CompositionMode mode);
  bool UseMix();  // the mode of the selected mix (SetRop2)
  bool UseBlitMode(RasterOp op, const QRect& area);
  QPen CurrentQPen() const;
  QBrush CurrentQBrush() const;
  void FillStrip(int left, int top, int right, int bottom, const QColor& color);
  QRectF FigureBox(std::int32_t left, std::int32_t top, std::int32_t right,
                   std::int32_t bottom) const;
  void StrokeAndFill(const QPainterPath& path);

  // The image over a bitmap's pixels, made once per bitmap and kept while
  // the same bitmap is copied again (a frame is many small copies of one).
  const QImage& SourceImage(const std::shared_ptr<const BitmapData>& data);

  QPainter& painter_;
  DrawRect bounds_;
  std::shared_ptr<const BitmapData> sourceData_;
  QImage sourceImage_;
};

namespace qt_dc_detail {
struct ImagePainter {
  explicit ImagePainter(QImage& image) : painter(&image) {}
  QPainter painter;
};
}  // namespace qt_dc_detail

// A QtDc that owns its painter on an image (the image must outlive it).
// The painter ends when the Dc is destroyed.
class QtImageDc final : private qt_dc_detail::ImagePainter, public QtDc {
 public:
  explicit QtImageDc(QImage& image);
};
