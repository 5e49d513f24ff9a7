#pragma once
// The command targets of the routing chain other than the document: the
// form view's menu commands, the main frame's commands and update handlers,
// and the application's commands. They act on the kernel and on UiFlags;
// the windows they touch are reached through ShellServices.
#include <functional>

#include "foundation/log.h"
#include "shell/command_router.h"

class QuollDocument;

inline constexpr char MSG_ASK_CLEAR_FIELDS[] = "Wollen Sie wirklich alle Felder löschen ?";
inline constexpr char CAPTION_HINT[] = "Hinweis";
inline constexpr char PAGE_STATUS_FORMAT[] = "Seite %d";

// The menu commands the form view carries out: zoom steps, the page items,
// the page top, clearing all fields. Printing is not built yet: its
// commands are disabled here.
class ViewCommands : public CommandTarget {
 public:
  ViewCommands();
  // The zoom percent with the focus dropped and the scroll origin reset.
  static void SetZoom(int percent);
  // Shows page (0-based) and updates the page flags and the status bar.
  static void GotoPage(int page);
  static void PageTop();
};

// The main frame's commands and the update handlers of UiFlags.
class FrameCommands : public CommandTarget, public StrixClientC {
 public:
  FrameCommands();
  // Direct sending: the script events "SysOnSend" and "SysOnFormSend", the
  // mandatory check, then the send dialog.
  void OnDirectSend();

  // The send dialog (the transmission); until one is installed, sending is
  // disabled.
  using SendDialog = std::function<void()>;
  void SetSendDialog(SendDialog dialog) { sendDialog_ = std::move(dialog); }
  // Whether a left pane (form tree or page list) exists; its commands are
  // disabled without one.
  void SetLeftPanePresent(bool present) { leftPane_ = present; }

  static void NextPage();
  static void PreviousPage();
  static void ZoomIn();
  static void ZoomOut();
  // The command string of option n (1..5): the text between the first and
  // the second "$" of its setting (to the end without a second; "" without
  // any "$"); its caption is the text before the first "$".
  static std::string OptionCommand(const char* setting);
  static std::string OptionCaption(const char* setting);

 private:
  SendDialog sendDialog_;
  bool leftPane_ = false;
};

// The application's commands: about, new, open, the recent files, exit.
// Printer setup is part of printing, which is not built yet: disabled.
class AppCommands : public CommandTarget {
 public:
  AppCommands(QuollDocument& document, std::function<void()> exit);
};
