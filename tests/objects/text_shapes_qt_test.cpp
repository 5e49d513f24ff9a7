// TEXT, LINE, RECTANGLE and INFO painted through the Qt device context onto
// an offscreen image, checked by a few pixels each: the excluded right and
// bottom edges, the pie's quarter, the icon copied from the DIVERS sheet,
// the text in its font colour on the form's background, a vertical text
// staying in its narrow rect.
#if QUOLL_OBJECTS_TESTS_QT
#include <QApplication>
#include <QImage>

#include "objects/line_object.h"
#include "objects/rectangle_object.h"
#include "objects/text_object.h"
#include "platform/draw_fonts.h"
#include "platform/qt/qt_dc.h"
#include "platform/qt/qt_font_engine.h"
#include "tests/objects/qt_image.h"
#include "tests/objects/text_shapes_fixture.h"

namespace {

constexpr ColorRef kWhite = Rgb(255, 255, 255);

class TextShapesQtTest : public TextShapesTest {
 protected:
  void SetUp() override {
    EnsureObjectsQtApp();
    InstallQtFontEngine();
    TextShapesTest::SetUp();  // the fonts are built by the Qt engine
    image_.fill(Qt::white);
  }
  void TearDown() override {
    kernel().fontList.DeleteFonts();
    InstallFontEngine(nullptr);
    TextShapesTest::TearDown();
  }
  void Render(Word id, int mode = PAINT_SCREEN) {
    QtImageDc dc(image_);
    SendCommand(0, id, CM_PAINT, mode, reinterpret_cast<Word>(static_cast<Dc*>(&dc)), 1);
  }
  // The pixels of the box that are neither white nor the colour `except`.
  int InkIn(const Rect32& box, ColorRef except) const {
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) {
        const ColorRef c = PixelAt(image_, x, y);
        if (c != kWhite && c != except) ++n;
      }
    }
    return n;
  }
  QImage image_{300, 200, QImage::Format_RGB32};
};

TEST_F(TextShapesQtTest, ShapesLeaveOutTheirRightAndBottomEdges) {
  Render(Make(RECTANGLE, RecordBytes().Common(10, 10, 50, 40, RECT_COLOURED, "", OBJF_ENABLED).S4(139, 255)));
  const ColorRef red = Rgb(255, 0, 0);
  EXPECT_EQ(PixelAt(image_, 10, 10), red);
  EXPECT_EQ(PixelAt(image_, 30, 25), red);
  EXPECT_EQ(PixelAt(image_, 49, 39), red);
  EXPECT_EQ(PixelAt(image_, 50, 25), kWhite);
  EXPECT_EQ(PixelAt(image_, 30, 40), kWhite);

  // The upper right quarter of the circle around (80, 30).
  Render(Make(RECTANGLE,
              RecordBytes().Common(60, 10, 100, 50, RECT_QUARTER, "", OBJF_ENABLED).S4(103, 0).S4(141, 255)));
  const ColorRef blue = Rgb(0, 0, 255);
  EXPECT_EQ(PixelAt(image_, 88, 22), blue);
  EXPECT_EQ(PixelAt(image_, 72, 22), kWhite);
  EXPECT_EQ(PixelAt(image_, 88, 38), kWhite);

  // A disabled shape in the form's background grey.
  Render(Make(RECTANGLE, RecordBytes().Common(110, 10, 130, 30, RECT_COLOURED, "", 0).S4(139, 255)));
  EXPECT_EQ(PixelAt(image_, 120, 20), Rgb(192, 192, 192));

  // A horizontal line of width 1 from x 10 up to, not including, 59.
  Render(Make(LINE, RecordBytes().Common(10, 60, 60, 70, LINE_HORIZONTAL, "", 0).S4(103, 1)));
  EXPECT_EQ(PixelAt(image_, 10, 60), Rgb(0, 0, 0));
  EXPECT_EQ(PixelAt(image_, 57, 60), Rgb(0, 0, 0));
  EXPECT_EQ(PixelAt(image_, 59, 60), kWhite);
  EXPECT_EQ(PixelAt(image_, 30, 61), kWhite);
}

TEST_F(TextShapesQtTest, InfoIconIsCutFromTheDiversSheet) {
  const Word id = Make(INFO, RecordBytes().Common(150, 10, 164, 24, 1, "", 0).Blob(6, "Hilfe"));
  Render(id);
  const DiversCell cell = DiversInfoCell(1, false);
  int mismatches = 0;
  for (int y = 0; y < cell.h; ++y) {
    for (int x = 0; x < cell.w; ++x) {
      if (PixelAt(image_, 150 + x, 10 + y) != DiversPicturePixel(cell.x + x, cell.y + y)) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(PixelAt(image_, 164, 17), kWhite);
  // Not on paper.
  image_.fill(Qt::white);
  Render(id, PAINT_PRINTER);
  EXPECT_EQ(InkIn({150, 10, 164, 24}, kWhite), 0);
}

TEST_F(TextShapesQtTest, TextIsDrawnInItsFontColourOnTheFormBackground) {
  const Rect32 box{10, 100, 200, 140};
  Render(Make(TEXT, RecordBytes().Common(box.left, box.top, box.right, box.bottom, 0, "", OBJF_ENABLED).Blob(6, "Hallo").S4(7, 0)));
  const ColorRef grey = Rgb(192, 192, 192);
  EXPECT_EQ(PixelAt(image_, 190, 135), grey);  // the background of its own
  EXPECT_EQ(PixelAt(image_, 200, 120), kWhite);
  // Some ink of the font's blue in the first line, none below it.
  int blue = 0;
  for (int y = box.top; y < box.top + kernel().fontSlots.fontHeights[0]; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      const ColorRef c = PixelAt(image_, x, y);
      if (c != grey && c != kWhite && ((c >> 16) & 0xFF) > (c & 0xFF)) ++blue;
    }
  }
  EXPECT_GT(blue, 20);
  EXPECT_EQ(InkIn({box.left, box.top + kernel().fontSlots.fontHeights[0] + 2, box.right, box.bottom}, grey), 0);

  // Upwards in the escapement font: the ink stays in the rect one font
  // height + 4 wide.
  image_.fill(Qt::white);
  const Word up = Make(TEXT, RecordBytes().Common(220, 10, 290, 190, TEXT_UP, "", OBJF_ENABLED | OBJF_ERASE).Blob(6, "Hochkant").S4(7, 1));
  Render(up);
  const Rect32 view = Object(up).viewRect;
  ASSERT_EQ(view.right, 220 + kernel().fontSlots.fontHeights[1] + 4);
  EXPECT_GT(InkIn(view, kWhite), 50);
  EXPECT_EQ(InkIn({view.right, 0, 300, 200}, kWhite), 0);
}

}  // namespace
#endif
