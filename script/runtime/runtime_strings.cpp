// The runtime functions over texts and numbers: character and substring
// access, insertion, reversal, case, copy, append, compare, replace and the
// conversions between texts and numbers. Texts are changed in place in the
// script's memory; every write is bounded by the argument's room (and by the
// size the script gave, where it gives one).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/text_helpers.h"
#include "objects/number_format.h"
#include "script/runtime/runtime_functions.h"

namespace {

// Handed to the trace formats as a %s argument, like the script's own texts, so a percent sign
// inside a text is printed and not taken as a conversion.
constexpr char kCall[] = "Aufruf einer Laufzeitfunktion: ";

// Answers -1, 0 or 1. Bytes are compared unsigned, so 0xE4 sorts after 'z' even where char is
// signed. A zero byte met in both texts ends the comparison early, which is why a count beyond the
// texts' ends is fine: "abc" and "abd" give 0 for count 2 and -1 for count 3.
int CompareBytes(const char* a, const char* b, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

// The one double conversion of an ftoa format, rebuilt from its parts: the
// script's text itself is never handed to printf.
struct DoubleConversion {
  std::string prefix;      // plain text before it, "%%" already '%'
  std::string conversion;  // "%" flags width precision letter, our own text
  std::string suffix;
};

// Flags, width and precision as printf takes them; widths and precisions of
// more than four digits are refused (they would only pad what the
// destination size cuts off).
bool ParseDoubleFormat(const char* format, DoubleConversion* out) {
  // For "Wert: %08.2f EUR" the parts become "Wert: ", "%08.2f" and " EUR". Exactly one conversion
  // is required: none at all or a second one answers false, and *out may then be partly filled.
  bool found = false;
  std::string* plain = &out->prefix;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      plain->push_back(*p);
      continue;
    }
    if (p[1] == '%') {
      plain->push_back('%');
      ++p;
      continue;
    }
    if (found) return false;
    std::string desc = "%";
    ++p;
    while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') desc.push_back(*p++);
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
      // Leading zeros of the width were already taken as flags above and do not count towards the
      // four digits.
      if (++digits > 4) return false;
      desc.push_back(*p++);
    }
    if (*p == '.') {
      desc.push_back(*p++);
      digits = 0;
      while (*p >= '0' && *p <= '9') {
        if (++digits > 4) return false;
        desc.push_back(*p++);
      }
    }
    // Only letters that take a double pass, so '*', length modifiers, %s and %n are refused. A
    // format ending right after '%' fails here too, before the loop could step past the zero byte.
    if (*p != 'f' && *p != 'e' && *p != 'E' && *p != 'g' && *p != 'G') return false;
    desc.push_back(*p);
    out->conversion = desc;
    // From here on plain text and "%%" collect behind the number.
    plain = &out->suffix;
    found = true;
  }
  return found;
}

}  // namespace

std::uint32_t RtStringReverse(RuntimeContext& call, TextArg& text) {
  const std::size_t length = text.Length();
  // Only the bytes before the terminating zero are swapped, so the text keeps its length and its
  // end.
  if (length > 1) std::reverse(text.Data(), text.Data() + length);
  TraceRuntimeCall(1, call.reporter, "%sStringReverse('%s')", kCall, text.Get());
  return 0;
}

// Mode 0 makes upper case, mode 1 lower case; another mode leaves the text alone and is traced at
// level 3. Only ASCII letters change, so umlauts stay as they are.
std::uint32_t RtStringModify(RuntimeContext& call, TextArg& text, NumArg& mode) {
  const std::size_t length = text.Length();
  char* characters = text.Data();
  if (mode.value == 0) {
    for (std::size_t i = 0; i < length; ++i) {
      if (characters[i] >= 'a' && characters[i] <= 'z') characters[i] = static_cast<char>(characters[i] - 'a' + 'A');
    }
    TraceRuntimeCall(1, call.reporter, "%sStringModify('%s',%d) MkUpper", kCall, text.Get(), mode.value);
  } else if (mode.value == 1) {
    for (std::size_t i = 0; i < length; ++i) {
      if (characters[i] >= 'A' && characters[i] <= 'Z') characters[i] = static_cast<char>(characters[i] - 'A' + 'a');
    }
    TraceRuntimeCall(1, call.reporter, "%sStringModify('%s',%d) MkLower", kCall, text.Get(), mode.value);
  } else {
    TraceRuntimeCall(3, call.reporter, "Error: Mode undefined-. %sStringModify('%s',%d) -Mode undefined-", kCall,
                     text.Get(), mode.value);
  }
  return 0;
}

std::uint32_t RtCharSetAt(RuntimeContext& call, TextArg& text, NumArg& index, TextArg& character) {
  const std::size_t length = text.Length();
  // The sign is tested before the cast to an unsigned size. The index must name an existing
  // character: for "abc" 0 to 2 pass, while 3, the zero byte, is refused, so the text cannot be
  // lengthened here.
  if (index.value < 0 || static_cast<std::size_t>(index.value) >= length) {
    TraceRuntimeCall(3, call.reporter, "Ungültiger Zeichenketten Index! ==> %sCharSetAt('%s',%d,'%s')", kCall,
                     text.Get(), index.value, character.Get());
    return 0;
  }
  // Only the first byte of the argument counts. An empty one writes a zero byte and so ends the
  // text at the index.
  text.Data()[index.value] = character.Get()[0];
  TraceRuntimeCall(1, call.reporter, "%sCharSetAt('%s',%d,'%s')", kCall, text.Get(), index.value, character.Get());
  return 0;
}

std::uint32_t RtCharGetAt(RuntimeContext& call, TextArg& text, NumArg& index, TextArg& dest) {
  const std::size_t length = text.Length();
  if (index.value >= 0 && static_cast<std::size_t>(index.value) < length) {
    // Held in a local before the write, so the result is right even when dest and text name the
    // same memory. An index out of range gives an empty dest.
    const char one = text.Get()[index.value];
    dest.Assign(std::string_view(&one, 1));
  } else {
    dest.Assign("");
  }
  TraceRuntimeCall(1, call.reporter, "%sCharGetAt('%s',%d,'%s')", kCall, text.Get(), index.value, dest.Get());
  return 0;
}

std::uint32_t RtStringSetAt(RuntimeContext& call, TextArg& text, NumArg& size, NumArg& position, TextArg& insert) {
  // Widened to 64 bits so that the sums with the position below cannot overflow.
  const std::int64_t capacity = size.value;
  const std::int64_t at = position.value;
  if (at < 0 || at + 1 >= capacity) {
    TraceRuntimeCall(3, call.reporter, "Ungültiger Zeichenketten Index! ==> %sStringSetAt('%s',%d,%d,'%s')", kCall,
                     text.Get(), size.value, position.value, insert.Get());
    return 0;
  }
  // Both texts are copied before the write, since the arguments may name the same memory.
  const std::string old(text.Get(), text.Length());
  const std::string inserted(insert.Get(), insert.Length());
  // Weighs the position and the inserted text, not the old tail. With "abcdef", position 3 and
  // "XY", size 10 gives 5 < 9 and "abcXYdef"; size 6 gives 5 < 5, false, so the tail is dropped
  // and "abcXY" remains. A position equal to the text's length appends.
  const bool fits = static_cast<std::int64_t>(inserted.size()) + at < capacity - 1;
  // A position behind the text's end leaves the text as it is: what would be
  // inserted there lies behind its zero byte.
  if (static_cast<std::size_t>(at) <= old.size()) {
    std::string result = old.substr(0, static_cast<std::size_t>(at)) + inserted;
    if (fits) result += old.substr(static_cast<std::size_t>(at));
    text.Assign(result, static_cast<std::size_t>(capacity));
  }
  if (fits) {
    TraceRuntimeCall(1, call.reporter, "%sStrSetAt('%s',%d,%d,'%s')", kCall, text.Get(), size.value, position.value,
                     insert.Get());
  } else {
    TraceRuntimeCall(2, call.reporter, "Nicht genug Platz, Zeichenkette abgeschnitten-. %sStrSetAt('%s',%d,%d,'%s')",
                     kCall, text.Get(), size.value, position.value, insert.Get());
  }
  return 0;
}

std::uint32_t RtStringGetAt(RuntimeContext& call, TextArg& text, NumArg& position, NumArg& length, TextArg& dest) {
  const std::size_t textLength = text.Length();
  // A start outside the text or a negative length empties dest. A length that with its zero byte
  // exceeds dest's room leaves dest unchanged instead.
  if (position.value < 0 || static_cast<std::size_t>(position.value) >= textLength || length.value < 0) {
    dest.Assign("");
  } else if (static_cast<std::uint64_t>(length.value) + 1 > dest.Room()) {
    TraceRuntimeCall(3, call.reporter,
                     "Exception caught!! Zeichenkette in Targetbuffer ist zu kurz. %sStringGetAt('%s',%d,%d,'%s')",
                     kCall, text.Get(), position.value, length.value, dest.Get());
  } else {
    // substr stops at the text's end: from "Formular", position 4 and length 10 give "ular". The
    // part is taken before dest is zeroed, because dest may be the source itself.
    const std::string part =
        std::string(text.Get(), textLength).substr(static_cast<std::size_t>(position.value),
                                                    static_cast<std::size_t>(length.value));
    dest.Zero(static_cast<std::size_t>(length.value) + 1);
    dest.Assign(part, static_cast<std::size_t>(length.value) + 1);
  }
  TraceRuntimeCall(1, call.reporter, "%sStringGetAt('%s',%d,%d',%s')", kCall, text.Get(), position.value,
                   length.value, dest.Get());
  return 0;
}

std::uint32_t RtStrcpy(RuntimeContext& call, TextArg& dest, TextArg& source) {
  // The temporary string keeps the source intact while dest is written, should the two overlap.
  dest.Assign(std::string(source.Get(), source.Length()));
  TraceRuntimeCall(1, call.reporter, "%sstrcpy('%s','%s')", kCall, dest.Get(), source.Get());
  return 0;
}

std::uint32_t RtStrcat(RuntimeContext& call, TextArg& dest, TextArg& source) {
  // Escapes are decoded in a copy, so the script's source text keeps them.
  std::string decoded(source.Get(), source.Length());
  UnescapeString(decoded.data());
  decoded.resize(std::strlen(decoded.c_str()));  // a decoded \0 ends the text
  if (dest.Resolved()) {
    // Joined outside the script's memory first, so appending a text to itself works.
    const std::string joined = std::string(dest.Get(), dest.Length()) + decoded;
    dest.Assign(joined);
  }
  TraceRuntimeCall(1, call.reporter, "%sstrcat('%s','%s')", kCall, dest.Get(), decoded.c_str());
  return 0;
}

std::uint32_t RtStrlen(RuntimeContext& call, TextArg& text, OutNum& length) {
  length.value = static_cast<std::int32_t>(text.Length());
  TraceRuntimeCall(1, call.reporter, "%sstrlen('%s','%d')", kCall, text.Get(), length.value);
  return 0;
}

std::uint32_t RtStrcmp(RuntimeContext& call, TextArg& a, TextArg& b, OutNum& result) {
  // With SIZE_MAX as the count, the first difference or the common zero byte ends the comparison.
  result.value = CompareBytes(a.Get(), b.Get(), SIZE_MAX);
  TraceRuntimeCall(1, call.reporter, "%sstrcmp('%s','%s','%d')", kCall, a.Get(), b.Get(), result.value);
  return 0;
}

std::uint32_t RtStrncmp(RuntimeContext& call, TextArg& a, TextArg& b, NumArg& count, OutNum& result) {
  // As the C library takes it: the count is an unsigned size, so a negative
  // one compares the whole texts.
  result.value = CompareBytes(a.Get(), b.Get(), static_cast<std::size_t>(static_cast<std::uint32_t>(count.value)));
  TraceRuntimeCall(1, call.reporter, "%sstrncmp('%s','%s','%d','%d')", kCall, a.Get(), b.Get(), count.value,
                   result.value);
  return 0;
}

std::uint32_t RtReplace(RuntimeContext& call, TextArg& text, NumArg& size, TextArg& oldText, TextArg& newText) {
  // Copies, because ReplaceAll works in place on text while the search and replacement arguments
  // may lie in the same memory.
  const std::string from(oldText.Get(), oldText.Length());
  const std::string to(newText.Get(), newText.Length());
  const std::size_t capacity = text.RoomFor(size.value);
  // An empty search text has no definite match, so the text is left as it is.
  if (text.Length() > 0 && capacity > 0 && !from.empty()) ReplaceAll(text.Data(), capacity, from.c_str(), to.c_str());
  TraceRuntimeCall(1, call.reporter, "%sreplace('%s','%d','%s','%s')", kCall, text.Get(), size.value, oldText.Get(),
                   newText.Get());
  return 0;
}

std::uint32_t RtAtoi(RuntimeContext& call, TextArg& text, OutNum& value) {
  value.value = ParseDecimal(text.Get());
  TraceRuntimeCall(1, call.reporter, "%satoi('%s','%d')", kCall, text.Get(), value.value);
  return 0;
}

std::uint32_t RtAtof(RuntimeContext& call, TextArg& text, OutDouble& value) {
  // strtod reads the longest leading number and ignores the rest: "12abc" gives 12, and a text
  // without a number gives 0.
  value.value = std::strtod(text.Get(), nullptr);
  TraceRuntimeCall(1, call.reporter, "%satof('%s','%f')", kCall, text.Get(), value.value);
  return 0;
}

std::uint32_t RtItoa(RuntimeContext& call, NumArg& value, TextArg& dest) {
  dest.Assign(std::to_string(value.value));
  TraceRuntimeCall(1, call.reporter, "%sitoa('%d','%s')", kCall, value.value, dest.Get());
  return 0;
}

std::uint32_t RtFtoa(RuntimeContext& call, TextArg& dest, NumArg& size, TextArg& format, DoubleArg& value) {
  DoubleConversion parts;
  // The format is parsed last, once both texts are known to be resolved and the size is at least
  // 1. When a check fails, dest stays untouched.
  if (!dest.Resolved() || !format.Resolved() || size.value < 1 || !ParseDoubleFormat(format.Get(), &parts)) {
    TraceRuntimeCall(3, call.reporter,
                     "Ein, oder mehrere FEHLERHAFTE Aufrufparameter Laufzeitfunktion: ftoa('%s','%d','%s','%f')",
                     dest.Get(), size.value, format.Get(), value.value);
    return 0;
  }
  // Holds a width of 9999, but a huge value with many decimals can be longer: 1e308 with "%.9999f"
  // needs 10309 characters. snprintf then cuts the number and still terminates it.
  char number[10100];
  // The conversion was rebuilt by ParseDoubleFormat and takes exactly one double, matching the one
  // argument passed.
  std::snprintf(number, sizeof number, parts.conversion.c_str(), value.value);
  const std::string result = parts.prefix + number + parts.suffix;
  const std::size_t capacity = dest.RoomFor(size.value);
  dest.Zero(capacity);
  dest.Assign(result, capacity);
  TraceRuntimeCall(1, call.reporter, "%sftoa('%s','%d','%s','%f')", kCall, dest.Get(), size.value, format.Get(),
                   value.value);
  return 0;
}

// Answers 1 when dest could be written and 0 when it is unresolved, unlike its neighbours, which
// answer 0 in either case.
std::uint32_t RtGcvt(RuntimeContext& call, DoubleArg& value, NumArg& digits, TextArg& dest) {
  std::uint32_t done = 0;
  if (dest.Resolved()) {
    // Fixed or exponent notation, whichever is shorter for the digits, as
    // the C library's %g chooses.
    const int precision = std::clamp(digits.value, 1, 100);
    char text[512];
    std::snprintf(text, sizeof text, "%.*g", precision, value.value);
    dest.Assign(text);
    done = 1;
  }
  TraceRuntimeCall(1, call.reporter, "%s_gcvt('%f','%d','%s')", kCall, value.value, digits.value, dest.Get());
  return done;
}

std::uint32_t RtPow(RuntimeContext& call, DoubleArg& base, DoubleArg& exponent, OutDouble& result) {
  // Special results are stored as they come: a negative base with a fractional exponent gives NaN,
  // and an overflow gives infinity.
  result.value = std::pow(base.value, exponent.value);
  TraceRuntimeCall(1, call.reporter, "%spow('%f','%f','%f')", kCall, base.value, exponent.value, result.value);
  return 0;
}

std::uint32_t RtFormatAmount(RuntimeContext& call, TextArg& text, TextArg& mask) {
  // Copied first, since FormatNumber rewrites text in place and the mask may share its memory. An
  // empty mask leaves the text unchanged.
  const std::string maskText(mask.Get(), mask.Length());
  if (text.Resolved() && !maskText.empty()) FormatNumber(text.Data(), text.Room(), maskText.c_str());
  TraceRuntimeCall(1, call.reporter, "%sLVBFormatierung('%s','%s')", kCall, text.Get(), mask.Get());
  return 0;
}
