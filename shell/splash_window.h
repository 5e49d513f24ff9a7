#pragma once
// The splash window: a borderless picture of the program with three lines
// of text, shown over the main window for three seconds or until the user
// presses a key or a mouse button anywhere in the application (that press
// is consumed).
#include <QBasicTimer>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

class SplashWindow : public QWidget {
 public:
  // Whether a splash may be shown at all (the command line's show-splash flag).
  static void EnableSplash(bool enable);
  // Shows the splash over parent when enabled and none is shown. afterHide
  // runs when it is gone (the form view takes the focus back).
  static void ShowSplash(QWidget* parent, std::function<void()> afterHide = {});
  static void HideSplash();
  // The splash shown now, or null.
  static SplashWindow* Current();
  // The application's filter: a key or mouse-button press closes the splash
  // and is consumed. Installed on the application unless NOSPLASH is set.
  static QObject* ApplicationFilter();

  // The splash picture (drawn by the program's own code), with the texts.
  static QImage Picture();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  explicit SplashWindow(QWidget* parent);
  ~SplashWindow() override;

  QImage picture_;
  QBasicTimer timer_;
  std::function<void()> afterHide_;
  QPointer<QWidget> owner_;  // the window the splash stands over
};
