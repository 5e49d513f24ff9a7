#pragma once
// The objects' renderings onto an offscreen image: the process's application
// object, made once and kept to the end of the run, and the pixel reader.
#if QUOLL_OBJECTS_TESTS_QT
#include <QApplication>
#include <QImage>
#include <cstdlib>

#include "platform/draw_types.h"

inline void EnsureObjectsQtApp() {
  if (QCoreApplication::instance() != nullptr) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "objects_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

inline ColorRef PixelAt(const QImage& image, int x, int y) {
  const QRgb p = image.pixel(x, y);
  return Rgb(qRed(p), qGreen(p), qBlue(p));
}
#endif
