#pragma once
// Windows-1252, the character set of every text inside the program. The bytes
// 0x80-0x9F are not Latin-1: 0x80 is the euro sign, 0x84 a low double quote,
// and so on. The five bytes Windows leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the C1 control characters of the same value, so every byte
// round-trips.
#include <cstdint>
#include <string>
#include <string_view>

// The Unicode code point of each byte.
extern const char32_t kCp1252ToUnicode[256];

inline char32_t Cp1252ToUnicode(unsigned char byte) { return kCp1252ToUnicode[byte]; }

// The byte of a code point, or -1 when Windows-1252 has no such character.
int UnicodeToCp1252(char32_t codePoint);

// Whole texts. Characters without a Windows-1252 form become replacement;
// invalid UTF-8 bytes each become replacement.
std::string Cp1252ToUtf8(std::string_view text);
std::string Utf8ToCp1252(std::string_view text, char replacement = '?');

// The code points of a UTF-8 text; false (out undefined) when it is not valid
// UTF-8 (bad or truncated sequences, overlong forms, surrogates).
bool Utf8ToCodePoints(std::string_view text, std::u32string* out);

// Lower case of a Windows-1252 byte (ASCII, the accented Latin letters,
// Š Œ Ž Ÿ); other bytes unchanged.
unsigned char Cp1252ToLower(unsigned char byte);
