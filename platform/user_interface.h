#pragma once
// Message boxes, beeps and cursors: the user-interface services the kernel,
// the form objects and the transmission ask for. One process-wide current
// implementation: the application installs the Qt one at start, tests the
// recorder below (usually through HeadlessPlatform).
//
// Styles and answers use the Windows message-box values, because scripts pass
// style numbers through unchanged.
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class ViewWindow;

// Button sets (style & MB_TYPEMASK).
inline constexpr std::uint32_t MB_OK = 0x0;
inline constexpr std::uint32_t MB_OKCANCEL = 0x1;
inline constexpr std::uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr std::uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr std::uint32_t MB_YESNO = 0x4;
inline constexpr std::uint32_t MB_RETRYCANCEL = 0x5;
inline constexpr std::uint32_t MB_TYPEMASK = 0xF;
// Icons (style & MB_ICONMASK).
inline constexpr std::uint32_t MB_ICONSTOP = 0x10;
inline constexpr std::uint32_t MB_ICONHAND = MB_ICONSTOP;
inline constexpr std::uint32_t MB_ICONERROR = MB_ICONSTOP;
inline constexpr std::uint32_t MB_ICONQUESTION = 0x20;
inline constexpr std::uint32_t MB_ICONEXCLAMATION = 0x30;
inline constexpr std::uint32_t MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr std::uint32_t MB_ICONINFORMATION = 0x40;
inline constexpr std::uint32_t MB_ICONASTERISK = MB_ICONINFORMATION;
inline constexpr std::uint32_t MB_ICONMASK = 0xF0;
// Default button (style & MB_DEFMASK): the first unless one of these is set.
inline constexpr std::uint32_t MB_DEFBUTTON1 = 0x000;
inline constexpr std::uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr std::uint32_t MB_DEFBUTTON3 = 0x200;
inline constexpr std::uint32_t MB_DEFMASK = 0xF00;
// Modality and placement; accepted, the box is always modal to the application.
inline constexpr std::uint32_t MB_APPLMODAL = 0x0000;
inline constexpr std::uint32_t MB_SYSTEMMODAL = 0x1000;
inline constexpr std::uint32_t MB_TASKMODAL = 0x2000;
inline constexpr std::uint32_t MB_SETFOREGROUND = 0x10000;
inline constexpr std::uint32_t MB_TOPMOST = 0x40000;

// Answers of a message box.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The answers a style offers, left to right (an unknown button set is MB_OK).
std::vector<int> MessageBoxButtons(std::uint32_t style);
// The answer of the style's default button (Enter).
int MessageBoxDefaultAnswer(std::uint32_t style);
// The answer when the box is closed without a button (Escape, window close):
// IDCANCEL when the set has a cancel button, IDOK for MB_OK, else the default.
int MessageBoxCloseAnswer(std::uint32_t style);

// Cursors are 32-bit ids; the standard shapes have fixed ids, program cursors
// ("cursor2" ... "cursor7") get ids from LoadCursor. 0 = no cursor.
using CursorId = std::uint32_t;
inline constexpr CursorId CURSOR_NONE = 0;
inline constexpr CursorId CURSOR_ARROW = 1;
inline constexpr CursorId CURSOR_IBEAM = 2;
inline constexpr CursorId CURSOR_WAIT = 3;
inline constexpr CursorId CURSOR_CROSS = 4;
inline constexpr CursorId CURSOR_SIZEALL = 5;
inline constexpr CursorId CURSOR_HAND = 6;
inline constexpr CursorId CURSOR_FIRST_LOADED = 100;  // ids of loaded cursors start here

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // Shows a modal message box owned by owner (null: no owner) with the
  // Windows-1252 text and caption; answers IDOK, IDCANCEL, IDYES, ... .
  // Callable from any thread; off the user-interface thread the call waits
  // until the box is answered on that thread.
  virtual int MessageBox(const ViewWindow* owner, std::string_view text, std::string_view caption,
                         std::uint32_t style) = 0;

  // A tone of the given frequency (Hz) and length (ms), as far as the desktop can.
  virtual void Beep(int frequencyHz, int durationMs) = 0;
  // The simple warning sound (MessageBeep; type 0 is the default sound).
  virtual void MessageBeep(std::uint32_t type) = 0;

  // Wait cursor over the whole application on or off; calls nest (each on
  // needs one off).
  virtual void SetWaitCursor(bool on) = 0;

  // A program cursor by resource name; CURSOR_NONE when it cannot be made.
  virtual CursorId LoadCursor(std::string_view name) = 0;
  // Shows the cursor over the form view; answers the cursor shown before.
  virtual CursorId SetCursor(CursorId cursor) = 0;
  // Forgets a loaded cursor (standard ids are ignored).
  virtual void DestroyCursor(CursorId cursor) = 0;
};

// The current implementation; a recorder is installed until the application
// or a test installs another. Never null.
UserInterface& Ui();
// Installs ui (null: the built-in recorder) and answers the previous one.
// The caller keeps ownership and keeps ui alive while it is installed.
UserInterface* SetUi(UserInterface* ui);

// One recorded call of the recorder.
struct UiCall {
  enum class Kind { MessageBox, Beep, MessageBeep, WaitCursor, LoadCursor, SetCursor, DestroyCursor };
  Kind kind = Kind::MessageBox;
  std::string text;                  // message box text; cursor name for LoadCursor
  std::string caption;               // message box caption
  std::uint32_t style = 0;           // message box style; beep type
  const ViewWindow* owner = nullptr; // message box owner
  int answer = 0;                    // what the box answered
  long a = 0;                        // frequency; wait on (1)/off (0); cursor id
  long b = 0;                        // duration
};

// Headless implementation: records every call and answers message boxes from
// a script. Thread-safe.
class RecordingUi : public UserInterface {
 public:
  int MessageBox(const ViewWindow* owner, std::string_view text, std::string_view caption,
                 std::uint32_t style) override;
  void Beep(int frequencyHz, int durationMs) override;
  void MessageBeep(std::uint32_t type) override;
  void SetWaitCursor(bool on) override;
  CursorId LoadCursor(std::string_view name) override;
  CursorId SetCursor(CursorId cursor) override;
  void DestroyCursor(CursorId cursor) override;

  // The next message boxes answer these, in order.
  void QueueAnswer(int answer);
  // When the queue is empty: this answer; 0 (the start value) means the
  // style's default button.
  void SetDefaultAnswer(int answer);

  std::vector<UiCall> Calls() const;                // everything, in order
  std::vector<UiCall> MessageBoxes() const;         // only the message boxes
  std::size_t CountOf(UiCall::Kind kind) const;
  void Clear();                                     // forget the calls (not the script)
  int WaitDepth() const;                            // open wait-cursor calls
  CursorId CurrentCursor() const;

 private:
  void Record(UiCall call);

  mutable std::mutex mutex_;
  std::vector<UiCall> calls_;
  std::deque<int> answers_;
  int defaultAnswer_ = 0;
  int waitDepth_ = 0;
  CursorId current_ = CURSOR_ARROW;
  CursorId nextLoaded_ = CURSOR_FIRST_LOADED;
};
