#include "shell/form_view.h"

#include "objects/combo_field.h"

#include <algorithm>

#include <QClipboard>
#include <QGuiApplication>
#include <QStyleHints>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "platform/draw_rubber_band.h"
#include "platform/qt/cp1252_qt.h"
#include "platform/qt/qt_dc.h"
#include "platform/qt/qt_virtual_keys.h"
#include "platform/virtual_keys.h"

namespace {
constexpr int kTickMs = 50;
}

FormView::FormView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);  // moves without a button held, for hover and cursors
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

Word FormView::SendViewCommand(int id, Word param) {
  switch (id) {
    case VCMD_CHOOSELIST: return RunComboListChoice(this, param);
    default: return 0;
  }
}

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

// The caret is drawn over the page at each paint; only its rectangle is
// repainted when it changes or blinks.
QRect FormView::CaretRect() const { return QRect(caret_.x, caret_.y, caret_.width, caret_.height); }

void FormView::RestartBlink() {
  blinkOn_ = true;
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  if (caret_.shown && flash > 0) blink_.start(flash / 2, this);
  else blink_.stop();
}

void FormView::CreateCaret(int width, int height) {
  // A new caret replaces the old one, hidden until it is shown.
  if (caret_.shown) update(CaretRect());
  caret_ = {true, false, width > 0 ? width : 1, height, caret_.x, caret_.y};
  RestartBlink();
}
void FormView::ShowCaret() {
  caret_.shown = caret_.exists;
  RestartBlink();
  update(CaretRect());
}
void FormView::HideCaret() {
  caret_.shown = false;
  RestartBlink();
  update(CaretRect());
}
void FormView::SetCaretPos(int x, int y) {
  if (caret_.shown) update(CaretRect());
  caret_.x = x;
  caret_.y = y;
  RestartBlink();
  if (caret_.shown) update(CaretRect());
}
void FormView::DestroyCaret() {
  if (caret_.shown) update(CaretRect());
  caret_ = {};
  RestartBlink();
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
  QString value = QStringFromCp1252(text);
  value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QGuiApplication::clipboard()->setText(value);
  return true;
}

bool FormView::GetClipboardText(std::string* text) {
  QString value = QGuiApplication::clipboard()->text();
  value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  value.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  *text = Cp1252FromQString(value);
  return !value.isEmpty();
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
  if (caret_.shown && blinkOn_) {
    // The caret inverts what lies under it, as a window's caret does.
    screen.setCompositionMode(QPainter::RasterOp_NotDestination);
    screen.fillRect(CaretRect(), Qt::black);
    screen.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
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
  if (event->timerId() == blink_.timerId()) {
    blinkOn_ = !blinkOn_;
    update(CaretRect());
  } else if (event->timerId() == tick_.timerId() && g_kernel != nullptr) {
    g_kernel->Tick();
  } else {
    QWidget::timerEvent(event);
  }
}

void FormView::ForwardMouse(Word cmd, const QMouseEvent& event) {
  if (g_kernel == nullptr) return;
  // While a button is held the widget keeps the mouse, and points beyond its
  // left or top edge are negative: they are taken as the edge, since the
  // point travels as two unsigned 16-bit halves.
  const QPoint p = event.position().toPoint();
  const int x = std::clamp(p.x(), 0, 0xFFFF), y = std::clamp(p.y(), 0, 0xFFFF);
  SendCommand(SENDER_SHELL, H_HMO(), cmd, static_cast<Word>((y << 16) | x), 0, 0);
}

void FormView::mouseMoveEvent(QMouseEvent* event) { ForwardMouse(CM_MOUSEMOVE, *event); }

void FormView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) ForwardMouse(CM_LBUTTONDOWN, *event);
  if (event->button() == Qt::RightButton) ForwardMouse(CM_RBUTTONDOWN, *event);
}

void FormView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) ForwardMouse(CM_LBUTTONDBLCLK, *event);
  if (event->button() == Qt::RightButton) ForwardMouse(CM_RBUTTONDBLCLK, *event);
}

void FormView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) ForwardMouse(CM_LBUTTONUP, *event);
  if (event->button() == Qt::RightButton) ForwardMouse(CM_RBUTTONUP, *event);
}

void FormView::SendModifiers() {
  if (g_kernel != nullptr) SendCommand(SENDER_SHELL, H_KMO(), CM_SETMODIFIERS, Word{modifierBits_}, 0, 0);
}

void FormView::keyPressEvent(QKeyEvent* event) {
  // Alt combinations belong to the window system and the menus, not the form.
  if (g_kernel == nullptr || event->modifiers().testFlag(Qt::AltModifier)) {
    QWidget::keyPressEvent(event);
    return;
  }
  const int key = event->key();
  if (key == Qt::Key_Shift || key == Qt::Key_Control) {
    modifierBits_ |= key == Qt::Key_Shift ? KEYMOD_SHIFT : KEYMOD_CTRL;
    SendModifiers();
    return;
  }
  const int vk = VirtualKeyOf(key, event->modifiers());
  if (vk == VK_F2) return;  // the program's help; no help file yet
  if (vk != 0) SendCommand(SENDER_SHELL, H_KMO(), CM_KEYDOWN, vk, 0, 0);
  for (const char c : TypedCharacters(key, event->modifiers(), event->text())) {
    SendCommand(SENDER_SHELL, H_KMO(), CM_CHAR, static_cast<unsigned char>(c), 0, 0);
  }
}

void FormView::keyReleaseEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Shift || key == Qt::Key_Control) {
    modifierBits_ &= ~(key == Qt::Key_Shift ? KEYMOD_SHIFT : KEYMOD_CTRL);
    SendModifiers();
    return;
  }
  QWidget::keyReleaseEvent(event);
}
