#pragma once
// The command targets of the routing chain other than the document: the
// form view's menu commands, the main frame's commands and update handlers,
// and the application's commands. They act on the kernel and on UiFlags;
// the windows they touch are reached through ShellServices.
#include <functional>

#include "foundation/log.h"
#include "platform/view_window.h"
#include "shell/command_router.h"

class QuollDocument;

inline constexpr char MSG_ASK_CLEAR_FIELDS[] = "Wollen Sie wirklich alle Felder löschen ?";
inline constexpr char CAPTION_HINT[] = "Hinweis";
inline constexpr char PAGE_STATUS_FORMAT[] = "Seite %d";
// The log line of an option whose command string names no receiver.
inline constexpr char LOG_OPTION_NO_TARGET[] = "Edit menu option without a receiver, nothing posted: option";

// The commands the view routes on for parts of the program that are not
// built yet: the layout editor's notes (edit the selected object, objects
// deleted) and the data-exchange icon's request. Each has an update handler
// that disables it, so a menu item or button that carries it is grey, and a
// command that arrives anyway (a view command, a posted id) does nothing.
inline constexpr int LATER_WORK_COMMANDS[] = {VCMD_EDITOBJECT, VCMD_OBJECTSDELETED, VCMD_DATAEXCHANGE};

// The menu commands the form view carries out: zoom steps, the page items,
// the page top, clearing all fields, printing (shell/printing.h), and the
// disabled routes of LATER_WORK_COMMANDS.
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
  // The left pane (form tree or page list) and what its commands do there;
  // without one (TREEMODE 0) they are disabled. toggle shows or hides the
  // pane, expandAll expands the tree below its selection, refresh refills
  // the tree, nextPane and previousPane move the focus between the panes.
  struct LeftPaneActions {
    std::function<void()> toggle, expandAll, refresh, nextPane, previousPane;
  };
  void SetLeftPane(LeftPaneActions actions);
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
  // Option n (1..5): its command string posted (through the gate for form
  // data); a string whose target nobody bears posts nothing and is logged.
  void RunOption(int number);

 private:
  SendDialog sendDialog_;
  bool leftPane_ = false;
  LeftPaneActions pane_;
};

// The application's commands: about, new, open, the recent files, exit,
// printer setup.
class AppCommands : public CommandTarget {
 public:
  AppCommands(QuollDocument& document, std::function<void()> exit);
};
