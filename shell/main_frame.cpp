/*
 * Builds the main window around one kernel and ties menus, tool bar, keys, status bar and form
 * view to it. The constructor makes the kernel, the document and the chain of command targets;
 * Create must follow, since it adds the widgets and starts the kernel's handlers on the view. Menu
 * items, buttons and shortcuts carry a command id and run it through router_, while a timer and
 * the opening of a menu refresh what is enabled. The free functions at the end let code without a
 * frame pointer reach the window through TheMainFrame, and they do nothing while there is none.
 */
#include "shell/main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimerEvent>
#include <QToolButton>
#include <cstdio>
#include <initializer_list>

#include "foundation/error_report.h"
#include "foundation/settings_keys.h"
#include "foundation/trace.h"
#include "handlers/command_handler.h"
#include "handlers/kernel_handlers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/kernel.h"
#include "platform/program_folder.h"
#include "platform/qt/qt_user_interface.h"
#include "platform/user_interface.h"
#include "shell/command_ids.h"
#include "shell/dialogs.h"
#include "shell/form_tree.h"
#include "shell/form_view.h"
#include "shell/page_list.h"
#include "shell/printing.h"
#include "shell/qt_text.h"
#include "shell/send_host.h"
#include "shell/shell_texts.h"
#include "shell/splash_window.h"
#include "shell/splitter.h"
#include "shell/start_settings.h"
#include "shell/ui_flags.h"
#include "shell/view_actions.h"

namespace {

// Set by the constructor and cleared by the destructor, so callers of TheMainFrame must expect
// null before and after the frame's life.
MainFrame* g_frame = nullptr;

// Milliseconds between ticks of tickFollowUp_; timerEvent acts on every fourth tick, so the
// command states are refreshed about every 200 ms.
constexpr int kFollowUpMs = 50;

// The tool bar's pictures, drawn by our own code.
QIcon ToolIcon(int id) {
  // All shapes below use the coordinates of this 24 by 24 square. An id without a case leaves it
  // transparent, which gives an empty icon rather than an error.
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(30, 30, 30), 1.5));
  // The horizontal stroke is drawn for each sign, so "-" needs no test of its own; "+" adds the
  // vertical stroke and "=" a second line below. The pen is thickened for the handle and must be
  // set back before the sign is drawn.
  const auto magnifier = [&p](const char* sign) {
    p.setBrush(QColor(220, 235, 255));
    p.drawEllipse(QRectF(3, 3, 13, 13));
    p.setPen(QPen(QColor(30, 30, 30), 3));
    p.drawLine(QPointF(14, 14), QPointF(21, 21));
    p.setPen(QPen(QColor(30, 30, 30), 1.5));
    p.drawLine(QPointF(6, 9.5), QPointF(13, 9.5));
    if (sign[0] == '+') p.drawLine(QPointF(9.5, 6), QPointF(9.5, 13));
    if (sign[0] == '=') p.drawLine(QPointF(6, 12), QPointF(13, 12));
  };
  // The left arrow is the right one mirrored by x to 24 - x: the tip at 21 moves to 3 and the tail
  // at 4 moves to 20.
  const auto arrow = [&p](bool right) {
    QPainterPath path;
    if (right) {
      path.moveTo(4, 8); path.lineTo(12, 8); path.lineTo(12, 3); path.lineTo(21, 12);
      path.lineTo(12, 21); path.lineTo(12, 16); path.lineTo(4, 16);
    } else {
      path.moveTo(20, 8); path.lineTo(12, 8); path.lineTo(12, 3); path.lineTo(3, 12);
      path.lineTo(12, 21); path.lineTo(12, 16); path.lineTo(20, 16);
    }
    path.closeSubpath();
    p.setBrush(QColor(60, 140, 60));
    p.drawPath(path);
  };
  switch (id) {
    case ID_VIEW_FORMTREE:
      p.setBrush(QColor(255, 230, 90));
      p.drawRect(2, 3, 8, 6);
      p.drawRect(12, 10, 9, 5);
      p.drawRect(12, 17, 9, 5);
      p.drawLine(6, 9, 6, 19);
      p.drawLine(6, 12, 12, 12);
      p.drawLine(6, 19, 12, 19);
      break;
    case ID_FILE_SAVE_AS:
      p.setBrush(QColor(70, 90, 160));
      p.drawRect(3, 3, 18, 18);
      p.setBrush(Qt::white);
      p.drawRect(7, 3, 10, 7);
      p.drawRect(6, 14, 12, 7);
      break;
    case ID_FILE_PRINT:
      p.setBrush(Qt::white);
      p.drawRect(7, 2, 10, 8);
      p.setBrush(QColor(150, 150, 150));
      p.drawRect(3, 9, 18, 9);
      p.setBrush(Qt::white);
      p.drawRect(7, 15, 10, 7);
      break;
    case ID_FILE_SEND_MAIL:
      p.setBrush(QColor(255, 250, 220));
      p.drawRect(2, 6, 20, 13);
      p.drawLine(2, 6, 12, 14);
      p.drawLine(22, 6, 12, 14);
      break;
    case ID_FILE_SEND: {
      QPainterPath plane;
      plane.moveTo(2, 11); plane.lineTo(22, 3); plane.lineTo(15, 21); plane.lineTo(11, 14);
      plane.closeSubpath();
      p.setBrush(QColor(230, 120, 40));
      p.drawPath(plane);
      break;
    }
    case ID_VIEW_ZOOMOUT: magnifier("-"); break;
    case ID_VIEW_ZOOMRESET: magnifier("="); break;
    case ID_VIEW_ZOOMIN: magnifier("+"); break;
    case ID_PAGE_PREVIOUS: arrow(false); break;
    case ID_PAGE_NEXT: arrow(true); break;
    default: break;
  }
  return QIcon(pixmap);
}

}  // namespace

MainFrame* TheMainFrame() { return g_frame; }

// No widgets are made here and the kernel has no window yet; view_, the menus and the bars come
// with Create. The frame registers itself as g_frame and as the services before the document is
// made, so code reached from there can already find it.
MainFrame::MainFrame() {
  kernel_ = std::make_unique<QKernelC>();
  InstallKernelHandlers(*kernel_);
  ReadIniText(kernel_->formName, INI_STARTFORM);
  kernel_->hostFlag = 1;
  g_frame = this;
  SetServices(this);
  InstallPrinting();
  // After a form was opened: the printer defaults take its orientation, and
  // the page list counts its pages.
  QuollDocument::SetOrientationHook([] {
    // The orientation is applied before the pages are recounted, and its result is handed back to
    // the caller unchanged. The page list is looked up at each call because it exists in one tree
    // mode only and not before BuildClient.
    const int applied = ApplyFormOrientation();
    if (g_start.treeMode == TREEMODE_PAGELIST && ThePageList() != nullptr) ThePageList()->RecountPages();
    return applied;
  });

  recent_.Load();
  document_ = std::make_unique<QuollDocument>(recent_);
  app_ = std::make_unique<AppCommands>(*document_, [this] { close(); });
  frame_.SetSendDialog([this] { SendOpenFormFromFrame(this, *document_); });
  windowCommands_.OnCommand(ID_VIEW_TOOLBAR, [this] { toolBar_->setVisible(!toolBar_->isVisible()); });
  windowCommands_.OnCommand(ID_VIEW_STATUS_BAR, [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
  // The chain takes plain pointers, so document_ and app_ must have been made by now.
  // RunCommandUnchecked walks the same targets in the same order; a target added here belongs
  // there too.
  router_.SetChain({&viewCommands_, document_.get(), &frame_, &windowCommands_, app_.get()});
  setWindowTitle(Q(MAIN_WINDOW_TITLE));
}

MainFrame::~MainFrame() {
  // Stopped first, so that no further tick asks the command targets for their state while they are
  // being taken apart.
  tickFollowUp_.stop();
  SplashWindow::HideSplash();
  // view_ is set by Create through BuildClient. A frame that was constructed but never created has
  // no handlers to destruct and no view hooks to take back.
  if (view_ != nullptr) {
    kernel_->DestructHandlers();
    SetViewDestroyer(nullptr);
    SetPanicOwner(nullptr);
  }
  // The view goes before the kernel that paints into it.
  delete takeCentralWidget();
  // Null from here on, so that InvalidateView, FocusView and the other forwarding methods do
  // nothing if they are called while the document goes.
  view_ = nullptr;
  document_.reset();
  RemovePrinting();
  // Cleared only if this frame is still the registered one, so that a later registration is not
  // wiped out; g_frame is treated the same way.
  if (Services() == this) SetServices(nullptr);
  if (g_frame == this) g_frame = nullptr;
  kernel_.reset();
}

// The frame owns the action as its parent. The id is stored as the action's data, from which
// UpdateCommandUi reads it back for the tool bar, and is captured by value for the click. A
// command without a prompt entry gets neither status tip nor tool tip.
QAction* MainFrame::MakeAction(int id, const char* text) {
  auto* action = new QAction(Q(text), this);
  action->setData(id);
  if (const CommandPrompt* prompt = PromptOf(id)) {
    action->setStatusTip(Q(prompt->prompt));
    if (prompt->toolTip != nullptr) action->setToolTip(Q(prompt->toolTip));
  }
  connect(action, &QAction::triggered, this, [this, id] { router_.Execute(id); });
  return action;
}

// Calls itself for submenus, and each submenu refreshes the command states just before it opens.
// Items are also entered in menuActions_ under their id; if an id occurs twice, the later action
// replaces the earlier one there and is the one kept up to date.
void MainFrame::BuildMenu(QMenu* menu, const std::vector<MenuNode>& nodes) {
  for (const MenuNode& node : nodes) {
    if (node.IsSeparator()) {
      menu->addSeparator();
    } else if (node.IsSubmenu()) {
      QMenu* sub = menu->addMenu(Q(node.text));
      connect(sub, &QMenu::aboutToShow, this, &MainFrame::UpdateCommandUi);
      BuildMenu(sub, node.children);
    } else {
      if (node.id == ID_FILE_SEND_MAIL && !QuollDocument::MailAvailable()) continue;
      // The distance from ID_OPTION1 is the index of the setting, so ID_OPTION1 itself reads
      // menuCommands[0]. An empty setting leaves the item out, and the caption comes from the
      // setting instead of the menu table.
      if (node.id >= ID_OPTION1 && node.id <= ID_OPTION5) {
        const char* setting = g_start.menuCommands[node.id - ID_OPTION1];
        if (setting[0] == '\0') continue;
        QAction* action = MakeAction(node.id, FrameCommands::OptionCaption(setting).c_str());
        menu->addAction(action);
        menuActions_[node.id] = action;
        continue;
      }
      QAction* action = MakeAction(node.id, node.text);
      menu->addAction(action);
      menuActions_[node.id] = action;
      // This item marks the place of the recent files: RecentFilesChanged inserts the entries
      // before it and hides it while there are some.
      if (node.id == ID_FILE_MRU_FIRST) mruAnchor_ = action;
    }
  }
  // A removed item must not leave two separators side by side.
  QAction* previous = nullptr;
  // actions() returns a list of its own, so removing from the menu does not disturb the loop.
  // previous stays on the separator that was kept, so three in a row shrink to one.
  for (QAction* action : menu->actions()) {
    if (action->isSeparator() && previous != nullptr && previous->isSeparator()) {
      menu->removeAction(action);
      continue;
    }
    previous = action;
  }
}

void MainFrame::BuildToolBar() {
  toolBar_ = addToolBar(QString());
  toolBar_->setObjectName("toolbar");
  toolBar_->setMovable(true);
  toolBar_->setFloatable(true);
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolBar_->setIconSize(QSize(22, 22));
  // The buttons get actions of their own, apart from the menu's with the same ids, because they
  // have short captions and pictures. UpdateCommandUi therefore has to go through toolActions_ as
  // well as menuActions_.
  for (int id : ToolBarButtons(g_start.treeMode > 0)) {
    QAction* action = MakeAction(id, ToolBarCaption(id));
    action->setIcon(ToolIcon(id));
    toolBar_->addAction(action);
    // The button exists only after addAction has made it, so its size and font cannot be set
    // earlier.
    if (auto* button = qobject_cast<QToolButton*>(toolBar_->widgetForAction(action))) {
      button->setFixedSize(70, 40);
      QFont font = button->font();
      font.setPixelSize(10);
      button->setFont(font);
    }
    toolActions_.push_back(action);
  }
}

void MainFrame::BuildStatusBar() {
  // The message pane gives way to the form's title when the window is narrow.
  const int widths[4] = {150, 300, 100, 150};
  for (int i = 0; i < 4; ++i) {
    panes_[i] = new QLabel(this);
    panes_[i]->setMinimumWidth(widths[i]);
    panes_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Pane 1 alone has a stretch factor and takes the width the other three leave over.
    statusBar()->addWidget(panes_[i], i == 1 ? 1 : 0);
  }
  panes_[1]->setText(Q(STATUS_NO_TITLE));
  panes_[3]->setText(Q(g_start.instanceId));
}

void MainFrame::BuildAccelerators() {
  std::map<int, QAction*> byId;
  for (const Accelerator& accel : Accelerators()) {
    // A reference into the map: for a new id the entry starts as null, and the assignment below
    // fills it. Two table rows with the same id thus end in one action with two key sequences.
    QAction*& action = byId[accel.id];
    if (action == nullptr) {
      action = new QAction(this);
      action->setData(accel.id);
      action->setShortcutContext(Qt::WindowShortcut);
      const int id = accel.id;
      connect(action, &QAction::triggered, this, [this, id] { router_.Execute(id); });
      addAction(action);
      accelActions_.push_back(action);
    }
    // setShortcuts replaces the whole list, so the keys added by earlier rows are read back and
    // extended.
    QList<QKeySequence> keys = action->shortcuts();
    keys << QKeySequence(QString::fromLatin1(accel.keys));
    action->setShortcuts(keys);
  }
}

// The order matters: menus and bars come first, because RecentFilesChanged and the check marks
// need their actions; then the view, because InitGdi is given it; then the handlers, because the
// zoom command and the tick need them.
void MainFrame::Create() {
  BuildToolBar();
  BuildStatusBar();
  for (const MenuNode& top : MainMenu()) {
    if (top.IsSubmenu()) {
      QMenu* menu = menuBar()->addMenu(Q(top.text));
      connect(menu, &QMenu::aboutToShow, this, &MainFrame::UpdateCommandUi);
      BuildMenu(menu, top.children);
      // The first submenu of the table is taken as the one that holds the recent files.
      if (fileMenu_ == nullptr) fileMenu_ = menu;
    } else {
      QAction* action = MakeAction(top.id, top.text);
      menuBar()->addAction(action);
      menuActions_[top.id] = action;
    }
  }
  BuildAccelerators();
  for (int id : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_VIEW_FORMTREE}) {
    if (QAction* action = MenuAction(id)) {
      // A checkable action flips its own mark when clicked, so the mark is set again from the real
      // state: by the connection below for the tool bar, by UpdateCommandUi for the status bar and
      // by ToggleLeftPane for the left pane.
      action->setCheckable(true);
      action->setChecked(true);
    }
  }
  connect(toolBar_, &QToolBar::visibilityChanged, this,
          [this](bool shown) { MenuAction(ID_VIEW_TOOLBAR)->setChecked(shown); });
  // Calls made before this point returned early for lack of a menu, so the list loaded in the
  // constructor is shown now.
  RecentFilesChanged();

  BuildClient();
  if (auto* ui = dynamic_cast<QtUserInterface*>(&Ui())) ui->SetCursorWidget(view_->viewport());
  SetPanicOwner(view_);
  // CM_QUIT destroys the view window, which ends the program; a quit that
  // comes before the event loop runs is seen in the kernel's quitRequested.
  // exit() leaves every running event loop, a modal dialog's too, so a quit
  // that arrives while a dialog is open is not held up by it.
  SetViewDestroyer([] { QApplication::exit(0); });
  // The handlers start at 100 %; the start zoom is applied as a zoom command.
  const int zoom = static_cast<int>(g_shared.zoom);
  // With a start zoom of 150 the shared value goes back to 100 and CM_ZOOM then carries 150. For
  // 100, or for zero and below, no command is sent and 100 stays. The cast to int drops any
  // fraction.
  g_shared.zoom = 100.0f;
  kernel_->InitGdi(0, view_);
  kernel_->ConstructHandlers();
  if (zoom > 0 && zoom != 100) SendCommand(SENDER_SHELL, H_GMO(), CM_ZOOM, 1, zoom, 0);
  view_->StartTick();
  view_->OnActivateView(true);
  tickFollowUp_.start(kFollowUpMs, this);
  resize(1000, 800);
  if (pageList_ != nullptr) {
    // The page list never keeps the focus: the form view takes it.
    pageList_->RecountPages();
    pageList_->SetPassFocusOn(true);
    StartFocusTimer(pageList_);
  }

  ChangeToProgramFolder();
  if (UpdateReminderDue()) ShowUpdateRequest();
  if (!g_start.noSplash) {
    // The callback looks the frame up when it runs instead of keeping this, so it finds null once
    // the frame is gone. The focus change is queued and happens after the splash window's own code
    // has returned.
    SplashWindow::ShowSplash(this, [] {
      if (MainFrame* frame = TheMainFrame()) QMetaObject::invokeMethod(frame, [frame] { frame->FocusView(); }, Qt::QueuedConnection);
    });
  }
  UpdateCommandUi();
}

void MainFrame::BuildClient() {
  QUOLL_TRACE(g_start.treeMode == TREEMODE_NONE       ? "CMainFrame::OnCreateClient() TREEMODE_NONE"
              : g_start.treeMode == TREEMODE_FORMLIST ? "CMainFrame::OnCreateClient() TREEMODE_FORMLIST"
                                                      : "CMainFrame::OnCreateClient() TREEMODE_PAGELIST");
  // The view scrolls itself: the kernel keeps the scroll origin.
  view_ = new FormView;
  QWidget* left = nullptr;
  if (g_start.treeMode == TREEMODE_FORMLIST) {
    left = tree_ = new FormTree;
  } else if (g_start.treeMode == TREEMODE_PAGELIST) {
    left = pageList_ = new PageList;
    SetPageListRefresh([] { PageListRepaint(); });  // a page change repaints the list at once
  }
  if (left == nullptr) {
    // TREEMODE 0: the view alone (the start settings make any value the
    // program does not know the page list).
    setCentralWidget(view_);
    return;
  }
  splitter_ = new Splitter(left, view_);
  setCentralWidget(splitter_);
  // The left pane's commands are set only when there is a splitter. With the page list tree_ is
  // null: the second action then merely shows the pane and the third does nothing.
  frame_.SetLeftPane(FrameCommands::LeftPaneActions{
      [this] { ToggleLeftPane(); },
      [this] {
        if (!g_uiFlags.leftPaneShown) ToggleLeftPane();
        if (tree_ != nullptr) tree_->ExpandSelection();
      },
      [this] {
        if (tree_ != nullptr) tree_->FillTree();
      },
      [this] { splitter_->ActivateOtherPane(); },
      [this] { splitter_->ActivateOtherPane(); },
  });
}

void MainFrame::ToggleLeftPane() {
  if (splitter_ == nullptr) return;
  if (g_uiFlags.leftPaneShown) {
    splitter_->HideLeftPane();
  } else {
    splitter_->ShowLeftPane();
  }
  // The flag is turned after the splitter has acted, because the branch above reads the old value;
  // the check mark then follows the new one.
  g_uiFlags.leftPaneShown = !g_uiFlags.leftPaneShown;
  if (QAction* action = MenuAction(ID_VIEW_FORMTREE)) action->setChecked(g_uiFlags.leftPaneShown != 0);
}

// Null for an id that has no menu item, such as an option left out because its setting is empty.
QAction* MainFrame::MenuAction(int id) const {
  const auto it = menuActions_.find(id);
  return it == menuActions_.end() ? nullptr : it->second;
}

QString MainFrame::PaneText(int pane) const {
  return pane >= 0 && pane < 4 && panes_[pane] != nullptr ? panes_[pane]->text() : QString();
}

// The command runs when the event loop next takes the call, not inside the caller. Qt drops the
// queued call if the frame is destroyed first.
void MainFrame::PostCommand(int id) {
  QMetaObject::invokeMethod(this, [this, id] { router_.Execute(id); }, Qt::QueuedConnection);
}

void MainFrame::UpdateCommandUi() {
  if (g_kernel == nullptr) return;
  for (auto& [id, action] : menuActions_) action->setEnabled(router_.IsEnabled(id));
  for (QAction* action : toolActions_) action->setEnabled(router_.IsEnabled(action->data().toInt()));
  if (QAction* status = MenuAction(ID_VIEW_STATUS_BAR)) status->setChecked(statusBar()->isVisible());
  // Must come after the loop over menuActions_, which sets the state of this item too and could
  // enable the placeholder of an empty list.
  if (mruAnchor_ != nullptr && recent_.Entries().empty()) mruAnchor_->setEnabled(false);
}

void MainFrame::timerEvent(QTimerEvent* event) {
  // Timers that are not the frame's own belong to the base class and are passed on.
  if (event->timerId() != tickFollowUp_.timerId()) {
    QMainWindow::timerEvent(event);
    return;
  }
  // The tool bar follows the update handlers as the class library's idle
  // update does.
  if (++ticks_ % 4 == 0) UpdateCommandUi();
}

bool MainFrame::event(QEvent* event) {
  // QMainWindow would show the tip as a temporary status bar message, which hides the panes;
  // returning true ends the event here. An empty tip clears the pane.
  if (event->type() == QEvent::StatusTip) {
    // Prompts go to the message pane only; the other panes stay.
    if (panes_[0] != nullptr) panes_[0]->setText(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QMainWindow::event(event);
}

void MainFrame::closeEvent(QCloseEvent* event) {
  // A false answer from SaveModified keeps the window open. The kernel's quit ends the event loops
  // through QApplication::exit and does not come through here, so it does not ask this question.
  if (document_->SaveModified()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void MainFrame::SetStatusPane(int pane, const std::string& text) {
  if (pane >= 0 && pane < 4 && panes_[pane] != nullptr) panes_[pane]->setText(Q(text));
}

// This and the following view methods can be called at any time in the frame's life: before
// BuildClient and during destruction view_ is null and they do nothing.
void MainFrame::InvalidateView() {
  if (view_ != nullptr) view_->Invalidate(true);
}

void MainFrame::UpdateScrollSizes() {
  if (view_ != nullptr) view_->UpdateScrollSizes();
}

void MainFrame::FocusView() {
  if (view_ != nullptr) view_->setFocus();
}

void MainFrame::SyncScroll() {
  if (view_ != nullptr) view_->SendViewCommand(VCMD_SYNCSCROLL, 0);
}

void MainFrame::DocumentTitleChanged() {
  // document_ is still null while the document is being constructed and already null while it is
  // destroyed, so a title change reported from either leaves the window title alone.
  if (document_ != nullptr) setWindowTitle(Q(document_->Caption()));
}

void MainFrame::RecentFilesChanged() {
  if (fileMenu_ == nullptr || mruAnchor_ == nullptr) return;
  for (QAction* action : mruActions_) {
    fileMenu_->removeAction(action);
    // Deleted later, since the list can change while one of these very actions is still being
    // handled: a click on a recent file opens it.
    action->deleteLater();
  }
  mruActions_.clear();
  const auto& entries = recent_.Entries();
  mruAnchor_->setVisible(entries.empty());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Ids run on from ID_FILE_MRU_FIRST, so the third entry has that id plus 2. Each action goes
    // directly before the anchor and thus behind the one inserted before it, which keeps the
    // list's order.
    const int id = ID_FILE_MRU_FIRST + static_cast<int>(i);
    QAction* action = MakeAction(id, recent_.MenuText(i).c_str());
    fileMenu_->insertAction(mruAnchor_, action);
    mruActions_.push_back(action);
  }
}

void MainFrame::SetWaitCursor(bool on) { Ui().SetWaitCursor(on); }

// exit() ends just the event loops running at that moment. A modal dialog opened after the quit
// request would start a new loop and hold up the end, so the dialogs below ask here first.
bool MainFrame::DialogsAllowed() const { return g_kernel != nullptr && g_kernel->quitRequested == 0; }

void MainFrame::ShowAbout() {
  AboutDialog dialog(this);
  dialog.exec();
}

void MainFrame::ShowEditHints() {
  if (!DialogsAllowed()) return;
  // While the frame is not visible the dialog gets no parent and stands as a window of its own.
  EditHintsDialog dialog(isVisible() ? this : nullptr);
  dialog.exec();
  Ui().SetCursor(CURSOR_ARROW);
  QMetaObject::invokeMethod(this, [this] { FocusView(); }, Qt::QueuedConnection);
}

void MainFrame::ShowSignature(const std::string& text) {
  if (!DialogsAllowed()) return;
  SignatureDialog dialog(text, isVisible() ? this : nullptr);
  dialog.exec();
}

void MainFrame::ShowUpdateRequest() {
  if (!DialogsAllowed()) return;
  UpdateRequestDialog dialog(isVisible() ? this : nullptr);
  dialog.exec();
}

void MainFrame::OpenHelpFile(const std::string& name) { OpenHelp(view_, name.c_str()); }

// Runs the command in the first target that has it, without asking whether it is enabled. False
// means that no target knows the id.
bool MainFrame::RunCommandUnchecked(int id) {
  for (const CommandTarget* target : std::initializer_list<const CommandTarget*>{
           &viewCommands_, document_.get(), &frame_, &windowCommands_, app_.get()}) {
    if (target != nullptr && target->HasCommand(id)) {
      target->Run(id);
      return true;
    }
  }
  return false;
}

// ---- what the form view's commands need ---------------------------------------------

void ShellOpenKernelForm() {
  MainFrame* frame = TheMainFrame();
  if (frame == nullptr || g_kernel == nullptr) return;
  // Copied before anything else, so that the saving and the new document below cannot change which
  // form is opened by writing to the kernel's name.
  const std::string name = g_kernel->formName;
  // The form in hand is not thrown away unasked: a modified one is offered
  // for saving first, and a cancel keeps it.
  if (g_kernel->modified) frame->Document().SetModifiedFlag(true);
  if (!frame->Document().SaveModified()) return;
  // SaveModified also lets the user go on without saving; the flag is cleared so that the
  // discarded form no longer counts as modified in the steps that follow.
  frame->Document().SetModifiedFlag(false);
  frame->Document().OnNewDocument();
  frame->Document().OpenDocumentFile(name);
}

int ShellSetUiFlag(const char* name, const char* value, int mode) {
  const int answer = ApplyUiFlagRequest(name, value, mode);
  // The states are refreshed at once instead of at the next timed update, so that the flag's
  // effect shows when the caller gets its answer.
  if (MainFrame* frame = TheMainFrame()) frame->UpdateCommandUi();
  return answer;
}

void ShellRunCommand(int id) {
  // Skips the enabled check. ShellRouteCommand goes through the frame's ExecuteCommand instead,
  // and ShellPostFrameCommand returns first and lets the command run from the event loop.
  if (MainFrame* frame = TheMainFrame()) frame->RunCommandUnchecked(id);
}

void ShellRouteCommand(int id) {
  if (MainFrame* frame = TheMainFrame()) frame->ExecuteCommand(id);
}

void ShellPostFrameCommand(int id) {
  if (MainFrame* frame = TheMainFrame()) frame->PostCommand(id);
}

void ShellDirectSend() {
  if (MainFrame* frame = TheMainFrame()) frame->Frame().OnDirectSend();
}
