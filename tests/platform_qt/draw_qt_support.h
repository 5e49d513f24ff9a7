#pragma once
// Shared by the drawing tests of the Qt backend: the application object the
// fonts need, a white test image and pixel helpers.
#include <QApplication>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/draw_types.h"
#include "platform/qt/qt_font_engine.h"

// Creates the process's application once (offscreen under CTest) and
// installs the Qt font engine.
inline void EnsureDrawingApp() {
  if (!QCoreApplication::instance()) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "draw_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  InstallQtFontEngine();
}

inline QImage WhiteImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

inline ColorRef PixelAt(const QImage& image, int x, int y) {
  const QRgb p = image.pixel(x, y);
  return Rgb(qRed(p), qGreen(p), qBlue(p));
}

// The x coordinates of row y whose pixel is not white.
inline std::vector<int> InkInRow(const QImage& image, int y) {
  std::vector<int> xs;
  for (int x = 0; x < image.width(); ++x) {
    if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) xs.push_back(x);
  }
  return xs;
}

inline std::vector<int> Range(int from, int to) {  // from .. to inclusive
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

// The bounding box of the non-white pixels (right and bottom exclusive);
// empty when the image is all white.
inline DrawRect InkBox(const QImage& image) {
  DrawRect box{image.width(), image.height(), 0, 0};
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if ((image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box.IsEmpty() ? DrawRect{} : box;
}
