#pragma once
// Printing one number through a printf-style format that comes from form
// data (a field's format, a calculator's result width, a script's mask), and
// reading a number as the C library's atof does, both in the C locale
// whatever the process's locale is.
//
// A format from form data is never handed to printf as it stands: it is
// parsed first, and only a format with at most one conversion of an allowed
// kind (every other '%' written as "%%") is printed. The conversion is then
// printed on its own with the value of the right type, so no format can read
// a missing argument, write through "%n" or run off a buffer.
//
// "f" conversions round the decimal number half away from zero (the
// commercial rule, so 0,125 with %.2f is 0,13 and 1,005 is 1,01): the value is
// first written with the fewest digits that read back as the same double,
// which for a number a user typed are the digits typed.
#include <cstddef>
#include <string>
#include <string_view>

// Which conversion letters a caller accepts.
enum NumberLetters : unsigned {
  NUMBER_F = 0x1,        // 'f'
  NUMBER_D = 0x2,        // 'd' (the value truncated towards zero to an integer)
  NUMBER_E = 0x4,        // 'e' and 'E'
  NUMBER_G = 0x8,        // 'g' and 'G'
  NUMBER_FLOATING = NUMBER_F | NUMBER_E | NUMBER_G,
};

// Widths and precisions above this are no conversion (their output would be
// cut anyway; refusing them keeps printing cheap).
inline constexpr int NUMBER_FIELD_MAX = 999;

// One conversion of a format: '%', flags out of "-+ #0", an optional width,
// an optional '.' with a precision, an optional 'l' ("ll" too for 'd') and
// the letter. begin and end are offsets into the format ('%' .. behind the
// letter).
struct NumberConversion {
  std::size_t begin = 0;
  std::size_t end = 0;
  char letter = 0;       // 'f', 'd', 'e', 'E', 'g' or 'G'
  bool leftAlign = false;  // '-'
  bool plusSign = false;   // '+'
  bool spaceSign = false;  // ' '
  bool alternate = false;  // '#' (not with 'd')
  bool zeroPad = false;    // '0'
  int width = -1;          // -1: none
  int precision = -1;      // -1: none (6 for f, e and g; 1 for d)
};

// What a format holds.
struct NumberFormat {
  bool usable = false;   // parsed: no '%' other than "%%" and at most one conversion
  bool hasConversion = false;
  NumberConversion conversion;
};

// Parses format with the letters a caller accepts. A '%' that starts no
// conversion of an accepted letter, a '*' width or precision, a field above
// NUMBER_FIELD_MAX or a second conversion makes the format unusable.
NumberFormat ParseNumberFormat(std::string_view format, unsigned letters);

// The conversion alone printed with value (C printf rules, except the
// commercial rounding of 'f' described above).
std::string PrintConversion(const NumberConversion& conversion, double value);

// The whole format printed with value: the text outside the conversion as it
// stands, "%%" as '%'. False (out emptied) when the format is not usable.
bool PrintNumber(std::string& out, std::string_view format, double value, unsigned letters);

// The number at the start of text as atof reads it, with '.' as the decimal
// point: white space, optional sign, digits, fraction, exponent (also "inf",
// "nan" and hexadecimal forms); 0 when text starts with no number or is null.
double ReadCNumber(const char* text);
