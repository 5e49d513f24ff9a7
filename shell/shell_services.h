#pragma once
// What the document and the command targets ask of the windows: the status
// bar, the view's scroll sizes and focus, the caption and the recent-file
// menu, and the small modal dialogs. The main frame implements it over its
// Qt widgets; tests put a recorder in.
#include <string>

class ShellServices {
 public:
  virtual ~ShellServices() = default;

  // Status bar panes: 0 messages, 1 form title, 2 page, 3 instance id.
  virtual void SetStatusPane(int pane, const std::string& text) = 0;
  // The form view: repaint all (erasing), apply the zoomed page size as the
  // scroll sizes, take the keyboard focus, scroll to the kernel's origin.
  virtual void InvalidateView() = 0;
  virtual void UpdateScrollSizes() = 0;
  virtual void FocusView() = 0;
  virtual void SyncScroll() = 0;
  // The document's title or the recent-file list changed.
  virtual void DocumentTitleChanged() = 0;
  virtual void RecentFilesChanged() = 0;
  // Wait cursor over the application on or off.
  virtual void SetWaitCursor(bool on) = 0;

  // The modal dialogs.
  virtual void ShowAbout() = 0;
  virtual void ShowEditHints() = 0;                       // processing hints
  virtual void ShowSignature(const std::string& text) = 0;  // the side file's text
  virtual void ShowUpdateRequest() = 0;                   // update reminder
  // Opens one of the help files ("quoll.hlp") through the desktop, when present.
  virtual void OpenHelpFile(const std::string& name) = 0;
};

// The current services; null until the frame (or a test) installs them.
ShellServices* Services();
ShellServices* SetServices(ShellServices* services);
