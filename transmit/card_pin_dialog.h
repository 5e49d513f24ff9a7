#pragma once
// The PIN dialog of the signature procedures (DCardPinC): its texts, its one
// text member (a password edit of at most 8 characters) and the logic of a
// modal run, without a window. The window is a CardPinUi: the shell's Qt
// dialog, or in tests the scripted double below. The PIN lives in a CardPin,
// which the signature operation wipes after the card's VERIFY; the dialog's
// destructor wipes it too.
#include <deque>
#include <string>
#include <string_view>

#include "transmit/card_pin.h"

inline constexpr int CARD_PIN_TEMPLATE = 265;
inline constexpr int CARD_PIN_EDIT = 1016;  // the password edit
inline constexpr const char* CARD_PIN_TITLE = "Geheimes Passwort für die Chipkarte";
inline constexpr const char* CARD_PIN_LINE1 = "1) Bitte die Karte in den Kartenleser einlegen";
inline constexpr const char* CARD_PIN_LINE2 = "2) Bitte geben Sie die PIN für Ihre Chipkarte ein :";
inline constexpr const char* CARD_PIN_LABEL = "PIN:";
inline constexpr const char* CARD_PIN_OK = "&OK";
inline constexpr const char* CARD_PIN_CANCEL = "&Abbrechen";

class DCardPinC;

// The dialog's window. Run shows it modally with the texts above and an
// empty password edit (showing a mask character per character typed, taking
// at most CARD_PIN_MAX); on OK it hands the typed characters to
// dialog.ExchangeText and answers IDOK, else IDCANCEL. It keeps no copy.
class CardPinUi {
 public:
  virtual ~CardPinUi() = default;
  virtual int Run(DCardPinC& dialog) = 0;
};

class DCardPinC {
 public:
  DCardPinC() = default;
  DCardPinC(const DCardPinC&) = delete;
  DCardPinC& operator=(const DCardPinC&) = delete;

  // Empties the PIN and runs the window; IDOK or IDCANCEL. After IDCANCEL
  // the PIN is empty.
  int DoModal(CardPinUi& ui);
  // The data exchange of OK: the edit's text, cut to CARD_PIN_MAX characters
  // as the edit itself cuts it.
  void ExchangeText(std::string_view typed);

  // The PIN for the signature operation, which wipes it.
  CardPin& Pin() { return pin_; }
  void Wipe() { pin_.Wipe(); }

 private:
  CardPin pin_;  // wiped by its own destructor
};

// The headless window: answers from a script of queued answers (a PIN typed
// and OK, or Abbrechen); with an empty script it answers Abbrechen. It
// counts how often it was shown and never records a PIN; a queued PIN is
// wiped once it has been typed.
class ScriptedCardPinUi : public CardPinUi {
 public:
  ~ScriptedCardPinUi() override;
  int Run(DCardPinC& dialog) override;

  void QueuePin(std::string_view pin);
  void QueueCancel();
  int TimesShown() const { return shown_; }

 private:
  struct Answer {
    bool ok = false;
    std::string pin;
  };
  std::deque<Answer> script_;
  int shown_ = 0;
};
