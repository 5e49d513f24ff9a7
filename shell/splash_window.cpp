/*
 * Shows one splash at a time and takes it down on a timer or on the first key or mouse press.
 * ShowSplash creates the window and records it in g_splash; the timer and the application filter
 * both end in HideSplash, which clears that pointer, schedules the deletion and then runs the
 * caller's callback. EnableSplash must come before ShowSplash, since the flag starts as false. The
 * texts are read from g_start at each paint, so they have to be set before the window is shown.
 */
#include "shell/splash_window.h"

#include <QApplication>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimerEvent>

#include "shell/dialogs.h"
#include "shell/qt_text.h"
#include "shell/start_settings.h"

namespace {

constexpr int kShowMs = 3000;
constexpr int kWidth = 420;
constexpr int kHeight = 340;

bool g_enabled = false;
// Non-null exactly while a splash counts as shown; a window already hidden and waiting for
// deletion is no longer here.
QPointer<SplashWindow> g_splash;

class Filter : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Without a splash every event passes through, so the filter can stay installed for the whole
    // run.
    if (g_splash.isNull()) return false;
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::NonClientAreaMouseButtonPress:
        SplashWindow::HideSplash();
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

void SplashWindow::EnableSplash(bool enable) { g_enabled = enable; }

SplashWindow* SplashWindow::Current() { return g_splash.data(); }

QObject* SplashWindow::ApplicationFilter() {
  static Filter filter;
  return &filter;
}

void SplashWindow::ShowSplash(QWidget* parent, std::function<void()> afterHide) {
  // A call that shows nothing also drops afterHide without running it.
  if (!g_enabled || !g_splash.isNull()) return;
  auto* splash = new SplashWindow(parent);
  splash->afterHide_ = std::move(afterHide);
  g_splash = splash;
  splash->show();
  splash->raise();
  // Paints at once instead of waiting for the event loop, which start-up work may keep busy.
  splash->repaint();
}

void SplashWindow::HideSplash() {
  if (g_splash.isNull()) return;
  SplashWindow* splash = g_splash.data();
  // Cleared first, so that a nested HideSplash returns at once and the callback may show a new
  // splash.
  g_splash = nullptr;
  splash->hide();
  std::function<void()> after = std::move(splash->afterHide_);
  // Deletion waits for the event loop because this can run inside the splash's own timerEvent; for
  // the same reason owner_ is still readable on the next line.
  splash->deleteLater();
  if (QWidget* main = splash->owner_.data()) main->update();
  if (after) after();
}

// The window has no Qt parent, so closing the owner does not delete it; owner_ turns null by
// itself if the owner goes first.
SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      picture_(Picture()),
      owner_(parent) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFixedSize(picture_.size());
  // Centred over the owner, or the screen without one.
  const QRect area = parent != nullptr && parent->isVisible() ? parent->frameGeometry()
                                                              : QGuiApplication::primaryScreen()->availableGeometry();
  // In a 1000 by 800 area at the origin the centre is (499, 399), so the 420 by 340 window lands
  // at (289, 229).
  move(area.center() - QPoint(width() / 2, height() / 2));
  timer_.start(kShowMs, this);
}

SplashWindow::~SplashWindow() {
  // By the time this one is deleted another splash may be current, and that one must stay
  // registered.
  if (g_splash == this) g_splash = nullptr;
}

QImage SplashWindow::Picture() {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, kHeight);
  sky.setColorAt(0, QColor(20, 60, 130));
  sky.setColorAt(1, QColor(140, 190, 235));
  painter.fillRect(image.rect(), sky);
  painter.setRenderHint(QPainter::Antialiasing);
  // The logo: a sheet of paper with form lines and a check mark.
  painter.setPen(QPen(QColor(40, 40, 40), 2));
  painter.setBrush(Qt::white);
  painter.drawRect(30, 40, 110, 150);
  painter.setPen(QPen(QColor(160, 160, 160), 2));
  // Six form lines, at 70, 88, 106, 124, 142 and 160.
  for (int y = 70; y <= 160; y += 18) painter.drawLine(45, y, 125, y);
  painter.setPen(QPen(QColor(200, 30, 30), 6, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(95, 150, 108, 165);
  painter.drawLine(108, 165, 135, 125);
  QFont name(QStringLiteral("Arial"));
  name.setPixelSize(58);
  name.setBold(true);
  painter.setFont(name);
  painter.setPen(Qt::white);
  painter.drawText(QRect(160, 60, 250, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("QUOLL"));
  QFont line(QStringLiteral("Arial"));
  line.setPixelSize(20);
  painter.setFont(line);
  painter.drawText(QRect(160, 130, 250, 30), Qt::AlignLeft | Qt::AlignVCenter, Q("Formulare ausfüllen"));
  return image;
}

void SplashWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, picture_);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(10);
  font.setBold(true);
  font.setStyleHint(QFont::SansSerif);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.setBackgroundMode(Qt::TransparentMode);
  // The texts stand with their cells' tops at the given rows.
  const int ascent = painter.fontMetrics().ascent();
  painter.drawText(10, 290 + ascent, Q(g_start.splashTitle));
  painter.drawText(10, 300 + ascent, Q(MAKER_ADDRESS));
  painter.drawText(10, 320 + ascent, Q(g_start.instanceId));
}

void SplashWindow::timerEvent(QTimerEvent* event) {
  if (event->timerId() == timer_.timerId()) {
    // A QBasicTimer repeats until stopped; the splash needs a single tick.
    timer_.stop();
    HideSplash();
  } else {
    QWidget::timerEvent(event);
  }
}
