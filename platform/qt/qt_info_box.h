#pragma once
// The Qt implementation of the INFO object's text box (platform/info_box.h):
// a QMessageBox with the information icon and OK, its text shown as plain
// text (a form's text is never read as markup), on the user-interface thread.
#include "platform/info_box.h"

class QtInfoBox : public InfoBox {
 public:
  void ShowInfo(const ViewWindow* owner, std::string_view text, std::string_view caption) override;
};
