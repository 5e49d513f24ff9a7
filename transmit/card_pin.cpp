/*
 * Keeps a PIN in a fixed buffer, wiping the old characters before the new text is checked, so a
 * refused text leaves it empty.
 */
#include "transmit/card_pin.h"

#include <string.h>

void WipeBytes(void* bytes, std::size_t n) {
  if (bytes != nullptr && n != 0) explicit_bzero(bytes, n);
}

bool CardPin::Set(std::string_view text) {
  Wipe();
  if (text.size() > CARD_PIN_MAX || text.find('\0') != std::string_view::npos) return false;
  text.copy(text_, text.size());
  text_[text.size()] = '\0';
  length_ = text.size();
  return true;
}

void CardPin::Wipe() {
  WipeBytes(text_, sizeof text_);
  length_ = 0;
}
