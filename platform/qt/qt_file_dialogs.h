#pragma once
// The Qt implementation of the file dialogs (QFileDialog), carried out on the
// user-interface thread.
#include <QStringList>
#include <string_view>

#include "platform/file_dialog.h"

class QtFileDialogs : public FileDialogs {
 public:
  FileDialogResult Run(const FileDialogRequest& request) override;

  // Use Qt's own dialog instead of the desktop's (tests, offscreen runs).
  void SetUseQtDialog(bool on) { useQtDialog_ = on; }

 private:
  bool useQtDialog_ = false;
};

// The Qt name filters of a "|"-separated filter ("Bitmaps (*.bmp)").
QStringList QtNameFilters(std::string_view filter);
