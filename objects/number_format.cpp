#include "objects/number_format.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/text_helpers.h"
#include "objects/number_print.h"

namespace {

constexpr std::size_t WORK_MAX = NUMBER_WORK_SIZE - 1;
constexpr unsigned MASK_LETTERS = NUMBER_F | NUMBER_D;

void Replace(std::string& text, char from, char to) { std::replace(text.begin(), text.end(), from, to); }

// German to plain notation: every '.' dropped, every ',' a '.'.
void CommaToPoint(std::string& text) {
  std::erase(text, '.');
  Replace(text, ',', '.');
}

bool IsFlagWord(std::string_view word) {
  return word == "TTZ" || word == "FU" || word == "FN" || word == "FL" || word.starts_with("U:");
}

// Where the flags and the unit behind the conversion begin: the first
// blank-separated word of the tail that is a flag or a unit, less the blanks
// before it; the tail's end when there is none.
std::size_t FlagAreaStart(std::string_view tail) {
  std::size_t i = 0;
  while (i < tail.size()) {
    if (tail[i] == ' ') {
      ++i;
      continue;
    }
    const std::size_t end = std::min(tail.find(' ', i), tail.size());
    if (IsFlagWord(tail.substr(i, end - i))) {
      std::size_t start = i;
      while (start > 0 && tail[start - 1] == ' ') --start;
      return start;
    }
    i = end;
  }
  return tail.size();
}

}  // namespace

int FormatGermanNumber(double value, char* dst, std::size_t size, const char* format) {
  if (dst == nullptr || size == 0) return -1;
  dst[0] = '\0';
  if (format == nullptr || format[0] == '\0') return -1;
  std::string s;
  if (!PrintNumber(s, format, std::fabs(value), MASK_LETTERS)) return -1;
  Replace(s, '.', ',');

  // Walk from the end; after the last ',' has been passed (at once when there
  // is none) count the characters copied and put a '.' after every third one
  // that a digit precedes.
  std::string reversed;
  reversed.reserve(s.size() + s.size() / 3);
  bool counting = s.find(',') == std::string::npos;
  int count = 0;
  int points = 0;
  for (std::size_t i = s.size(); i > 0; --i) {
    const char c = s[i - 1];
    reversed += c;
    if (!counting) {
      counting = c == ',';
      continue;
    }
    ++count;
    if (count % 3 == 0 && i > 1 && s[i - 2] >= '0' && s[i - 2] <= '9') {
      reversed += '.';
      ++points;
    }
  }
  std::reverse(reversed.begin(), reversed.end());
  StrCopyBounded(dst, reversed.c_str(), size);
  return points;
}

std::string FormatNumberText(std::string_view text, std::string_view mask) {
  if (mask.empty()) return std::string(text);
  const std::string maskText(mask);
  auto holds = [&](const char* word) { return maskText.find(word) != std::string::npos; };

  std::string v(text.substr(0, WORK_MAX));
  char pad = ' ';
  if (holds("FU")) pad = '_';
  if (holds("FN")) pad = '0';
  if (holds("FL")) pad = ' ';
  const bool thousands = holds("TTZ");
  int extra = 0;
  bool negative = false;

  CommaToPoint(v);

  const NumberFormat parsed = ParseNumberFormat(mask, MASK_LETTERS);
  if (parsed.usable && parsed.hasConversion) {
    const NumberConversion& c = parsed.conversion;
    if (thousands) {
      const double x = ReadCNumber(v.c_str());
      negative = x < 0;
      const std::string format = maskText.substr(0, c.end);
      char work[NUMBER_WORK_SIZE];
      extra = std::max(0, FormatGermanNumber(std::fabs(x), work, sizeof work, format.c_str()));
      v = work;
    } else {
      const std::string_view tail = mask.substr(c.end);
      const std::string format = maskText.substr(0, c.end + FlagAreaStart(tail));
      double magnitude = 0;
      if (c.letter == 'f') {
        const double x = ReadCNumber(v.c_str());
        negative = x < 0;
        magnitude = std::fabs(x);
      } else {
        const std::int32_t n = ParseDecimal(v.c_str());
        negative = n < 0;
        magnitude = std::fabs(static_cast<double>(n));
      }
      PrintNumber(v, format, magnitude, MASK_LETTERS);
      Replace(v, '.', ',');
    }
  }

  // The points and the minus take the place of leading blanks, so the width
  // stays; the other blanks become the padding.
  if (negative) ++extra;
  std::size_t drop = 0;
  while (extra > 0 && drop < v.size() && v[drop] == ' ') {
    ++drop;
    --extra;
  }
  v.erase(0, drop);
  Replace(v, ' ', pad);
  if (negative) {
    v.insert(v.begin(), ' ');
    v[v.rfind(' ')] = '-';
  }

  const std::size_t unitAt = maskText.find("U:");
  if (unitAt != std::string::npos) {
    const std::size_t cut = v.find(" U:");
    if (cut != std::string::npos) v.erase(cut);
    const std::size_t unitStart = unitAt + 2;
    const std::size_t unitEnd = std::min(maskText.find(' ', unitStart), maskText.size());
    v += ' ';
    v += maskText.substr(unitStart, unitEnd - unitStart);
  }
  if (v.size() > WORK_MAX) v.resize(WORK_MAX);
  return v;
}

void FormatNumber(char* text, std::size_t capacity, const char* mask) {
  if (text == nullptr || capacity == 0 || mask == nullptr || mask[0] == '\0') return;
  try {
    const std::string result =
        FormatNumberText(std::string_view(text, strnlen(text, capacity)), mask);
    StrCopyBounded(text, result.c_str(), capacity);
  } catch (const std::bad_alloc&) {
    text[0] = '\0';
  }
}
