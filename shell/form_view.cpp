#include "shell/form_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/kernel.h"
#include "platform/draw_rubber_band.h"
#include "platform/qt/cp1252_qt.h"
#include "platform/qt/qt_dc.h"

namespace {
constexpr int kTickMs = 50;
}

FormView::FormView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  measureImage_ = new QImage(1, 1, QImage::Format_RGB32);
  CurrentRubberBand().SetChangeListener([this](const DrawRect& changed) {
    keepRequested_ = true;
    update(QRect(changed.left - g_shared.scrollX, changed.top - g_shared.scrollY,
                 changed.right - changed.left, changed.bottom - changed.top));
  });
}

FormView::~FormView() {
  tick_.stop();
  CurrentRubberBand().SetChangeListener(nullptr);
  delete measureImage_;
}

void FormView::StartTick() { tick_.start(kTickMs, this); }

Word FormView::SendViewCommand(int id, Word param) { return 0; }

bool FormView::PostViewCommand(int id, Word param) {
  QMetaObject::invokeMethod(
      this, [this, id, param] { SendViewCommand(id, param); }, Qt::QueuedConnection);
  return true;
}

void FormView::Invalidate(bool erase) {
  if (erase) eraseRequested_ = true;
  keepRequested_ = true;
  update();
}

void FormView::InvalidateRect(const DrawRect& rect, bool erase) {
  if (erase) eraseRequested_ = true;
  keepRequested_ = true;
  update(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
}

void FormView::UpdateNow() { repaint(); }

std::unique_ptr<Dc> FormView::GetDc() { return std::make_unique<QtImageDc>(*measureImage_); }

void FormView::CreateCaret(int width, int height) {
  caret_ = {true, false, width > 0 ? width : 1, height, caret_.x, caret_.y};
}
void FormView::ShowCaret() {
  caret_.shown = caret_.exists;
  update();
}
void FormView::HideCaret() {
  caret_.shown = false;
  update();
}
void FormView::SetCaretPos(int x, int y) {
  caret_.x = x;
  caret_.y = y;
  if (caret_.shown) update();
}
void FormView::DestroyCaret() {
  caret_ = {};
  update();
}

void FormView::SetCapture() {
  grabMouse();
  captured_ = true;
}
void FormView::ReleaseCapture() {
  if (captured_) releaseMouse();
  captured_ = false;
}
bool FormView::HasCapture() const { return captured_; }

bool FormView::SetClipboardText(std::string_view text) {
  QGuiApplication::clipboard()->setText(QStringFromCp1252(text));
  return true;
}

bool FormView::GetClipboardText(std::string* text) {
  const QString value = QGuiApplication::clipboard()->text();
  *text = Cp1252FromQString(value);
  return !value.isNull() && !value.isEmpty();
}

bool FormView::ClipboardHasText() { return !QGuiApplication::clipboard()->text().isEmpty(); }

void FormView::paintEvent(QPaintEvent* event) {
  // The kernel paints into the page buffer, which keeps what was painted
  // between paints as a window does: a request of the kernel's that does not
  // erase paints over what is there. Every other paint (exposure, a new
  // buffer after a resize) starts with the background, as the window
  // system's erase step does.
  bool erase = eraseRequested_ || !keepRequested_;
  eraseRequested_ = keepRequested_ = false;
  if (page_.size() != size()) {
    page_ = QImage(size(), QImage::Format_RGB32);
    erase = true;
  }
  const QRect r = erase && page_.rect() != event->rect() ? page_.rect() : event->rect();
  {
    QPainter painter(&page_);
    QtDc dc(painter, DrawRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    if (erase) PaintBackground(painter, r);
    if (g_kernel != nullptr) {
      SendCommand(SENDER_SHELL, H_GMO(), CM_PAINTPAGE, reinterpret_cast<Word>(this),
                  reinterpret_cast<Word>(static_cast<Dc*>(&dc)), 0);
    }
  }

  // On the screen: the page, then what lies over it without changing it.
  QPainter screen(this);
  screen.drawImage(event->rect(), page_, event->rect());
  QtDc overlay(screen);
  CurrentRubberBand().Paint(overlay, g_shared.scrollX, g_shared.scrollY);
  if (caret_.shown) screen.fillRect(caret_.x, caret_.y, caret_.width, caret_.height, Qt::black);
}

void FormView::PaintBackground(QPainter& painter, const QRect& area) {
  const QRect page(0, 0, g_shared.zoomedWidth, g_shared.zoomedHeight);
  QColor colour(192, 192, 192);
  if (g_kernel != nullptr) {
    const FORMSETUP& setup = g_kernel->formSetup;
    colour = QColor(setup.bgred & 0xFF, setup.bggreen & 0xFF, setup.bgblue & 0xFF);
  }
  painter.fillRect(area.intersected(page), colour);
  const QColor grey(128, 128, 128);
  painter.fillRect(area.intersected(QRect(0, page.height(), 65535, 65535)), grey);
  painter.fillRect(area.intersected(QRect(page.width(), 0, 65535, 65535)), grey);
}

void FormView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  g_shared.clientWidth = width();
  g_shared.clientHeight = height();
}

void FormView::timerEvent(QTimerEvent* event) {
  if (event->timerId() == tick_.timerId() && g_kernel != nullptr) {
    g_kernel->Tick();
  } else {
    QWidget::timerEvent(event);
  }
}
