/*
 * Prints one number through a printf-style format and reads one back. PrintNumber has the format
 * parsed into at most one conversion, then joins the literal text before it, the printed value and
 * the literal text behind it. Finite 'f' values are built digit by digit in PrintFixed and
 * FixedDigits, without printf; the other values go through PrintWithC, which rebuilds a conversion
 * from the parsed fields and runs snprintf while InCLocale holds the thread in the C locale.
 * ReadCNumber uses the same shared locale object.
 */
#include "objects/number_print.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The C locale for the calls whose decimal point depends on the locale.
locale_t CLocale() {
  // Created on the first call and kept for the life of the process; null when newlocale fails,
  // which the callers test for.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// Runs the thread in the C locale while it lives.
class InCLocale {
 public:
  // uselocale answers the thread's former locale, which the destructor puts back. With no C locale
  // nothing is switched, previous_ stays null and the destructor does nothing.
  InCLocale() : previous_(CLocale() ? uselocale(CLocale()) : static_cast<locale_t>(nullptr)) {}
  ~InCLocale() {
    if (previous_) uselocale(previous_);
  }
  // A copy would restore the former locale a second time, possibly while another switch is in
  // force.
  InCLocale(const InCLocale&) = delete;
  InCLocale& operator=(const InCLocale&) = delete;

 private:
  locale_t previous_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool LetterAccepted(char letter, unsigned letters) {
  switch (letter) {
    case 'f': return (letters & NUMBER_F) != 0;
    case 'd': return (letters & NUMBER_D) != 0;
    case 'e': case 'E': return (letters & NUMBER_E) != 0;
    case 'g': case 'G': return (letters & NUMBER_G) != 0;
    default: return false;
  }
}

// Reads a run of digits at format[j]; false when its value is above the
// limit. An empty run reads as 0.
bool ReadField(std::string_view format, std::size_t& j, int& value) {
  // Setting 0 first turns the -1 for "none" into 0 for an empty run, so "%.f" has precision 0, not
  // the default 6.
  value = 0;
  while (j < format.size() && IsDigit(format[j])) {
    value = value * 10 + (format[j] - '0');
    // Tested after each digit, so value never passes 9999 and a long run of digits can't overflow
    // it.
    if (value > NUMBER_FIELD_MAX) return false;
    ++j;
  }
  return true;
}

// One conversion starting at format[start] == '%' (not "%%"); false when it
// is none of an accepted letter.
bool ParseConversion(std::string_view format, std::size_t start, unsigned letters,
                     NumberConversion& c) {
  c = NumberConversion{};
  c.begin = start;
  std::size_t j = start + 1;
  // Flags may repeat and come in any order. Zeros are taken here, so in "%05d" the 0 sets zeroPad
  // and only the 5 is left as the width.
  for (; j < format.size(); ++j) {
    const char f = format[j];
    if (f == '-') c.leftAlign = true;
    else if (f == '+') c.plusSign = true;
    else if (f == ' ') c.spaceSign = true;
    else if (f == '#') c.alternate = true;
    else if (f == '0') c.zeroPad = true;
    else break;
  }
  if (j < format.size() && IsDigit(format[j])) {
    if (!ReadField(format, j, c.width)) return false;
  }
  if (j < format.size() && format[j] == '.') {
    ++j;
    if (!ReadField(format, j, c.precision)) return false;
  }
  int longs = 0;
  while (j < format.size() && format[j] == 'l' && longs < 2) {
    ++longs;
    ++j;
  }
  // The format ended before a letter, as in "%5." or "%l".
  if (j >= format.size()) return false;
  c.letter = format[j];
  if (!LetterAccepted(c.letter, letters)) return false;
  if (longs == 2 && c.letter != 'd') return false;
  if (c.alternate && c.letter == 'd') return false;
  c.end = j + 1;
  return true;
}

// Text outside the conversion: "%%" stands for '%'.
void AppendLiteral(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
  }
}

// Adds one to a string of decimal digits ("" is 0).
void IncrementDigits(std::string& digits) {
  // Carries from the right: "129" becomes "130", while "99" turns to "00" and then gets a 1 in
  // front.
  for (std::size_t i = digits.size(); i > 0; --i) {
    if (digits[i - 1] != '9') {
      ++digits[i - 1];
      return;
    }
    digits[i - 1] = '0';
  }
  digits.insert(digits.begin(), '1');
}

// A finite magnitude >= 0 with precision digits behind the point, rounded
// half away from zero on its shortest round-trip decimal digits.
std::string FixedDigits(double magnitude, int precision) {
  // Shortest digits and exponent: d.ddddde+XX.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                    std::chars_format::scientific);
  const std::string_view sci(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = sci.find('e');
  std::string digits;
  for (std::size_t i = 0; i < e; ++i) {
    if (IsDigit(sci[i])) digits += sci[i];
  }
  const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
  // The number is 0.digits x 10^(exponent + 1); keep the digits down to the
  // precision's place: kept x 10^-precision.
  std::string kept;
  if (magnitude != 0) {
    // cut is how many of the digits are kept. For 2.675 with precision 2, digits is "2675" and
    // exponent 0, so cut is 3; "267" is kept, the next digit 5 rounds it up to "268", and the text
    // becomes "2.68".
    const long cut = static_cast<long>(exponent) + 1 + precision;
    if (cut >= static_cast<long>(digits.size())) {
      kept = digits + std::string(static_cast<std::size_t>(cut) - digits.size(), '0');
    } else if (cut >= 0) {
      // With cut 0 nothing is kept but rounding still counts: 0.005 with precision 2 gives "" and
      // then "1", printed as 0.01. A negative cut leaves kept empty, which prints as zero.
      kept = digits.substr(0, static_cast<std::size_t>(cut));
      if (digits[static_cast<std::size_t>(cut)] >= '5') IncrementDigits(kept);
    }
  }
  const std::size_t p = static_cast<std::size_t>(precision);
  // Pads to at least one digit in front of the point: "1" with precision 2 becomes "001".
  if (kept.size() < p + 1) kept.insert(0, p + 1 - kept.size(), '0');
  std::size_t lead = 0;  // zeros in front of the integer part, one kept
  while (lead + 1 < kept.size() - p && kept[lead] == '0') ++lead;
  std::string text = kept.substr(lead, kept.size() - p - lead);
  if (p > 0) {
    text += '.';
    text += kept.substr(kept.size() - p);
  }
  return text;
}

std::string ConversionText(const NumberConversion& c, const char* length) {
  std::string text = "%";
  if (c.leftAlign) text += '-';
  if (c.plusSign) text += '+';
  if (c.spaceSign) text += ' ';
  if (c.alternate) text += '#';
  if (c.zeroPad) text += '0';
  if (c.width >= 0) text += std::to_string(c.width);
  if (c.precision >= 0) text += "." + std::to_string(c.precision);
  text += length;
  text += c.letter;
  return text;
}

template <typename T>
std::string PrintWithC(const std::string& text, T value) {
  InCLocale cLocale;
  char buffer[2 * NUMBER_FIELD_MAX + 400];  // width or precision up to 999, plus 309 digits
  const int n = std::snprintf(buffer, sizeof buffer, text.c_str(), value);
  if (n < 0) return std::string();
  // snprintf answers the full length even when it had to cut the text, so the length is held to
  // what the buffer contains.
  return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

std::string PrintFixed(const NumberConversion& c, double value) {
  const int precision = c.precision < 0 ? 6 : c.precision;
  std::string body = FixedDigits(std::fabs(value), precision);
  if (precision == 0 && c.alternate) body += '.';
  // signbit also sees the sign of -0.0, and a small negative value that rounds to zero keeps its
  // minus.
  const char* sign = std::signbit(value) ? "-" : c.plusSign ? "+" : c.spaceSign ? " " : "";
  const std::size_t length = std::strlen(sign) + body.size();
  const std::size_t width = c.width < 0 ? 0 : static_cast<std::size_t>(c.width);
  if (width <= length) return sign + body;
  const std::size_t fill = width - length;
  // Left alignment is tested first, so '-' overrides '0' as in C. Zeros go between sign and
  // digits: -3.5 with "%08.2f" gives "-0003.50".
  if (c.leftAlign) return sign + body + std::string(fill, ' ');
  if (c.zeroPad) return sign + std::string(fill, '0') + body;
  return std::string(fill, ' ') + sign + body;
}

}  // namespace

NumberFormat ParseNumberFormat(std::string_view format, unsigned letters) {
  NumberFormat result;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (i + 1 < format.size() && format[i + 1] == '%') {
      ++i;
      continue;
    }
    NumberConversion c;
    if (result.hasConversion || !ParseConversion(format, i, letters, c)) return NumberFormat{};
    result.hasConversion = true;
    result.conversion = c;
    // The loop's own step then lands on the first character behind the letter.
    i = c.end - 1;
  }
  result.usable = true;
  return result;
}

std::string PrintConversion(const NumberConversion& c, double value) {
  switch (c.letter) {
    case 'f':
      // Infinity and NaN have no decimal digits for FixedDigits, so snprintf writes them.
      if (std::isfinite(value)) return PrintFixed(c, value);
      return PrintWithC(ConversionText(c, ""), value);
    case 'd': {
      // Truncated towards zero and held inside the 64-bit range.
      long long integer = 0;
      // Converting a NaN or an out-of-range double to an integer is undefined, so these cases are
      // sorted out before the cast. 9223372036854775808.0 is 2^63, one above INT64_MAX.
      if (std::isnan(value)) integer = 0;
      else if (value >= 9223372036854775808.0) integer = INT64_MAX;
      else if (value < -9223372036854775808.0) integer = INT64_MIN;
      else integer = static_cast<long long>(value);
      // "ll" matches the long long argument, however many 'l' the format itself had.
      return PrintWithC(ConversionText(c, "ll"), integer);
    }
    case 'e': case 'E': case 'g': case 'G':
      return PrintWithC(ConversionText(c, ""), value);
    default:
      return std::string();
  }
}

bool PrintNumber(std::string& out, std::string_view format, double value, unsigned letters) {
  out.clear();
  const NumberFormat parsed = ParseNumberFormat(format, letters);
  if (!parsed.usable) return false;
  if (!parsed.hasConversion) {
    AppendLiteral(out, format);
    return true;
  }
  const NumberConversion& c = parsed.conversion;
  AppendLiteral(out, format.substr(0, c.begin));
  out += PrintConversion(c, value);
  AppendLiteral(out, format.substr(c.end));
  return true;
}

double ReadCNumber(const char* text) {
  if (text == nullptr) return 0;
  // Passing the locale to the call spares switching the thread's locale.
  if (CLocale()) return strtod_l(text, nullptr, CLocale());
  return std::strtod(text, nullptr);
}
