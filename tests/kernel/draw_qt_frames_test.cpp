// A frame drawn through the Qt device context onto an image, checked pixel
// by pixel against the "frames" picture.
#if QUOLL_KERNEL_TESTS_QT
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <memory>

#include "kernel/draw_frames.h"
#include "platform/draw_bitmaps.h"
#include "platform/qt/qt_dc.h"

namespace {

// The picture pixel that lands on (x, y) of a frame around rect: corners
// 1:1, edges repeating their 10-pixel middle piece.
ColorRef ExpectedPixel(const Rect32& rect, int style, int variant, int x, int y) {
  const int b = FrameBorderWidth(style);
  const int cell = 2 * b + FRAME_PIECE;
  // Maps a position along one axis of the frame to the matching position in the picture's cell.
  // The far border is counted back from the end, so partial edge pieces do not shift it. With b =
  // 3, cell = 16 and x from 7 to 70, x 69 gives 16 - 1 = 15 and x 20 gives 3 + 10 % 10 = 3.
  auto cellCoordinate = [&](int v, int low, int high) {
    if (v < low + b) return v - low;
    if (v >= high - b) return cell - (high - v);
    return b + (v - low - b) % FRAME_PIECE;
  };
  return FramesPicturePixel(variant * cell + cellCoordinate(x, rect.left, rect.right),
                            FrameRowY(style) + cellCoordinate(y, rect.top, rect.bottom));
}

// Rebuilds the colour from its channels, because Qt's packed pixel value also carries alpha and
// has its own byte order.
ColorRef PixelAt(const QImage& image, int x, int y) {
  const QRgb p = image.pixel(x, y);
  return Rgb(qRed(p), qGreen(p), qBlue(p));
}

TEST(DrawQtFrames, AStyleOneFrameLandsPixelForPixelOnTheImage) {
  // Qt reads this variable when the application object is built, so it is set first; a value
  // already given is kept.
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::unique_ptr<QGuiApplication> app;
  // Qt allows one application object per process, so an existing one is used.
  if (QGuiApplication::instance() == nullptr) {
    // Qt keeps references to argc and argv, which must outlive the application object; hence the
    // statics.
    static int argc = 1;
    static char name[] = "kernel_tests";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QGuiApplication>(argc, argv);
  }
  ASSERT_TRUE(RegisterFramesPicture());
  const BitmapHandle frames = LoadResourceBitmap(FRAMES_PICTURE_NAME);
  ASSERT_TRUE(frames);

  const ColorRef background = Rgb(255, 0, 255);
  QImage image(80, 60, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 255));
  const Rect32 rect{7, 5, 70, 52};  // 63 x 47: edges end in partial pieces
  const int style = 1, variant = 1;
  {
    // The inner block ends the device context's life before the image is read.
    QtImageDc dc(image);
    EXPECT_EQ(DrawFrameStyleFrom(frames, &dc, &rect, style, variant), 3);
  }
  const int b = FrameBorderWidth(style);
  int mismatches = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const bool inRect = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
      const bool onFrame = inRect && (x < rect.left + b || x >= rect.right - b ||
                                      y < rect.top + b || y >= rect.bottom - b);
      // Pixels inside the ring must keep the background as well, since a frame does not fill its
      // middle.
      const ColorRef expected = onFrame ? ExpectedPixel(rect, style, variant, x, y) : background;
      if (PixelAt(image, x, y) != expected && ++mismatches <= 5) {
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << PixelAt(image, x, y)
                      << " instead of " << expected;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  DeleteBitmap(frames);
}

}  // namespace
#endif
