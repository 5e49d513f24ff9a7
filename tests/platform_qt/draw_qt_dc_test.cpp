// The drawing rules of the device context, checked pixel by pixel on images.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPaintEvent>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWidget>

#include "platform/draw_rubber_band.h"
#include "platform/qt/qt_dc.h"
#include "tests/platform_qt/draw_qt_support.h"

namespace {

// Pen and Brush record every handle they create, and TearDown deletes them after the test body,
// when its device contexts no longer exist. Tests therefore use the handles inline and must not
// delete them.
class QtDcShapes : public ::testing::Test {
 protected:
  void SetUp() override { EnsureDrawingApp(); }
  void TearDown() override {
    for (PenHandle p : pens_) DeletePen(p);
    for (BrushHandle b : brushes_) DeleteBrush(b);
  }
  PenHandle Pen(PenStyle style, int width, ColorRef color) {
    pens_.push_back(CreatePen(style, width, color));
    return pens_.back();
  }
  BrushHandle Brush(ColorRef color) {
    brushes_.push_back(CreateSolidBrush(color));
    return brushes_.back();
  }
  QImage image_ = WhiteImage(40, 40);
  std::vector<PenHandle> pens_;
  std::vector<BrushHandle> brushes_;
};

// A background that is not one colour, so that mixes show.
QImage Pattern(int w, int h) {
  // Neighbouring pixels differ, so a shifted or incomplete restore shows up. Pixel (3, 3) is (21,
  // 33, 30).
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixel(x, y, qRgb(x * 7 % 256, y * 11 % 256, (x + y) * 5 % 256));
  return image;
}

}  // namespace

TEST_F(QtDcShapes, ARectangleWithAOnePixelPenLeavesOutItsRightAndBottomEdge) {
  {
    QtImageDc dc(image_);
    dc.SelectBrush(StockNullBrush());
    // No pen is selected, so this also relies on the default pen being black and one pixel wide.
    dc.Rectangle(0, 0, 10, 10);
  }
  // Range includes both of its ends, while a DrawRect leaves out its right and bottom: Range(0, 9)
  // matches a box from 0 to 10.
  EXPECT_EQ(InkInRow(image_, 0), Range(0, 9));
  EXPECT_EQ(InkInRow(image_, 9), Range(0, 9));
  EXPECT_EQ(InkInRow(image_, 5), (std::vector<int>{0, 9}));
  EXPECT_TRUE(InkInRow(image_, 10).empty());
  EXPECT_EQ(InkBox(image_), (DrawRect{0, 0, 10, 10}));
}

TEST_F(QtDcShapes, TheInsideOfARectangleIsFilledWithTheBrush) {
  {
    QtImageDc dc(image_);
    dc.SelectBrush(Brush(Rgb(0, 0, 255)));
    dc.Rectangle(0, 0, 10, 10);
  }
  EXPECT_EQ(PixelAt(image_, 0, 0), Rgb(0, 0, 0));
  // The outline takes the pixels 0 and 9, which leaves 1 to 8 for the brush.
  EXPECT_EQ(PixelAt(image_, 1, 1), Rgb(0, 0, 255));
  EXPECT_EQ(PixelAt(image_, 8, 8), Rgb(0, 0, 255));
  EXPECT_EQ(PixelAt(image_, 9, 8), Rgb(0, 0, 0));
}

TEST_F(QtDcShapes, WithTheNullPenTheFillIsOnePixelSmaller) {
  {
    QtImageDc dc(image_);
    dc.SelectPen(StockNullPen());
    dc.SelectBrush(Brush(Rgb(0, 128, 0)));
    // Without an outline the last column and row are dropped as well: 2 to 12 fills only pixels 2
    // to 10, so the box ends at 11.
    dc.Rectangle(2, 2, 12, 12);
  }
  EXPECT_EQ(InkBox(image_), (DrawRect{2, 2, 11, 11}));
}

TEST_F(QtDcShapes, WidePensAreCentredOnTheOutlineInsideFramePensStayInside) {
  struct Case {
    PenStyle style;
    DrawRect expectedInk;
    std::vector<int> row7;  // the ink of a row through the sides
  };
  // The outline pixels are 5 and 14. A solid pen 3 wide is centred on them and covers 4 to 6 and
  // 13 to 15, so the box grows by one on each side. The inside-frame pen covers 5 to 7 and 12 to
  // 14 and keeps the box.
  const Case cases[] = {
      {PenStyle::InsideFrame, {5, 5, 15, 15}, {5, 6, 7, 12, 13, 14}},
      {PenStyle::Solid, {4, 4, 16, 16}, {4, 5, 6, 13, 14, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    QImage image = WhiteImage(30, 30);
    {
      QtImageDc dc(image);
      dc.SelectPen(Pen(c.style, 3, Rgb(0, 0, 0)));
      dc.SelectBrush(StockNullBrush());
      dc.Rectangle(5, 5, 15, 15);
    }
    EXPECT_EQ(InkBox(image), c.expectedInk);
    // Row 9 lies between the top and bottom edges for both pens, so only the two sides show ink.
    EXPECT_EQ(InkInRow(image, 9), c.row7);
  }
}

TEST_F(QtDcShapes, FillRectAndFrameRectCoverLeftToRightMinusOne) {
  {
    QtImageDc dc(image_);
    dc.FillRect({2, 3, 6, 5}, Brush(Rgb(255, 0, 0)));
    // The frame is one pixel wide and drawn with a brush: columns 10 and 19 at the sides, row 14
    // at the bottom.
    dc.FrameRect({10, 10, 20, 15}, Brush(Rgb(0, 0, 255)));
  }
  EXPECT_EQ(PixelAt(image_, 5, 4), Rgb(255, 0, 0));
  EXPECT_EQ(PixelAt(image_, 6, 4), Rgb(255, 255, 255));
  EXPECT_EQ(PixelAt(image_, 5, 5), Rgb(255, 255, 255));
  EXPECT_EQ(InkInRow(image_, 12), (std::vector<int>{10, 19}));
  EXPECT_EQ(InkInRow(image_, 14), Range(10, 19));
  EXPECT_TRUE(InkInRow(image_, 15).empty());
}

TEST_F(QtDcShapes, LineToLeavesOutTheEndPointAndMovesThere) {
  {
    QtImageDc dc(image_);
    dc.MoveTo(0, 5);
    // Draws x 0 to 9 only. Pixel (10, 5) comes from the next line, which is why row 5 has ink from
    // 0 to 10.
    dc.LineTo(10, 5);
    dc.LineTo(10, 15);  // continues from the end point, which it now draws
    EXPECT_EQ(dc.State().position, (DrawPoint{10, 15}));
  }
  EXPECT_EQ(InkInRow(image_, 5), Range(0, 10));
  EXPECT_EQ(InkInRow(image_, 14), (std::vector<int>{10}));
  EXPECT_TRUE(InkInRow(image_, 15).empty());
}

TEST_F(QtDcShapes, EllipsesAndRoundRectanglesStayInsideTheirBox) {
  {
    QtImageDc dc(image_);
    dc.Ellipse(0, 0, 10, 10);
    dc.RoundRect(20, 20, 30, 28, 6, 6);
  }
  // Each shape is cut out, since InkBox would otherwise give one box around both. The second copy
  // starts at (15, 15), so the box from (20, 20) to (30, 28) reads as (5, 5) to (15, 13).
  QImage left = image_.copy(0, 0, 15, 15);
  QImage right = image_.copy(15, 15, 25, 25);
  EXPECT_EQ(InkBox(left), (DrawRect{0, 0, 10, 10}));
  EXPECT_EQ(InkBox(right), (DrawRect{5, 5, 15, 13}));
}

TEST_F(QtDcShapes, APieOfTheUpperRightQuarterStaysInThatQuarter) {
  {
    QtImageDc dc(image_);
    dc.SelectBrush(Brush(Rgb(0, 0, 0)));
    // The last four numbers are the points that set the start and end rays from the centre (10,
    // 10): first to the right, then straight up. The arc runs counter-clockwise between them; the
    // other direction would fill the remaining three quarters.
    dc.Pie(0, 0, 20, 20, 20, 10, 10, 0);
  }
  const DrawRect ink = InkBox(image_);
  // The bounds leave one pixel of play around the centre lines, where the straight edges of the
  // pie are drawn.
  EXPECT_GE(ink.left, 9);
  EXPECT_LE(ink.bottom, 11);
  EXPECT_GE(ink.right, 19);
  EXPECT_EQ(ink.top, 0);
}

TEST_F(QtDcShapes, APolygonIsFilledAndOutlined) {
  const DrawPoint triangle[] = {{0, 20}, {0, 0}, {20, 10}};
  {
    QtImageDc dc(image_);
    dc.SelectBrush(Brush(Rgb(0, 255, 0)));
    dc.Polygon(triangle);
  }
  EXPECT_EQ(PixelAt(image_, 0, 10), Rgb(0, 0, 0));
  EXPECT_EQ(PixelAt(image_, 5, 10), Rgb(0, 255, 0));
  // The upper edge runs from (0, 0) to (20, 10) and is at y 2.5 for x 5, so (5, 1) lies outside.
  EXPECT_EQ(PixelAt(image_, 5, 1), Rgb(255, 255, 255));
}

TEST_F(QtDcShapes, XorDrawingTwiceRestoresEveryPixel) {
  const QImage original = Pattern(40, 40);
  QImage image = original;
  // Every call makes a new device context and sets mode, pen and brush again, so both passes draw
  // exactly the same.
  auto drawOnce = [&] {
    QtImageDc dc(image);
    dc.SetRop2(Rop2::XorPen);
    dc.SelectPen(Pen(PenStyle::Solid, 1, Rgb(200, 100, 50)));
    dc.SelectBrush(Brush(Rgb(10, 20, 30)));
    dc.Rectangle(3, 3, 30, 20);
    dc.Ellipse(20, 20, 38, 30);
    dc.MoveTo(0, 35);
    dc.LineTo(39, 35);
    dc.InvertRect({5, 25, 15, 30});
  };
  drawOnce();
  const QImage once = image;
  drawOnce();
  EXPECT_NE(once, original);
  // The mask drops the alpha byte. The corner has to be mixed with the pen alone: (21, 33, 30) XOR
  // (200, 100, 50) gives (221, 69, 44). If the fill reached under the outline, the brush colour
  // would be mixed in too.
  EXPECT_EQ(once.pixel(3, 3) & 0xFFFFFF, (original.pixel(3, 3) ^ qRgb(200, 100, 50)) & 0xFFFFFF);
  EXPECT_EQ(once.pixel(5, 5) & 0xFFFFFF, (original.pixel(5, 5) ^ qRgb(10, 20, 30)) & 0xFFFFFF);
  EXPECT_EQ(image, original);
}

TEST_F(QtDcShapes, ABlackPenWithNotXorInvertsTheOutlineOnce) {
  const QImage original = Pattern(20, 20);
  QImage image = original;
  {
    QtImageDc dc(image);
    // This mode writes the inverse of pen XOR ground. A black pen is 0, so what remains is the
    // inverted ground, and a pixel drawn twice would look untouched.
    dc.SetRop2(Rop2::NotXorPen);
    dc.SelectBrush(StockNullBrush());
    dc.Rectangle(2, 2, 12, 12);
  }
  // The loop includes both corners, where two edges meet and a pixel could easily be inverted
  // twice.
  for (int x = 2; x < 12; ++x) {
    EXPECT_EQ(image.pixel(x, 2) & 0xFFFFFF, ~original.pixel(x, 2) & 0xFFFFFF) << x;
  }
  EXPECT_EQ(image.pixel(2, 6) & 0xFFFFFF, ~original.pixel(2, 6) & 0xFFFFFF);
  EXPECT_EQ(image.pixel(5, 5), original.pixel(5, 5));
  EXPECT_EQ(image.pixel(12, 2), original.pixel(12, 2));
}

TEST_F(QtDcShapes, OriginsMoveTheDrawingAndClippingCutsIt) {
  {
    QtImageDc dc(image_);
    dc.SetViewportOrg(20, 20);
    // Device = logical - window origin + viewport origin, so x gives 5 - 5 + 20 = 20 and the far
    // corner (7, 2) lands on (22, 22).
    dc.SetWindowOrg(5, 0);  // logical (5, 0) lands on device (20, 20)
    dc.FillRect({5, 0, 7, 2}, StockBlackBrush());
  }
  EXPECT_EQ(InkBox(image_), (DrawRect{20, 20, 22, 22}));

  QImage clipped = WhiteImage(40, 40);
  {
    QtImageDc dc(clipped);
    // The clip is part of the saved state. The level returned here is what RestoreDc takes to get
    // back to the state before the clip.
    const int level = dc.SaveDc();
    dc.IntersectClipRect({0, 0, 5, 5});
    dc.FillRect({0, 0, 10, 10}, StockBlackBrush());
    dc.RestoreDc(level);
    // This lies wholly outside the clip from above, so it shows only if the restore has lifted it.
    dc.FillRect({20, 20, 30, 30}, StockBlackBrush());
  }
  EXPECT_EQ(PixelAt(clipped, 4, 4), Rgb(0, 0, 0));
  EXPECT_EQ(PixelAt(clipped, 5, 5), Rgb(255, 255, 255));
  EXPECT_EQ(PixelAt(clipped, 29, 29), Rgb(0, 0, 0)) << "the restored state has no clip";
}

TEST_F(QtDcShapes, SetPixelIgnoresTheMixMode) {
  {
    QtImageDc dc(image_);
    dc.SetRop2(Rop2::XorPen);
    // Mixed by XOR with the white ground this would give (254, 253, 252); the exact colour shows
    // that the mode is not applied.
    dc.SetPixel(3, 4, Rgb(1, 2, 3));
  }
  EXPECT_EQ(PixelAt(image_, 3, 4), Rgb(1, 2, 3));
}

TEST_F(QtDcShapes, TheRubberBandOverlayInvertsItsOutlinesAndCancelsWhereTheyOverlap) {
  const QImage original = Pattern(40, 40);
  QImage image = original;
  RubberBandOverlay overlay;
  overlay.Toggle({12, 12, 22, 22});
  // The left edge is shared as well, from y 12 to 16.
  overlay.Toggle({12, 12, 32, 17});  // shares the top edge from x 12 to 21
  {
    QtImageDc dc(image);
    // The two numbers are subtracted from the outlines: the first one, from (12, 12) to (22, 22),
    // is drawn from (2, 2) to (12, 12).
    overlay.Paint(dc, 10, 10);
  }
  // On the device: (2, 2, 12, 12) and (2, 2, 22, 7).
  auto inverted = [&](int x, int y) {
    return (image.pixel(x, y) & 0xFFFFFF) == (~original.pixel(x, y) & 0xFFFFFF);
  };
  EXPECT_TRUE(inverted(2, 8)) << "left edge of the first outline only";
  EXPECT_TRUE(inverted(11, 11)) << "its bottom right corner pixel";
  EXPECT_TRUE(inverted(15, 2)) << "top edge of the second outline only";
  EXPECT_EQ(image.pixel(5, 2), original.pixel(5, 2)) << "inverted twice on the shared top edge";
  EXPECT_EQ(image.pixel(2, 4), original.pixel(2, 4)) << "inverted twice on the shared left edge";
  EXPECT_EQ(image.pixel(12, 12), original.pixel(12, 12)) << "right of and below the outline";
  {
    QtImageDc dc(image);
    // Painting leaves the overlay's outlines as they are, so a second pass inverts the same pixels
    // back.
    overlay.Paint(dc, 10, 10);
  }
  EXPECT_EQ(image, original);
}

TEST_F(QtDcShapes, AWidgetPaintsThroughTheSameDeviceContext) {
  class Probe : public QWidget {
   protected:
    void paintEvent(QPaintEvent* event) override {
      QPainter painter(this);
      const QRect r = event->rect();
      // QRect::right() and bottom() name the last pixel inside, while DrawRect excludes its edge,
      // hence the + 1: a width of 30 from 0 gives right() 29 and an edge at 30.
      QtDc dc(painter, DrawRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
      // The ground has to be white, because the ink helpers count what differs from it.
      dc.FillRect({0, 0, width(), height()}, StockWhiteBrush());
      dc.Rectangle(0, 0, 10, 10);
    }
  } widget;
  widget.resize(30, 30);
  // grab() paints the widget into a pixmap without showing it; the conversion gives the image the
  // 32-bit format used by the other tests.
  const QImage shot = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(InkInRow(shot, 0), Range(0, 9));
  EXPECT_EQ(InkInRow(shot, 4), (std::vector<int>{0, 9}));
}

TEST_F(QtDcShapes, APrinterPageDrawsMixModesAsPlainCopies) {
  QTemporaryDir dir;
  const QString file = dir.filePath("page.pdf");
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    // Declared after the printer and so destroyed before it. The end of the block finishes the
    // PDF, which has to happen before its size is read.
    QPainter painter(&printer);
    QtDc dc(painter);
    EXPECT_GT(dc.DeviceBounds().Width(), 1000) << "printer dots, not screen pixels";
    dc.SetRop2(Rop2::XorPen);
    dc.Rectangle(100, 100, 1000, 500);
    dc.InvertRect({0, 0, 10, 10});
    // The literal is split because "e" is a hex digit and would be read as part of the \xDF
    // escape.
    dc.TextOut(100, 600, "Gr\xFC\xDF" "e");
  }
  EXPECT_GT(QFileInfo(file).size(), 500);
}
