// The left pane: the form tree from a program folder with a forms folder,
// what its items open, expanding and refilling it; the page list's rows,
// clicks, recount and scrolling; the splitter hiding and showing the pane;
// the frame's commands for them, F6, and a look at the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSettings>
#include <QElapsedTimer>
#include <filesystem>
#include <unistd.h>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/kernel.h"
#include "platform/headless_platform.h"
#include "shell/command_ids.h"
#include "shell/form_tree.h"
#include "shell/form_view.h"
#include "shell/main_frame.h"
#include "shell/page_list.h"
#include "shell/qt_text.h"
#include "shell/splitter.h"
#include "shell/start_settings.h"
#include "shell/ui_flags.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/temp_program_folder.h"

namespace {

// Opens a real main frame over a temporary program folder and drives its left pane, which is a
// form tree or a page list. A test writes its form files first and then calls Start, because the
// frame picks tree or list while it opens. After that it works through the frame's commands or
// sends events straight to the widgets, and checks the pane, the global kernel and the flags.
class LeftPane : public ::testing::Test {
 protected:
  // The test's own settings are appended to the two fixed lines. A failed ASSERT here leaves only
  // this helper, so the calling test runs on.
  void Start(const std::string& ini) {
    UseOwnUserSettings(folder_);
    ASSERT_TRUE(OpenFrame(folder_, "LOADINFO=no\r\nNOSPLASH=yes\r\n" + ini, platform_, frame_));
  }
  // The frame goes before the platform it was opened with. A second call finds empty pointers and
  // does nothing, so a test may call this itself to open another frame.
  void TearDown() override {
    frame_.reset();
    platform_.reset();
  }
  // The tree's items as "text" lines, children indented by two blanks.
  static void Outline(const QTreeWidgetItem* item, int depth, std::vector<std::string>& out) {
    // An item at depth 2, such as "plan" below "Bau" and "Keller", becomes "    plan" with four
    // blanks.
    out.push_back(std::string(2 * depth, ' ') + FromQ(item->text(0)));
    for (int i = 0; i < item->childCount(); ++i) Outline(item->child(i), depth + 1, out);
  }
  std::vector<std::string> TreeOutline() {
    std::vector<std::string> out;
    FormTree* tree = frame_->Tree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) Outline(tree->topLevelItem(i), 0, out);
    return out;
  }
  // Searches all levels for the exact text. The first match wins when a text occurs twice, and no
  // match gives null, which some callers dereference unchecked.
  QTreeWidgetItem* Find(const char* text) {
    const auto found = frame_->Tree()->findItems(Q(text), Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }
  // Sends a left click at x 15 and the given y, in the widget's own coordinates. sendEvent
  // delivers at once, so the result can be checked right after the call. On release the set of
  // held buttons is already empty, as Qt reports it.
  static void Click(QWidget* widget, int y) {
    const QPointF at(15, y);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
  }
  // Runs the event loop for ms milliseconds.
  static void Wait(int ms) {
    // Processing events instead of sleeping lets timers fire while the time passes; one round
    // handles events for at most 20 ms.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  // Members are destroyed in reverse order, so the folder outlives the platform and the frame.
  TempProgramFolder folder_;
  std::unique_ptr<HeadlessPlatform> platform_;
  std::unique_ptr<MainFrame> frame_;
};

TEST_F(LeftPane, TheFormTreeShowsTheFormsFolderAndOpensWhatIsSelected) {
  ASSERT_TRUE(folder_.WriteFile("formulare/Bau/antrag.quoll", ""));
  ASSERT_TRUE(folder_.WriteFile("formulare/Bau/Keller/plan.QUO", ""));
  ASSERT_TRUE(folder_.WriteFile("formulare/liste.quo", ""));
  // The name has ".quo" in its middle only. It is still listed, without its last extension, while
  // readme.txt is not.
  ASSERT_TRUE(folder_.WriteFile("formulare/notiz.quote.txt", ""));
  ASSERT_TRUE(folder_.WriteFile("formulare/Zoll.quoll", ""));
  ASSERT_TRUE(folder_.WriteFile("formulare/readme.txt", ""));
  // The folder's name begins with a dot, so neither it nor its form appears in the outline
  // expected below.
  ASSERT_TRUE(folder_.WriteFile("formulare/.alt/vorlage.quo", ""));
  // A link back up the tree is not followed.
  ASSERT_EQ(symlink("..", folder_.PathOf("formulare/Bau/zurueck.quo").c_str()), 0);
  Start("TREEMODE=2\r\n");  // the forms folder makes it the tree
  ASSERT_EQ(g_start.treeMode, TREEMODE_FORMLIST);
  ASSERT_NE(frame_->Tree(), nullptr);
  EXPECT_EQ(frame_->Pages(), nullptr);
  // The order ignores case and mixes folders with forms: "Keller" stands between "antrag" and
  // "zurueck", and "Zoll" comes last. The link "zurueck" is a leaf; following it would lead back
  // to the forms folder again and again.
  EXPECT_EQ(TreeOutline(), (std::vector<std::string>{"Bau", "  antrag", "  Keller", "    plan", "  zurueck", "liste",
                                                     "notiz.quote", "Zoll"}));
  // An item's path is relative and has backslashes, whatever the spelling on disk. A folder's path
  // is empty.
  EXPECT_EQ(FormTree::FormPathOf(Find("antrag")), ".\\Formulare\\Bau\\antrag.quoll");
  EXPECT_EQ(FormTree::FormPathOf(Find("Bau")), "");

  std::vector<std::string> opened;
  // Replaces the opening of a form by a record of its path from "formulare/" on, without the
  // temporary folder in front. If that part were not found, npos + 1 is 0 and the whole path would
  // be recorded.
  frame_->Tree()->SetOpenForm([&opened](const std::string& path) {
    opened.push_back(path.substr(path.find("/formulare/") + 1));
    return true;
  });
  for (const char* item : {"antrag", "liste", "notiz.quote", "Keller"}) {
    frame_->Tree()->setCurrentItem(Find(item));
    // Lets anything queued by the selection run before the next item is selected.
    QApplication::processEvents();
  }
  // A form opens its ".quoll" file when there is one, else the ".quo" name;
  // a folder opens nothing.
  EXPECT_EQ(opened, (std::vector<std::string>{"formulare/Bau/antrag.quoll", "formulare/liste.quo",
                                              "formulare/notiz.quote.quo"}));
  EXPECT_EQ(frame_->Tree()->SelectedItem(), Find("Keller"));

  // Expanding works below the selection only.
  frame_->Tree()->collapseAll();
  // Everything is collapsed by now, so the expanded state checked below can only come from the
  // command.
  frame_->Tree()->setCurrentItem(Find("Bau"));
  QApplication::processEvents();
  ASSERT_TRUE(frame_->ExecuteCommand(ID_TREE_EXPANDALL));
  EXPECT_TRUE(Find("Bau")->isExpanded());
  EXPECT_TRUE(Find("Keller")->isExpanded());

  // A refill forgets the selection and opens nothing.
  opened.clear();
  ASSERT_TRUE(folder_.WriteFile("formulare/neu.quo", ""));
  // The file written just before appears in the tree only through this refill.
  ASSERT_TRUE(frame_->ExecuteCommand(ID_TREE_REFRESH));
  QApplication::processEvents();
  EXPECT_EQ(frame_->Tree()->SelectedItem(), nullptr);
  EXPECT_NE(Find("neu"), nullptr);
  EXPECT_TRUE(opened.empty());
}

// No opener is set here, so the selection takes the frame's own route to the document.
TEST_F(LeftPane, TheTreeOpensTheFormThroughTheDocument) {
  std::filesystem::create_directories(folder_.PathOf("formulare/Bau"));
  ASSERT_TRUE(WriteForm(folder_.PathOf("formulare/Bau/antrag.quoll"), 1));
  Start("");
  frame_->Tree()->setCurrentItem(Find("antrag"));
  QApplication::processEvents();
  EXPECT_NE(frame_->Document().PathName().find("formulare/Bau/antrag.quoll"), std::string::npos)
      << frame_->Document().PathName();
}

// TREEMODE=1 gives a tree even when there is nothing to fill it with.
TEST_F(LeftPane, WithoutAFormsFolderTheTreeIsEmpty) {
  Start("TREEMODE=1\r\n");
  ASSERT_NE(frame_->Tree(), nullptr);
  EXPECT_EQ(frame_->Tree()->topLevelItemCount(), 0);
}

TEST_F(LeftPane, ThePageListHasARowPerPageAndAClickGoesToThatPage) {
  Start("");
  ASSERT_NE(frame_->Pages(), nullptr);
  PageList& list = *frame_->Pages();
  ASSERT_TRUE(WriteForm(folder_.PathOf("drei.quo"), 2));
  ASSERT_TRUE(frame_->Document().OpenDocumentFile(folder_.PathOf("drei.quo")));
  // The kinds that read an object's page are not built yet: pages by hand.
  for (int i = 0; i < 3; ++i) g_kernel->Object(g_kernel->highestId - 2 + i)->page = i;
  // The pages were changed after the form was opened, so they must be counted again. The highest
  // page is 2, counted from 0, which makes 3 pages and 3 * 40 = 120 pixels.
  list.RecountPages();
  EXPECT_EQ(list.PageCount(), 3);
  EXPECT_EQ(list.ScrollHeight(), 120);
  // Rows are 40 high and start at y 10: 49 gives (49 - 10) / 40 = 0 and 50 gives 1. A point above
  // the first row counts as row 0, and 135 gives row 3, one past the last, so a caller has to
  // check the range itself.
  const struct {
    int y;
    int row;
  } rows[] = {{10, 0}, {49, 0}, {50, 1}, {60, 1}, {90, 2}, {135, 3}, {5, 0}};
  for (const auto& r : rows) EXPECT_EQ(list.RowFromPoint(QPoint(0, r.y)), r.row) << r.y;

  frame_->resize(1000, 700);
  frame_->show();
  QApplication::processEvents();
  // y 60 lies in row 1, which is page 1 in the kernel and "Seite 2" in the status bar.
  Click(list.viewport(), 60);
  EXPECT_EQ(g_kernel->currentPage, 1);
  EXPECT_EQ(FromQ(frame_->PaneText(2)), "Seite 2");
  Click(list.viewport(), 135);  // below the last row: nothing
  EXPECT_EQ(g_kernel->currentPage, 1);

  // The current row has its lines; the list is light grey.
  QApplication::processEvents();
  // Row 1 starts at y 50. Its dark line is looked for 3 pixels above that and its white one 33
  // below; the same spot above row 0 must keep the background.
  const QImage shot = list.viewport()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(40, 50 - 3), QColor(128, 128, 128));
  EXPECT_EQ(shot.pixelColor(40, 50 + 33), QColor(255, 255, 255));
  EXPECT_EQ(shot.pixelColor(40, 10 - 3), QColor(192, 192, 192));

  // Pages that appear are counted at the next 500 ms turn.
  g_kernel->Object(g_kernel->highestId)->page = 5;
  Wait(600);
  // The objects are now on pages 0, 1 and 5. The count is the highest page plus one, so the empty
  // pages between them have rows too.
  EXPECT_EQ(list.PageCount(), 6);
  frame_->hide();
}

TEST_F(LeftPane, ThePageListScrollsTheCurrentPageIntoView) {
  Start("");
  PageList& list = *frame_->Pages();
  ASSERT_TRUE(WriteForm(folder_.PathOf("viele.quo"), 19));
  ASSERT_TRUE(frame_->Document().OpenDocumentFile(folder_.PathOf("viele.quo")));
  // The last 20 objects get pages 0 to 19, one each. Their 800 pixels of rows cannot fit into a
  // window 400 high.
  for (int i = 0; i < 20; ++i) g_kernel->Object(g_kernel->highestId - 19 + i)->page = i;
  frame_->resize(1000, 400);
  frame_->show();
  QApplication::processEvents();
  list.RecountPages();
  // Without a scroll range the checks below would prove nothing.
  ASSERT_GT(list.verticalScrollBar()->maximum(), 0);
  for (int i = 0; i < 15; ++i) frame_->ExecuteCommand(ID_PAGE_NEXT);
  EXPECT_EQ(g_kernel->currentPage, 15);
  // The row at the top edge must not be after row 15, nor the row at the bottom edge before it.
  // The points are relative to the viewport, so RowFromPoint has to add the scroll position:
  // unscrolled, y 400 would only reach row 9.
  EXPECT_GE(15, list.RowFromPoint(QPoint(0, 0)));
  EXPECT_LE(15, list.RowFromPoint(QPoint(0, list.viewport()->height())));
  for (int i = 0; i < 15; ++i) frame_->ExecuteCommand(ID_PAGE_PREVIOUS);
  EXPECT_EQ(list.ScrollPosition(), 0);
  frame_->hide();
}

TEST_F(LeftPane, HidingAndShowingTheLeftPane) {
  const struct {
    const char* ini;
    bool tree;
    int shownWidth;
  } cases[] = {
      {"PAGELIST_WIDTH=80\r\n", false, 80},
      {"PAGELIST_WIDTH=80\r\n", true, 100},  // the tree comes back 100 wide
  };
  // The page list has to come first: the form written for the second case stays in the folder and
  // turns the pane into a tree.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tree);
    if (c.tree) ASSERT_TRUE(folder_.WriteFile("formulare/a.quo", ""));
    Start(c.ini);
    frame_->resize(1000, 700);
    frame_->show();
    QApplication::processEvents();
    Splitter* splitter = frame_->SplitterWindow();
    ASSERT_NE(splitter, nullptr);
    // The tree also starts with the page list's width; only showing it again makes it 100 wide.
    EXPECT_EQ(splitter->LeftWidth(), 80);
    QAction* item = frame_->MenuAction(ID_VIEW_FORMTREE);
    ASSERT_TRUE(frame_->Router().IsEnabled(ID_VIEW_FORMTREE));
    ASSERT_TRUE(frame_->ExecuteCommand(ID_VIEW_FORMTREE));
    EXPECT_EQ(splitter->LeftWidth(), 0);
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(g_uiFlags.leftPaneShown, 0);
    // Expanding shows the pane again.
    ASSERT_TRUE(frame_->ExecuteCommand(c.tree ? ID_TREE_EXPANDALL : ID_VIEW_FORMTREE));
    EXPECT_EQ(splitter->LeftWidth(), c.shownWidth);
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(g_uiFlags.leftPaneShown, 1);
    frame_->hide();
    // Closes this frame by hand, so that the next case starts with a new one and its own settings.
    TearDown();
  }
}

TEST_F(LeftPane, HidingThePaneScrollsTheFocusedFieldIntoView) {
  ASSERT_TRUE(folder_.WriteFile("feld.quo", ""));
  Start("");
  ASSERT_TRUE(WriteForm(folder_.PathOf("feld.quo")));
  ASSERT_TRUE(frame_->Document().OpenDocumentFile(folder_.PathOf("feld.quo")));
  const Word id = g_kernel->highestId;
  // The field's left edge is 30 and its top 700, the two numbers packed into the posted command
  // below.
  g_kernel->Object(id)->viewRect = Rect32{30, 700, 200, 730};
  g_kernel->focusId = static_cast<std::int32_t>(id);
  g_shared.scrollY = 300;
  const std::uint32_t queued = g_kernel->queueCount;
  frame_->ExecuteCommand(ID_VIEW_FORMTREE);
  EXPECT_EQ(g_shared.scrollY, 0);
  // Exactly one new command must be queued, else the slot read next would not be the one meant.
  ASSERT_EQ(g_kernel->queueCount, queued + 1);
  // queueWrite is the next free slot, so the newest command is one before it. Adding the size
  // first keeps the index in range when queueWrite is 0.
  const CommandRec& posted = g_kernel->queue[(g_kernel->queueWrite + POST_QUEUE_SIZE - 1) % POST_QUEUE_SIZE];
  EXPECT_EQ(posted.cmd, CM_SHOWPOINT);
  EXPECT_EQ(posted.sender, id);
  // The top goes into the upper 16 bits and the left edge into the lower ones: 700 * 65536 + 30 =
  // 45875230.
  EXPECT_EQ(posted.p2, (700 << 16) | 30);
}

TEST_F(LeftPane, F6MovesTheFocusBetweenThePanesAndTheListHandsItBack) {
  Start("");
  frame_->resize(1000, 700);
  frame_->show();
  // A widget reports the focus only while its window is the active one.
  frame_->activateWindow();
  QApplication::processEvents();
  frame_->View()->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(frame_->Router().IsEnabled(ID_NEXT_PANE));
  ASSERT_TRUE(frame_->ExecuteCommand(ID_NEXT_PANE));
  QApplication::processEvents();
  // This has to be checked before the wait, because the list gives the focus away by itself soon
  // after.
  EXPECT_TRUE(frame_->Pages()->hasFocus());
  // The page list passes the focus on to the form view.
  Wait(400);
  EXPECT_TRUE(frame_->View()->hasFocus());
  frame_->hide();
}

}  // namespace
