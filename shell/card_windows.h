#pragma once
// The Qt windows of the two card dialogs of the signature procedures: the
// PIN entry (DCardPinC) and the choice of a procedure for a group code
// (DSignProcedureC). The dialogs' logic and texts stay in the transmission
// layer; these windows only show them and hand back what the user did.
#include <QDialog>

#include "transmit/card_pin_dialog.h"
#include "transmit/card_procedure_dialog.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The PIN window: the two instruction lines, "PIN:" and a password edit of
// at most CARD_PIN_MAX characters; OK hands the typed text to the dialog and
// wipes the copies made on the way.
class CardPinWindow : public CardPinUi {
 public:
  explicit CardPinWindow(QWidget* parent = nullptr) : parent_(parent) {}
  int Run(DCardPinC& dialog) override;

 private:
  QWidget* parent_;
};

// The procedure window: the prompt, the group's procedures, the chosen one's
// description; OK is enabled only once a procedure is chosen.
class SignProcedureWindow : public SignProcedureUi {
 public:
  explicit SignProcedureWindow(QWidget* parent = nullptr) : parent_(parent) {}
  int Run(DSignProcedureC& dialog) override;

 private:
  QWidget* parent_;
};

// Object names of the windows' controls, for tests and accessibility.
inline constexpr char CARD_PIN_EDIT_NAME[] = "cardPinEdit";
inline constexpr char CARD_OK_NAME[] = "cardOk";
inline constexpr char CARD_CANCEL_NAME[] = "cardCancel";
inline constexpr char SIGN_PROCEDURE_LIST_NAME[] = "signProcedureList";
inline constexpr char SIGN_PROCEDURE_DESCRIPTION_NAME[] = "signProcedureDescription";
