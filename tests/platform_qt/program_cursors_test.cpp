// The program's cursors "cursor2" .. "cursor7" are drawn by the program: six
// different pictures with something drawn in each, shown as pixmap cursors.
#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "platform/qt/program_cursors.h"
#include "tests/platform_qt/draw_qt_support.h"

namespace {

TEST(ProgramCursors, EachOfTheSixIsAPictureOfItsOwn) {
  EnsureDrawingApp();
  std::set<QByteArray> pictures;
  for (int n = 2; n <= 7; ++n) {
    const QImage image = ProgramCursorPixmap(n).toImage();
    ASSERT_FALSE(image.isNull()) << n;
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) != 0;
    EXPECT_GT(opaque, 20) << n;
    pictures.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    const QCursor cursor = ProgramCursor("cursor" + std::to_string(n));
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << n;
  }
  EXPECT_EQ(pictures.size(), 6u);
  EXPECT_TRUE(ProgramCursorPixmap(8).isNull());
  EXPECT_EQ(ProgramCursor("cursor9").shape(), Qt::ArrowCursor);
}

}  // namespace
