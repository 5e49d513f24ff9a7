// The main window offscreen: menus, accelerators and prompts against the
// program's texts, the update handlers and the script's locks, the option
// items, the zoom steps and a grab of the laid-out window.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>

#include <iterator>

#include "foundation/log.h"
#include "foundation/settings_keys.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/kernel.h"
#include "platform/headless_platform.h"
#include "shell/command_ids.h"
#include "shell/dialogs.h"
#include "shell/form_view.h"
#include "shell/main_frame.h"
#include "shell/qt_text.h"
#include "shell/start_settings.h"
#include "shell/ui_flags.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/temp_program_folder.h"

namespace {

// Opens the main frame offscreen with a given quoll.ini and compares its menus, tool bar, status
// panes and command states with fixed expectations. Start must come first in each test, since
// every helper reaches through the frame it creates. Commands enter through the router or the
// static command functions, and their effect is read from the global kernel, the shared view state
// and the headless platform's records. Posted commands wait in the kernel's queue until a test
// sends CM_TICK.
class FrameTest : public ::testing::Test {
 protected:
  // A text passed in replaces the default instead of adding to it, so callers repeat LOADINFO and
  // NOSPLASH.
  void Start(const std::string& ini = "LOADINFO=no\r\nNOSPLASH=yes\r\n") {
    UseOwnUserSettings(folder_);
    // The list is emptied before the frame opens, because the tests expect the placeholder "Letzte
    // Datei" in the file menu.
    QSettings(QStringLiteral("HBZ"), QStringLiteral("QuollBrowser")).remove(QStringLiteral("Recent File List"));
    ASSERT_TRUE(OpenFrame(folder_, ini, platform_, frame_));
  }
  // The frame is closed before the platform it was opened with.
  ~FrameTest() override {
    frame_.reset();
    platform_.reset();
  }
  MainFrame& frame() { return *frame_; }
  // The action of id in the menus, else on the tool bar.
  QAction* ActionOf(int id) {
    // The menus are searched first. A command such as 32790, which has no text in them, is found
    // on the tool bar by the id in the action's data; an unknown id gives null.
    if (QAction* action = frame_->MenuAction(id)) return action;
    for (QAction* action : frame_->ToolBarActions()) {
      if (action->data().toInt() == id) return action;
    }
    return nullptr;
  }
  // "&Datei" -> its menu.
  QMenu* TopMenu(const char* title) {
    // The title must include its "&". No match gives null, which the callers do not check for.
    for (QAction* action : frame_->menuBar()->actions()) {
      if (action->text() == Q(title)) return action->menu();
    }
    return nullptr;
  }
  // The texts of a menu, "-" for a separator, "> text" for a submenu.
  static std::vector<std::string> Texts(QMenu* menu) {
    std::vector<std::string> texts;
    for (QAction* action : menu->actions()) {
      // Hidden actions are left out, so the lists hold what a user would see.
      if (!action->isVisible()) continue;
      if (action->isSeparator()) {
        texts.push_back("-");
      } else {
        texts.push_back((action->menu() != nullptr ? "> " : "") + FromQ(action->text()));
      }
    }
    return texts;
  }

  TempProgramFolder folder_;
  std::unique_ptr<HeadlessPlatform> platform_;
  std::unique_ptr<MainFrame> frame_;
};

// Compares the visible texts menu by menu, then the number behind each text.
TEST_F(FrameTest, MenusHaveTheGermanTextsInOrder) {
  Start();
  std::vector<std::string> top;
  for (QAction* action : frame().menuBar()->actions()) top.push_back(FromQ(action->text()));
  EXPECT_EQ(top, (std::vector<std::string>{"&Datei", "&Bearbeiten", "&Ansicht", "Seite", "Kurzhilfe", "Programminfo"}));
  // Without MENUCMD settings the options are removed; without a mail
  // program mail stays (the headless mail service is available).
  EXPECT_EQ(Texts(TopMenu("&Datei")),
            (std::vector<std::string>{"&Öffnen", "&Speichern", "Speichern &unter", "-", "mit eMail &Versenden",
                                      "&Direkt übertragen", "-", "Seiten&ansicht", "&Drucken",
                                      "Drucker&einrichtung...", "-", "Letzte Datei", "-", "Quoll &Beenden"}));
  // The option items belong to this menu too; without MENUCMD settings none of them is left.
  EXPECT_EQ(Texts(TopMenu("&Bearbeiten")), (std::vector<std::string>{"Alle Felder &löschen"}));
  EXPECT_EQ(Texts(TopMenu("&Ansicht")),
            (std::vector<std::string>{"&Symbolleiste", "S&tatusleiste", "&Formularbaum", "> &Zoom"}));
  // The zoom submenu is the last entry, as the list just compared shows.
  QMenu* zoom = TopMenu("&Ansicht")->actions().last()->menu();
  EXPECT_EQ(Texts(zoom), (std::vector<std::string>{"50 %", "75 %", "100 %", "125 %", "150 %"}));
  EXPECT_EQ(Texts(TopMenu("Seite")),
            (std::vector<std::string>{"&Nächste", "&Vorherige", "-", "Seite &1", "Seite &2", "Seite &3", "Seite &4"}));
  // The left pane is shown from the start, so its item begins checked.
  EXPECT_TRUE(frame().MenuAction(ID_VIEW_FORMTREE)->isChecked());

  // The command ids behind the texts.
  const std::pair<int, const char*> ids[] = {
      {57601, "&Öffnen"}, {57603, "&Speichern"}, {57604, "Speichern &unter"}, {57612, "mit eMail &Versenden"},
      {32833, "&Direkt übertragen"}, {57609, "Seiten&ansicht"}, {57607, "&Drucken"},
      {57606, "Drucker&einrichtung..."}, {57665, "Quoll &Beenden"}, {32793, "Alle Felder &löschen"},
      {59392, "&Symbolleiste"}, {59393, "S&tatusleiste"}, {32816, "&Formularbaum"}, {32812, "50 %"},
      {32813, "75 %"}, {32792, "100 %"}, {32814, "125 %"}, {32815, "150 %"}, {32794, "&Nächste"},
      {32795, "&Vorherige"}, {32797, "Seite &1"}, {32800, "Seite &4"}, {32843, "Kurzhilfe"}, {57664, "Programminfo"}};
  // The ids are written as plain numbers, so a changed constant fails here. The null check must
  // stop the test before the action is used.
  for (const auto& [id, text] : ids) {
    ASSERT_NE(frame().MenuAction(id), nullptr) << id;
    EXPECT_EQ(FromQ(frame().MenuAction(id)->text()), text) << id;
  }
}

TEST_F(FrameTest, AcceleratorsAndPrompts) {
  Start();
  std::map<int, QStringList> keys;
  for (QAction* action : frame().AcceleratorActions()) {
    // An id with several keys collects them in one list, in the order they are found, as 57643
    // does. An id without keys yields an empty list and a failed comparison rather than a crash.
    for (const QKeySequence& key : action->shortcuts()) keys[action->data().toInt()] << key.toString();
  }
  EXPECT_EQ(keys[57600], QStringList{"Ctrl+N"});
  EXPECT_EQ(keys[57601], QStringList{"Ctrl+O"});
  EXPECT_EQ(keys[57607], QStringList{"Ctrl+P"});
  EXPECT_EQ(keys[57603], QStringList{"Ctrl+S"});
  EXPECT_EQ(keys[57643], (QStringList{"Alt+Backspace", "Ctrl+Z"}));
  EXPECT_EQ(keys[57680], QStringList{"F6"});
  EXPECT_EQ(keys[57681], QStringList{"Shift+F6"});
  // Menu items show no key texts of their own.
  EXPECT_TRUE(frame().MenuAction(ID_FILE_OPEN)->shortcuts().isEmpty());

  const struct {
    int id;
    const char* prompt;
    const char* tip;
  } prompts[] = {
      {57601, "Öffnet ein bestehendes Formular.", "Öffnen"},
      {57604, "Speichert das aktive Dokument unter neuem Namen.", "Speichern unter"},
      {57612, "Formular als eMail versenden", "Formular als eMail senden"},
      {57665, "Verläßt die Anwendung; fragt, ob Dokumente gespeichert werden sollen.", "Beenden"},
      {32790, "Vergrößert die Darstellung", "Darstellung vergrößern"},
      {32794, "Springt zur nächsten Formularseite", "nächste Formularseite"},
      {32816, "Auswahlliste anzeigen/ausblenden", "Auswahlliste anzeigen/ausblenden"},
      {32833, "Formular direkt absenden", "Formular direkt absenden"},
  };
  // The prompt is the action's status tip and the short text its tool tip; both are checked for
  // menu items and for buttons.
  for (const auto& p : prompts) {
    QAction* action = ActionOf(p.id);
    ASSERT_NE(action, nullptr) << p.id;
    EXPECT_EQ(FromQ(action->statusTip()), p.prompt) << p.id;
    EXPECT_EQ(FromQ(action->toolTip()), p.tip) << p.id;
  }
  // A prompt goes to the message pane and leaves the title pane alone.
  QStatusTipEvent tip(frame().MenuAction(57601)->statusTip());
  // This is the event Qt sends when the pointer rests on a menu item. It is handled before
  // sendEvent returns, so the panes can be read at once.
  QApplication::sendEvent(&frame(), &tip);
  EXPECT_EQ(FromQ(frame().PaneText(0)), "Öffnet ein bestehendes Formular.");
  EXPECT_EQ(FromQ(frame().PaneText(1)), "Kein Formulartitel");
  EXPECT_EQ(FromQ(frame().PaneText(3)), "KWP-BR-RK2-B930-1807030927");

  // Tool bar 271 (TREEMODE 2 by default): the tree button and the nine.
  std::vector<int> buttons;
  // The order counts as well. An action without an id would show up as 0 in this list.
  for (QAction* action : frame().ToolBarActions()) buttons.push_back(action->data().toInt());
  EXPECT_EQ(buttons, (std::vector<int>{32816, 57604, 57607, 57612, 32833, 32791, 32792, 32790, 32795, 32794}));
}

// Takes each lock through the router, the action and the command itself. The set-up first makes
// all the commands of the table available, so that a disabled one can only be due to its lock.
TEST_F(FrameTest, EachScriptLockDisablesItsCommandAlsoWhenItArrivesAsACommand) {
  Start();
  ASSERT_TRUE(WriteForm(folder_.PathOf("zwei.quo"), 1));
  ASSERT_TRUE(frame().Document().OpenDocumentFile(folder_.PathOf("zwei.quo")));
  // The kinds that read an object's page are not built yet: the second
  // object is put on the second page here.
  g_kernel->Object(g_kernel->highestId)->page = 1;
  g_uiFlags.canSend = 1;
  frame().Frame().SetSendDialog([] {});
  ViewCommands::SetZoom(120);  // zoom reset, in and out are enabled
  ViewCommands::GotoPage(1);   // the previous page is enabled ...
  ViewCommands::GotoPage(0);   // ... and the next one again
  ViewCommands::GotoPage(1);
  // Ends on page 0 of two, where the next page is available.
  FrameCommands::PreviousPage();
  // The lock of the previous page is not in this table; it is tried further down, on page 1.
  const struct {
    const char* name;
    int id;
  } locks[] = {
      {"UI_FILE_SAVE", ID_FILE_SAVE},       {"UI_FILE_SAVEAS", ID_FILE_SAVE_AS},
      {"UI_FILE_MAIL", ID_FILE_SEND_MAIL},  {"UI_FILE_SEND", ID_FILE_SEND},
      {"UI_VIEW_ZOOMOUT", ID_VIEW_ZOOMOUT}, {"UI_VIEW_ZOOMRESET", ID_VIEW_ZOOMRESET},
      {"UI_VIEW_ZOOMIN", ID_VIEW_ZOOMIN},   {"UI_PAGE_NEXT", ID_PAGE_NEXT},
  };
  g_kernel->workflow.useemail = 1;
  for (const auto& lock : locks) {
    SCOPED_TRACE(lock.name);
    // Clears what the row before has set, so that each row tests its own lock alone.
    g_uiFlags.ResetLocks();
    EXPECT_TRUE(frame().Router().IsEnabled(lock.id));
    EXPECT_EQ(ApplyUiFlagRequest(lock.name, "0", 1), 1);
    // The router sees the lock at once, while the action in the menu or on the tool bar follows
    // only after UpdateCommandUi.
    EXPECT_FALSE(frame().Router().IsEnabled(lock.id));
    frame().UpdateCommandUi();
    ASSERT_NE(ActionOf(lock.id), nullptr);
    EXPECT_FALSE(ActionOf(lock.id)->isEnabled());
    EXPECT_EQ(ApplyUiFlagRequest(lock.name, "1", 1), 1);
    EXPECT_TRUE(frame().Router().IsEnabled(lock.id));
  }

  // A locked command does nothing when it arrives: no save dialog, no zoom,
  // no page change.
  g_uiFlags.ResetLocks();
  // A value that is not a number locks just as "0" does.
  ApplyUiFlagRequest("UI_FILE_SAVEAS", "abc", 1);
  ApplyUiFlagRequest("UI_VIEW_ZOOMIN", "0", 1);
  ApplyUiFlagRequest("UI_PAGE_PREVIOUS", "0", 1);
  ASSERT_EQ(g_kernel->currentPage, 0);
  // The command must have somewhere to go: on page 0, staying on the page would not prove that the
  // lock held.
  FrameCommands::NextPage();
  ASSERT_EQ(g_kernel->currentPage, 1);
  EXPECT_FALSE(frame().ExecuteCommand(ID_FILE_SAVE_AS));
  // Saving under a new name would have asked for a file, and the headless platform would have
  // recorded the request.
  EXPECT_TRUE(platform_->fileDialogs.Requests().empty());
  EXPECT_FALSE(frame().ExecuteCommand(ID_VIEW_ZOOMIN));
  // An unlocked step would have made this 140.
  EXPECT_EQ(g_shared.zoom, 120.0f);
  EXPECT_FALSE(frame().ExecuteCommand(ID_PAGE_PREVIOUS));
  EXPECT_EQ(g_kernel->currentPage, 1);

  // Requests that change nothing.
  const int before[LOCK_COUNT] = {g_uiFlags.locks[0], g_uiFlags.locks[1], g_uiFlags.locks[2], g_uiFlags.locks[3],
                                  g_uiFlags.locks[4], g_uiFlags.locks[5], g_uiFlags.locks[6], g_uiFlags.locks[7],
                                  g_uiFlags.locks[8], g_uiFlags.locks[9]};
  // Names are compared with their case. The lower-case one is still answered with 1 but sets no
  // lock.
  EXPECT_EQ(ApplyUiFlagRequest("ui_file_save", "0", 1), 1);
  // A wrong argument count, a missing name and a missing value are each answered with 0.
  EXPECT_EQ(ApplyUiFlagRequest("UI_FILE_SAVE", "0", 2), 0);
  EXPECT_EQ(ApplyUiFlagRequest(nullptr, "0", 1), 0);
  EXPECT_EQ(ApplyUiFlagRequest("UI_FILE_SAVE", nullptr, 1), 0);
  // UI_FILE_SAVE was unlocked when the copy was taken, so a "0" that got through would show as a
  // difference.
  for (int i = 0; i < LOCK_COUNT; ++i) EXPECT_EQ(g_uiFlags.locks[i], before[i]) << i;
}

// Checks that the router reads the flags at the moment it is asked, with no update of the menus in
// between.
TEST_F(FrameTest, UpdateHandlersFollowTheFlags) {
  Start();
  // Each row points at the flag itself, so the loop can switch it off and on. Index 2 of the page
  // items goes with the third one, counted from 0.
  const struct {
    std::int32_t* flag;
    int id;
  } flags[] = {
      {&g_uiFlags.canClearFields, ID_EDIT_CLEARFIELDS}, {&g_uiFlags.canOpen, ID_FILE_OPEN},
      {&g_uiFlags.canNew, ID_FILE_NEW},                  {&g_uiFlags.notAtOrigin, ID_PAGE_TOP},
      {&g_uiFlags.pageItemEnabled[2], ID_PAGE_1 + 2},    {&g_uiFlags.focusCanCut, ID_FOCUS_CUT},
      {&g_uiFlags.canZoomIn, ID_VIEW_ZOOMIN},            {&g_uiFlags.canZoomReset, ID_VIEW_ZOOMRESET},
  };
  for (const auto& f : flags) {
    *f.flag = 0;
    EXPECT_FALSE(frame().Router().IsEnabled(f.id)) << f.id;
    *f.flag = 1;
    EXPECT_TRUE(frame().Router().IsEnabled(f.id)) << f.id;
  }
  // A one-page form: no next page. Sending follows the form's workflow
  // (the send itself: tests/shell/send_window_test.cpp); undo is never
  // enabled. Printing and the left pane's commands are enabled
  // (tests/shell/print_commands_test.cpp).
  EXPECT_FALSE(frame().Router().IsEnabled(ID_PAGE_NEXT));
  EXPECT_FALSE(frame().Router().IsEnabled(ID_PAGE_PREVIOUS));
  g_uiFlags.canSend = 0;
  EXPECT_FALSE(frame().Router().IsEnabled(ID_FILE_SEND));
  g_uiFlags.canSend = 1;
  EXPECT_TRUE(frame().Router().IsEnabled(ID_FILE_SEND));
  EXPECT_FALSE(frame().Router().IsEnabled(ID_EDIT_UNDO));
  // Executing a disabled command reports false, as the locked ones do.
  EXPECT_FALSE(frame().ExecuteCommand(ID_EDIT_UNDO));
  EXPECT_TRUE(frame().Router().IsEnabled(ID_APP_ABOUT));
}

TEST_F(FrameTest, ZoomStepsOfTheFrame) {
  Start();
  // A step is 20. Going out stops when the next step would be too small: 40 stays because 20 is
  // refused, and 35 stays because 15 is, while 55 may still go to 35. Going in passes the menu's
  // largest value, from 150 to 170 and 190.
  const struct {
    int start;
    int id;
    std::vector<int> steps;
  } cases[] = {
      {100, ID_VIEW_ZOOMOUT, {80, 60, 40, 40}},
      {75, ID_VIEW_ZOOMOUT, {55, 35, 35}},
      {150, ID_VIEW_ZOOMIN, {170, 190}},
  };
  for (const auto& c : cases) {
    ViewCommands::SetZoom(c.start);
    for (int step : c.steps) {
      // A small zoom switches zooming out off, as the check at 50 below shows. Setting the flags
      // before each step leaves the limit to the step itself.
      g_uiFlags.canZoomOut = g_uiFlags.canZoomIn = 1;
      if (c.id == ID_VIEW_ZOOMOUT) FrameCommands::ZoomOut(); else FrameCommands::ZoomIn();
      EXPECT_EQ(static_cast<int>(g_shared.zoom), step) << c.start;
    }
  }
  ViewCommands::SetZoom(50);
  EXPECT_EQ(g_uiFlags.canZoomOut, 0);
  EXPECT_EQ(g_uiFlags.canZoomReset, 1);
  ViewCommands::SetZoom(100);
  // At 100 there is nothing to reset.
  EXPECT_EQ(g_uiFlags.canZoomReset, 0);
  EXPECT_EQ(g_shared.zoomedWidth, 1050);
}

// A setting holds the caption, then "$", the command, another "$" and a rest that is ignored.
// Options without a setting get no item, and those without a command keep their caption.
TEST_F(FrameTest, OptionItemsTakeCaptionAndCommandFromTheSettings) {
  Start("LOADINFO=no\r\nNOSPLASH=yes\r\nMENUCMD2=Felder leeren$CMO@139@0@0@0$Rest\r\nMENUCMD4=Ohne Befehl\r\n");
  EXPECT_EQ(Texts(TopMenu("&Bearbeiten")),
            (std::vector<std::string>{"Alle Felder &löschen", "Felder leeren", "Ohne Befehl"}));
  // MENUCMD3 is not set. Option numbers count from 1 and ids from ID_OPTION1, so option 3 is
  // ID_OPTION1 + 2.
  EXPECT_EQ(frame().MenuAction(ID_OPTION1 + 2), nullptr);
  // The command lies between the first and the second "$". Without a second one it reaches to the
  // end, and without any it is empty.
  EXPECT_EQ(FrameCommands::OptionCommand("A$CMO@139@0@0@0$Rest"), "CMO@139@0@0@0");
  EXPECT_EQ(FrameCommands::OptionCommand("A$CMO@139"), "CMO@139");
  EXPECT_EQ(FrameCommands::OptionCommand("A"), "");
  EXPECT_EQ(FrameCommands::OptionCaption("A$B$C"), "A");
  // Option 2 posts CM_CLEARFIELDS (139) to the command handler, which marks
  // the form modified when it is delivered.
  g_kernel->modified = 0;
  EXPECT_TRUE(frame().ExecuteCommand(ID_OPTION1 + 1));
  // The option has only queued its command. The tick delivers it, and the form is not marked as
  // modified before that.
  SendCommand(0, H_CMO(), CM_TICK, 0, 0, 0);
  EXPECT_EQ(g_kernel->modified, 1);
}

// Covers a receiver that does not exist, a missing command, a receiver's name that is too long and
// an empty command; option 5 is the one that works.
TEST_F(FrameTest, AnOptionWhoseReceiverNobodyBearsPostsNothingAndIsLogged) {
  const std::string longName(40, 'N');
  Start("LOADINFO=no\r\nNOSPLASH=yes\r\nMENUCMD1=Niemand$NIEMAND@139@0@0@0\r\nMENUCMD2=Ohne Befehl\r\n"
        "MENUCMD3=Zu lang$" + longName + "@139@0@0@0\r\nMENUCMD4=Leer$\r\nMENUCMD5=Gut$CMO@139@0@0@0\r\n");
  const struct {
    int option;
    bool posted;
  } cases[] = {{1, false}, {2, false}, {3, false}, {4, false}, {5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    // The logger is shared by the whole process, so entries of an earlier row would otherwise
    // count for this one.
    StrixLoggerC::Instance().Clear();
    const std::uint32_t queued = g_kernel->queueCount;
    // The command counts as handled even when nothing could be posted.
    EXPECT_TRUE(frame().ExecuteCommand(ID_OPTION1 + c.option - 1));
    EXPECT_EQ(g_kernel->queueCount, queued + (c.posted ? 1 : 0));
    bool logged = false;
    for (int i = 0; i < StrixLoggerC::Instance().Count(); ++i) {
      const std::string text = StrixLoggerC::Instance().EntryAt(i).text;
      if (text.find(LOG_OPTION_NO_TARGET) != std::string::npos) {
        logged = true;
        // The entry names the option as the setting does, from 1: option 3 is looked for as " 3:".
        EXPECT_NE(text.find(" " + std::to_string(c.option) + ":"), std::string::npos) << text;
      }
    }
    EXPECT_EQ(logged, !c.posted);
    // Delivers what option 5 has posted, so that nothing stays queued after the loop.
    SendCommand(0, H_CMO(), CM_TICK, 0, 0, 0);
  }
}

TEST_F(FrameTest, TheRoutesOfPartsNotBuiltAreDisabledAndDoNothing) {
  Start();
  const int ids[] = {VCMD_EDITOBJECT, VCMD_OBJECTSDELETED, VCMD_DATAEXCHANGE};
  // Only the number of entries is compared, so a command added to or taken from that list makes
  // this test fail until its ids are adjusted.
  ASSERT_EQ(std::size(ids), std::size(LATER_WORK_COMMANDS));
  for (int id : ids) {
    SCOPED_TRACE(id);
    // Its update handler disables it: a menu item or button carrying it
    // would be grey.
    EXPECT_FALSE(frame().Router().IsEnabled(id));
    QAction item(QStringLiteral("probe"));
    item.setData(id);
    item.setEnabled(frame().Router().IsEnabled(item.data().toInt()));
    EXPECT_FALSE(item.isEnabled());
    // Arriving as a command (from its menu, as a view command the kernel
    // sends or posts) it does nothing.
    EXPECT_FALSE(frame().ExecuteCommand(id));
    EXPECT_EQ(frame().View()->SendViewCommand(id, 0), 0);
    // The third way in: the command is posted to the command handler, delivered by the tick, and
    // whatever it leaves in Qt's queue is run after that.
    SendCommand(SENDER_SHELL, H_CMO(), CM_POSTVIEWCMD, id, 0, 0);
    SendCommand(0, H_CMO(), CM_TICK, 0, 0, 0);
    QApplication::processEvents();
  }
  // A route that did something after all would most likely have opened a message or a file dialog.
  EXPECT_TRUE(platform_->ui.MessageBoxes().empty());
  EXPECT_TRUE(platform_->fileDialogs.Requests().empty());
  // The send command keeps its own handler.
  g_uiFlags.canSend = 1;
  frame().Frame().SetSendDialog([] {});
  EXPECT_TRUE(frame().Router().IsEnabled(ID_FILE_SEND));
}

TEST_F(FrameTest, StartSettingsAreTheCopiesReadAtStartTheOffsetIsReadAtEachUse) {
  Start("LOADINFO=no\r\nNOSPLASH=yes\r\nIGNOREAGE=no\r\nMENUCMD1=Erst$CMO@139@0@0@0\r\n"
        "UPDATE_REQUEST_OFFSET=100\r\n");
  // Changing the file afterwards changes none of the start copies.
  ASSERT_TRUE(folder_.WriteFile("quoll.ini", "LOADINFO=yes\r\nNOSPLASH=no\r\nIGNOREAGE=yes\r\n"
                                             "MENUCMD1=Dann$NIEMAND@139@0@0@0\r\nUPDATE_REQUEST_OFFSET=100\r\n"));
  EXPECT_EQ(g_start.loadInfo, 0);
  EXPECT_EQ(g_start.noSplash, 1);
  EXPECT_EQ(g_start.ignoreAge, 0);
  EXPECT_EQ(FromQ(frame().MenuAction(ID_OPTION1)->text()), "Erst");
  const std::uint32_t queued = g_kernel->queueCount;
  frame().ExecuteCommand(ID_OPTION1);
  // The changed file names a receiver that nobody bears, which would post nothing. One more queued
  // command therefore proves that the start's copy was used.
  EXPECT_EQ(g_kernel->queueCount, queued + 1);  // the command of the start
  SendCommand(0, H_CMO(), CM_TICK, 0, 0, 0);

  // The update reminder's offset is read at each use.
  platform_->clock.Set(BuildTime() + 1000);
  // The clock stands 1000 seconds after the build, past the offset of 100.
  EXPECT_TRUE(UpdateReminderDue());
  ASSERT_TRUE(folder_.WriteFile("quoll.ini", "UPDATE_REQUEST_OFFSET=5000\r\n"));
  // The clock has not moved; only the new offset of 5000 puts the reminder off.
  EXPECT_FALSE(UpdateReminderDue());
}

// A value outside the known modes is no error: the pane is still there and can be switched as
// usual.
TEST_F(FrameTest, AnUnknownTreeModeGivesThePageListBesideTheView) {
  Start("LOADINFO=no\r\nNOSPLASH=yes\r\nTREEMODE=7\r\n");
  ASSERT_NE(frame().View(), nullptr);
  EXPECT_NE(frame().Pages(), nullptr);
  EXPECT_EQ(frame().Tree(), nullptr);
  EXPECT_TRUE(frame().Router().IsEnabled(ID_VIEW_FORMTREE));
}

TEST_F(FrameTest, TheStartFormsNameIsCutToTheKernelsBuffer) {
  const std::string longName(480, 'f');
  Start("LOADINFO=no\r\nNOSPLASH=yes\r\nSTARTFORM=" + longName + "\r\n");
  // One byte of the buffer is kept for the closing zero, which reading it back as a string relies
  // on.
  EXPECT_EQ(std::string(g_kernel->formName), longName.substr(0, sizeof g_kernel->formName - 1));
}

TEST_F(FrameTest, TheUpdateReminderCountsIn64Bits) {
  Start();
  const std::int64_t build = BuildTime();
  // The reminder is due once the clock has passed build plus offset. In 32 bits the first sum
  // would wrap to a date in the past and be due at once. 2 to the power of 33 seconds lies in the
  // 23rd century. The default is 150 * 86400 = 12960000 seconds, so the last row is one second
  // past it.
  const struct {
    std::int64_t now;
    const char* offset;
    bool due;
  } cases[] = {
      {build + 100, "2147483647", false},          // build + offset beyond 32 bits
      {build + 100, "-2147483648", true},
      {std::int64_t{1} << 33, "12960000", true},   // a date after 2038
      {-(std::int64_t{1} << 33), "12960000", false},  // long before 1970
      {build + 12960001, "", true},                // the default: 150 days
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.now) + " " + c.offset);
    // An empty offset writes an empty file, which leaves the setting to its default.
    ASSERT_TRUE(folder_.WriteFile("quoll.ini", c.offset[0] != '\0' ? std::string("UPDATE_REQUEST_OFFSET=") + c.offset + "\r\n" : ""));
    platform_->clock.Set(c.now);
    EXPECT_EQ(UpdateReminderDue(), c.due);
  }

  // Closing the reminder writes an offset held to the setting's range, not
  // one wrapped round: a clock 80 years after the build stores the largest.
  const struct {
    std::int64_t now;
    std::int32_t written;
  } closes[] = {
      {build + 10, 10 + 30 * 86400},
      {build + std::int64_t{80} * 365 * 86400, INT32_MAX},
      {build - std::int64_t{80} * 365 * 86400, INT32_MIN},
  };
  for (const auto& c : closes) {
    SCOPED_TRACE(c.now);
    platform_->clock.Set(c.now);
    UpdateRequestDialog dialog;
    dialog.accept();
    // Reads the setting back from the file, so the writing is checked along with the arithmetic.
    EXPECT_EQ(ReadIniInt(INI_UPDATE_REQUEST_OFFSET), c.written);
  }
}

TEST_F(FrameTest, TheTitleFollowsTheDocumentAndTheWindowIsLaidOut) {
  Start();
  EXPECT_EQ(FromQ(frame().windowTitle()), "QUOLL® K - unbenannt");
  ASSERT_TRUE(WriteForm(folder_.PathOf("antrag.quo")));
  ASSERT_TRUE(frame().Document().OpenDocumentFile(folder_.PathOf("antrag.quo")));
  EXPECT_EQ(FromQ(frame().windowTitle()), "QUOLL® K - antrag.quo");
  // Opening a form directly through the document does not put it into the list of recent files.
  EXPECT_EQ(FromQ(frame().MenuAction(ID_FILE_MRU_FIRST)->text()), "Letzte Datei");

  frame().resize(1000, 700);
  frame().show();
  // The layout and the first painting happen while events are processed; the geometry read below
  // depends on it.
  QApplication::processEvents();
  const QImage shot = frame().grab().toImage();
  ASSERT_EQ(shot.size(), QSize(1000, 700));
  QToolBar* toolBar = frame().findChild<QToolBar*>("toolbar");
  ASSERT_NE(toolBar, nullptr);
  const QRect bar = toolBar->geometry();
  const QRect status = frame().statusBar()->geometry();
  const QRect client = frame().centralWidget()->geometry();
  // QRect's bottom is the last row inside the rectangle, not the one after it, so parts that touch
  // still pass the comparisons and a window 700 high ends at 699.
  EXPECT_GE(bar.height(), 40);
  EXPECT_LE(bar.bottom(), client.top());
  EXPECT_LE(client.bottom(), status.top());
  EXPECT_GT(client.height(), 400);
  EXPECT_EQ(status.bottom(), 699);
  // The page is painted in the client area: its colour is there.
  const QPoint inside = frame().View()->mapTo(&frame(), QPoint(20, 20));
  EXPECT_EQ(shot.pixelColor(inside), QColor(192, 192, 192));
  // The tool bar must have another colour at its centre, or the grey found in the view would say
  // nothing about the page.
  EXPECT_NE(shot.pixelColor(bar.center()), QColor(192, 192, 192));
  frame().hide();
}

}  // namespace
