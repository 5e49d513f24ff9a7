#pragma once
// The one QApplication of the Qt test suite, made by the first test that
// needs it and kept to the end (QT_QPA_PLATFORM=offscreen comes from CTest).
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <functional>

inline QApplication* CoreQtApp() {
  if (QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "platform_qt_tests";
  static char* argv[] = {name, nullptr};
  return new QApplication(argc, argv);  // never deleted: widgets may outlive any scope
}

// Runs the event loop until done() answers true or timeoutMs passes, calling
// step() every 10 ms; answers done().
inline bool CoreRunEventsUntil(const std::function<bool()>& done, const std::function<void()>& step, int timeoutMs) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (step) step();
    if (done()) loop.quit();
  });
  poll.start(10);
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  if (!done()) loop.exec();
  return done();
}
