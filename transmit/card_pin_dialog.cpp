/*
 * Runs a PIN entry around a window object: DoModal empties the PIN, the window's Run hands typed
 * text back through ExchangeText, and an answer other than IDOK empties the PIN again.
 */
#include "transmit/card_pin_dialog.h"

#include "platform/user_interface.h"

int DCardPinC::DoModal(CardPinUi& ui) {
  pin_.Wipe();
  const int answer = ui.Run(*this);
  if (answer != IDOK) {
    pin_.Wipe();
    return IDCANCEL;
  }
  return IDOK;
}

void DCardPinC::ExchangeText(std::string_view typed) {
  if (typed.size() > CARD_PIN_MAX) typed = typed.substr(0, CARD_PIN_MAX);
  if (!pin_.Set(typed)) pin_.Wipe();
}

namespace {

void WipeString(std::string& text) {
  WipeBytes(text.data(), text.size());
  text.clear();
}

}  // namespace

ScriptedCardPinUi::~ScriptedCardPinUi() {
  for (Answer& answer : script_) WipeString(answer.pin);
}

int ScriptedCardPinUi::Run(DCardPinC& dialog) {
  ++shown_;
  if (script_.empty()) return IDCANCEL;
  Answer& answer = script_.front();
  const bool ok = answer.ok;
  if (ok) dialog.ExchangeText(answer.pin);
  // Done for a cancel too, and before pop_front, which would release the string with its
  // characters still in memory.
  WipeString(answer.pin);
  script_.pop_front();
  return ok ? IDOK : IDCANCEL;
}

void ScriptedCardPinUi::QueuePin(std::string_view pin) { script_.push_back({true, std::string(pin)}); }

void ScriptedCardPinUi::QueueCancel() { script_.push_back({false, {}}); }
