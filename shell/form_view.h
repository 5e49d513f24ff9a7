#pragma once
// The window in which the current page of the form is shown: it hands the
// kernel its window, paints by asking the graphics handler to paint the
// current page into a device context over the client area, drives the
// kernel's 50 ms tick and carries out the view commands by which the kernel,
// the form objects and the scripts reach the shell (view_window.h).
//
// The client area is the viewport of a scroll area: the kernel keeps the
// scroll origin (the zoomed page point at the client's top-left corner), and
// everything the kernel draws or is told is in client coordinates, as the
// kernel expects of a scrolling window. The scroll bars follow the zoomed
// page size; scrolling by the user reads the origin back from them, and the
// kernel's own scrolling (VCMD_SYNCSCROLL) is clamped to the page and applied
// to them.
//
// Mouse messages go to the mouse handler (H_HMO) with the client point, keys
// and typed characters to the keyboard handler (H_KMO) as virtual-key codes
// and Windows-1252 characters, with Shift and Ctrl as modifier bits; F2 opens
// the program's help, F8 (on release) the status dialog. A right click
// outside design mode first shows the menu "Rmouse". The view has one caret,
// as a window has: made, shown, moved and destroyed by the focused object,
// drawn inverting over the page and blinking. The clipboard holds
// Windows-1252 text with CR LF line ends inside the program; Qt's text (LF
// line ends) is converted here. The layout editor's rubber bands are painted
// over the page.
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <functional>

#include "objects/object_kinds.h"
#include "platform/view_window.h"

class QMenu;

class FormView : public QAbstractScrollArea, public ViewWindow {
 public:
  explicit FormView(QWidget* parent = nullptr);
  ~FormView() override;

  // The kernel has this view and its handlers are constructed
  // (QKernelC::InitGdi, ConstructHandlers): the scroll sizes are applied
  // and the tick starts.
  void StartTick();

  // The zoomed page size from the zoom and the page size (negative sizes
  // 0), into the graphics handler's values and the scroll bars.
  void UpdateScrollSizes();
  // Back to the page origin (CM_RESETSCROLL); the next paint tells the
  // layout editor that the view scrolled.
  void OnPageTop();
  // The view becomes the frame's active view (true) or another pane takes
  // the keyboard focus: the kernel's activation (kept on when
  // NEVERDEACTIVATEKERNEL is set) and the zoom and page flags.
  void OnActivateView(bool active);
  bool IsActiveView() const { return active_; }

  // The help topic and the object of the last right click (0 and -1: none).
  std::int32_t PopupHelpId() const { return popupHelpId_; }
  Word PopupObject() const { return popupObject_; }

  // Shows the menu at the screen point and answers the chosen command id (0:
  // none). The default runs the menu modally; tests put their own in. Null
  // puts the default back.
  using PopupRunner = std::function<int(QMenu& menu, const QPoint& screenPoint)>;
  static void SetPopupRunner(PopupRunner runner);

  Word SendViewCommand(int id, Word param) override;
  bool PostViewCommand(int id, Word param) override;
  void Invalidate(bool erase) override;
  void InvalidateRect(const DrawRect& rect, bool erase) override;
  void UpdateNow() override;
  std::unique_ptr<Dc> GetDc() override;
  void CreateCaret(int width, int height) override;
  void ShowCaret() override;
  void HideCaret() override;
  void SetCaretPos(int x, int y) override;
  void DestroyCaret() override;
  void SetCapture() override;
  void ReleaseCapture() override;
  bool HasCapture() const override;
  bool SetClipboardText(std::string_view text) override;
  bool GetClipboardText(std::string* text) override;
  bool ClipboardHasText() override;
  void* NativeWindow() const override { return const_cast<FormView*>(this); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // A second press within the double-click time: CM_LBUTTONDBLCLK (or
  // CM_RBUTTONDBLCLK), as a window whose class asks for double clicks.
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // Tab and Shift+Tab are keys of the form, not the widgets' focus chain.
  bool focusNextPrevChild(bool) override { return false; }

 private:
  // The page in the form's background colour, grey beyond it.
  void PaintBackground(QPainter& painter, const QRect& area);
  // Sends the mouse message cmd with the event's client point to H_HMO.
  void ForwardMouse(Word cmd, const QMouseEvent& event);
  // Sends the modifier bits to H_KMO.
  void SendModifiers();
  // The menu "Rmouse" for a right click at the screen point; answers the
  // chosen command.
  int RunPopup(const QPoint& screenPoint);

  // VCMD_SYNCSCROLL: the kernel's origin clamped to the page and applied to
  // the scroll bars, then read back from them.
  void SyncScroll();
  // The scroll bars' ranges and steps from the zoomed page size and the
  // client size.
  void ApplyScrollRanges();
  bool RangesStale() const;

  // The caret's rectangle in the client area, and the blink: the caret
  // shows in one half of each blink period and is restarted visible by
  // every change.
  QRect CaretRect() const;
  void RestartBlink();

  QBasicTimer tick_;
  QBasicTimer blink_;
  bool blinkOn_ = true;
  QImage page_;                  // what the kernel painted, kept between paints
  bool eraseRequested_ = false;  // a repaint request asked to erase first
  bool keepRequested_ = false;   // the kernel or the overlay asked for this paint
  QImage* measureImage_ = nullptr;  // backs the device contexts of GetDc
  struct Caret {
    bool exists = false, shown = false;
    int width = 0, height = 0, x = 0, y = 0;
  } caret_;
  bool captured_ = false;
  std::uint32_t modifierBits_ = 0;  // KEYMOD_SHIFT, KEYMOD_CTRL while held

  bool attached_ = false;   // the kernel has this view and its handlers
  bool active_ = false;     // the frame's active view
  bool scrolled_ = false;   // scrolled since the last screen paint
  bool syncing_ = false;    // the view itself moves the scroll bars
  bool settingRanges_ = false, resizedMeanwhile_ = false;
  QSize client_;            // the client size last handed to the kernel
  std::int32_t rangeWidth_ = -1, rangeHeight_ = -1;  // zoomed size the bars were made for
  std::int32_t popupHelpId_ = 0;
  Word popupObject_ = -1;
};

// The one form view; null while there is none.
FormView* TheFormView();
