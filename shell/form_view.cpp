#include "shell/form_view.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimerEvent>

#include "kernel/bus.h"
#include "objects/combo_field.h"
#include "kernel/commands.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "platform/draw_rubber_band.h"
#include "platform/qt/cp1252_qt.h"
#include "platform/qt/qt_dc.h"
#include "platform/qt/qt_virtual_keys.h"
#include "platform/virtual_keys.h"
#include "shell/command_ids.h"
#include "shell/dialogs.h"
#include "shell/main_frame.h"
#include "shell/qt_text.h"
#include "shell/shell_texts.h"
#include "shell/start_settings.h"
#include "shell/ui_flags.h"
#include "shell/view_actions.h"

namespace {

constexpr int kTickMs = 50;

FormView* g_formView = nullptr;

FormView::PopupRunner& PopupRunnerSlot() {
  static FormView::PopupRunner runner;
  return runner;
}

int RunMenuModally(QMenu& menu, const QPoint& screenPoint) {
  const QAction* chosen = menu.exec(screenPoint);
  return chosen != nullptr ? chosen->data().toInt() : 0;
}

Word ToGmo(Word cmd, Word p1 = 0) { return SendCommand(SENDER_SHELL, H_GMO(), cmd, p1, 0, 0); }

}  // namespace

FormView* TheFormView() { return g_formView; }

void FormView::SetPopupRunner(PopupRunner runner) { PopupRunnerSlot() = std::move(runner); }

FormView::FormView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameStyle(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAutoFillBackground(false);
  viewport()->setMouseTracking(true);  // moves without a button held, for hover and cursors
  measureImage_ = new QImage(1, 1, QImage::Format_RGB32);
  CurrentRubberBand().SetChangeListener([this](const DrawRect& changed) {
    keepRequested_ = true;
    viewport()->update(QRect(changed.left - g_shared.scrollX, changed.top - g_shared.scrollY,
                             changed.right - changed.left, changed.bottom - changed.top));
  });
  g_formView = this;
}

FormView::~FormView() {
  tick_.stop();
  CurrentRubberBand().SetChangeListener(nullptr);
  delete measureImage_;
  if (g_formView == this) g_formView = nullptr;
}

void FormView::StartTick() {
  attached_ = true;
  client_ = viewport()->size();
  g_shared.clientWidth = client_.width();
  g_shared.clientHeight = client_.height();
  UpdateScrollSizes();
  tick_.start(kTickMs, this);
}

// ---- view commands ----------------------------------------------------------------

Word FormView::SendViewCommand(int id, Word param) {
  switch (id) {
    case VCMD_SYNCSCROLL:
      SyncScroll();
      return 0;
    case VCMD_OPENFORM:
      ShellOpenKernelForm();
      return 0;
    case VCMD_HELP:
      // The topic is the parameter; the help file opens at its start.
      OpenHelp(this, FORM_HELP_FILE);
      return 0;
    case VCMD_ACTIVATEOBJECT: return ViewActivateObject(param);
    case VCMD_PASSWORD:
      ViewAskPassword(this);
      return 0;
    case VCMD_PAGECHANGED:
      ViewPageChanged();
      return 0;
    case VCMD_PRINT:
      ShellRunCommand(ID_FILE_PRINT);
      return 0;
    case VCMD_SEND:
      ShellDirectSend();
      return 0;
    case VCMD_SAVEAS:
      ShellPostFrameCommand(ID_FILE_SAVE_AS);
      return 0;
    case VCMD_CHOOSELIST: return RunComboListChoice(this, param);
    case VCMD_OPENURL: return ViewOpenUrl(this, reinterpret_cast<const OpenUrlRequest*>(param));
    case VCMD_SETUIFLAG: {
      const auto* request = reinterpret_cast<const UiFlagRequest*>(param);
      return request != nullptr ? ShellSetUiFlag(request->name, request->value, request->mode) : 0;
    }
    // The layout editor's notes (edit object, objects deleted) and the data
    // exchange only go on to the command routing (disabled there until
    // those parts exist); the focus change needs nothing of the view.
    case VCMD_EDITOBJECT:
    case VCMD_OBJECTSDELETED:
    case VCMD_DATAEXCHANGE:
      ShellRouteCommand(id);
      return 0;
    default: return 0;
  }
}

bool FormView::PostViewCommand(int id, Word param) {
  if (!ViewCommandPostable(id, param)) return false;
  QMetaObject::invokeMethod(
      this, [this, id, param] { SendViewCommand(id, param); }, Qt::QueuedConnection);
  return true;
}

// ---- scrolling ----------------------------------------------------------------------

void FormView::UpdateScrollSizes() {
  const long zoom = static_cast<long>(g_shared.zoom);
  g_shared.zoomedWidth = static_cast<std::int32_t>(std::max(0L, zoom * g_shared.pageWidth / 100));
  g_shared.zoomedHeight = static_cast<std::int32_t>(std::max(0L, zoom * g_shared.pageHeight / 100));
  ApplyScrollRanges();
  // Bars that became shorter may have moved: the kernel follows them.
  const int x = horizontalScrollBar()->value(), y = verticalScrollBar()->value();
  if (x != g_shared.scrollX || y != g_shared.scrollY) {
    g_shared.scrollX = x;
    g_shared.scrollY = y;
    Invalidate(true);
  }
}

bool FormView::RangesStale() const {
  return rangeWidth_ != g_shared.zoomedWidth || rangeHeight_ != g_shared.zoomedHeight;
}

void FormView::ApplyScrollRanges() {
  // Showing or hiding a bar resizes the client area while the ranges are
  // set; the steps follow the final size.
  settingRanges_ = true;
  syncing_ = true;
  for (int round = 0; round < 3; ++round) {
    resizedMeanwhile_ = false;
    const QSize client = viewport()->size();
    const int width = std::max(0, g_shared.zoomedWidth), height = std::max(0, g_shared.zoomedHeight);
    horizontalScrollBar()->setRange(0, std::max(0, width - client.width()));
    horizontalScrollBar()->setPageStep(std::max(1, client.width()));
    horizontalScrollBar()->setSingleStep(std::max(1, width / 100));
    verticalScrollBar()->setRange(0, std::max(0, height - client.height()));
    verticalScrollBar()->setPageStep(std::max(1, client.height()));
    verticalScrollBar()->setSingleStep(std::max(1, height / 100));
    if (!resizedMeanwhile_) break;
  }
  syncing_ = false;
  settingRanges_ = false;
  rangeWidth_ = g_shared.zoomedWidth;
  rangeHeight_ = g_shared.zoomedHeight;
  const QSize client = viewport()->size();
  if (client != client_) {
    client_ = client;
    g_shared.clientWidth = client.width();
    g_shared.clientHeight = client.height();
  }
}

void FormView::SyncScroll() {
  // The graphics handler changes the page size and zoom on its own (a form
  // load, a script's zoom): the bars follow before the origin is applied.
  if (RangesStale()) ApplyScrollRanges();
  const int x = std::clamp(g_shared.scrollX, 0, std::max(0, g_shared.zoomedWidth));
  const int y = std::clamp(g_shared.scrollY, 0, std::max(0, g_shared.zoomedHeight));
  syncing_ = true;
  horizontalScrollBar()->setValue(x);
  verticalScrollBar()->setValue(y);
  syncing_ = false;
  g_shared.scrollX = horizontalScrollBar()->value();
  g_shared.scrollY = verticalScrollBar()->value();
  if (g_kernel != nullptr) {
    ToGmo(CM_SCROLLED);
    ToGmo(CM_REPAINTPAGE, 0);
  } else {
    Invalidate(true);
  }
  if (g_shared.scrollX != 0 || g_shared.scrollY != 0) g_uiFlags.notAtOrigin = 1;
}

void FormView::scrollContentsBy(int, int) {
  // The view's own moves of the bars are followed where they are made.
  if (syncing_) return;
  g_shared.scrollX = horizontalScrollBar()->value();
  g_shared.scrollY = verticalScrollBar()->value();
  g_uiFlags.notAtOrigin = g_shared.scrollX != 0 || g_shared.scrollY != 0;
  scrolled_ = true;
  if (g_kernel != nullptr && attached_) {
    ToGmo(CM_SCROLLED);
    ToGmo(CM_SCROLLPAINT);
  }
  // Everything moved: the page is painted anew from the new origin (also
  // the layout editor's grid in design mode).
  Invalidate(true);
}

void FormView::OnPageTop() {
  if (g_kernel != nullptr) ToGmo(CM_RESETSCROLL);
  g_uiFlags.notAtOrigin = 0;
  scrolled_ = true;
}

// ---- activation ---------------------------------------------------------------------

void FormView::OnActivateView(bool active) {
  if (active == active_) return;
  active_ = active;
  if (g_kernel != nullptr) g_kernel->Activate(g_start.neverDeactivateKernel != 0 || active ? 1 : 0);
  ApplyViewActivation(active);
}

void FormView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  if (attached_) OnActivateView(true);
}

void FormView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  // Only another pane of the same window taking the focus makes the view
  // inactive; a dialog, a menu or another application leaves it active.
  if (!attached_ || event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
    return;
  }
  QWidget* now = QApplication::focusWidget();
  if (now != nullptr && now != this && now->window() == window()) OnActivateView(false);
}

// ---- painting -------------------------------------------------------------------------

void FormView::Invalidate(bool erase) {
  if (erase) eraseRequested_ = true;
  keepRequested_ = true;
  viewport()->update();
}

void FormView::InvalidateRect(const DrawRect& rect, bool erase) {
  if (erase) eraseRequested_ = true;
  keepRequested_ = true;
  viewport()->update(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
}

void FormView::UpdateNow() { viewport()->repaint(); }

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
  if (caret_.shown) viewport()->update(CaretRect());
  caret_ = {true, false, width > 0 ? width : 1, height, caret_.x, caret_.y};
  RestartBlink();
}
void FormView::ShowCaret() {
  caret_.shown = caret_.exists;
  RestartBlink();
  viewport()->update(CaretRect());
}
void FormView::HideCaret() {
  caret_.shown = false;
  RestartBlink();
  viewport()->update(CaretRect());
}
void FormView::SetCaretPos(int x, int y) {
  if (caret_.shown) viewport()->update(CaretRect());
  caret_.x = x;
  caret_.y = y;
  RestartBlink();
  if (caret_.shown) viewport()->update(CaretRect());
}
void FormView::DestroyCaret() {
  if (caret_.shown) viewport()->update(CaretRect());
  caret_ = {};
  RestartBlink();
}

void FormView::SetCapture() {
  viewport()->grabMouse();
  captured_ = true;
}
void FormView::ReleaseCapture() {
  if (captured_) viewport()->releaseMouse();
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
  QWidget* client = viewport();
  if (page_.size() != client->size()) {
    page_ = QImage(client->size(), QImage::Format_RGB32);
    erase = true;
  }
  const QRect r = erase && page_.rect() != event->rect() ? page_.rect() : event->rect();
  {
    QPainter painter(&page_);
    QtDc dc(painter, DrawRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    if (erase) PaintBackground(painter, r);
    // The kernel draws in zoomed page units: the client area starts at the
    // scroll origin, as a scrolling window's prepared device context does.
    dc.SetViewportOrg(-g_shared.scrollX, -g_shared.scrollY);
    if (g_kernel != nullptr) {
      SendCommand(SENDER_SHELL, H_GMO(), CM_PAINTPAGE, reinterpret_cast<Word>(this),
                  reinterpret_cast<Word>(static_cast<Dc*>(&dc)), 0);
    }
  }
  // The layout editor redraws its frames after the view scrolled.
  if (scrolled_ && g_kernel != nullptr && g_kernel->designMode) {
    SendCommand(SENDER_SHELL, H_EMO(), CM_SCROLLED, 0, 0, 0);
  }
  scrolled_ = false;

  // On the screen: the page, then what lies over it without changing it.
  QPainter screen(client);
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
  // The page in client coordinates: moved by the scroll origin.
  const QRect page(-g_shared.scrollX, -g_shared.scrollY, g_shared.zoomedWidth, g_shared.zoomedHeight);
  QColor colour(192, 192, 192);
  if (g_kernel != nullptr) {
    const FORMSETUP& setup = g_kernel->formSetup;
    colour = QColor(setup.bgred & 0xFF, setup.bggreen & 0xFF, setup.bgblue & 0xFF);
  }
  painter.fillRect(area.intersected(page), colour);
  const QColor grey(128, 128, 128);
  painter.fillRect(area.intersected(QRect(0, page.bottom() + 1, 65535, 65535)), grey);
  painter.fillRect(area.intersected(QRect(page.right() + 1, 0, 65535, 65535)), grey);
}

void FormView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  if (settingRanges_) {
    resizedMeanwhile_ = true;
    return;
  }
  const QSize client = viewport()->size();
  if (client == client_) return;
  client_ = client;
  g_shared.clientWidth = client.width();
  g_shared.clientHeight = client.height();
  if (!attached_ || g_kernel == nullptr) return;
  // Every new size returns the view to the page origin.
  UpdateScrollSizes();
  OnPageTop();
}

void FormView::timerEvent(QTimerEvent* event) {
  if (event->timerId() == blink_.timerId()) {
    blinkOn_ = !blinkOn_;
    viewport()->update(CaretRect());
  } else if (event->timerId() == tick_.timerId() && g_kernel != nullptr) {
    g_kernel->Tick();
    // A zoom or page size the graphics handler set on its own.
    if (RangesStale()) ApplyScrollRanges();
    ViewTickFollowUp(this);
  } else {
    QAbstractScrollArea::timerEvent(event);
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
  if (event->button() != Qt::RightButton) return;
  // Outside design mode the menu comes first; the item chosen is carried
  // out as a command after the button's message went to the mouse handler.
  int chosen = 0;
  if (g_kernel != nullptr && g_kernel->designMode == 0) chosen = RunPopup(event->globalPosition().toPoint());
  ForwardMouse(CM_RBUTTONDOWN, *event);
  if (chosen != 0) ShellPostFrameCommand(chosen);
}

int FormView::RunPopup(const QPoint& screenPoint) {
  const RmouseState state = ComputeRmouseState();
  popupHelpId_ = state.helpId;
  popupObject_ = state.object;
  QMenu menu(this);
  for (const MenuNode& node : RmouseMenu()) {
    if (node.IsSeparator()) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(Q(node.text));
    action->setData(node.id);
    action->setEnabled(state.Enabled(node.id));
  }
  const PopupRunner& runner = PopupRunnerSlot();
  return runner ? runner(menu, screenPoint) : RunMenuModally(menu, screenPoint);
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
  if (vk == VK_F2) {
    OpenHelp(this, PROGRAM_HELP_FILE);
    return;
  }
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
  if (key == Qt::Key_F8 && !event->isAutoRepeat()) {
    StatusDialog status(this);
    status.exec();
    return;
  }
  QWidget::keyReleaseEvent(event);
}
