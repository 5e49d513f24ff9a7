// Bitmap copies of the Qt backend, checked by pixel.
#include <gtest/gtest.h>

#include "platform/draw_bitmaps.h"
#include "platform/qt/qt_dc.h"
#include "tests/platform_qt/draw_qt_support.h"

namespace {

// Gives each of the 16 sheet pixels its own colour, so a wrong offset shows at once: (2, 1) is
// (120, 60, 100). With x and y up to 3 no channel passes 180, so no sheet pixel is white and every
// copied one counts as ink.
ColorRef SheetColor(int x, int y) { return Rgb(x * 60, y * 60, 100); }

class QtBitmaps : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureDrawingApp();
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        const ColorRef c = SheetColor(x, y);
        // The bitmap takes its pixels as 0xRRGGBB, row by row from the top, so the colour is taken
        // apart and packed anew.
        pixels.push_back((static_cast<std::uint32_t>(RedOf(c)) << 16) |
                         (static_cast<std::uint32_t>(GreenOf(c)) << 8) | BlueOf(c));
      }
    sheet_ = CreateBitmapFromPixels(4, 4, pixels);
  }
  void TearDown() override { DeleteBitmap(sheet_); }
  BitmapHandle sheet_;
  QImage image_ = WhiteImage(30, 30);
};

}  // namespace

TEST_F(QtBitmaps, BitBltCopiesAPartOfTheSheet) {
  {
    // The device context lives in a block of its own, so that drawing has ended before the image
    // is read.
    QtImageDc dc(image_);
    EXPECT_TRUE(dc.BitBlt(10, 10, 2, 2, sheet_, 1, 1, RasterOp::SrcCopy));
  }
  EXPECT_EQ(PixelAt(image_, 10, 10), SheetColor(1, 1));
  EXPECT_EQ(PixelAt(image_, 11, 10), SheetColor(2, 1));
  EXPECT_EQ(PixelAt(image_, 11, 11), SheetColor(2, 2));
  // The right and bottom of the box are exclusive: two pixels from 10 on end at 12.
  EXPECT_EQ(InkBox(image_), (DrawRect{10, 10, 12, 12}));
}

TEST_F(QtBitmaps, ASourcePartRunningPastTheSheetIsCut) {
  {
    QtImageDc dc(image_);
    // From (2, 2) only 2 by 2 pixels of the sheet are left, so the other pixels of the 10 by 10
    // target stay white.
    dc.BitBlt(0, 0, 10, 10, sheet_, 2, 2, RasterOp::SrcCopy);
    // The missing column and row are skipped, not closed up: sheet pixel (0, 0) lands on (21, 21)
    // and (20, 20) stays white.
    dc.BitBlt(20, 20, 3, 3, sheet_, -1, -1, RasterOp::SrcCopy);  // starts left of the sheet
  }
  EXPECT_EQ(InkBox(image_.copy(0, 0, 15, 15)), (DrawRect{0, 0, 2, 2}));
  EXPECT_EQ(PixelAt(image_, 1, 1), SheetColor(3, 3));
  EXPECT_EQ(PixelAt(image_, 20, 20), Rgb(255, 255, 255));
  EXPECT_EQ(PixelAt(image_, 21, 21), SheetColor(0, 0));
}

TEST_F(QtBitmaps, StretchBltScalesThePartByWholePixels) {
  {
    QtImageDc dc(image_);
    dc.SetStretchBltMode(StretchMode::ColorOnColor);
    // A part of 2 by 2 becomes 8 by 4, so each source pixel fills a block 4 wide and 2 high
    // without blending. For example (9, 6) shows sheet pixel (1, 3).
    EXPECT_TRUE(dc.StretchBlt(4, 4, 8, 4, sheet_, 0, 2, 2, 2, RasterOp::SrcCopy));
  }
  EXPECT_EQ(InkBox(image_), (DrawRect{4, 4, 12, 8}));
  for (int y = 4; y < 8; ++y)
    for (int x = 4; x < 12; ++x)
      EXPECT_EQ(PixelAt(image_, x, y), SheetColor((x - 4) / 4, 2 + (y - 4) / 2)) << x << "," << y;
}

TEST_F(QtBitmaps, SrcInvertTwiceRestoresTheImage) {
  image_.fill(qRgb(12, 200, 77));
  const QImage original = image_;
  {
    QtImageDc dc(image_);
    dc.BitBlt(3, 3, 4, 4, sheet_, 0, 0, RasterOp::SrcInvert);
  }
  const ColorRef once = PixelAt(image_, 4, 5);
  // Image pixel (4, 5) lies (1, 2) inside the target at (3, 3). Each channel is combined by XOR:
  // (12, 200, 77) with (60, 120, 100) gives (48, 176, 41).
  EXPECT_EQ(once, (Rgb(12, 200, 77) ^ SheetColor(1, 2)));
  {
    QtImageDc dc(image_);
    dc.BitBlt(3, 3, 4, 4, sheet_, 0, 0, RasterOp::SrcInvert);
  }
  EXPECT_EQ(image_, original);
}

TEST_F(QtBitmaps, AMissingResourcePictureDrawsNothing) {
  // An unknown name gives a handle that tests false, and both copy calls report failure with it.
  const BitmapHandle missing = LoadResourceBitmap("no such sheet");
  EXPECT_FALSE(missing);
  {
    QtImageDc dc(image_);
    EXPECT_FALSE(dc.BitBlt(0, 0, 10, 10, missing, 0, 0, RasterOp::SrcCopy));
    EXPECT_FALSE(dc.StretchBlt(0, 0, 10, 10, missing, 0, 0, 5, 5, RasterOp::SrcCopy));
  }
  EXPECT_EQ(InkBox(image_), (DrawRect{}));
}

TEST_F(QtBitmaps, ARegisteredPictureAndADibDrawTheRightWayUp) {
  const std::vector<std::uint32_t> pixels = {0xFF0000, 0x0000FF};  // red above blue
  ASSERT_TRUE(RegisterResourcePicture("qt-test-strip", 1, 2, pixels));
  // Registered in small letters and loaded in capitals: the lookup ignores case.
  const BitmapHandle strip = LoadResourceBitmap("QT-TEST-STRIP");
  // The same picture as a bottom-up 24-bit DIB: the blue row is stored first.
  std::vector<std::uint8_t> info(40, 0);
  info[0] = 40;
  info[4] = 1;
  // A positive height marks the rows as stored from the bottom up; a negative one would mean top
  // down.
  info[8] = 2;
  info[12] = 1;
  info[14] = 24;
  // Rows of a DIB are padded to a multiple of four bytes, so the three colour bytes of each row
  // are followed by one filler byte.
  const std::vector<std::uint8_t> bits = {255, 0, 0, 0, 0, 0, 255, 0};
  const BitmapHandle dib = CreateBitmapFromDib(info, bits);
  {
    QtImageDc dc(image_);
    dc.BitBlt(0, 0, 1, 2, strip, 0, 0, RasterOp::SrcCopy);
    dc.BitBlt(5, 0, 1, 2, dib, 0, 0, RasterOp::SrcCopy);
  }
  for (int x : {0, 5}) {
    EXPECT_EQ(PixelAt(image_, x, 0), Rgb(255, 0, 0)) << x;
    EXPECT_EQ(PixelAt(image_, x, 1), Rgb(0, 0, 255)) << x;
  }
  DeleteBitmap(strip);
  DeleteBitmap(dib);
  UnregisterResourcePicture("qt-test-strip");
}

TEST_F(QtBitmaps, PatBltFillsWithTheBrushOrInverts) {
  const BrushHandle green = CreateSolidBrush(Rgb(0, 255, 0));
  {
    QtImageDc dc(image_);
    dc.SelectBrush(green);
    dc.PatBlt(0, 0, 5, 5, RasterOp::PatCopy);
    // On the white ground inverting gives black, the same as Blackness below.
    dc.PatBlt(10, 10, 2, 2, RasterOp::DstInvert);
    dc.PatBlt(20, 20, 2, 2, RasterOp::Blackness);
  }
  EXPECT_EQ(PixelAt(image_, 4, 4), Rgb(0, 255, 0));
  EXPECT_EQ(PixelAt(image_, 5, 5), Rgb(255, 255, 255));
  EXPECT_EQ(PixelAt(image_, 11, 11), Rgb(0, 0, 0));
  EXPECT_EQ(PixelAt(image_, 21, 21), Rgb(0, 0, 0));
  // The brush was selected into the device context, so it is deleted only after that is gone.
  DeleteBrush(green);
}
