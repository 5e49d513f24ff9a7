#pragma once
// The program's main window: it owns the kernel for the whole run, builds
// the menus, the tool bar and the status bar from the tables of
// shell_texts.h, embeds the form view, and routes every command through the
// view, the document, the frame and the application (command_router.h).
#include <QAction>
#include <QBasicTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <map>
#include <memory>

#include "shell/command_router.h"
#include "shell/document.h"
#include "shell/recent_files.h"
#include "shell/shell_commands.h"
#include "shell/shell_services.h"
#include "shell/shell_texts.h"

class FormTree;
class FormView;
class PageList;
class QKernelC;
class Splitter;

class MainFrame : public QMainWindow, public ShellServices {
 public:
  // Creates the kernel (and its handlers), reads STARTFORM into the
  // kernel's form name. Throws KernelStartError when the kernel cannot start.
  MainFrame();
  ~MainFrame() override;

  // The window's creation: tool bar, status bar, menus with the option
  // items, the form view (the kernel gets its window, the handlers are
  // constructed, the tick starts), the update reminder and the splash.
  void Create();

  QuollDocument& Document() { return *document_; }
  FrameCommands& Frame() { return frame_; }
  const CommandRouter& Router() const { return router_; }
  FormView* View() const { return view_; }
  // The left pane and its splitter (null without a left pane).
  Splitter* SplitterWindow() const { return splitter_; }
  FormTree* Tree() const { return tree_; }
  PageList* Pages() const { return pageList_; }
  QKernelC& Kernel() { return *kernel_; }

  // Carries a command out as if it came from its menu item; nothing
  // happens when it is disabled. Post queues it for the event loop.
  bool ExecuteCommand(int id) { return router_.Execute(id); }
  void PostCommand(int id);

  // The action of a command id in the menus (null when it has none), the
  // tool bar's actions and the accelerators' actions.
  QAction* MenuAction(int id) const;
  const std::vector<QAction*>& ToolBarActions() const { return toolActions_; }
  const std::vector<QAction*>& AcceleratorActions() const { return accelActions_; }
  QString PaneText(int pane) const;
  // Updates the enabled state of every action from the update handlers.
  void UpdateCommandUi();
  // Carries the command out by its first handler in the routing chain,
  // enabled or not (what the view's command VCMD_PRINT needs of printing);
  // false when nobody handles it.
  bool RunCommandUnchecked(int id);

  // ShellServices
  void SetStatusPane(int pane, const std::string& text) override;
  void InvalidateView() override;
  void UpdateScrollSizes() override;
  void FocusView() override;
  void SyncScroll() override;
  void DocumentTitleChanged() override;
  void RecentFilesChanged() override;
  void SetWaitCursor(bool on) override;
  void ShowAbout() override;
  void ShowEditHints() override;
  void ShowSignature(const std::string& text) override;
  void ShowUpdateRequest() override;
  void OpenHelpFile(const std::string& name) override;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  QAction* MakeAction(int id, const char* text);
  void BuildMenu(QMenu* menu, const std::vector<MenuNode>& nodes);
  void BuildToolBar();
  void BuildStatusBar();
  void BuildAccelerators();
  // The client area by TREEMODE: the form view alone, or the splitter with
  // the form tree or the page list on its left.
  void BuildClient();
  void ToggleLeftPane();
  bool DialogsAllowed() const;

  std::unique_ptr<QKernelC> kernel_;
  RecentFileList recent_;
  std::unique_ptr<QuollDocument> document_;
  ViewCommands viewCommands_;
  FrameCommands frame_;
  std::unique_ptr<AppCommands> app_;
  CommandTarget windowCommands_;  // the frame window's own: tool bar and status bar on or off
  CommandRouter router_;

  std::map<int, QAction*> menuActions_;
  std::vector<QAction*> toolActions_;
  std::vector<QAction*> accelActions_;
  QMenu* fileMenu_ = nullptr;
  QAction* mruAnchor_ = nullptr;
  std::vector<QAction*> mruActions_;
  QToolBar* toolBar_ = nullptr;
  QLabel* panes_[4] = {};
  FormView* view_ = nullptr;
  Splitter* splitter_ = nullptr;
  FormTree* tree_ = nullptr;
  PageList* pageList_ = nullptr;
  QBasicTimer tickFollowUp_;
  int ticks_ = 0;
};

// The one main frame; null while there is none.
MainFrame* TheMainFrame();

// What the form view's commands need of the shell; each does nothing
// without a main frame.
// VCMD_OPENFORM: opens the kernel's form name as a new document (a modified
// form is offered for saving first; cancel keeps it).
void ShellOpenKernelForm();
// VCMD_SETUIFLAG: ApplyUiFlagRequest (ui_flags.h), then the commands'
// enabled states follow at once.
int ShellSetUiFlag(const char* name, const char* value, int mode);
// Queues the command id for the routing chain (VCMD_SAVEAS, the items of
// the right-click menu): it runs when enabled.
void ShellPostFrameCommand(int id);
// The command routing of a view command after the view's own work: the
// command runs when some target of the chain handles it and it is enabled.
void ShellRouteCommand(int id);
// VCMD_SEND: the frame's direct send.
void ShellDirectSend();
// VCMD_PRINT: the print command's handler, also while the print lock is set.
void ShellRunCommand(int id);
