// The small dialogs and the splash, offscreen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "foundation/settings.h"
#include "foundation/settings_keys.h"
#include "kernel/kernel.h"
#include "platform/headless_platform.h"
#include "shell/dialogs.h"
#include "shell/qt_text.h"
#include "shell/splash_window.h"
#include "shell/start_settings.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/temp_program_folder.h"

namespace {

// The dialogs are driven through their widgets and accept, without running them modally, and the
// results are read from the ini file, the global start settings and the reminder check. The
// fixture resets the shared kernel state and loads the start settings for each test, after the
// temporary folder and the headless platform are in place. The splash test also changes state that
// belongs to the whole process, so it has to undo that itself.
class DialogTest : public ::testing::Test {
 protected:
  DialogTest() {
    ShellTestApp();
    // This state is global and would otherwise carry over from an earlier test.
    g_shared = KernelShared{};
    LoadStartSettings();
  }
  // The folder is declared before the platform because the platform is built from its path;
  // members are initialised in this order.
  TempProgramFolder folder;
  HeadlessPlatform platform{folder.Path()};
};

TEST_F(DialogTest, HintsCheckBoxWritesLoadInfoAtOnce) {
  EditHintsDialog dialog;
  EXPECT_TRUE(dialog.ShowAgain()->isChecked());
  EXPECT_TRUE(dialog.PageText().startsWith(Q("Das Formular hat 1 Seite(n).")));
  // The click alone has to store the setting, as the dialog is never accepted. The file, the
  // global copy and a fresh read must then agree.
  dialog.ShowAgain()->click();
  EXPECT_NE(folder.ReadFile("quoll.ini").find("LOADINFO=no"), std::string::npos);
  EXPECT_EQ(g_start.loadInfo, 0);
  EXPECT_EQ(ReadIniBool(INI_LOADINFO), 0);
  dialog.ShowAgain()->click();
  EXPECT_EQ(ReadIniBool(INI_LOADINFO), 1);
}

TEST_F(DialogTest, UpdateReminderComesBackAfterTheChosenDays) {
  platform.clock.Set(BuildTime() + 1000);
  EXPECT_FALSE(UpdateReminderDue());
  // 12,960,000 seconds are 150 days of 86,400 seconds, so the first reminder is due one second
  // after that.
  platform.clock.Set(BuildTime() + 12960001);
  EXPECT_TRUE(UpdateReminderDue());
  {
    UpdateRequestDialog dialog;
    EXPECT_EQ(dialog.Days()->currentText(), "30");
    EXPECT_FALSE(dialog.Never()->isVisible());
    dialog.Days()->setCurrentText("7");
    dialog.accept();
  }
  platform.clock.Set(BuildTime() + 12960001 + 6 * 86400);
  EXPECT_FALSE(UpdateReminderDue());
  // Accepting with 7 days moves the next reminder by 604,800 seconds: after 6 days it is still
  // quiet, and one second past the seventh day it is due.
  platform.clock.Set(BuildTime() + 12960001 + 7 * 86400 + 1);
  EXPECT_TRUE(UpdateReminderDue());
}

TEST_F(DialogTest, StatusShowsTheCounters) {
  StatusDialog dialog;
  const QStringList values = dialog.Values();
  ASSERT_EQ(values.size(), 5);
  EXPECT_EQ(values[0], "unknown");
  EXPECT_EQ(values[3], "0");
  EXPECT_EQ(values[4], "0");
  EXPECT_EQ(FromQ(AboutDialog().windowTitle()), "QUOLL® Browser");
}

TEST_F(DialogTest, AKeyPressClosesTheSplashAndIsConsumed) {
  QWidget owner;
  QLineEdit target(&owner);
  owner.show();
  SplashWindow::EnableSplash(true);
  // A filter on the application sees each event before its target does. That is how a key meant
  // for the line edit can close the splash and be swallowed.
  QApplication::instance()->installEventFilter(SplashWindow::ApplicationFilter());
  bool restored = false;
  SplashWindow::ShowSplash(&owner, [&restored] { restored = true; });
  ASSERT_NE(SplashWindow::Current(), nullptr);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(&target, &key);
  EXPECT_EQ(SplashWindow::Current(), nullptr);
  // The callback given to ShowSplash has run by the time the key event returns.
  EXPECT_TRUE(restored);
  EXPECT_EQ(target.text(), "");
  // Without a splash the keys reach their target.
  QKeyEvent again(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
  QApplication::sendEvent(&target, &again);
  EXPECT_EQ(target.text(), "b");
  // The filter and the enable switch outlive this test, so both are taken back.
  QApplication::instance()->removeEventFilter(SplashWindow::ApplicationFilter());
  SplashWindow::EnableSplash(false);
  // A disabled splash is not shown.
  SplashWindow::ShowSplash(&owner);
  EXPECT_EQ(SplashWindow::Current(), nullptr);
}

}  // namespace
