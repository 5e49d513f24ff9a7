// The card dialogs' Qt windows, offscreen: their texts, the PIN edit's limits
// and what OK and Abbrechen hand back to the dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/user_interface.h"
#include "shell/card_windows.h"
#include "shell/qt_text.h"
#include "tests/shell/shell_test_support.h"

namespace {

// Runs act on the window once it is shown modally.
void WhenShown(std::function<void(QDialog&)> act) {
  // The zero timer fires only once an event loop runs, and that loop is the one inside DoModal.
  // WhenShown therefore has to be called before DoModal, and act is captured by copy because
  // WhenShown has long returned when it runs.
  QTimer::singleShot(0, [act] {
    auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    act(*window);
  });
}

QStringList LabelTexts(QDialog& window) {
  QStringList texts;
  for (const QLabel* label : window.findChildren<QLabel*>()) texts << label->text();
  return texts;
}

class CardWindowsTest : public ::testing::Test {
 protected:
  // Qt needs its application object before the first widget, and the test bodies create their
  // windows only after this constructor.
  CardWindowsTest() { ShellTestApp(); }
};

// One window and one dialog serve both runs, so the second run also shows that nothing typed in
// the first is left over.
TEST_F(CardWindowsTest, PinWindowShowsItsTextsAndHandsOverAtMostEightCharacters) {
  CardPinWindow window;
  DCardPinC dialog;
  WhenShown([](QDialog& shown) {
    EXPECT_EQ(shown.windowTitle(), Q(CARD_PIN_TITLE));
    EXPECT_EQ(LabelTexts(shown), (QStringList{Q(CARD_PIN_LINE1), Q(CARD_PIN_LINE2), Q(CARD_PIN_LABEL)}));
    auto* edit = shown.findChild<QLineEdit*>(CARD_PIN_EDIT_NAME);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(edit->text().isEmpty());
    // Ten keys are typed and the edit keeps the first eight, so 9 and 0 are dropped while typing
    // and not later on OK.
    QTest::keyClicks(edit, "1234567890");
    EXPECT_EQ(edit->text(), "12345678");
    auto* ok = shown.findChild<QPushButton*>(CARD_OK_NAME);
    EXPECT_EQ(ok->text(), Q(CARD_PIN_OK));
    EXPECT_EQ(shown.findChild<QPushButton*>(CARD_CANCEL_NAME)->text(), Q(CARD_PIN_CANCEL));
    // The click ends the modal loop, which lets the DoModal call below return.
    ok->click();
  });
  EXPECT_EQ(dialog.DoModal(window), IDOK);
  EXPECT_STREQ(dialog.Pin().Data(), "12345678");

  // Abbrechen leaves no PIN, whatever was typed.
  WhenShown([](QDialog& shown) {
    auto* edit = shown.findChild<QLineEdit*>(CARD_PIN_EDIT_NAME);
    EXPECT_TRUE(edit->text().isEmpty());  // a new window starts empty
    QTest::keyClicks(edit, "4711");
    shown.findChild<QPushButton*>(CARD_CANCEL_NAME)->click();
  });
  EXPECT_EQ(dialog.DoModal(window), IDCANCEL);
  // The first run left 12345678 in the dialog, so cancelling has to clear the PIN and not merely
  // skip storing the new one.
  EXPECT_TRUE(dialog.Pin().Empty());
}

TEST_F(CardWindowsTest, ProcedureWindowEnablesOkOnceAProcedureIsChosen) {
  SignProcedureWindow window;
  DSignProcedureC dialog;
  // The code works in both directions: before DoModal it names the group to list, and after OK it
  // holds the chosen procedure. Here NAV becomes KVKARTE1.
  dialog.SetCode("NAV");
  WhenShown([](QDialog& shown) {
    EXPECT_EQ(shown.windowTitle(), Q(SIGN_PROCEDURE_TITLE));
    auto* list = shown.findChild<QListWidget*>(SIGN_PROCEDURE_LIST_NAME);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 7);  // the three groups
    EXPECT_EQ(list->item(0)->text(), Q("PIN / TAN Verfahren"));
    EXPECT_EQ(list->item(1)->text(), Q("Krankenversicherungskarte"));
    auto* ok = shown.findChild<QPushButton*>(CARD_OK_NAME);
    EXPECT_FALSE(ok->isEnabled());
    ok->click();  // disabled: nothing happens
    EXPECT_TRUE(shown.isVisible());
    // Row 1 is the Krankenversicherungskarte. Choosing it enables OK, shows the description of
    // procedure 101 and leads to the code KVKARTE1 after OK.
    list->setCurrentRow(1);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(shown.findChild<QLabel*>(SIGN_PROCEDURE_DESCRIPTION_NAME)->text(),
              Q(SignProcedureDescription(101)));
    ok->click();
  });
  EXPECT_EQ(dialog.DoModal(window), IDOK);
  EXPECT_STREQ(dialog.Code(), "KVKARTE1");

  // Abbrechen without a choice keeps the group code.
  dialog.SetCode("MAVONLY");
  WhenShown([](QDialog& shown) {
    auto* list = shown.findChild<QListWidget*>(SIGN_PROCEDURE_LIST_NAME);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), Q("HBZ Signaturdiskette"));
    list->setFocus();  // the focus makes a row current, which chooses nothing
    // The focus change has to be handled before OK is checked, or the check could pass too early.
    QApplication::processEvents();
    EXPECT_FALSE(shown.findChild<QPushButton*>(CARD_OK_NAME)->isEnabled());
    shown.findChild<QPushButton*>(CARD_CANCEL_NAME)->click();
  });
  EXPECT_EQ(dialog.DoModal(window), IDCANCEL);
  EXPECT_STREQ(dialog.Code(), "MAVONLY");
}

}  // namespace
