/*
 * Shows two modal dialogs and turns their outcome into IDOK or IDCANCEL. Each Run builds its
 * window on the stack, blocks in exec and passes the user's input to the dialog object it was
 * given. The PIN is handed over once, after OK, while a procedure choice is passed on at each
 * selection, because the description and the OK button depend on it.
 */
#include "shell/card_windows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

#include "platform/user_interface.h"
#include "shell/qt_text.h"
#include "transmit/card_pin.h"

namespace {

// OK and Abbrechen in a row at the bottom of the window.
QHBoxLayout* Buttons(QDialog* window, const char* okText, const char* cancelText, QPushButton** ok) {
  // The row has no parent yet; the caller's addLayout takes it over. The buttons belong to the
  // window, and OK is also returned through the pointer so that a caller can enable or disable it.
  auto* row = new QHBoxLayout;
  row->addStretch();
  *ok = new QPushButton(Q(okText), window);
  (*ok)->setObjectName(CARD_OK_NAME);
  (*ok)->setDefault(true);
  auto* cancel = new QPushButton(Q(cancelText), window);
  cancel->setObjectName(CARD_CANCEL_NAME);
  QObject::connect(*ok, &QPushButton::clicked, window, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, window, &QDialog::reject);
  row->addWidget(*ok);
  row->addWidget(cancel);
  return row;
}

// Overwrites the characters of a string the window made, before it goes.
void Wipe(QString& text) {
  text.fill(QChar(u'\0'));
  text.clear();
}

}  // namespace

int CardPinWindow::Run(DCardPinC& dialog) {
  QDialog window(parent_);
  window.setWindowTitle(Q(CARD_PIN_TITLE));
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(Q(CARD_PIN_LINE1), &window));
  layout->addWidget(new QLabel(Q(CARD_PIN_LINE2), &window));
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(Q(CARD_PIN_LABEL), &window));
  auto* edit = new QLineEdit(&window);
  edit->setObjectName(CARD_PIN_EDIT_NAME);
  edit->setEchoMode(QLineEdit::Password);
  edit->setMaxLength(static_cast<int>(CARD_PIN_MAX));
  row->addWidget(edit);
  layout->addLayout(row);
  QPushButton* ok = nullptr;
  layout->addLayout(Buttons(&window, CARD_PIN_OK, CARD_PIN_CANCEL, &ok));
  edit->setFocus();

  // Escape and the title bar's close button also end in Rejected, so they count as IDCANCEL and
  // the typed text is not handed over.
  const int answer = window.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
  if (answer == IDOK) {
    QString typed = edit->text();
    std::string bytes = FromQ(typed);
    // Has to come before WipeBytes, which is given this same string's buffer.
    dialog.ExchangeText(bytes);
    WipeBytes(bytes.data(), bytes.size());
    Wipe(typed);
  }
  // The edit's own text goes with the window; it is emptied first.
  edit->clear();
  return answer;
}

int SignProcedureWindow::Run(DSignProcedureC& dialog) {
  QDialog window(parent_);
  window.setWindowTitle(Q(SIGN_PROCEDURE_TITLE));
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(Q(SIGN_PROCEDURE_PROMPT), &window));
  auto* list = new QListWidget(&window);
  list->setObjectName(SIGN_PROCEDURE_LIST_NAME);
  // The row number is what OnSelChange receives, so the list must keep the order of Items(): the
  // third item is row 2.
  for (const SignProcedureItem& item : dialog.Items()) list->addItem(Q(item.text));
  layout->addWidget(list);
  auto* description = new QLabel(Q(dialog.Description()), &window);
  description->setObjectName(SIGN_PROCEDURE_DESCRIPTION_NAME);
  description->setWordWrap(true);
  // By default a QLabel guesses the format and would render text that looks like markup.
  description->setTextFormat(Qt::PlainText);
  layout->addWidget(description);
  QPushButton* ok = nullptr;
  layout->addLayout(Buttons(&window, SIGN_PROCEDURE_OK, SIGN_PROCEDURE_CANCEL, &ok));
  ok->setEnabled(dialog.OkEnabled());

  // The selection counts, not the current row: the list makes its first row
  // current when it takes the focus, and that is no choice of the user's.
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  QObject::connect(list, &QListWidget::itemSelectionChanged, &window, [&dialog, list, description, ok] {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    // A Ctrl-click can clear the selection; the dialog, the description and OK then keep the state
    // of the last choice.
    if (selected.isEmpty()) return;
    // Comes first, since the two lines below read the description and the OK state that belong to
    // the new choice.
    dialog.OnSelChange(list->row(selected.front()));
    description->setText(Q(dialog.Description()));
    ok->setEnabled(dialog.OkEnabled());
  });
  QObject::connect(list, &QListWidget::itemDoubleClicked, &window, [&window, &dialog](QListWidgetItem*) {
    // A double click bypasses the OK button, so its enabled state has to be tested here as well.
    if (dialog.OkEnabled()) window.accept();
  });
  // The choice itself already went through OnSelChange and is not taken back on Cancel, so the
  // caller has to go by this answer.
  return window.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
