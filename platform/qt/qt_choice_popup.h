#pragma once
// The Qt implementation of the list choice: a popup list under the asking
// field (QListWidget as a Qt::Popup window), run modally on the
// user-interface thread. A click on an item or Enter on the current one
// chooses it; Escape or a click outside the list cancels.
#include "platform/choice_popup.h"

class QtChoicePopup : public ChoicePopup {
 public:
  int Choose(const ChoiceRequest& request) override;
};

// The most rows the list shows at once; longer lists scroll.
inline constexpr int CHOICE_POPUP_ROWS = 12;

// The popup installed by InstallQtChoicePopup (created on first call).
QtChoicePopup& TheQtChoicePopup();
// Makes the Qt popup the current list choice (needs a QApplication).
void InstallQtChoicePopup();
