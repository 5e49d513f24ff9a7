/*
 * Converts text and caption from Windows-1252, evens out the line breaks and shows them in a modal
 * box.
 */
#include "platform/qt/qt_info_box.h"

#include <QMessageBox>

#include "platform/qt/cp1252_qt.h"
#include "platform/qt/qt_user_interface.h"
#include "platform/qt/ui_thread.h"

void QtInfoBox::ShowInfo(const ViewWindow* owner, std::string_view text, std::string_view caption) {
  // CR LF and a lone CR become the line breaks Qt knows.
  QString shown = QStringFromCp1252(text);
  // The pair must go first: replacing lone CRs before it would turn one CR LF into two breaks.
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const QString title = QStringFromCp1252(caption);
  RunOnUiThread([&] {
    QMessageBox box(QMessageBox::Information, title, QString(), QMessageBox::Ok, DialogParentFor(owner));
    box.setTextFormat(Qt::PlainText);
    box.setText(shown);
    box.exec();
  });
}
