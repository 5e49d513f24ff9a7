#pragma once
// The character filter of the input fields (FIELD, COMBOFIELD): which typed
// characters a field's character class (its instval) lets in.
#include <string_view>

inline constexpr int INSTVAL_LOWER = 1;    // 'a'-'z', ä ö ü (0xE4 0xF6 0xFC), ß (0xDF)
inline constexpr int INSTVAL_UPPER = 2;    // 'A'-'Z', Ä Ö Ü (0xC4 0xD6 0xDC), ß (0xDF)
inline constexpr int INSTVAL_DIGITS = 3;   // '0'-'9'
inline constexpr int INSTVAL_DECIMAL = 4;  // '0'-'9', and ',' while the text holds none
// Any other value lets every character in.

// 1 when the class lets the Windows-1252 character code (0..255) into a field
// whose text is text, else 0. Pure. The text is the field's text as it
// stands, before a selection is replaced by the new character: a ',' typed
// over a selection holding the only comma is refused.
int CharFitsClass(int instval, int code, std::string_view text);

// The field's filter: CharFitsClass, and for a refused character the warning
// sound (MessageBeep(0)). The field's character step calls it for codes from
// 32 up, before a selection is deleted.
int FilterChar(int instval, int code, std::string_view text);
