/*
 * Drives a Qt file dialog from a timer while the call that opened it is still blocked in its modal
 * loop. A test fills a request and hands RunWith an action; a poll finds the open dialog, records
 * what it shows in seen_ and lets the action accept or reject it. Run then returns, and the test
 * compares the result and seen_ with the request and the temporary folder. The translation of
 * filter strings is checked apart, without a dialog.
 */
#include "platform/qt/qt_file_dialogs.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <filesystem>
#include <fstream>

#include "core_qt_app.h"
#include "tests/support/temp_program_folder.h"

namespace {

TEST(QtNameFilters, BarSeparatedFiltersBecomeQtFilters) {
  EXPECT_EQ(QtNameFilters("Bitmap Bilder |*.bmp|JPEG Bilder |*.jpg|"),
            (QStringList{"Bitmap Bilder (*.bmp)", "JPEG Bilder (*.jpg)"}));
  EXPECT_EQ(QtNameFilters("Bitmaps|*.bmp||"), QStringList{"Bitmaps (*.bmp)"});
  // A "*.*" pattern becomes "*", since Qt would match the dot literally and hide names without
  // one. Semicolons between patterns become blanks.
  EXPECT_EQ(QtNameFilters("Alle Dateien|*.*|Bilder|*.bmp;*.jpg|"),
            (QStringList{"Alle Dateien (*)", "Bilder (*.bmp *.jpg)"}));
}

class QtFileDialogsTest : public ::testing::Test {
 protected:
  QtFileDialogsTest() {
    CoreQtApp();
    folder_ = temp_.Path();
    temp_.WriteFile("Antrag.quo", "x");
    dialogs_.SetUseQtDialog(true);
  }

  // Runs the dialog; when it shows, action gets it.
  FileDialogResult RunWith(const FileDialogRequest& request, std::function<void(QFileDialog*)> action) {
    // The timer has to run before Run is entered, because Run returns only after the dialog has
    // been closed.
    QTimer poll;
    bool acted = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || acted) return;
      // Set before the action, so that later ticks do not act on a dialog that is already closing.
      acted = true;
      // Recorded before the action, while the dialog is open and unchanged.
      seen_ = {dialog->directory().absolutePath(), dialog->nameFilters(), dialog->selectedNameFilter(),
               dialog->acceptMode() == QFileDialog::AcceptSave};
      action(dialog);
    });
    poll.start(10);
    return dialogs_.Run(request);
  }

  struct Seen {
    QString directory;
    QStringList filters;
    QString selectedFilter;
    bool save = false;
  } seen_;
  TempProgramFolder temp_;
  std::string folder_;
  QtFileDialogs dialogs_;
};

TEST_F(QtFileDialogsTest, OpenAnswersTheChosenPathAndTitle) {
  FileDialogRequest request;
  request.initialDir = folder_;
  request.filter = "Formulare|*.quo|Alle|*.*|";
  // The index counts from 1, so 2 selects "Alle (*)", the second filter.
  request.filterIndex = 2;
  request.flags = FD_OPEN_DEFAULT;
  FileDialogResult result = RunWith(request, [&](QFileDialog* dialog) {
    dialog->selectFile(QString::fromStdString(folder_ + "/Antrag.quo"));
    // QFileDialog keeps accept protected, so the slot is called by name.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  EXPECT_NE(result.result, 0);
  EXPECT_EQ(result.path, folder_ + "/Antrag.quo");
  EXPECT_EQ(result.fileTitle, "Antrag.quo");
  EXPECT_EQ(seen_.directory, QString::fromStdString(folder_));
  EXPECT_EQ(seen_.filters, (QStringList{"Formulare (*.quo)", "Alle (*)"}));
  EXPECT_EQ(seen_.selectedFilter, "Alle (*)");
  EXPECT_FALSE(seen_.save);
}

TEST_F(QtFileDialogsTest, CancelledSaveLeavesThePrefilledName) {
  FileDialogRequest request;
  request.save = true;
  request.initialDir = folder_;
  request.fileName = "*.quo";
  request.defaultExt = "quo";
  request.flags = FD_SAVE_DEFAULT;
  FileDialogResult result = RunWith(request, [](QFileDialog* dialog) { QMetaObject::invokeMethod(dialog, "reject"); });
  EXPECT_EQ(result.result, 0);
  // The path keeps the request's file name after a cancel, so only result tells whether a file was
  // chosen.
  EXPECT_EQ(result.path, "*.quo");
  EXPECT_TRUE(seen_.save);
}

}  // namespace
