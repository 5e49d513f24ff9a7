#pragma once
// H_HMO, the kernel's mouse handler: turns the view's mouse messages into
// commands for the form objects. It finds the object under the mouse (the
// hit test), follows the object the mouse hovers over (CM_MOUSEENTER and
// CM_MOUSELEAVE, the cursor the object's mouse word asks for), routes button
// events to the object under the mouse, and supports a mouse capture by one
// object and a one-shot tracking of the next left click. Installed by
// InstallKernelHandlers.
//
// The view sends every mouse message with p1 = its client point (x in the
// low 16 bits, y in the high 16 bits); the handler adds the scroll origin,
// which gives zoomed page coordinates, the space of the objects' view
// rectangles. An object gets CM_MOUSE (sender H_HMO) with p1 = one MEV_ bit
// and p2 = the point relative to its view rectangle's top-left corner; the
// capture target gets every event, with the absolute zoomed point. Use
// PackPoint, PointX and PointY for these words.
//
// Commands (RC_DONE; every other number, CM_RBUTTONDBLCLK included, answers
// RC_UNKNOWN):
//   CM_CONSTRUCT           reset the words, load the eight cursors (0 arrow,
//                          1 I-beam, 2..7 "cursor2".."cursor7"), no priority
//                          object, no hover
//   CM_DESTRUCT            destroy the cursors 2..7
//   CM_RESET               forget the hovered object and the priority object
//                          (the form was cleared)
//   CM_LOCK                p1: mouse lock; every mouse event is dropped while non-zero
//   CM_CAPTUREMOUSE        p1 object, p2 non-zero: every event goes to p1; p2 0: capture off
//   CM_TRACKWINDOW         p1 window, p2 message: the next left button down is
//                          posted to that window as that message (p2 0 cancels);
//                          only the kernel's view and the view commands
//                          (VCMD_FIRST..VCMD_LAST) are taken, anything else is
//                          refused (answer 0, nothing armed)
//   CM_TRACKOBJECT         p1 object, p2 command: the next left button down is
//                          sent to that object as that command (p2 0 cancels)
//   CM_LBUTTONUP .. CM_RBUTTONDOWN (98..102), CM_MOUSEMOVE (104)  p1 client point
//   CM_SETPRIORITYOBJECT   p1 object the hit test tries first; -1 none
//
// While tracking is armed every other mouse input is dropped (the mouse is
// locked) until the tracked click. While the form is outside its validity
// window button events are dropped; moves, hover and cursors go on.
//
// The tracked window is a window handle: the only window the kernel knows is
// its view (the answer of CM_GETVIEWWND), and a message for it is delivered
// as a posted view command with the point as its parameter. Any other window
// or message is refused when tracking is asked for. The
// tracked message or command is delivered only when the pointer gate lets a
// point through in its parameter (kernel/pointer_gate.h): a command whose p2
// a receiver reads as a pointer is not delivered with a point in it.
#include <cstdint>

#include "foundation/words.h"
#include "kernel/handler.h"

class QKernelC;

// The events an object must want to be hovered: right button down, left
// button down and up, move, leave and enter. An object that wants only
// right button up or double clicks is not hovered.
inline constexpr std::uint32_t HOVER_EVENT_MASK = 0xDD;

// A point in one word: x in the low 16 bits, y in the high 16 bits.
constexpr Word PackPoint(std::int32_t x, std::int32_t y) {
  return static_cast<Word>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                           static_cast<std::uint32_t>(x & 0xFFFF));
}
constexpr std::int32_t PointX(Word point) { return static_cast<std::int32_t>(point & 0xFFFF); }
constexpr std::int32_t PointY(Word point) { return static_cast<std::int32_t>((point >> 16) & 0xFFFF); }

class MouseHandler final : public SystemHandler {
 public:
  explicit MouseHandler(QKernelC& kernel) : k_(kernel) {}
  Word Receive(Word target, Word cmd, Word p1, Word p2, Word p3) override;

  // The object under the zoomed point (x, y) that wants one of the events of
  // mask, or -1: the priority object first, then from the highest id down the
  // first object of the current page that is not hidden (the highest id wins
  // among overlapping objects). Rectangles include their edges.
  Word HitTest(std::int32_t x, std::int32_t y, std::uint32_t mask) const;

 private:
  Word Construct();
  Word Destruct();
  Word Capture(Word object, Word on);
  Word Track(Word target, Word message, bool toObject);
  Word Button(Word point, std::uint32_t event);
  Word Move(Word point);
  void Hover(std::int32_t x, std::int32_t y);
  void DeliverTracked(Word point);
  void ShowCursor(std::int32_t index);

  QKernelC& k_;
  // Tracking was armed by CM_TRACKOBJECT (the target is trackObject, which
  // may be object 0), not by CM_TRACKWINDOW.
  bool trackToObject_ = false;
};
