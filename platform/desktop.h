#pragma once
// The desktop opener: documents and web addresses named by forms (the
// BUTTON's document, a web address of a script or of the send procedure, the
// help file) handed to the program the desktop associates with them. Form
// content is untrusted, so everything goes through one checked front door:
//
//   OpenDocument(view, ".\\doku\\merkblatt.pdf");   // BUTTON type 1
//   OpenWebAddress(view, "https://example.org/");   // after the user agreed
//
// A document opens only as a document, never as a program:
// - the name is confined to the program folder (TranslateConfinedPath of
//   platform/paths.h: relative only, no "..", no drive letter or other ':',
//   no control character), and the file it names, links followed, must lie
//   inside the program folder tree;
// - it must be an existing regular file that can be read;
// - refused as a program: any execute bit, a start of "\x7F" "ELF", "#!" or
//   "MZ", a name ending of a script or program (".sh", ".py", ".exe", ".jar",
//   ... see IsProgramName), a desktop entry (".desktop", or "[Desktop Entry]"
//   near its start), which desktops would start rather than show.
// A web address opens only with the scheme http or https (either case) and a
// host, without control characters; it is handed on in UTF-8.
// A refusal or a failure to start shows a message box (Ui(), stop icon) over
// the owner and changes nothing else; no shell is ever involved. Windows
// working folders do not arise: the names that would carry one (a drive
// letter or a leading backslash) are refused, so the program folder, the
// current directory, is where the opener runs.
//
// One process-wide current implementation: the application installs the Qt
// one (QDesktopServices, platform/qt/qt_desktop.h); SpawnDesktop runs
// xdg-open with an argument vector; tests use RecordingDesktop (usually
// through HeadlessPlatform), which is also installed until another is.
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paths.h"

class ViewWindow;

// What the check of a document or web address found.
enum class OpenCheck {
  Ok,
  PathRefused,    // the name is not a confined one (see PathCheck)
  OutsideFolder,  // the file it names lies outside the program folder tree
  Missing,        // no such file
  NotAFile,       // a folder, device, pipe or socket
  Unreadable,     // cannot be read
  Executable,     // an execute bit, or the start of a program file
  Script,         // the name ending of a script or program
  DesktopEntry,   // a desktop entry
  NotWebAddress,  // not http or https with a host, or a control character
  Failed,         // the desktop could not start the opener
};

// A short English description of a check result, for logs ("executable").
const char* OpenCheckText(OpenCheck check);

// True when the file name's ending (after the last '.', either case) is one
// of a script or program: sh bash csh tcsh ksh zsh fish command py pyc pyo
// pyw pyz pl pm rb php phar lua tcl js mjs cjs jse jar exe com bat cmd msi
// vbs vbe wsf wsh ps1 psm1 scr pif cpl hta lnk reg appimage run bin deb rpm
// snap flatpak flatpakref apk so ko out elf, or desktop / kdelnk.
bool IsProgramName(std::string_view name);

// Checks a document name from form data (Windows-1252, written the Windows
// way). On Ok *file := the absolute Linux path to hand on; else emptied.
// *path (when given) := the confined-path check's result.
OpenCheck CheckDocument(std::string_view windowsPath, std::string* file, PathCheck* path = nullptr);

// Checks a web address from form data (Windows-1252; blanks at both ends are
// dropped). On Ok *url := the address in UTF-8; else emptied.
OpenCheck CheckWebAddress(std::string_view address, std::string* url);

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Hands a checked document (an absolute path, UTF-8 on disk) to the
  // desktop. False when the opener could not be started.
  virtual bool OpenFile(const ViewWindow* owner, const std::string& file) = 0;
  // Hands a checked http or https address (UTF-8) to the desktop's browser.
  virtual bool OpenUrl(const ViewWindow* owner, const std::string& url) = 0;
};

// The current implementation; never null.
Desktop& CurrentDesktop();
// Installs desktop (null: the built-in recorder) and answers the previous one.
// The caller keeps ownership and keeps desktop alive while it is installed.
Desktop* SetDesktop(Desktop* desktop);

// The front doors: check, refuse with a message or open through the current
// desktop. Answer Ok when the desktop took it.
OpenCheck OpenDocument(const ViewWindow* owner, std::string_view windowsPath);
OpenCheck OpenWebAddress(const ViewWindow* owner, std::string_view address);

// The message a refusal shows (Windows-1252), for the name as the form gave
// it (cut to 100 characters); empty for Ok. Caption: OPEN_DOCUMENT_CAPTION or
// OPEN_WEB_CAPTION.
std::string OpenRefusalText(OpenCheck check, std::string_view name);
extern const char* const OPEN_DOCUMENT_CAPTION;
extern const char* const OPEN_WEB_CAPTION;

// Starts program (a path, or a name looked up on PATH; "xdg-open" by
// default) with the one argument, through posix_spawn with an argument
// vector and without a shell; does not wait for it, and collects it when it
// ends. The program runs in the current directory.
class SpawnDesktop : public Desktop {
 public:
  explicit SpawnDesktop(std::string program = "xdg-open");
  bool OpenFile(const ViewWindow* owner, const std::string& file) override;
  bool OpenUrl(const ViewWindow* owner, const std::string& url) override;

 private:
  bool Spawn(const std::string& argument);
  std::string program_;
};

// One request the recorder received.
struct DesktopCall {
  enum class Kind { File, Url };
  Kind kind = Kind::File;
  std::string target;  // the checked path or address
  const ViewWindow* owner = nullptr;
  bool answer = true;  // what the recorder answered
};

// Headless implementation: records every request and answers from a script
// (true, "started", unless queued or set otherwise). Thread-safe.
class RecordingDesktop : public Desktop {
 public:
  bool OpenFile(const ViewWindow* owner, const std::string& file) override;
  bool OpenUrl(const ViewWindow* owner, const std::string& url) override;

  void QueueAnswer(bool started);       // the next requests answer these, in order
  void SetDefaultAnswer(bool started);  // when the queue is empty
  std::vector<DesktopCall> Calls() const;
  void Clear();  // forgets the calls (not the script)

 private:
  bool Record(DesktopCall::Kind kind, const ViewWindow* owner, const std::string& target);

  mutable std::mutex mutex_;
  std::vector<DesktopCall> calls_;
  std::deque<bool> answers_;
  bool default_ = true;
};
