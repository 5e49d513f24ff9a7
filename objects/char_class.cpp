/*
 * Tests a typed character code against four classes by plain range checks, and turns a refusal
 * into a beep, so that a caller only has to test the result for zero.
 */
#include "objects/char_class.h"

#include "platform/user_interface.h"

int CharFitsClass(int instval, int code, std::string_view text) {
  const bool lower = code >= 'a' && code <= 'z';
  const bool upper = code >= 'A' && code <= 'Z';
  const bool digit = code >= '0' && code <= '9';
  switch (instval) {
    case INSTVAL_LOWER:
      return lower || code == 0xE4 || code == 0xF6 || code == 0xFC || code == 0xDF;
    case INSTVAL_UPPER:
      return upper || code == 0xC4 || code == 0xD6 || code == 0xDC || code == 0xDF;
    case INSTVAL_DIGITS:
      return digit;
    case INSTVAL_DECIMAL:
      // With "12" a ',' passes; with "12,5" it is refused.
      return digit || (code == ',' && text.find(',') == std::string_view::npos);
    default:
      return 1;
  }
}

int FilterChar(int instval, int code, std::string_view text) {
  if (CharFitsClass(instval, code, text)) return 1;
  Ui().MessageBeep(0);
  return 0;
}
