#pragma once
// The window in which the current page of the form is shown: it hands the
// kernel its window, paints by asking the graphics handler to paint the
// current page into a device context over the widget, and drives the
// kernel's 50 ms tick. The layout editor's rubber bands are painted over the
// page. Mouse messages go to the mouse handler (H_HMO) with the client point,
// keys and typed characters to the keyboard handler (H_KMO) as virtual-key
// codes and Windows-1252 characters, with Shift and Ctrl as modifier bits.
// The view has one caret, as a window has: made, shown, moved and destroyed
// by the focused object, drawn inverting over the page and blinking. The
// clipboard holds Windows-1252 text with CR LF line ends inside the
// program; Qt's text (LF line ends) is converted here.
// Scroll bars, the right-click menu, the help keys and the view commands are
// not carried out yet: they come with the application shell.
#include <QBasicTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdint>

#include "objects/object_kinds.h"
#include "platform/view_window.h"

class FormView : public QWidget, public ViewWindow {
 public:
  explicit FormView(QWidget* parent = nullptr);
  ~FormView() override;

  // Starts the tick; the kernel must have this view (QKernelC::InitGdi).
  void StartTick();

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
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // A second press within the double-click time: CM_LBUTTONDBLCLK (or
  // CM_RBUTTONDBLCLK), as a window whose class asks for double clicks.
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  // Tab and Shift+Tab are keys of the form, not the widgets' focus chain.
  bool focusNextPrevChild(bool) override { return false; }

 private:
  // The page in the form's background colour, grey beyond it.
  void PaintBackground(QPainter& painter, const QRect& area);
  // Sends the mouse message cmd with the event's client point to H_HMO.
  void ForwardMouse(Word cmd, const QMouseEvent& event);
  // Sends the modifier bits to H_KMO.
  void SendModifiers();

  // The caret's rectangle in the widget, and the blink: the caret shows in
  // one half of each blink period and is restarted visible by every change.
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
};
