// The Qt password question, info box and desktop opener: what the dialogs
// show, how they answer, and that the Qt opener refuses what is no web
// address again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "core_qt_app.h"
#include "platform/qt/qt_standins.h"

namespace {

// Filled by the answerer while the dialog is open and read by the test after Ask has returned;
// seen also stops the answerer from acting twice.
struct SeenDialog {
  QString title;
  QString label;
  QLineEdit::EchoMode echo = QLineEdit::Normal;
  bool seen = false;
};

// Answers the next password dialog: types text and presses OK, or presses
// Escape when escape is set.
std::function<void()> PasswordAnswerer(const QString& text, bool escape, SeenDialog* seen) {
  // The pointer seen is copied into the closure, so the SeenDialog must outlive the timer that
  // calls it. The object name is checked too, so another modal dialog is left alone.
  return [=] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || seen->seen || dialog->objectName() != PASSWORD_DIALOG_NAME) return;
    seen->seen = true;
    seen->title = dialog->windowTitle();
    if (auto* label = dialog->findChild<QLabel*>()) seen->label = label->text();
    auto* edit = dialog->findChild<QLineEdit*>(PASSWORD_EDIT_NAME);
    if (edit == nullptr) return;
    seen->echo = edit->echoMode();
    edit->setText(text);
    if (escape) {
      // Escape is sent as a key press, so the dialog's own key handling has to turn it into a
      // cancel.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(dialog, &press);
    } else {
      dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }
  };
}

bool AskWith(QtPasswordPrompt& prompt, const std::function<void()>& answerer, PasswordAnswer* answer) {
  // A local timer stops when Ask returns, so no tick reaches the answerer after that.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, answerer);
  poll.start(10);
  return prompt.Ask(nullptr, answer);  // on the UI thread: the dialog's modal loop runs the timer
}

TEST(QtPasswordPrompt, OkAnswersTheTypedTextInWindows1252FromAMaskedEdit) {
  CoreQtApp();
  QtPasswordPrompt prompt;
  SeenDialog seen;
  PasswordAnswer answer;
  EXPECT_TRUE(AskWith(prompt, PasswordAnswerer(QString::fromUtf16(u"Geh€im"), false, &seen), &answer));
  EXPECT_TRUE(seen.seen);
  EXPECT_EQ(seen.title, QString("Passwortabfrage"));
  EXPECT_EQ(seen.label, QString("Passwort:"));
  EXPECT_EQ(seen.echo, QLineEdit::Password);
  // The euro sign is one byte, 0x80, in Windows-1252, so the six characters typed come back as six
  // bytes.
  EXPECT_EQ(answer.view(), "Geh\x80im");
}

TEST(QtPasswordPrompt, EscapeCancelsWithAnEmptyAnswerAndLongTextsAreCut) {
  CoreQtApp();
  QtPasswordPrompt prompt;
  SeenDialog seen;
  PasswordAnswer answer;
  // Filled beforehand, so that the empty answer below proves that Ask clears old text on a cancel.
  // The typed "getippt" must not get through either.
  answer.Assign("alt");
  EXPECT_FALSE(AskWith(prompt, PasswordAnswerer("getippt", true, &seen), &answer));
  EXPECT_TRUE(seen.seen);
  EXPECT_TRUE(answer.empty());

  // A fresh record is needed: the first one has seen set, so its answerer would ignore the second
  // dialog and Ask would never return.
  SeenDialog again;
  // OK still succeeds with 300 characters; the answer is cut to PASSWORD_ANSWER_MAX instead of
  // being refused.
  EXPECT_TRUE(AskWith(prompt, PasswordAnswerer(QString(300, QChar('p')), false, &again), &answer));
  EXPECT_EQ(answer.size(), PASSWORD_ANSWER_MAX);
}

TEST(QtInfoBox, ShowsTheFormsTextAsPlainTextWithTheInformationIcon) {
  CoreQtApp();
  QtInfoBox box;
  QString text, title;
  Qt::TextFormat format = Qt::AutoText;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool closed = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (shown == nullptr || closed) return;
    // Everything is copied before the click, because the click ends the box.
    text = shown->text();
    title = shown->windowTitle();
    format = shown->textFormat();
    icon = shown->icon();
    closed = true;
    shown->button(QMessageBox::Ok)->click();
  });
  poll.start(10);
  // The tags must show as typed, not as bold text. Both "\r\n" and a lone "\r" become one "\n",
  // and byte 0x80 becomes the euro sign.
  box.ShowInfo(nullptr, "<b>Hinweis</b>\r\nZeile 2\rZeile 3 \x80", INFO_CAPTION);
  EXPECT_TRUE(closed);
  EXPECT_EQ(title, QString("Information"));
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(icon, QMessageBox::Information);
  EXPECT_EQ(text, QString::fromUtf16(u"<b>Hinweis</b>\nZeile 2\nZeile 3 €"));
}

TEST(QtDesktop, OnlyHttpAndHttpsAddressesWithAHostAreHandedToTheDesktop) {
  CoreQtApp();
  QtDesktop desktop;
  for (const char* url : {"file:///etc/passwd", "ftp://example.org/", "javascript:alert(1)", "http://", "https:///x"}) {
    EXPECT_FALSE(desktop.OpenUrl(nullptr, url)) << url;
  }
}

TEST(QtStandins, InstallTheQtServicesAndPutThePreviousBack) {
  // The addresses are kept to compare identity: after the block the very same objects must be
  // current again.
  Desktop* desktop = &CurrentDesktop();
  PasswordPrompt* prompt = &CurrentPasswordPrompt();
  InfoBox* box = &CurrentInfoBox();
  {
    // Constructing it installs its three members as the current services, and leaving the block
    // puts the earlier ones back.
    QtStandins standins;
    EXPECT_EQ(&CurrentDesktop(), &standins.desktop);
    EXPECT_EQ(&CurrentPasswordPrompt(), &standins.passwords);
    EXPECT_EQ(&CurrentInfoBox(), &standins.infoBox);
  }
  EXPECT_EQ(&CurrentDesktop(), desktop);
  EXPECT_EQ(&CurrentPasswordPrompt(), prompt);
  EXPECT_EQ(&CurrentInfoBox(), box);
}

}  // namespace
