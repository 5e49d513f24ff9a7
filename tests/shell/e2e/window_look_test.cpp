// The main window at zoom 100 with the sample form, grabbed as a user sees
// it: the page list beside the page, the page's top-left corner at the
// view's, the tool bar's captions whole, the status bar's panes readable.
// With QUOLL_SCREENSHOT_DIR set the grab is also written there as a PNG.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <cstdlib>

#include "shell/form_tree.h"
#include "shell/form_view.h"
#include "shell/page_list.h"
#include "shell/qt_text.h"
#include "tests/shell/e2e/program_under_test.h"

namespace {

void Keep(const QImage& image, const char* name) {
  if (const char* dir = std::getenv("QUOLL_SCREENSHOT_DIR"); dir != nullptr && dir[0] != '\0') {
    image.save(QString::fromLocal8Bit(dir) + "/" + QString::fromLatin1(name));
  }
}

// Whether any pixel of the area is darker than the grey value limit.
bool HasInk(const QImage& image, const QRect& area, int limit = 100) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (qGray(image.pixel(x, y)) < limit) return true;
    }
  }
  return false;
}

TEST(WindowLook, ThePageListThePageAndTheBarsAtZoom100) {
  TempProgramFolder folder;
  ASSERT_TRUE(CopySampleForm(folder));
  ProgramUnderTest program(folder, "NOSPLASH=1\r\nIGNOREAGE=1\r\nLOADINFO=no\r\nTREEMODE=2\r\n", {"musterantrag.quo"});
  Spin(200);
  const QImage window = program.Frame().grab().toImage();
  Keep(window, "main_window_zoom100.png");

  // The page list: light grey, the tiles of two pages.
  PageList& pages = *program.Frame().Pages();
  const QImage list = pages.viewport()->grab().toImage();
  EXPECT_EQ(list.pixelColor(list.width() - 3, list.height() - 3), QColor(192, 192, 192));
  EXPECT_TRUE(HasInk(list, QRect(32, PAGE_ROW_TOP + 2, std::min(20, list.width() - 33), 25))) << "page number 1";
  EXPECT_GE(pages.width(), 40) << "the tiles and numbers fit";

  // The page in the paper colour from the view's corner; the title in
  // navy ink where the form puts it.
  const QImage view = program.ViewImage();
  EXPECT_EQ(view.pixelColor(5, 5), QColor(252, 250, 240));
  EXPECT_TRUE(HasInk(view, QRect(400, 40, 250, 40), 140)) << "the title";
  EXPECT_TRUE(HasInk(view, QRect(60, 200, 60, 22))) << "the label Name:";

  // Every tool bar caption fits its button.
  for (QToolBar* bar : program.Frame().findChildren<QToolBar*>()) {
    for (QToolButton* button : bar->findChildren<QToolButton*>()) {
      if (!button->isVisible() || button->text().isEmpty()) continue;
      EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()), button->width() - 4)
          << FromQ(button->text());
    }
  }
  // The status bar's texts are not cut.
  for (QLabel* pane : program.Frame().statusBar()->findChildren<QLabel*>()) {
    if (pane->text().isEmpty()) continue;
    EXPECT_LE(QFontMetrics(pane->font()).horizontalAdvance(pane->text()), pane->contentsRect().width())
        << FromQ(pane->text());
  }
}

TEST(WindowLook, TheFormTreeShowsItsNamesWhole) {
  TempProgramFolder folder;
  ASSERT_TRUE(CopySampleForm(folder, "formulare/Bauamt/Bauantrag.quo"));
  ASSERT_TRUE(CopySampleForm(folder, "formulare/Musterantrag.quo"));
  ProgramUnderTest program(folder, "NOSPLASH=1\r\nIGNOREAGE=1\r\nLOADINFO=no\r\n", {"formulare/Musterantrag.quo"});
  FormTree& tree = *program.Frame().Tree();
  tree.expandAll();
  Spin(200);
  Keep(program.Frame().grab().toImage(), "main_window_tree.png");
  for (QTreeWidgetItem* item : tree.findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive)) {
    const QRect rect = tree.visualItemRect(item);
    EXPECT_LE(rect.left() + QFontMetrics(tree.font()).horizontalAdvance(item->text(0)), tree.viewport()->width())
        << FromQ(item->text(0));
  }
}

}  // namespace
