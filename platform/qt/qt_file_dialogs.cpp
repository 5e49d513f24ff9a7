/*
 * Shows one QFileDialog per request on the user-interface thread, turning the caller's
 * Windows-1252 bytes into Qt strings on the way in and the chosen path back into bytes on the way
 * out. QtFileDialogs::Run sets result.result to 1 only after a usable name has been chosen, so a
 * plain return inside its lambda counts as no choice. The filter list comes from QtNameFilters,
 * whose order the request's filterIndex refers to.
 */
#include "platform/qt/qt_file_dialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "platform/paths.h"
#include "platform/qt/cp1252_qt.h"
#include "platform/qt/qt_user_interface.h"
#include "platform/qt/ui_thread.h"

QStringList QtNameFilters(std::string_view filter) {
  QStringList filters;
  for (const FileFilter& entry : ParseFileFilter(filter)) {
    QStringList patterns;
    for (const std::string& pattern : entry.patterns) {
      // In Qt "*.*" would match only names that contain a dot, so it becomes "*". An entry
      // "Bitmaps" with *.bmp and *.dib ends up as "Bitmaps (*.bmp *.dib)".
      patterns << (pattern == "*.*" ? QStringLiteral("*") : QStringFromCp1252(pattern));
    }
    filters << QStringFromCp1252(entry.description).trimmed() + QStringLiteral(" (") + patterns.join(' ') +
                   QStringLiteral(")");
  }
  return filters;
}

FileDialogResult QtFileDialogs::Run(const FileDialogRequest& request) {
  FileDialogResult result;
  // Without a choice the caller gets its own file name back.
  result.path = request.fileName;
  RunOnUiThread([&] {
    QFileDialog dialog(DialogParentFor(request.owner), QStringFromCp1252(request.title));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving must accept a name that does not exist yet, whatever the flags say.
    dialog.setFileMode(request.save || !(request.flags & FD_FILE_MUST_EXIST) ? QFileDialog::AnyFile
                                                                             : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, useQtDialog_);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & FD_OVERWRITE_PROMPT));
    if (!request.initialDir.empty()) dialog.setDirectory(QFile::decodeName(TranslatePath(request.initialDir).c_str()));
    QStringList filters = QtNameFilters(request.filter);
    if (!filters.isEmpty()) {
      dialog.setNameFilters(filters);
      // filterIndex counts from 1: with three filters 2 selects at(1), while 0 or 4 falls back to
      // the first.
      int index = request.filterIndex >= 1 && request.filterIndex <= filters.size() ? request.filterIndex - 1 : 0;
      dialog.selectNameFilter(filters.at(index));
    }
    if (!request.defaultExt.empty()) dialog.setDefaultSuffix(QStringFromCp1252(request.defaultExt));
    // A pre-filled "*.ext" is a filter on Windows, not a name: only real names are shown.
    if (!request.fileName.empty() && request.fileName.find_first_of("*?") == std::string::npos) {
      dialog.selectFile(QStringFromCp1252(request.fileName));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    QString chosen = dialog.selectedFiles().first();
    std::string path = Cp1252FromQString(chosen);
    // The callers' buffers hold FD_MAX_PATH characters; a longer name would be
    // cut into another file's name, so it counts as no choice (as the Windows
    // dialog fails when its buffer is too small).
    if (path.size() > FD_MAX_PATH) return;
    result.result = 1;
    result.path = path;
    result.fileTitle = Cp1252FromQString(QFileInfo(chosen).fileName());
  });
  return result;
}
