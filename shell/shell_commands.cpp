/*
 * Connects menu ids to kernel commands and keeps the flags that decide which items are enabled.
 * The constructors register the handlers; a page or zoom handler sends its command first, then
 * reads the page or zoom back from the kernel's shared state and derives g_uiFlags from it.
 * FrameCommands' update handlers read those flags later, so what ViewCommands does shows up in the
 * frame's items too. The page handlers need g_kernel to be set.
 */
#include "shell/shell_commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "platform/user_interface.h"
#include "shell/command_ids.h"
#include "shell/document.h"
#include "shell/page_list.h"
#include "shell/printing.h"
#include "shell/shell_services.h"
#include "shell/shell_texts.h"
#include "shell/start_settings.h"
#include "shell/form_view.h"
#include "shell/ui_flags.h"
#include "shell/view_actions.h"

namespace {

constexpr char kSendEvent[] = "SysOnSend";
constexpr char kFormSendEvent[] = "SysOnFormSend";

Word ToGmo(Word cmd, Word p1 = 0, Word p2 = 0) { return SendCommand(SENDER_SHELL, H_GMO(), cmd, p1, p2, 0); }

// The -1 stands for no object: the clipboard commands below test focusId >= 0 before they send.
void DropFocus() { SendCommand(H_CMO(), H_KMO(), CM_SETFOCUS, -1, 0, 0); }

void PageStatus() {
  if (ShellServices* services = Services()) {
    char text[32];
    // Pages count from 0 inside and from 1 on screen: currentPage 0 shows "Seite 1".
    std::snprintf(text, sizeof text, PAGE_STATUS_FORMAT, g_kernel->currentPage + 1);
    services->SetStatusPane(2, text);
  }
}

void SetPageItem(std::int32_t page, std::int32_t enabled) {
  // There are items for pages 0 to 3 only. Callers pass any page number and rely on this test: a
  // step from page 3 to page 4 enables item 3 and leaves the array alone for 4.
  if (page >= 0 && page < 4) g_uiFlags.pageItemEnabled[page] = enabled;
}

void AfterZoom() {
  if (ShellServices* services = Services()) {
    services->SyncScroll();
    services->UpdateScrollSizes();
  }
}

// Cuts off the fraction, so a zoom of 112.5 counts as 112 when a step is added or taken away.
int Zoom() { return static_cast<int>(g_shared.zoom); }

bool RunScriptEvent(const char* entry) {
  // The text travels as a pointer in a command parameter, so it must stay valid for the call; both
  // events used here are constants. Any result other than RC_DONE counts as a refusal.
  return SendCommand(H_CMO(), H_CMO(), CM_EXEC_SKRIPT, 0, reinterpret_cast<Word>(entry), 0) == RC_DONE;
}

}  // namespace

// ---- view ----------------------------------------------------------------------

ViewCommands::ViewCommands() {
  OnCommand(ID_EDIT_CLEARFIELDS, [] {
    if (Ui().MessageBox(nullptr, MSG_ASK_CLEAR_FIELDS, CAPTION_HINT, MB_YESNO) != IDYES) return;
    SendCommand(SENDER_SHELL, H_CMO(), CM_CLEARFIELDS, 0, 0, 0);
    g_kernel->modified = 1;
    g_uiFlags.canClearFields = 1;
  });
  OnCommand(ID_PAGE_TOP, [] { PageTop(); });
  // The distance from the first id is the 0-based page: ID_PAGE_1 + 2 goes to page 2, the third
  // one.
  OnCommandRange(ID_PAGE_1, ID_PAGE_4, [](int id) { GotoPage(id - ID_PAGE_1); });
  OnCommand(ID_VIEW_ZOOM50, [] { SetZoom(50); });
  OnCommand(ID_VIEW_ZOOM75, [] { SetZoom(75); });
  OnCommand(ID_VIEW_ZOOM125, [] { SetZoom(125); });
  OnCommand(ID_VIEW_ZOOM150, [] { SetZoom(150); });
  // ID_FILE_PRINT's update handler (its lock) is the frame's.
  OnCommand(ID_FILE_PRINT, [] { FilePrint(); });
  OnCommand(ID_FILE_PRINT_DIRECT, [] { FilePrintDirect(); });
  OnCommand(ID_FILE_PRINT_PREVIEW, [] { FilePrintPreview(); });
  // The right-click menu's clipboard items act on the object under the
  // mouse at the click; the object help (no item carries it) opens the
  // forms' help.
  const auto objectClipboard = [](Word mode) {
    if (FormView* view = TheFormView()) ObjectClipboard(view->PopupObject(), mode);
  };
  OnCommand(ID_OBJECT_CUT, [objectClipboard] { objectClipboard(CLIP_CUT); });
  OnCommand(ID_OBJECT_COPY, [objectClipboard] { objectClipboard(CLIP_COPY); });
  OnCommand(ID_OBJECT_PASTE, [objectClipboard] { objectClipboard(CLIP_PASTE); });
  OnCommand(ID_OBJECT_HELP, [] { OpenHelp(TheFormView(), FORM_HELP_FILE); });
  for (int id : LATER_WORK_COMMANDS) {
    OnUpdate(id, [] { return false; });
    OnCommand(id, [] {});
  }
}

void ViewCommands::SetZoom(int percent) {
  DropFocus();
  ToGmo(CM_RESETSCROLL);
  ToGmo(CM_ZOOM, 1, percent);
  // The flags come from the zoom now in force, not from percent, so they stay right if the kernel
  // settles on another value. At 100 the reset is off; at 50 zooming out is off.
  g_uiFlags.canZoomReset = g_shared.zoom != 100.0f;
  g_uiFlags.canZoomIn = 1;
  g_uiFlags.canZoomOut = g_shared.zoom > 50.0f;
  AfterZoom();
}

void ViewCommands::GotoPage(int page) {
  // Must come before CM_GOTOPAGE, while currentPage still names the page being left. Going from 0
  // to 2 enables item 0 here and disables item 2 below; going to the page already shown ends with
  // its item disabled, because the disabling comes last.
  SetPageItem(g_kernel->currentPage, 1);
  ToGmo(CM_GOTOPAGE, page);
  const std::int32_t highest = HighestPage();
  g_uiFlags.hasNextPage = highest > g_kernel->currentPage;
  g_uiFlags.hasPrevPage = page != 0;
  SetPageItem(page, 0);
  PageStatus();
  ToGmo(CM_REPAINTPAGE, 0);
  if (g_start.treeMode == TREEMODE_PAGELIST) PageListRepaint();
}

void ViewCommands::PageTop() {
  // A view does its own scrolling to the top; without one, the kernel's origin is reset and the
  // flag cleared here.
  if (FormView* view = TheFormView()) {
    view->OnPageTop();
    return;
  }
  ToGmo(CM_RESETSCROLL);
  g_uiFlags.notAtOrigin = 0;
}

// ---- frame ---------------------------------------------------------------------

FrameCommands::FrameCommands() {
  SetNames("CMainFrame", "CMainFrame");
  // An item needs both its state flag and an open lock. The lambda is copied into each handler,
  // since the handlers outlive this constructor.
  const auto unlocked = [](UiLock lock) { return !g_uiFlags.Locked(lock); };
  OnUpdate(ID_PAGE_PREVIOUS, [unlocked] { return g_kernel->currentPage > 0 && unlocked(LOCK_PAGE_PREVIOUS); });
  OnUpdate(ID_PAGE_NEXT, [unlocked] { return HighestPage() > g_kernel->currentPage && unlocked(LOCK_PAGE_NEXT); });
  OnUpdate(ID_PAGE_TOP, [] { return g_uiFlags.notAtOrigin != 0; });
  OnUpdateRange(ID_PAGE_1, ID_PAGE_4, [](int id) { return g_uiFlags.pageItemEnabled[id - ID_PAGE_1] != 0; });
  OnUpdate(ID_EDIT_CLEARFIELDS, [] { return g_uiFlags.canClearFields != 0; });
  OnUpdate(ID_VIEW_ZOOMRESET, [unlocked] { return g_uiFlags.canZoomReset && unlocked(LOCK_VIEW_ZOOMRESET); });
  OnUpdate(ID_VIEW_ZOOMIN, [unlocked] { return g_uiFlags.canZoomIn && unlocked(LOCK_VIEW_ZOOMIN); });
  OnUpdate(ID_VIEW_ZOOMOUT, [unlocked] { return g_uiFlags.canZoomOut && unlocked(LOCK_VIEW_ZOOMOUT); });
  OnUpdate(ID_FILE_OPEN, [] { return g_uiFlags.canOpen != 0; });
  OnUpdate(ID_FILE_NEW, [] { return g_uiFlags.canNew != 0; });
  // leftPane_ is read at each update, not at registration, so the pane may be installed or taken
  // away after construction.
  OnUpdate(ID_VIEW_FORMTREE, [this] { return leftPane_ && g_uiFlags.canShowLeftPane; });
  OnUpdate(ID_FOCUS_CUT, [] { return g_uiFlags.focusCanCut != 0; });
  OnUpdate(ID_FOCUS_COPY, [] { return g_uiFlags.focusCanCopy != 0; });
  OnUpdate(ID_FOCUS_PASTE, [] { return g_uiFlags.focusCanPaste != 0; });
  OnUpdate(ID_FILE_SEND, [this, unlocked] { return sendDialog_ && g_uiFlags.canSend && unlocked(LOCK_FILE_SEND); });
  OnUpdate(ID_TREE_EXPANDALL, [this] { return leftPane_ && g_uiFlags.canExpandTree; });
  OnUpdate(ID_TREE_REFRESH, [this] { return leftPane_ && g_uiFlags.canRefreshTree; });
  OnUpdate(ID_FILE_SAVE, [unlocked] { return unlocked(LOCK_FILE_SAVE); });
  OnUpdate(ID_FILE_SAVE_AS, [unlocked] { return unlocked(LOCK_FILE_SAVEAS); });
  OnUpdate(ID_FILE_PRINT, [unlocked] { return unlocked(LOCK_FILE_PRINT); });
  // The left pane's commands; F6 and Shift+F6 move between the panes.
  const auto run = [](const std::function<void()>& action) {
    // Calling an empty std::function throws. SetLeftPanePresent can mark a pane as present without
    // any actions, so the test is needed.
    if (action) action();
  };
  OnCommand(ID_VIEW_FORMTREE, [this, run] { run(pane_.toggle); });
  OnCommand(ID_TREE_EXPANDALL, [this, run] { run(pane_.expandAll); });
  OnCommand(ID_TREE_REFRESH, [this, run] { run(pane_.refresh); });
  OnCommand(ID_NEXT_PANE, [this, run] { run(pane_.nextPane); });
  OnCommand(ID_PREV_PANE, [this, run] { run(pane_.previousPane); });
  for (int id : {ID_NEXT_PANE, ID_PREV_PANE}) OnUpdate(id, [this] { return leftPane_; });

  const auto clipboard = [](Word mode) {
    // The focused object's id is itself the receiver of the command; with no focus nothing is
    // sent.
    if (g_kernel->focusId >= 0) SendCommand(SENDER_SHELL, g_kernel->focusId, CM_CLIPBOARD, mode, 0, 0);
  };
  OnCommand(ID_FOCUS_CUT, [clipboard] { clipboard(2); });
  OnCommand(ID_FOCUS_COPY, [clipboard] { clipboard(1); });
  OnCommand(ID_FOCUS_PASTE, [clipboard] { clipboard(4); });
  OnCommand(ID_FILE_SEND, [this] { OnDirectSend(); });
  // Turns the id into the option number from 1: ID_OPTION1 + 2 runs option 3.
  OnCommandRange(ID_OPTION1, ID_OPTION5, [this](int id) { RunOption(id - ID_OPTION1 + 1); });
  OnCommand(ID_QUICKHELP, [] {
    if (ShellServices* services = Services()) services->ShowEditHints();
  });
  OnCommand(ID_HELP_PROGRAM, [] {
    if (ShellServices* services = Services()) services->OpenHelpFile("quoll.hlp");
  });
  OnCommand(ID_PAGE_NEXT, [] { NextPage(); });
  OnCommand(ID_PAGE_PREVIOUS, [] { PreviousPage(); });
  OnCommand(ID_VIEW_ZOOMIN, [] { ZoomIn(); });
  OnCommand(ID_VIEW_ZOOMOUT, [] { ZoomOut(); });
  OnCommand(ID_VIEW_ZOOMRESET, [] { ViewCommands::SetZoom(100); });
}

void FrameCommands::RunOption(int number) {
  // number is used as an index without a test, so callers must keep to 1..5; the range registered
  // for the options does.
  const std::string command = OptionCommand(g_start.menuCommands[number - 1]);
  char text[256];
  // Text beyond 255 characters is cut, and the buffer always ends with a zero.
  std::snprintf(text, sizeof text, "%s", command.c_str());
  CommandRec record{};
  // A target name that nobody bears (or a refused string) would queue a
  // command for nobody: nothing is posted, and the log says which option.
  if (ParseCommandString(text, sizeof text, &record) == 0 || record.target == TARGET_NOBODY) {
    char line[320];
    std::snprintf(line, sizeof line, "%s %d: '%s'", LOG_OPTION_NO_TARGET, number, command.c_str());
    Log(line, 1);
    return;
  }
  PostCommandFromData(SENDER_SHELL, record.target, record.cmd, record.p1, record.p2, record.p3);
}

void FrameCommands::SetLeftPane(LeftPaneActions actions) {
  pane_ = std::move(actions);
  leftPane_ = true;
}

std::string FrameCommands::OptionCaption(const char* setting) {
  const std::string text = setting;
  // Without a "$" find returns npos, and substr then gives the whole setting as the caption.
  return text.substr(0, text.find('$'));
}

std::string FrameCommands::OptionCommand(const char* setting) {
  const std::string text = setting;
  const std::size_t first = text.find('$');
  if (first == std::string::npos) return "";
  const std::size_t second = text.find('$', first + 1);
  // For "Info$12 3$x" the signs stand at 4 and 9, so 9 - 4 - 1 = 4 characters from position 5 give
  // "12 3". A "$" at the very end gives "", since substr accepts a start equal to the length.
  return text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

void FrameCommands::NextPage() {
  // The kernel moves first and the page is read afterwards. If it stays on the last page, the
  // lines below just set the same state again: the item before it enabled, its own disabled.
  ToGmo(CM_NEXTPAGE);
  const std::int32_t highest = HighestPage();
  const std::int32_t current = g_kernel->currentPage;
  g_uiFlags.hasNextPage = highest > current;
  if (current != 0) SetPageItem(current - 1, 1);
  g_uiFlags.hasPrevPage = current != 0;
  SetPageItem(current, 0);
  PageStatus();
  ToGmo(CM_REPAINTPAGE, 0);
  if (g_start.treeMode == TREEMODE_PAGELIST) PageListFollowPage();
}

void FrameCommands::PreviousPage() {
  ToGmo(CM_PREVPAGE);
  const std::int32_t highest = HighestPage();
  const std::int32_t current = g_kernel->currentPage;
  g_uiFlags.hasNextPage = highest > current;
  // The page after the current one gets its item back only if it exists. From 3 back to 2 with
  // highest page 3, item 3 is enabled; in a one-page form item 1 stays disabled.
  SetPageItem(current + 1, highest > current);
  g_uiFlags.hasPrevPage = current != 0;
  SetPageItem(current, 0);
  PageStatus();
  ToGmo(CM_REPAINTPAGE, 0);
  if (g_start.treeMode == TREEMODE_PAGELIST) PageListFollowPage();
}

void FrameCommands::ZoomIn() {
  DropFocus();
  ToGmo(CM_RESETSCROLL);
  // Each step adds 20 points to the zoom, not 20 percent of it: 100 becomes 120, then 140.
  ToGmo(CM_ZOOM, 1, Zoom() + 20);
  g_uiFlags.canZoomReset = g_shared.zoom != 100.0f;
  g_uiFlags.canZoomOut = 1;
  AfterZoom();
}

void FrameCommands::ZoomOut() {
  DropFocus();
  ToGmo(CM_RESETSCROLL);
  // The test looks at the zoom before the step: at 70 the kernel is asked for 50, at 50 no zoom
  // command goes out.
  if (g_shared.zoom <= 50.0f) return;
  ToGmo(CM_ZOOM, 1, Zoom() - 20);
  g_uiFlags.canZoomReset = g_shared.zoom != 100.0f;
  g_uiFlags.canZoomOut = g_shared.zoom >= 50.0f;
  AfterZoom();
}

void FrameCommands::OnDirectSend() {
  // The script events run before the mandatory check, so fields they fill in count for it. An
  // event that is not done ends the send without a message here.
  if (!RunScriptEvent(kSendEvent)) return;
  if (!RunScriptEvent(kFormSendEvent)) return;
  if (SendCommand(SENDER_SHELL, H_CMO(), CM_CHECKMANDATORY, 0, 0, 0) == 0) {
    Ui().MessageBox(g_kernel->viewWnd, MSG_MANDATORY, CAPTION_PROBLEM, MB_OK | MB_ICONSTOP);
    return;
  }
  // The menu item is disabled without a send dialog, but this method is public and can be called
  // directly, hence the test.
  if (sendDialog_) sendDialog_();
  ToGmo(CM_UPDATE, 0);
}

// ---- application ---------------------------------------------------------------

AppCommands::AppCommands(QuollDocument& document, std::function<void()> exit) {
  // The handlers keep a reference to document, which must therefore outlive this object.
  OnCommand(ID_APP_ABOUT, [] {
    if (ShellServices* services = Services()) services->ShowAbout();
  });
  OnCommand(ID_FILE_NEW, [&document] { document.FileNew(); });
  OnCommand(ID_FILE_OPEN, [&document] { document.FileOpen(); });
  OnCommandRange(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST,
                 [&document](int id) { document.OpenRecentFile(static_cast<std::size_t>(id - ID_FILE_MRU_FIRST)); });
  OnCommand(ID_APP_EXIT, std::move(exit));
  OnCommand(ID_FILE_PRINT_SETUP, [] { FilePrintSetup(); });
}
