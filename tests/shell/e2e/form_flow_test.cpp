// A user's way through the program with the sample form: opening it from the
// form tree, filling a field and saving (the file read back), the question
// before the window closes, Save As, a save the form's script or the
// mandatory check refuses, the page list and the zoom.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QToolBar>
#include <filesystem>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "shell/command_ids.h"
#include "shell/form_tree.h"
#include "shell/form_view.h"
#include "shell/page_list.h"
#include "shell/qt_text.h"
#include "shell/ui_flags.h"
#include "shell/view_actions.h"
#include "tests/shell/e2e/program_under_test.h"

namespace {

namespace fs = std::filesystem;

// Shared by the tests here. A test that needs a certain side pane appends its own TREEMODE line,
// through std::string because two character arrays cannot be added.
constexpr char kIni[] = "NOSPLASH=1\r\nIGNOREAGE=1\r\nLOADINFO=no\r\n";

// Every item of the tree, depth first, with its depth.
void Walk(QTreeWidgetItem* item, int depth, std::vector<std::pair<std::string, int>>& out) {
  out.emplace_back(FromQ(item->text(0)), depth);
  for (int i = 0; i < item->childCount(); ++i) Walk(item->child(i), depth + 1, out);
}
// Top-level items have depth 0, so an item's depth equals the number of folders above it in the
// tree.
std::vector<std::pair<std::string, int>> TreeItems(FormTree& tree) {
  std::vector<std::pair<std::string, int>> items;
  for (int i = 0; i < tree.topLevelItemCount(); ++i) Walk(tree.topLevelItem(i), 0, items);
  return items;
}
// Searches the whole tree, collapsed folders included, for an item with exactly this text. Of
// several matches the first is taken; nullptr means there is none.
QTreeWidgetItem* Find(FormTree& tree, const char* text) {
  const auto found = tree.findItems(Q(text), Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.front();
}
void ClickItem(FormTree& tree, QTreeWidgetItem* item) {
  // Scrolling comes first because the rectangle taken next is in viewport coordinates and would be
  // out of date after a later scroll.
  tree.scrollToItem(item);
  // On the item's text where the pane shows it.
  const QRect rect = tree.visualItemRect(item);
  // The click goes to the viewport, the widget that receives an item view's mouse events, 8 pixels
  // in from the item's left edge and at half its height.
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() + 8, rect.center().y()));
  Spin(150);  // the form opens after the tree's own handling of the click
}

TEST(FormTreeFlow, AClickOnAFormOpensItAndAClickOnAFolderOpensNothing) {
  TempProgramFolder folder;
  ASSERT_TRUE(CopySampleForm(folder, "formulare/Bau/antrag.quo"));
  // The form is already in the folder when the program starts, so the tree shows it without a
  // refresh.
  ProgramUnderTest program(folder, kIni);
  ASSERT_NE(program.Frame().Tree(), nullptr) << "a forms folder gives the form tree";
  FormTree& tree = *program.Frame().Tree();
  QTreeWidgetItem* bau = Find(tree, "Bau");
  ASSERT_NE(bau, nullptr);

  ClickItem(tree, bau);
  EXPECT_TRUE(program.Document().PathName().empty()) << "a folder opens nothing";
  EXPECT_TRUE(program.Answers().Seen().empty());

  bau->setExpanded(true);
  // Gives the tree time to lay out the opened branch before the click position is taken from it.
  Spin(50);
  QTreeWidgetItem* antrag = Find(tree, "antrag");
  ASSERT_NE(antrag, nullptr);
  ClickItem(tree, antrag);
  EXPECT_EQ(program.Document().PathName(), folder.PathOf("formulare/Bau/antrag.quo"));
  EXPECT_EQ(program.Value("FORMULARNUMMER"), "MA-01/2024");
  EXPECT_NE(FromQ(program.Frame().windowTitle()).find("antrag.quo"), std::string::npos);
  // rfind with start position 0 can only match at the very beginning, so this checks that the pane
  // starts with the title and allows text after it.
  EXPECT_EQ(FromQ(program.Frame().PaneText(1)).rfind("Antrag auf Musterleistung", 0), 0u);
  EXPECT_TRUE(SpinUntil([&program] { return program.View().hasFocus(); })) << "the tree hands the focus to the form";
  EXPECT_TRUE(program.Answers().Seen().empty());
}

TEST(FormTreeFlow, ARefreshForgetsADeletedItemAndTheScanNeitherFollowsLinksNorGoesDeep) {
  TempProgramFolder folder;
  ASSERT_TRUE(CopySampleForm(folder, "formulare/antrag.quo"));
  ASSERT_TRUE(CopySampleForm(folder, "formulare/weg.quo"));
  // A link back up the tree, and a chain of folders deeper than any tree.
  fs::create_directory_symlink(folder.PathOf("formulare"), folder.PathOf("formulare/schleife"));
  std::string deep = "formulare";
  // Builds formulare/t0/t1/.../t39, so the form put at the end lies below 40 folders, while the
  // checks below want at least 20 levels shown and this form left out.
  for (int i = 0; i < 40; ++i) deep += "/t" + std::to_string(i);
  ASSERT_TRUE(CopySampleForm(folder, deep + "/tief.quo"));
  ProgramUnderTest program(folder, kIni);
  FormTree& tree = *program.Frame().Tree();

  const auto items = TreeItems(tree);
  int deepest = 0;
  for (const auto& [text, depth] : items) {
    EXPECT_NE(text, "schleife") << "a link is not followed as a folder";
    EXPECT_NE(text, "tief");
    deepest = std::max(deepest, depth);
  }
  EXPECT_LE(deepest, 40);
  EXPECT_GE(deepest, 20) << "ordinary nesting is shown";

  // The click makes this form both the selected item and the open document, so the refresh has to
  // deal with a selection whose file has gone.
  ClickItem(tree, Find(tree, "weg"));
  ASSERT_EQ(program.Document().PathName(), folder.PathOf("formulare/weg.quo"));
  ASSERT_NE(tree.SelectedItem(), nullptr);
  fs::remove(folder.PathOf("formulare/weg.quo"));
  // The file is deleted behind the program's back; it is the refresh that has to drop the item and
  // the selection pointing to it.
  ASSERT_TRUE(program.Frame().ExecuteCommand(ID_TREE_REFRESH));
  Spin(100);
  EXPECT_EQ(tree.SelectedItem(), nullptr) << "no handle of a deleted item is kept";
  EXPECT_EQ(Find(tree, "weg"), nullptr);
  ASSERT_NE(Find(tree, "antrag"), nullptr);
  // Emptying the tree moved its selection: that opened nothing.
  EXPECT_EQ(program.Document().PathName(), folder.PathOf("formulare/weg.quo"));
  EXPECT_TRUE(program.Answers().Seen().empty());
}

TEST(SaveFlow, ATypedValueIsSavedAndReadBackAfterReopening) {
  TempProgramFolder folder;
  ASSERT_TRUE(CopySampleForm(folder));
  ProgramUnderTest program(folder, kIni, {"musterantrag.quo"});
  const std::string before = folder.ReadFile("musterantrag.quo");

  // The umlauts take the second branch of TypeText. A filled NAME and five digits in PLZ also
  // satisfy the mandatory check and the form's script, without which the save would be refused.
  program.TypeInto("NAME", "Müller-Lüdenscheidt");
  program.TypeInto("PLZ", "12345");
  EXPECT_TRUE(program.Document().IsModified());
  QTest::keyClick(&program.View(), Qt::Key_S, Qt::ControlModifier);
  Spin();
  EXPECT_FALSE(program.Document().IsModified());
  EXPECT_NE(folder.ReadFile("musterantrag.quo"), before);
  EXPECT_TRUE(program.Answers().Seen().empty());

  // The empty form in between clears the values from memory, so what is read after reopening can
  // only come from the file. The document is unmodified at this point, so no question comes up.
  ASSERT_TRUE(program.Document().FileNew());
  EXPECT_EQ(program.Value("NAME"), "");
  ASSERT_TRUE(program.Document().OpenDocumentFile(folder.PathOf("musterantrag.quo")));
  EXPECT_EQ(program.Value("NAME"), "Müller-Lüdenscheidt");
  EXPECT_EQ(program.Value("PLZ"), "12345");
}

TEST(SaveFlow, TheQuestionBeforeClosingFollowsTheAnswer) {
  const struct {
    const char* button;
    bool closed;
    bool written;
  } rows[] = {{"Ja", true, true}, {"Nein", true, false}, {"Abbrechen", false, false}};
  // Each answer gets its own folder and program, since a row may close the window or rewrite the
  // file.
  for (const auto& row : rows) {
    TempProgramFolder folder;
    ASSERT_TRUE(CopySampleForm(folder));
    ProgramUnderTest program(folder, kIni, {"musterantrag.quo"});
    const std::string before = folder.ReadFile("musterantrag.quo");
    program.TypeInto("NAME", "Schmidt");
    // Queued before the close, because close() does not return until the question has been
    // answered.
    program.Answers().Click(row.button);
    const bool closed = program.Frame().close();
    Spin(50);
    ASSERT_EQ(program.Answers().MessageTexts(), std::vector<std::string>{"Änderungen in musterantrag.quo speichern?"})
        << row.button;
    EXPECT_EQ(closed, row.closed) << row.button;
    EXPECT_EQ(program.Frame().isVisible(), !row.closed) << row.button;
    EXPECT_EQ(folder.ReadFile("musterantrag.quo") != before, row.written) << row.button;
    // Only a written form counts as unmodified: after "Nein" the window is closed but the document
    // keeps its mark.
    EXPECT_EQ(program.Document().IsModified(), !row.written) << row.button;
  }
}

TEST(SaveFlow, SaveAsWritesTheNewNameAndLeavesTheOldFile) {
  TempProgramFolder folder;
  ASSERT_TRUE(CopySampleForm(folder));
  ProgramUnderTest program(folder, kIni, {"musterantrag.quo"});
  const std::string before = folder.ReadFile("musterantrag.quo");
  program.TypeInto("NAME", "Kopie");
  // The choice must be waiting before the command runs, since the command asks for the file name
  // while it executes.
  program.FileDialogs().QueueChoice(folder.PathOf("kopie.quo"));
  ASSERT_TRUE(program.Frame().ExecuteCommand(ID_FILE_SAVE_AS));
  Spin();
  EXPECT_EQ(folder.ReadFile("musterantrag.quo"), before);
  ASSERT_TRUE(folder.Exists("kopie.quo"));
  EXPECT_EQ(program.Document().PathName(), folder.PathOf("kopie.quo"));
  EXPECT_NE(FromQ(program.Frame().windowTitle()).find("kopie.quo"), std::string::npos);
  const auto requests = program.FileDialogs().Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The program asked for a name to save under, not for a file to open.
  EXPECT_TRUE(requests[0].save);
  // Opening both files in turn shows that the typed name went into the copy alone.
  ASSERT_TRUE(program.Document().OpenDocumentFile(folder.PathOf("musterantrag.quo")));
  EXPECT_EQ(program.Value("NAME"), "");
  ASSERT_TRUE(program.Document().OpenDocumentFile(folder.PathOf("kopie.quo")));
  EXPECT_EQ(program.Value("NAME"), "Kopie");
}

TEST(SaveFlow, ARefusedSaveWritesNothingAndKeepsTheFormModified) {
  const struct {
    const char* name;      // typed into NAME ("" leaves the mandatory field empty)
    const char* postcode;  // typed into PLZ
    const char* message;
  } rows[] = {
      {"Schulze", "123", "Das Formular wird nicht gespeichert: Die Postleitzahl muss aus fünf Ziffern bestehen."},
      {"", "12345", "Nicht alle Pflichtfelder sind ausgefüllt."},
  };
  // Each row breaks one rule and keeps the other: "Schulze" with "123" passes the mandatory check
  // but has three digits instead of five, while "12345" satisfies the script and leaves only the
  // empty NAME to object to.
  for (const auto& row : rows) {
    TempProgramFolder folder;
    ASSERT_TRUE(CopySampleForm(folder));
    ProgramUnderTest program(folder, kIni, {"musterantrag.quo"});
    const std::string before = folder.ReadFile("musterantrag.quo");
    if (row.name[0] != '\0') program.TypeInto("NAME", row.name);
    program.TypeInto("PLZ", row.postcode);
    program.Answers().Click("OK");
    QTest::keyClick(&program.View(), Qt::Key_S, Qt::ControlModifier);
    Spin();
    const auto texts = program.Answers().MessageTexts();
    // The message may stand anywhere among the recorded texts; further messages would not fail
    // this check.
    EXPECT_NE(std::find(texts.begin(), texts.end(), row.message), texts.end()) << row.message;
    EXPECT_EQ(folder.ReadFile("musterantrag.quo"), before) << row.message;
    EXPECT_TRUE(program.Document().IsModified()) << row.message;
    EXPECT_EQ(program.Value("PLZ"), row.postcode);
    // A close that asks to save does not go on after a refused save.
    program.Answers().Click("Ja");
    // The second answer is for the refusal message that follows "Ja". Answers are used in the
    // order they were queued, so the two must not be swapped.
    program.Answers().Click("OK");
    EXPECT_FALSE(program.Frame().close()) << row.message;
    Spin(50);
  }
}

TEST(ViewFlow, ThePageListGoesToTheClickedPage) {
  TempProgramFolder folder;
  ASSERT_TRUE(CopySampleForm(folder));
  // With TREEMODE=2 the side pane is expected to be the page list, which the next check makes sure
  // of before it is dereferenced.
  ProgramUnderTest program(folder, kIni + std::string("TREEMODE=2\r\n"), {"musterantrag.quo"});
  ASSERT_NE(program.Frame().Pages(), nullptr);
  PageList& pages = *program.Frame().Pages();
  EXPECT_EQ(pages.PageCount(), 2);

  // Page 2's coloured rectangle ("Farbfläche") is not on page 1.
  const QPoint colour = program.ClientPoint(450, 420);
  // Checked before the click as well, so that finding the colour there afterwards proves that the
  // page changed.
  EXPECT_NE(program.ViewImage().pixelColor(colour), QColor(200, 220, 255));
  // Rows start at PAGE_ROW_TOP and are PAGE_ROW_HEIGHT high, so one height plus 5 lands five
  // pixels into the second row, which is page index 1.
  QTest::mouseClick(pages.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, PAGE_ROW_TOP + PAGE_ROW_HEIGHT + 5));
  SpinUntil([] { return g_kernel->currentPage == 1; });
  EXPECT_EQ(g_kernel->currentPage, 1);
  EXPECT_EQ(FromQ(program.Frame().PaneText(2)), "Seite 2");
  // The first field of the page took the focus and was scrolled into view.
  EXPECT_EQ(program.ViewImage().pixelColor(program.ClientPoint(450, 420)), QColor(200, 220, 255));
  EXPECT_TRUE(SpinUntil([&program] { return program.View().hasFocus(); })) << "the list hands the focus back";
  // On the last of two pages there is a page before but none after.
  EXPECT_EQ(g_uiFlags.hasPrevPage, 1);
  EXPECT_EQ(g_uiFlags.hasNextPage, 0);

  // Below the last row: nothing.
  QTest::mouseClick(pages.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, PAGE_ROW_TOP + 3 * PAGE_ROW_HEIGHT));
  // A fixed wait, as there is no condition to wait for when nothing should happen. The click was
  // three row heights down, one full row past the end of the two-page list.
  Spin(50);
  EXPECT_EQ(g_kernel->currentPage, 1);
  QTest::mouseClick(pages.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, PAGE_ROW_TOP + 5));
  Spin(50);
  EXPECT_EQ(g_kernel->currentPage, 0);
  EXPECT_EQ(FromQ(program.Frame().PaneText(2)), "Seite 1");
}

TEST(ViewFlow, ZoomButtonsResizeThePageTheBarsAndThePicture) {
  TempProgramFolder folder;
  ASSERT_TRUE(CopySampleForm(folder));
  ProgramUnderTest program(folder, kIni + std::string("TREEMODE=0\r\n"), {"musterantrag.quo"});
  // Finds the button the user would press: first the action carrying the command id, then the tool
  // bar that has a widget for it. A bar without the action gives null and the search goes on;
  // nullptr at the end means no bar shows the command.
  const auto button = [&program](int id) -> QToolButton* {
    for (QAction* action : program.Frame().ToolBarActions()) {
      if (action->data().toInt() != id) continue;
      for (QToolBar* bar : program.Frame().findChildren<QToolBar*>()) {
        if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(action))) return b;
      }
    }
    return nullptr;
  };
  QToolButton* zoomIn = button(ID_VIEW_ZOOMIN);
  QToolButton* zoomOut = button(ID_VIEW_ZOOMOUT);
  ASSERT_NE(zoomIn, nullptr);
  ASSERT_NE(zoomOut, nullptr);
  // Compares the shared zoom state, the scroll bars and the painted picture for one zoom. The page
  // measures 1050 by 1485 at 100, so 120 gives 1260 by 1782 and 80 gives 840 by 1188.
  const auto check = [&program](int zoom) {
    EXPECT_EQ(g_shared.zoom, static_cast<float>(zoom));
    EXPECT_EQ(g_shared.zoomedWidth, 1050 * zoom / 100);
    EXPECT_EQ(g_shared.zoomedHeight, 1485 * zoom / 100);
    FormView& view = program.View();
    // Scrolled to its maximum, the view ends exactly at the page's lower edge. This form of the
    // check needs a page taller than the viewport, which holds for the zooms tested here.
    EXPECT_EQ(view.verticalScrollBar()->maximum() + view.viewport()->height(), g_shared.zoomedHeight) << zoom;
    const int width = view.viewport()->width();
    // A page narrower than the viewport would give a negative range, hence the lower bound of 0.
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), std::max(0, g_shared.zoomedWidth - width)) << zoom;
    // The page ends at its zoomed width: grey beyond it.
    if (g_shared.zoomedWidth + 10 < width) {
      const QImage image = program.ViewImage();
      // Two samples, five pixels to either side of the page's right edge. The margin of 10 in the
      // condition keeps the outer one inside the viewport.
      EXPECT_EQ(image.pixelColor(g_shared.zoomedWidth + 5, 300), QColor(128, 128, 128)) << zoom;
      EXPECT_EQ(image.pixelColor(g_shared.zoomedWidth - 5, 5), QColor(252, 250, 240)) << zoom;
    }
  };
  check(100);
  QTest::mouseClick(zoomIn, Qt::LeftButton);
  Spin(100);
  check(120);
  QTest::mouseClick(zoomOut, Qt::LeftButton);
  QTest::mouseClick(zoomOut, Qt::LeftButton);
  Spin(100);
  check(80);
  // From 80 the first two clicks lead to 60 and 40; the third must change nothing.
  for (int i = 0; i < 3; ++i) QTest::mouseClick(zoomOut, Qt::LeftButton);
  Spin(100);
  EXPECT_EQ(g_shared.zoom, 40.0f);
  // Refreshes the enabled states, so that the check below sees the button as it is for the current
  // zoom.
  program.Frame().UpdateCommandUi();
  EXPECT_FALSE(zoomOut->isEnabled()) << "no zoom below 50";
  // The fields follow the zoom: a click at the zoomed place reaches NAME.
  program.ClickForm(260, 211);
  // At zoom 40 the page point 260, 211 becomes 104, 84 before the scroll offset is subtracted, so
  // an unscaled hit test would miss the field.
  EXPECT_EQ(g_kernel->focusId, program.IdOf("NAME"));
}

TEST(ViewFlow, AFreshFormAfterASendWarnsOfNothing) {
  TempProgramFolder folder;
  ASSERT_TRUE(CopySampleForm(folder));
  ProgramUnderTest program(folder, kIni, {"musterantrag.quo"});
  NoteFormSent();  // as a successful send of this run leaves it
  ASSERT_TRUE(program.Document().FileNew());
  // Set directly in the kernel rather than by typing, so no field or script takes part in the
  // change.
  g_kernel->modified = 1;  // the empty form is changed (clear all fields does so)
  // Leaves time for the change to be noticed; a warning raised by it would be recorded as a seen
  // dialog.
  Spin(150);
  EXPECT_TRUE(program.Answers().Seen().empty());
  EXPECT_TRUE(program.Document().IsModified());
}

TEST(ViewFlow, HelpThatIsNotInstalledSaysSoInTheStatusBar) {
  TempProgramFolder folder;
  ASSERT_TRUE(CopySampleForm(folder));
  ProgramUnderTest program(folder, kIni, {"musterantrag.quo"});
  // Three ways to ask for help: the key, the menu command and a command sent to the view. The last
  // one asks for a different file, so the message must name the file actually wanted.
  const struct {
    std::function<void()> ask;
    const char* file;
  } rows[] = {
      {[&program] { QTest::keyClick(&program.View(), Qt::Key_F2); }, "quoll.hlp"},
      {[&program] { program.Frame().ExecuteCommand(ID_HELP_PROGRAM); }, "quoll.hlp"},
      {[&program] { program.View().SendViewCommand(VCMD_HELP, 12); }, "fachinfo.hlp"},
  };
  for (const auto& row : rows) {
    // Clears the pane, so that the message of the row before cannot satisfy this row's checks.
    program.Frame().SetStatusPane(0, "");
    row.ask();
    Spin(50);
    const std::string pane = FromQ(program.Frame().PaneText(0));
    EXPECT_NE(pane.find(row.file), std::string::npos) << pane;
    EXPECT_NE(pane.find("nicht installiert"), std::string::npos) << pane;
  }
  // A missing help file must not be handed to the desktop, nor reported in a dialog.
  EXPECT_TRUE(program.Desktop().Calls().empty());
  EXPECT_TRUE(program.Answers().Seen().empty());
}

}  // namespace
