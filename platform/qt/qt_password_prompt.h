#pragma once
// The Qt implementation of the password question (platform/password_prompt.h):
// a modal dialog "Passwortabfrage" with the label "Passwort:", a masked line
// edit and OK, on the user-interface thread. Escape and closing the window
// cancel. The typed text leaves the dialog only as the answer; the copies Qt
// made are overwritten as far as Qt lets us (the edit's own buffer is
// released, then the last reference to it wiped).
#include "platform/password_prompt.h"

class QtPasswordPrompt : public PasswordPrompt {
 public:
  bool Ask(const ViewWindow* owner, PasswordAnswer* answer) override;
};

// The object names the dialog's parts carry (for tests and style sheets).
inline constexpr const char* PASSWORD_DIALOG_NAME = "passwordDialog";
inline constexpr const char* PASSWORD_EDIT_NAME = "passwordEdit";
