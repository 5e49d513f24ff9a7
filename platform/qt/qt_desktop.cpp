/*
 * Opens files and web addresses with the desktop's own programs, making the Qt call on the
 * user-interface thread and returning its answer.
 */
#include "platform/qt/qt_desktop.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "platform/cp1252.h"
#include "platform/qt/ui_thread.h"

bool QtDesktop::OpenFile(const ViewWindow* owner, const std::string& file) {
  std::u32string ignored;
  // Bytes that are not valid UTF-8 would be changed by QString, so such a name is passed on as it
  // is.
  if (!Utf8ToCodePoints(file, &ignored)) return bytesOpener_.OpenFile(owner, file);
  bool started = false;
  RunOnUiThread([&] { started = QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file))); });
  return started;
}

bool QtDesktop::OpenUrl(const ViewWindow*, const std::string& url) {
  const QUrl address(QString::fromStdString(url), QUrl::TolerantMode);
  const QString scheme = address.scheme().toLower();
  // A "file:" address stops here.
  if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
      address.host().isEmpty()) {
    return false;
  }
  bool started = false;
  RunOnUiThread([&] { started = QDesktopServices::openUrl(address); });
  return started;
}
