#pragma once
// The form view's window as the kernel, the form objects and the runtime
// functions reach it: view commands, repaint requests, the caret, the mouse
// capture and the clipboard. The shell implements it over its Qt form view;
// tests use HeadlessView (platform/headless_view.h). The kernel keeps the
// view it was given; there is no process-wide current view.
//
// Everything here is called on the user-interface thread, except
// PostViewCommand, which any thread may call.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/bus_words.h"
#include "platform/draw_types.h"

class Dc;

// View commands, sent or posted to the view with a word parameter.
inline constexpr int VCMD_SYNCSCROLL = 31780;      // clamp and apply the scroll origin
inline constexpr int VCMD_EDITOBJECT = 31781;      // layout editor: edit the selected object
inline constexpr int VCMD_OPENFORM = 31782;        // open the kernel's form name
inline constexpr int VCMD_HELP = 31783;            // form help, parameter = topic
inline constexpr int VCMD_FOCUSCHANGED = 31784;
inline constexpr int VCMD_DATAEXCHANGE = 31785;
inline constexpr int VCMD_ACTIVATEOBJECT = 31786;  // parameter = object id
inline constexpr int VCMD_PASSWORD = 31787;        // ask for the password
inline constexpr int VCMD_PAGECHANGED = 31788;
inline constexpr int VCMD_PRINT = 31789;
inline constexpr int VCMD_SEND = 31790;
inline constexpr int VCMD_SAVEAS = 31791;
inline constexpr int VCMD_CHOOSELIST = 31792;      // parameter = the item list handle
inline constexpr int VCMD_OBJECTSDELETED = 31793;
inline constexpr int VCMD_OPENURL = 31796;         // parameter = OpenUrlRequest* (sent only)
inline constexpr int VCMD_SETUIFLAG = 31797;       // parameter = UiFlagRequest* (sent only)
inline constexpr int VCMD_FIRST = VCMD_SYNCSCROLL;
inline constexpr int VCMD_LAST = VCMD_SETUIFLAG;

// The parameter of VCMD_OPENURL: a web address to open after the user
// agreed, and the browser target, which the view does not use. Both
// Windows-1252, owned by the sender; valid while the sent command runs.
struct OpenUrlRequest {
  const char* address = nullptr;
  const char* target = nullptr;
};

// The parameter of VCMD_SETUIFLAG: a script's switch of the user interface,
// the upper-cased attribute name ("UI_FILE_SAVE" ...), its value text and
// the mode (1; any other mode is refused). Owned by the sender; valid while
// the sent command runs.
struct UiFlagRequest {
  const char* name = nullptr;
  const char* value = nullptr;
  std::int32_t mode = 0;
};

// Whether a view command may be queued: the two whose parameter is the
// address of the sender's request are run only while it is sent.
inline bool ViewCommandPostable(int id, Word param) {
  return param == 0 || (id != VCMD_OPENURL && id != VCMD_SETUIFLAG);
}

class ViewWindow {
 public:
  virtual ~ViewWindow() = default;

  // Runs the view command now and answers the view's answer.
  virtual Word SendViewCommand(int id, Word param) = 0;
  // Queues the view command; it runs later on the user-interface thread,
  // after the caller's command has returned. false when it cannot be queued;
  // VCMD_OPENURL and VCMD_SETUIFLAG with a parameter are never queued, since
  // their request would not outlive the sender.
  virtual bool PostViewCommand(int id, Word param) = 0;

  // Marks the whole client area (or a rectangle of it, in client
  // coordinates) for repainting; erase: fill with the background first.
  virtual void Invalidate(bool erase) = 0;
  virtual void InvalidateRect(const DrawRect& rect, bool erase) = 0;
  // Paints what is marked now, before returning.
  virtual void UpdateNow() = 0;

  // A device context on the client area, for drawing outside a paint (text
  // measuring, rubber bands). Never null.
  virtual std::unique_ptr<Dc> GetDc() = 0;

  // The text caret: width 0 means the desktop's standard width. One caret at
  // a time; creating another replaces it. Positions in client coordinates.
  virtual void CreateCaret(int width, int height) = 0;
  virtual void ShowCaret() = 0;
  virtual void HideCaret() = 0;
  virtual void SetCaretPos(int x, int y) = 0;
  virtual void DestroyCaret() = 0;

  // Every mouse event goes to this view while captured, also outside it.
  virtual void SetCapture() = 0;
  virtual void ReleaseCapture() = 0;
  virtual bool HasCapture() const = 0;

  // The clipboard's plain text, Windows-1252. Set answers false when the
  // clipboard cannot be written; Get answers false (and "") when it holds no text.
  virtual bool SetClipboardText(std::string_view text) = 0;
  virtual bool GetClipboardText(std::string* text) = 0;
  virtual bool ClipboardHasText() = 0;

  // The backend's own window object (the shell's QWidget*), for owning
  // dialogs; null when there is none.
  virtual void* NativeWindow() const { return nullptr; }
};
