/*
 * Builds the password dialog on the user-interface thread, runs it modally and hands the typed
 * text over as Windows-1252 bytes, overwriting the intermediate copies on the way.
 */
#include "platform/qt/qt_password_prompt.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/qt/cp1252_qt.h"
#include "platform/qt/qt_user_interface.h"
#include "platform/qt/ui_thread.h"

bool QtPasswordPrompt::Ask(const ViewWindow* owner, PasswordAnswer* answer) {
  // Emptied before anything is shown, so a cancelled question leaves no earlier password in the
  // answer.
  if (answer != nullptr) answer->Wipe();
  bool ok = false;
  RunOnUiThread([&] {
    QDialog dialog(DialogParentFor(owner));
    dialog.setObjectName(QString::fromLatin1(PASSWORD_DIALOG_NAME));
    dialog.setWindowTitle(QStringFromCp1252("Passwortabfrage"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QStringFromCp1252("Passwort:"), &dialog);
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName(QString::fromLatin1(PASSWORD_EDIT_NAME));
    edit->setEchoMode(QLineEdit::Password);
    label->setBuddy(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    edit->setFocus();
    ok = dialog.exec() == QDialog::Accepted;
    QString typed = edit->text();
    edit->clear();  // the edit lets go of its buffer: typed holds the last reference
    if (ok && answer != nullptr) {
      std::string bytes = Cp1252FromQString(typed);
      answer->Assign(bytes);
      // The converted bytes are one more copy of the password, wiped as soon as the answer has
      // taken them.
      WipeSecret(bytes);
    }
    // A shared QString detaches before it is written to, so fill reaches the typed characters only
    // because the edit was cleared first.
    typed.fill(QChar(0));
  });
  return ok;
}
