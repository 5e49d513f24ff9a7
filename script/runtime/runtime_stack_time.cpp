// The text stack of the scripts, the current date and time as text and the
// comparison of two dates in whole years or days.
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/text_helpers.h"
#include "platform/clock.h"
#include "script/runtime/runtime_functions.h"
#include "script/runtime/string_stack.h"

namespace {

// Start of every trace line written below, passed as the first %s.
constexpr char kCall[] = "Aufruf einer Laufzeitfunktion: ";

// A calendar value of TimeCompare.
struct ScriptDate {
  // Starting from the current time is what makes a refused text count as today: RtTimeCompare
  // ignores Parse's answer and uses whatever the fields hold.
  ScriptDate() {
    const LocalTime now = CurrentClock().LocalNow();
    day = now.day;
    month = now.month;
    year = now.year;
    hour = now.hour;
    minute = now.minute;
    second = now.second;
  }

  // 2000 and 2024 are leap years, 1900 is not.
  static bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

  // Day plus the lengths of the months before month, in the date's own year.
  int DayOfYear() {
    static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int days = day;
    // 1 March gives 1 + 31 + 29 = 61 in 2024, but 60 in 2023.
    for (int m = 1; m < month && m <= 12; ++m) days += (m == 2 && IsLeapYear(year)) ? 29 : kMonthDays[m - 1];
    dayOfYear = days;
    return days;
  }

  // Modes 2 and 3: "d.m.y" with exactly two dots; years 5 to 99 are 19xx, 0
  // to 4 are 20xx. A text without two dots leaves the date as it is. So do
  // values outside 1 <= year <= 2500, 1 <= month <= 12, 1 <= day <= 31: such
  // a date counts as today's, so that every month lookup stays inside the
  // twelve months.
  bool Parse(const char* text, int mode) {
    if (mode != 2 && mode != 3) return false;
    int dots = 0;
    for (const char* p = text; *p != '\0'; ++p) dots += *p == '.';
    if (dots != 2) return false;
    char field[64];
    int values[3] = {};
    for (int i = 0; i < 3; ++i) {
      GetField(field, sizeof field, text, i, '.');
      values[i] = ParseDecimal(field);
    }
    int y = values[2];
    // "4" becomes 2004 and "5" becomes 1905, while 150 stays the year 150. A negative year passes
    // both branches unchanged and fails the range test.
    if (y >= 5 && y <= 99) y += 1900;
    else if (y >= 0 && y <= 4) y += 2000;
    const bool valid = y >= 1 && y <= 2500 && values[1] >= 1 && values[1] <= 12 && values[0] >= 1 && values[0] <= 31;
    // All three values are checked before the first member is set, so a refused text never leaves
    // a half-changed date.
    if (!valid) return false;
    day = values[0];
    month = values[1];
    year = y;
    dayOfYear = 0;
    return true;
  }

  int day = 1, month = 1, year = 2000, hour = 0, minute = 0, second = 0, dayOfYear = 0;
};

// For 5 March 2024, 14:07:09, format 0 gives 05032024_1407, format 2 gives 20240305-140709 and
// format 5 gives 05.03.24. An unknown number, negative ones included, falls to the default,
// 05.03.2024 14:07.
std::string FormatStamp(const LocalTime& t, int format) {
  char text[128];
  const int shortYear = t.year - 2000;
  switch (format) {
    case 0: std::snprintf(text, sizeof text, "%02d%02d%04d_%02d%02d", t.day, t.month, t.year, t.hour, t.minute); break;
    case 1:
      std::snprintf(text, sizeof text, "%02d%02d%04d_%02d%02d%02d", t.day, t.month, t.year, t.hour, t.minute, t.second);
      break;
    case 2:
      std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
      break;
    case 3:
      std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute,
                    t.second);
      break;
    case 4: std::snprintf(text, sizeof text, "%02d.%02d.%04d", t.day, t.month, t.year); break;
    case 5: std::snprintf(text, sizeof text, "%02d.%02d.%02d", t.day, t.month, shortYear); break;
    case 6: std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second); break;
    case 7: std::snprintf(text, sizeof text, "%02d:%02d", t.hour, t.minute); break;
    case 8:
      std::snprintf(text, sizeof text, "%02d.%02d.%02d %02d:%02d:%02d", t.day, t.month, shortYear, t.hour, t.minute,
                    t.second);
      break;
    case 9:
      std::snprintf(text, sizeof text, "%02d.%02d.%02d %02d:%02d", t.day, t.month, shortYear, t.hour, t.minute);
      break;
    default:
      std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d", t.day, t.month, t.year, t.hour, t.minute);
      break;
  }
  return text;
}

}  // namespace

void StringStack::Clear() {
  std::memset(slots_, 0, sizeof slots_);
  // -1 means empty; Push raises top_ first, so the next text lands in slot 0.
  top_ = -1;
}

void StringStack::Push(const char* text) {
  // A full stack drops the new text and keeps the old ones. The caller can tell only from the
  // unchanged top index.
  if (top_ >= STRING_STACK_SLOTS - 1) return;
  ++top_;
  char* slot = slots_[top_];
  // Clearing the slot removes the rest of a longer earlier text, and copying at most one byte less
  // than the slot size keeps a terminator. A null text still takes a slot, as an empty entry.
  std::memset(slot, 0, STRING_STACK_SLOT_SIZE);
  if (text != nullptr) std::memcpy(slot, text, strnlen(text, STRING_STACK_SLOT_SIZE - 1));
}

void StringStack::Pop(char* dest, std::size_t capacity) {
  // Cleared before the test for an empty stack, so popping from one yields an empty text rather
  // than what dest held before.
  if (dest != nullptr && capacity > 0) std::memset(dest, 0, capacity);
  if (top_ < 0) return;
  if (dest != nullptr && capacity > 0) {
    const char* slot = slots_[top_];
    // The last byte of dest stays zero: with a capacity of 5, "abcdefg" arrives as "abcd".
    std::memcpy(dest, slot, std::min(strnlen(slot, STRING_STACK_SLOT_SIZE - 1), capacity - 1));
  }
  // The entry goes even when there was no room to deliver it.
  --top_;
}

// Index 0 is the oldest entry. An index outside the used slots gives an empty text, never null,
// and a returned slot may be overwritten by a later Push.
const char* StringStack::At(std::int32_t index) const {
  return index >= 0 && index <= top_ ? slots_[index] : "";
}

// Push, pop and flush all reach the same stack through here, so entries survive from one script
// run to the next until they are popped or flushed.
StringStack& ScriptTextStack() {
  // Made at the first use and never destroyed, so that it outlives every
  // kernel and script run.
  static StringStack* stack = new StringStack;
  return *stack;
}

std::uint32_t RtStackPush(RuntimeContext& call, TextArg& text, OutNum& top) {
  ScriptTextStack().Push(text.Resolved() ? text.Get() : nullptr);
  // The index of the new top, not a count: the first push onto an empty stack reports 0.
  top.value = ScriptTextStack().GetTop();
  TraceRuntimeCall(1, call.reporter, "%sStackPush('%s','%d')", kCall, text.Get(), top.value);
  return 0;
}

std::uint32_t RtStackPop(RuntimeContext& call, TextArg& dest, NumArg& size, OutNum& top) {
  const std::size_t capacity = dest.RoomFor(size.value);
  // Without room in dest the entry is still removed, only its text is lost. Taking the last entry
  // makes top -1.
  ScriptTextStack().Pop(capacity > 0 ? dest.Data() : nullptr, capacity);
  top.value = ScriptTextStack().GetTop();
  TraceRuntimeCall(1, call.reporter, "%sStackPop('%s','%d')", kCall, dest.Get(), top.value);
  return 0;
}

std::uint32_t RtStackFlush(RuntimeContext& call) {
  ScriptTextStack().Clear();
  TraceRuntimeCall(1, call.reporter, "%sFlush()", kCall);
  return 0;
}

std::uint32_t RtTimeGetStamp(RuntimeContext& call, TextArg& dest, NumArg& size, NumArg& format) {
  const std::string stamp = FormatStamp(CurrentClock().LocalNow(), format.value);
  const std::size_t capacity = dest.RoomFor(size.value);
  // Cleared over the full capacity first, so nothing of an earlier, longer text stays behind the
  // stamp.
  dest.Zero(capacity);
  dest.Assign(stamp, capacity);
  TraceRuntimeCall(1, call.reporter, "%sTimeGetStamp('%s','%d','%d')", kCall, dest.Get(), format.value, size.value);
  return 0;
}

std::uint32_t RtTimeCompare(RuntimeContext& call, TextArg& a, TextArg& b, NumArg& mode, OutNum& result) {
  // Mode 2 gives years, every other mode that gets in here gives days. From 31.12.2023 to 1.1.2024
  // the day branch computes (1 + 365 * 2024) - (365 + 365 * 2023) = 1.
  if (mode.value != 1) {
    ScriptDate from;
    ScriptDate to;
    // The fixed 2 is needed because Parse refuses modes other than 2 and 3, while the script may
    // pass others.
    from.Parse(a.Get(), 2);
    to.Parse(b.Get(), 2);
    if (mode.value == 2) {
      // Whole years from a to b, as for an age.
      std::int32_t years = to.year - from.year;
      // Both dates are put in the same year so that February has the same length in each day
      // number. From 15.6.1990 to 14.6.2024 the years differ by 34, but day 165 lies before day
      // 166, so the result is 33.
      to.year = from.year;
      if (to.DayOfYear() < from.DayOfYear()) --years;
      result.value = years;
    } else {
      // Days, every year counted with 365.
      result.value = (to.DayOfYear() + 365 * to.year) - (from.DayOfYear() + 365 * from.year);
    }
  }
  TraceRuntimeCall(1, call.reporter, "%sTimeCompare('%s','%s','%d','%d')", kCall, a.Get(), b.Get(), mode.value,
                   result.value);
  return 0;
}

std::uint32_t RtParseEntry(RuntimeContext& call, TextArg& text, NumArg& index, TextArg& separator, TextArg& dest,
                           NumArg& size, OutNum& found) {
  // With no room in dest nothing is searched and found stays 0.
  const std::size_t capacity = dest.RoomFor(size.value);
  found.value = 0;
  if (capacity > 0) {
    dest.Assign("", capacity);
    const std::string whole(text.Get(), text.Length());
    // Only the first character separates. With an empty separator the whole text is field 0 and no
    // other index is found.
    const char mark = separator.Get()[0];
    std::size_t begin = 0;
    // Fields count from 0, and a negative index is never reached. In "a;b;c" index 1 skips one
    // separator, starts at position 2 and gives "b"; index 3 runs out of separators and leaves
    // found at 0.
    bool reached = index.value >= 0;
    for (std::int32_t skipped = 0; reached && skipped < index.value; ++skipped) {
      const std::size_t end = mark != '\0' ? whole.find(mark, begin) : std::string::npos;
      if (end == std::string::npos) reached = false;
      else begin = end + 1;
    }
    // A field that would begin at the end of the text is no field.
    if (reached && begin < whole.size()) {
      // An empty field between two separators does count: index 1 of "a;;c" gives an empty text
      // with found = 1, whereas index 1 of "a;" starts at the end and is not found.
      const std::size_t end = mark != '\0' ? whole.find(mark, begin) : std::string::npos;
      dest.Assign(whole.substr(begin, end == std::string::npos ? std::string::npos : end - begin), capacity);
      found.value = 1;
    }
  }
  // The separator is traced as its character code, so a semicolon appears as 59.
  TraceRuntimeCall(1, call.reporter, "%sParseEntry(%s,%d,%d,%s,%d,%d);", kCall, text.Get(), index.value,
                   static_cast<int>(static_cast<signed char>(separator.Get()[0])), dest.Get(), size.value,
                   found.value);
  return 0;
}
