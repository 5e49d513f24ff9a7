// The form view inside the main window, offscreen: every view command with
// the headless message boxes, password prompt, desktop and file dialogs;
// the tick's follow-up and the once-only warning after a send; the
// right-click menu; scrolling that keeps the kernel's origin; activation.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "handlers/kernel_handlers.h"
#include "handlers/mouse_handler.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_frames.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "kernel/object_factory.h"
#include "objects/field.h"
#include "objects/object_kinds.h"
#include "platform/headless_platform.h"
#include "records/record_io.h"
#include "shell/command_ids.h"
#include "shell/form_view.h"
#include "shell/main_frame.h"
#include "shell/qt_text.h"
#include "shell/start_settings.h"
#include "shell/ui_flags.h"
#include "shell/view_actions.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/probes.h"
#include "tests/support/temp_program_folder.h"

namespace {

constexpr int kRecorderKind = 28;

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  void Start(const std::string& extraIni = "") {
    ShellTestApp();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder_.Path()));
    QSettings(QStringLiteral("HBZ"), QStringLiteral("QuollBrowser")).remove(QStringLiteral("Recent File List"));
    ASSERT_TRUE(folder_.WriteFile("quoll.ini", "LOADINFO=no\r\nNOSPLASH=yes\r\nTREEMODE=0\r\n" + extraIni));
    platform_ = std::make_unique<HeadlessPlatform>(folder_.Path());
    g_shared = KernelShared{};
    g_uiFlags = UiFlags{};
    LoadStartSettings();
    RegisterFramesPicture();
    RegisterObjectKinds();
    RegisterObjectKind(kRecorderKind, [] { return static_cast<FormObjectC*>(new RecordingObject); });
    frame_ = std::make_unique<MainFrame>();
    frame_->Create();
    frame_->Document().FileNew();
    frame_->resize(700, 500);
  }
  void TearDown() override {
    FormView::SetPopupRunner(nullptr);
    frame_.reset();
    RegisterObjectKind(kRecorderKind, nullptr);
    platform_.reset();
  }

  MainFrame& frame() { return *frame_; }
  FormView& view() { return *frame_->View(); }
  QKernelC& kernel() { return frame_->Kernel(); }
  RecordingUi& ui() { return platform_->ui; }

  void ShowFrame() {
    frame_->show();
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
    QApplication::processEvents();
  }
  void FixedFont() {
    for (int c = 0; c < 256; ++c) kernel().fontSlots.charWidths[0][c] = 7;
    kernel().fontSlots.fontHeights[0] = 15;
  }
  Word AddField(Rect32 rect, const char* name = "", std::int32_t helpId = 0, std::int32_t page = 0) {
    FieldObjectC proto;
    proto.flags = OBJF_ENABLED;
    proto.pageRect = rect;
    proto.page = page;
    std::snprintf(proto.name, sizeof proto.name, "%s", name);
    proto.helpid = helpId;
    std::uint8_t buffer[1024];
    const std::uint32_t size =
        EncodeRecord(FIELD, 0, [&](RecordCodec& c) { proto.Serialize(c); }, buffer, sizeof buffer);
    InputRecord record(buffer, size);
    return CreateObject(FIELD, page, record);
  }
  // A form of one field on each of the pages 0 .. lastPage, written by the
  // program's own writer.
  void SaveForm(const std::string& name, int lastPage) {
    frame_->Document().FileNew();
    for (int page = 0; page <= lastPage; ++page) AddField(Rect32{20, 20, 220, 40}, "", 0, page);
    ASSERT_TRUE(frame_->Document().OnSaveDocument(folder_.PathOf(name)));
    frame_->Document().FileNew();
  }
  RecordingObject* Recorder(Word id) { return static_cast<RecordingObject*>(kernel().Object(id)); }
  std::string TextOf(Word id) {
    const Word handle = SendCommand(SENDER_SHELL, id, CM_GETDATA, 0, 0, 0);
    char text[200] = {};
    GlobToStr(text, static_cast<GlobalHandle>(handle), 1, sizeof text);
    return text;
  }
  Word Send(int id, Word param = 0) { return view().SendViewCommand(id, param); }
  bool Enabled(int id) { return frame_->Router().IsEnabled(id); }
  // The action of id in the menus, else on the tool bar.
  QAction* ActionOf(int id) {
    if (QAction* action = frame_->MenuAction(id)) return action;
    for (QAction* action : frame_->ToolBarActions()) {
      if (action->data().toInt() == id) return action;
    }
    return nullptr;
  }
  std::vector<UiCall> Boxes() { return ui().MessageBoxes(); }

  TempProgramFolder folder_;
  std::unique_ptr<HeadlessPlatform> platform_;
  std::unique_ptr<MainFrame> frame_;
};

// ---- the table of view commands --------------------------------------------------------

TEST_F(ViewTest, CommandsThatNeedNothingOfTheViewAnswerAsTheTableSays) {
  const Word recorder = CreateObject(kRecorderKind, 0);
  const struct {
    int id;
    Word param;
    Word answer;
  } rows[] = {
      {VCMD_SYNCSCROLL, 0, 0},     {VCMD_EDITOBJECT, 0, 0},     {VCMD_HELP, 12, 0},
      {VCMD_FOCUSCHANGED, 3, 0},   {VCMD_DATAEXCHANGE, 0, 0},   {VCMD_ACTIVATEOBJECT, recorder, 1},
      {VCMD_PAGECHANGED, 0, 0},    {VCMD_OBJECTSDELETED, 0, 0}, {31794, 0, 0},
      {31795, 0, 0},               {VCMD_OPENURL, 0, 0},        {VCMD_SETUIFLAG, 0, 0},
  };
  for (const auto& row : rows) EXPECT_EQ(Send(row.id, row.param), row.answer) << row.id;
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(platform_->desktop.Calls().empty());
}

TEST_F(ViewTest, ActivateObjectReachesOnlyAFormObject) {
  const Word recorder = CreateObject(kRecorderKind, 0);
  EXPECT_EQ(Send(VCMD_ACTIVATEOBJECT, recorder), 1);
  const auto actions = CommandsOf(Recorder(recorder)->seen, CM_ACTION);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].p1, 1);
  // A slot without an object, an id out of range, a handler: nothing, 1.
  for (Word id : {recorder + 1, Word{-5}, Word{1} << 40, H_CMO(), H_GMO()}) {
    EXPECT_EQ(Send(VCMD_ACTIVATEOBJECT, id), 1) << id;
  }
  EXPECT_EQ(CommandsOf(Recorder(recorder)->seen, CM_ACTION).size(), 1u);
  // Posted, it runs from the event loop.
  EXPECT_TRUE(view().PostViewCommand(VCMD_ACTIVATEOBJECT, recorder));
  EXPECT_EQ(CommandsOf(Recorder(recorder)->seen, CM_ACTION).size(), 1u);
  QApplication::processEvents();
  EXPECT_EQ(CommandsOf(Recorder(recorder)->seen, CM_ACTION).size(), 2u);
}

TEST_F(ViewTest, ThePasswordLandsInTheKernelCutTo127AndEmptyWhenCancelled) {
  const struct {
    bool ok;
    std::string typed, kept;
  } rows[] = {
      {true, "geheim", "geheim"},
      {true, std::string(200, 'x'), std::string(127, 'x')},
      {false, "", ""},
  };
  for (const auto& row : rows) {
    std::snprintf(kernel().password, sizeof kernel().password, "alt");
    if (row.ok) platform_->passwords.QueueAnswer(row.typed);
    else platform_->passwords.QueueCancel();
    EXPECT_EQ(Send(VCMD_PASSWORD), 0);
    EXPECT_EQ(std::string(kernel().password), row.kept);
  }
  const auto calls = platform_->passwords.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].owner, static_cast<ViewWindow*>(&view()));
}

TEST_F(ViewTest, AWebAddressOpensOnlyAsHttpAfterTheUserAgreedToTheAddressShown) {
  const struct {
    const char* address;
    int answer;          // the user's answer to the question; 0: not asked
    const char* opened;  // what the desktop got; nullptr: nothing
  } rows[] = {
      {"https://example.org/antrag?x=1", IDYES, "https://example.org/antrag?x=1"},
      {"  http://example.org/  ", IDYES, "http://example.org/"},
      {"https://example.org/", IDNO, nullptr},
      {"file:///etc/passwd", 0, nullptr},
      {"javascript:alert(1)", 0, nullptr},
      {"C:\\Programme\\tool.exe", 0, nullptr},
  };
  for (const auto& row : rows) {
    ui().Clear();
    platform_->desktop.Clear();
    if (row.answer != 0) ui().QueueAnswer(row.answer);
    OpenUrlRequest request{row.address, "_blank"};
    EXPECT_EQ(Send(VCMD_OPENURL, reinterpret_cast<Word>(&request)), 1) << row.address;
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u) << row.address;
    if (row.answer != 0) {
      EXPECT_EQ(boxes[0].caption, CAPTION_OPEN_URL);
      EXPECT_EQ(boxes[0].style & MB_TYPEMASK, MB_YESNO);
      EXPECT_EQ(boxes[0].text.rfind(MSG_ASK_OPEN_URL, 0), 0u) << "the question's own text first";
      EXPECT_NE(boxes[0].text.find("example.org/"), std::string::npos) << "the address is shown";
    } else {
      EXPECT_EQ(boxes[0].caption, OPEN_WEB_CAPTION) << "refused before anything is asked: " << row.address;
    }
    const auto calls = platform_->desktop.Calls();
    if (row.opened == nullptr) {
      EXPECT_TRUE(calls.empty()) << row.address;
    } else {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].kind, DesktopCall::Kind::Url);
      EXPECT_EQ(calls[0].target, row.opened);
    }
  }
  // No address: 0 and nothing asked.
  ui().Clear();
  OpenUrlRequest empty{"", ""};
  EXPECT_EQ(Send(VCMD_OPENURL, reinterpret_cast<Word>(&empty)), 0);
  OpenUrlRequest none{nullptr, "x"};
  EXPECT_EQ(Send(VCMD_OPENURL, reinterpret_cast<Word>(&none)), 0);
  EXPECT_TRUE(Boxes().empty());
  // The request lives only while it is sent: it is never queued.
  EXPECT_FALSE(view().PostViewCommand(VCMD_OPENURL, reinterpret_cast<Word>(&empty)));
  EXPECT_FALSE(view().PostViewCommand(VCMD_SETUIFLAG, reinterpret_cast<Word>(&empty)));
}

TEST_F(ViewTest, UiFlagRequestsReachTheLocksAndTheUpdateHandlersAtOnce) {
  SaveForm("zwei.quo", 1);
  ASSERT_TRUE(frame().Document().OpenDocumentFile(folder_.PathOf("zwei.quo")));
  frame().UpdateCommandUi();
  ASSERT_TRUE(frame().MenuAction(ID_FILE_SAVE)->isEnabled());
  ASSERT_TRUE(Enabled(ID_PAGE_NEXT));
  const struct {
    const char* name;
    const char* value;
    std::int32_t mode;
    Word answer;
    int command;
    bool enabled;  // the command afterwards
  } rows[] = {
      {"UI_FILE_SAVE", "abc", 1, 1, ID_FILE_SAVE, false},
      {"UI_FILE_SAVE", "1", 1, 1, ID_FILE_SAVE, true},
      {"ui_file_save", "0", 1, 1, ID_FILE_SAVE, true},
      {"UI_FILE_SAVE", "0", 2, 0, ID_FILE_SAVE, true},
      {"UI_FILE_SAVE", nullptr, 1, 0, ID_FILE_SAVE, true},
      {"UI_PAGE_NEXT", "0", 1, 1, ID_PAGE_NEXT, false},
      {"UI_VIEW_ZOOMIN", "0", 1, 1, ID_VIEW_ZOOMIN, false},
      {"UI_NOTHING", "0", 1, 1, ID_VIEW_ZOOMOUT, true},
  };
  for (const auto& row : rows) {
    UiFlagRequest request{row.name, row.value, row.mode};
    EXPECT_EQ(Send(VCMD_SETUIFLAG, reinterpret_cast<Word>(&request)), row.answer) << row.name;
    EXPECT_EQ(Enabled(row.command), row.enabled) << row.name << " " << (row.value ? row.value : "-");
    ASSERT_NE(ActionOf(row.command), nullptr);
    EXPECT_EQ(ActionOf(row.command)->isEnabled(), row.enabled) << row.name;
  }
  EXPECT_EQ(g_uiFlags.locks[LOCK_PAGE_NEXT], 1);
}

TEST_F(ViewTest, HelpOpensTheHelpFilesThroughTheDesktopWhenTheyArePresent) {
  ShowFrame();
  view().setFocus();
  // Absent: nothing at all.
  EXPECT_EQ(Send(VCMD_HELP, 4711), 0);
  QTest::keyClick(&view(), Qt::Key_F2);
  EXPECT_TRUE(platform_->desktop.Calls().empty());
  EXPECT_TRUE(Boxes().empty());

  ASSERT_TRUE(folder_.WriteFile("fachinfo.hlp", "Hilfe zum Formular"));
  ASSERT_TRUE(folder_.WriteFile("quoll.hlp", "Hilfe zum Programm"));
  EXPECT_EQ(Send(VCMD_HELP, 4711), 0);
  QTest::keyClick(&view(), Qt::Key_F2);
  EXPECT_TRUE(frame().ExecuteCommand(ID_OBJECT_HELP));
  const auto calls = platform_->desktop.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, DesktopCall::Kind::File);
  EXPECT_EQ(calls[0].target, folder_.PathOf("fachinfo.hlp"));
  EXPECT_EQ(calls[1].target, folder_.PathOf("quoll.hlp"));
  EXPECT_EQ(calls[2].target, folder_.PathOf("fachinfo.hlp"));

  // A help file that is a program is refused with the opener's message.
  platform_->desktop.Clear();
  std::filesystem::permissions(folder_.PathOf("quoll.hlp"), std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  QTest::keyClick(&view(), Qt::Key_F2);
  EXPECT_TRUE(platform_->desktop.Calls().empty());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].caption, OPEN_DOCUMENT_CAPTION);
}

TEST_F(ViewTest, PageChangesKeepThePageItemsAndTheStatusPane) {
  SaveForm("sechs.quo", 5);
  ASSERT_TRUE(frame().Document().OpenDocumentFile(folder_.PathOf("sechs.quo")));
  const auto items = [] {
    std::string text;
    for (std::int32_t item : g_uiFlags.pageItemEnabled) text += item ? '1' : '0';
    return text;
  };
  EXPECT_EQ(items(), "0111");
  // The graphics handler switches pages and tells the view (a script's jump).
  const struct {
    Word page;
    const char* items;
    bool prev, next;
    const char* pane;
  } rows[] = {
      {3, "1110", true, true, "Seite 4"},
      {5, "1111", true, false, "Seite 6"},  // no items for pages 5 and 6
      {0, "0111", false, true, "Seite 1"},
      {2, "1101", true, true, "Seite 3"},
  };
  for (const auto& row : rows) {
    SendCommand(SENDER_SHELL, H_GMO(), CM_GOTOPAGE, row.page, 0, 0);
    EXPECT_EQ(items(), row.items) << row.page;
    EXPECT_EQ(g_uiFlags.hasPrevPage != 0, row.prev) << row.page;
    EXPECT_EQ(g_uiFlags.hasNextPage != 0, row.next) << row.page;
    EXPECT_EQ(FromQ(frame().PaneText(2)), row.pane);
  }
  // A three-page form: from the last page back to the first, the last
  // page's item is enabled again.
  SaveForm("drei.quo", 2);
  ASSERT_TRUE(frame().Document().OpenDocumentFile(folder_.PathOf("drei.quo")));
  SendCommand(SENDER_SHELL, H_GMO(), CM_GOTOPAGE, 2, 0, 0);
  SendCommand(SENDER_SHELL, H_GMO(), CM_GOTOPAGE, 0, 0, 0);
  EXPECT_EQ(items(), "0110");
}

TEST_F(ViewTest, OpenFormAsksBeforeAChangedFormIsReplacedAndReloadsTheOpenOne) {
  SaveForm("a.quo", 0);
  SaveForm("b.quo", 2);
  ASSERT_TRUE(frame().Document().OpenDocumentFile(folder_.PathOf("a.quo")));
  // The form's CM_OPENFORM names b while a is changed: cancel keeps a.
  kernel().modified = 1;
  ui().QueueAnswer(IDCANCEL);
  std::snprintf(kernel().formName, sizeof kernel().formName, "%s", folder_.PathOf("b.quo").c_str());
  EXPECT_EQ(Send(VCMD_OPENFORM), 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(frame().Document().PathName(), folder_.PathOf("a.quo"));
  // No keeps nothing of a and opens b.
  ui().QueueAnswer(IDNO);
  std::snprintf(kernel().formName, sizeof kernel().formName, "%s", folder_.PathOf("b.quo").c_str());
  Send(VCMD_OPENFORM);
  EXPECT_EQ(frame().Document().PathName(), folder_.PathOf("b.quo"));
  EXPECT_EQ(HighestPage(), 2);
  // The form that is open already is loaded again, unasked when unchanged.
  ui().Clear();
  kernel().currentPage = 1;
  Send(VCMD_OPENFORM);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(frame().Document().PathName(), folder_.PathOf("b.quo"));
  EXPECT_EQ(kernel().currentPage, 0);
}

TEST_F(ViewTest, SaveAsAndSendGoToTheFrame) {
  // Save As is posted to the frame and honours the script's lock.
  UiFlagRequest lock{"UI_FILE_SAVEAS", "0", 1};
  Send(VCMD_SETUIFLAG, reinterpret_cast<Word>(&lock));
  EXPECT_EQ(Send(VCMD_SAVEAS), 0);
  QApplication::processEvents();
  EXPECT_TRUE(platform_->fileDialogs.Requests().empty());
  UiFlagRequest unlock{"UI_FILE_SAVEAS", "1", 1};
  Send(VCMD_SETUIFLAG, reinterpret_cast<Word>(&unlock));
  platform_->fileDialogs.QueueCancel();
  Send(VCMD_SAVEAS);
  EXPECT_TRUE(platform_->fileDialogs.Requests().empty()) << "posted, not run inside the command";
  QApplication::processEvents();
  EXPECT_EQ(platform_->fileDialogs.Requests().size(), 1u);

  // Send runs the frame's direct send, which shows the send dialog.
  int dialogs = 0;
  frame().Frame().SetSendDialog([&dialogs] { ++dialogs; });
  EXPECT_EQ(Send(VCMD_SEND), 0);
  EXPECT_EQ(dialogs, 1);
}

// ---- the tick ----------------------------------------------------------------------------

TEST_F(ViewTest, TheTickEmptiesTheSendStampWhileModifiedAndWarnsOnceAfterASendOfThisRun) {
  FixedFont();
  const Word stamp = AddField(Rect32{10, 300, 200, 320}, SEND_STAMP_OBJECT);
  SendCommand(SENDER_SHELL, stamp, CM_SETDATA, 0, reinterpret_cast<Word>("3F2A"), 0);
  kernel().modified = 0;
  frame().Document().SetModifiedFlag(false);
  g_uiFlags.canClearFields = 0;

  // Not modified: the stamp stays.
  QTest::qWait(120);
  EXPECT_EQ(TextOf(stamp), "3F2A");
  EXPECT_FALSE(frame().Document().IsModified());

  // A form opened with a stamp: changing it empties the stamp, no warning.
  g_uiFlags.sendStampPresent = 1;
  g_uiFlags.formJustOpened = 1;
  kernel().modified = 1;
  QTest::qWait(120);
  EXPECT_EQ(TextOf(stamp), "");
  EXPECT_TRUE(frame().Document().IsModified());
  EXPECT_EQ(g_uiFlags.canClearFields, 1);
  EXPECT_TRUE(Boxes().empty());

  // Sent in this run: the next change warns, once over many ticks.
  kernel().modified = 0;
  SendCommand(SENDER_SHELL, stamp, CM_SETDATA, 0, reinterpret_cast<Word>("9C0D"), 0);
  kernel().modified = 0;
  NoteFormSent();
  QTest::qWait(120);
  EXPECT_TRUE(Boxes().empty()) << "no change yet";
  kernel().modified = 1;
  QTest::qWait(200);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, MSG_SENT_FORM_CHANGED);
  EXPECT_EQ(boxes[0].caption, "Achtung");
  EXPECT_EQ(boxes[0].style & MB_ICONMASK, MB_ICONEXCLAMATION);
  EXPECT_EQ(TextOf(stamp), "");
}

TEST_F(ViewTest, TheTickCopiesTheFocusedFieldsEditAbilitiesAlsoWhileTheStampIsEmptied) {
  FixedFont();
  ShowFrame();
  const Word field = AddField(Rect32{20, 20, 220, 40});
  AddField(Rect32{10, 300, 200, 320}, SEND_STAMP_OBJECT);
  QTest::mouseClick(view().viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 25));
  ASSERT_EQ(kernel().focusId, field);
  QTest::keyClicks(&view(), "Hallo");
  QTest::qWait(120);
  EXPECT_EQ(g_uiFlags.focusCanCut, 0);
  EXPECT_EQ(g_uiFlags.focusCanPaste, 1);
  ASSERT_EQ(kernel().modified, 1);
  QTest::keyClick(&view(), Qt::Key_Home, Qt::ShiftModifier);
  QTest::qWait(120);
  EXPECT_EQ(g_uiFlags.focusCanCut, 1) << "the stamp's emptying does not take the field's selection away";
  EXPECT_EQ(g_uiFlags.focusCanCopy, 1);
  EXPECT_TRUE(Enabled(ID_FOCUS_COPY));
}

// ---- the right-click menu ------------------------------------------------------------------

struct MenuEntry {
  std::string text;
  bool enabled;
  friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};
std::ostream& operator<<(std::ostream& out, const MenuEntry& e) { return out << e.text << (e.enabled ? "+" : "-"); }

TEST_F(ViewTest, TheRightClickMenuOffersWhatTheObjectUnderTheMouseCan) {
  FixedFont();
  SaveForm("zwei.quo", 1);
  ASSERT_TRUE(frame().Document().OpenDocumentFile(folder_.PathOf("zwei.quo")));
  FixedFont();
  ShowFrame();
  const Word field = AddField(Rect32{20, 60, 220, 80}, "name", 77);
  const Word box = CreateObject(CHECKBOX, 0);
  kernel().Object(box)->viewRect = kernel().Object(box)->pageRect = Rect32{20, 120, 40, 140};
  kernel().Object(box)->mouseWord = HOVER_EVENT_MASK;
  QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));  // something to paste
  QTest::mouseClick(view().viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 65));
  QTest::keyClicks(&view(), "Hallo");
  // The whole text selected, as a drag over it leaves it.
  auto& typed = *static_cast<FieldObjectC*>(kernel().Object(field));
  ASSERT_EQ(TextOf(field), "Hallo");
  typed.selStart = 0;
  typed.selEnd = 4;

  std::vector<MenuEntry> shown;
  int choice = 0;
  FormView::SetPopupRunner([&](QMenu& menu, const QPoint&) {
    shown.clear();
    for (QAction* action : menu.actions()) {
      shown.push_back({action->isSeparator() ? "-" : FromQ(action->text()), action->isEnabled()});
    }
    return choice;
  });
  const auto rightClick = [this, &typed, field](QPoint at) {
    // The move reaches the mouse handler first: the menu asks about the
    // object the mouse hovers over.
    QTest::mouseMove(view().viewport(), at);
    QApplication::processEvents();
    // The menu is about the field's focus, selection and the clipboard as the
    // test set them: events of a slow (sanitizer) run may have moved them.
    if (typed.focused == 0) SendCommand(SENDER_SHELL, field, CM_TAKEFOCUS, 0, 0, 0);
    typed.selStart = 0;
    typed.selEnd = 4;
    if (QGuiApplication::clipboard()->text().isEmpty()) QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    QTest::mousePress(view().viewport(), Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(view().viewport(), Qt::RightButton, Qt::NoModifier, at);
    QApplication::processEvents();
  };

  rightClick(QPoint(60, 70));
  const std::vector<MenuEntry> onField = {{"Ausschneiden", true}, {"Kopieren", true},        {"Einfügen", true},
                                          {"-", true},            {"Nächste Seite", true}, {"Vorherige Seite", false}};
  EXPECT_EQ(shown, onField);
  EXPECT_EQ(view().PopupHelpId(), 77);
  EXPECT_EQ(view().PopupObject(), field);

  rightClick(QPoint(30, 130));
  const std::vector<MenuEntry> onBox = {{"Ausschneiden", false}, {"Kopieren", false},       {"Einfügen", false},
                                        {"-", true},             {"Nächste Seite", true}, {"Vorherige Seite", false}};
  EXPECT_EQ(shown, onBox);
  EXPECT_EQ(view().PopupHelpId(), 0);

  // Nothing under the mouse: grey clipboard items, no help.
  rightClick(QPoint(400, 300));
  EXPECT_EQ(view().PopupObject(), -1);
  EXPECT_FALSE(shown[1].enabled);

  // A chosen item is carried out after the menu: copy from the field.
  choice = ID_OBJECT_COPY;
  rightClick(QPoint(60, 70));
  ASSERT_EQ(view().PopupObject(), field);
  EXPECT_EQ(FromQ(QGuiApplication::clipboard()->text()), "Hallo");
  // The page item, also from the menu, honours the script's lock.
  UiFlagRequest lock{"UI_PAGE_NEXT", "0", 1};
  Send(VCMD_SETUIFLAG, reinterpret_cast<Word>(&lock));
  choice = ID_PAGE_NEXT;
  rightClick(QPoint(400, 300));
  EXPECT_EQ(kernel().currentPage, 0);
  UiFlagRequest unlock{"UI_PAGE_NEXT", "1", 1};
  Send(VCMD_SETUIFLAG, reinterpret_cast<Word>(&unlock));
  rightClick(QPoint(400, 300));
  EXPECT_EQ(kernel().currentPage, 1);

  // In design mode there is no menu; the click still reaches the mouse handler.
  shown.clear();
  kernel().designMode = 1;
  rightClick(QPoint(60, 70));
  kernel().designMode = 0;
  EXPECT_TRUE(shown.empty());
}

// ---- scrolling, zoom, activation ---------------------------------------------------------

TEST_F(ViewTest, TheKernelsScrollOriginFollowsTheBarsAndIsClampedToThePage) {
  FixedFont();
  ShowFrame();
  const QSize client = view().viewport()->size();
  ASSERT_GT(g_shared.zoomedHeight, client.height());
  EXPECT_EQ(g_shared.clientWidth, client.width());
  EXPECT_EQ(view().verticalScrollBar()->maximum(), g_shared.zoomedHeight - client.height());

  // The kernel asks beyond the page and before it: clamped and read back.
  const struct {
    std::int32_t x, y, wantX, wantY;
    bool notAtOrigin;
  } rows[] = {
      {-40, 100000, 0, g_shared.zoomedHeight - client.height(), true},
      {0, 300, 0, 300, true},
      {0, 0, 0, 0, false},
  };
  for (const auto& row : rows) {
    g_uiFlags.notAtOrigin = 0;
    g_shared.scrollX = row.x;
    g_shared.scrollY = row.y;
    EXPECT_EQ(Send(VCMD_SYNCSCROLL), 0);
    EXPECT_EQ(g_shared.scrollX, row.wantX);
    EXPECT_EQ(g_shared.scrollY, row.wantY);
    EXPECT_EQ(view().verticalScrollBar()->value(), row.wantY);
    EXPECT_EQ(g_uiFlags.notAtOrigin != 0, row.notAtOrigin);
  }

  // The user scrolls: the origin follows, and a click below the first
  // screen reaches the field that lies there.
  const Word low = AddField(Rect32{20, 900, 220, 920});
  view().verticalScrollBar()->setValue(800);
  EXPECT_EQ(g_shared.scrollY, 800);
  EXPECT_EQ(g_uiFlags.notAtOrigin, 1);
  EXPECT_EQ(kernel().scrollPaint, 1);
  EXPECT_TRUE(Enabled(ID_PAGE_TOP));
  QApplication::processEvents();
  const QImage shot = view().viewport()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(30, 110), QColor(Qt::white)) << "the field below is painted where it now lies";
  EXPECT_EQ(shot.pixelColor(30, 30), QColor(192, 192, 192));
  QTest::mouseClick(view().viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 105));
  EXPECT_EQ(kernel().focusId, low);
  QTest::keyClicks(&view(), "unten");
  EXPECT_EQ(TextOf(low), "unten");
  // The page top returns to the origin.
  EXPECT_TRUE(frame().ExecuteCommand(ID_PAGE_TOP));
  EXPECT_EQ(g_shared.scrollY, 0);
  EXPECT_EQ(view().verticalScrollBar()->value(), 0);
  EXPECT_FALSE(Enabled(ID_PAGE_TOP));

  // The graphics handler scrolls to show a point (the focus order does).
  g_shared.showPoint = 1;
  SendCommand(SENDER_SHELL, H_GMO(), CM_SHOWPOINT, 0, (950 << 16) | 30, 0);
  EXPECT_EQ(view().verticalScrollBar()->value(), g_shared.scrollY);
  EXPECT_GT(g_shared.scrollY, 950 - client.height());
}

TEST_F(ViewTest, ZoomStepsSizeTheBarsAndActivationSetsTheZoomFlags) {
  ShowFrame();
  EXPECT_TRUE(frame().ExecuteCommand(ID_VIEW_ZOOM150));
  EXPECT_EQ(g_shared.zoomedWidth, 1575);
  EXPECT_EQ(view().horizontalScrollBar()->maximum(), 1575 - view().viewport()->width());
  EXPECT_TRUE(frame().ExecuteCommand(ID_VIEW_ZOOM50));
  EXPECT_EQ(g_shared.zoomedHeight, 742);
  EXPECT_FALSE(Enabled(ID_VIEW_ZOOMOUT)) << "50 % from the menu";
  // A zoom of the graphics handler on its own (a script's): the bars follow
  // at the next tick.
  SendCommand(SENDER_SHELL, H_GMO(), CM_ZOOM, 1, 200, 0);
  QTest::qWait(120);
  EXPECT_EQ(view().verticalScrollBar()->maximum(), 2970 - view().viewport()->height());
  SendCommand(SENDER_SHELL, H_GMO(), CM_ZOOM, 1, 50, 0);

  // Another pane takes the focus: the view is inactive, the kernel too.
  auto* other = new QLineEdit(&frame());
  other->setGeometry(0, 0, 50, 20);
  other->show();
  view().setFocus();
  QApplication::processEvents();
  other->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
  EXPECT_FALSE(view().IsActiveView());
  EXPECT_EQ(kernel().viewActive, 0);
  EXPECT_FALSE(Enabled(ID_VIEW_ZOOMIN));
  EXPECT_EQ(g_uiFlags.hasNextPage, 0);
  // Back: at 50 % zoom out is enabled again, and does nothing.
  view().setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
  EXPECT_TRUE(view().IsActiveView());
  EXPECT_EQ(kernel().viewActive, 1);
  EXPECT_TRUE(Enabled(ID_VIEW_ZOOMOUT));
  EXPECT_TRUE(frame().ExecuteCommand(ID_VIEW_ZOOMOUT));
  EXPECT_EQ(g_shared.zoom, 50.0f);
  // A message box or a menu leaves the view active.
  Send(VCMD_HELP, 1);
  EXPECT_TRUE(view().IsActiveView());
}

class ViewKeptActive : public ViewTest {
 protected:
  void SetUp() override { Start("NEVERDEACTIVATEKERNEL=1\r\n"); }
};

TEST_F(ViewKeptActive, AnotherPaneLeavesTheKernelActive) {
  ShowFrame();
  auto* other = new QLineEdit(&frame());
  other->show();
  view().setFocus();
  QApplication::processEvents();
  other->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
  EXPECT_FALSE(view().IsActiveView());
  EXPECT_EQ(kernel().viewActive, 1);
  EXPECT_EQ(g_uiFlags.canZoomIn, 0);
}

}  // namespace
