/*
 * Decides whether the text of an input field is acceptable when the field is left, and rewrites it
 * where a number format asks for that. The two entry points at the end pick one route by postval:
 * date rules, script event (plain field only) or format step. The functions that judge a text only
 * return a message or a result; CheckDate and CheckFormat turn that into a message box and an
 * accept or refuse answer. Only CheckFormat writes to the caller's buffer.
 */
#include "objects/input_check.h"

#include <algorithm>
#include <cstring>

#include "foundation/calendar.h"
#include "foundation/error_report.h"
#include "foundation/text_helpers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/text_helpers.h"
#include "objects/number_format.h"
#include "objects/number_print.h"

namespace {

const char* OrEmpty(const char* text) { return text == nullptr ? "" : text; }

void CutToFieldMax(std::string& text) {
  if (text.size() > FIELD_TEXT_MAX) text.resize(FIELD_TEXT_MAX);
}

// "#FPRD": the text read as a German decimal number and printed with the
// printf format; false when the format is not exactly one conversion of a
// double (the text stays).
bool RewriteWithPrintf(std::string_view printfFormat, std::string& text) {
  const NumberFormat parsed = ParseNumberFormat(printfFormat, NUMBER_FLOATING);
  if (!parsed.usable || !parsed.hasConversion) return false;
  char work[FIELD_TEXT_MAX + 1];
  StrCopyBounded(work, text.c_str(), sizeof work);
  // Converts in place, hence the copy in work. With the format "%.2f", "1.234,5" becomes "1234.5"
  // here, prints as "1234.50" and ends as "1234,50".
  DecimalCommaToPoint(work);
  std::string printed;
  PrintNumber(printed, printfFormat, ReadCNumber(work), NUMBER_FLOATING);
  CutToFieldMax(printed);
  // Replaces every point in the result, including any that came from literal text in the format.
  std::replace(printed.begin(), printed.end(), '.', ',');
  text = std::move(printed);
  return true;
}

void Show(const char* message) { Panic(message, PANIC_STOP); }

// The date rules with their message box; 1 accept / 0 refuse.
int CheckDate(int postval, const char* text) {
  // Today is read anew for each check, so a form left open past midnight is judged by the new day.
  const char* message = DateRuleMessage(postval, text, TodayDayNumber());
  if (message == nullptr) return 1;
  Show(message);
  return 0;
}

// The format step over the field's buffer, with its message box.
LeaveCheck CheckFormat(FieldKind kind, const InputCheckField& field) {
  // strnlen keeps the read inside the buffer even when no terminating zero is found. The work is
  // done on a copy, so a refused text stays in the field as typed.
  std::string text(field.text, strnlen(field.text, field.capacity));
  const std::string_view format = OrEmpty(field.format);
  switch (ApplyFieldFormat(kind, format, text)) {
    case FormatResult::Accepted:
      return {};
    case FormatResult::Rewritten:
      StrCopyBounded(field.text, text.c_str(), field.capacity);
      return {.accepted = 1, .rewritten = true};
    case FormatResult::Refused:
      break;
  }
  Show(PatternRefusalMessage(OrEmpty(field.name), format, text).c_str());
  return {.accepted = 0};
}

}  // namespace

// Relies on the date rules having consecutive values; POSTVAL_EVENT lies just outside the range.
int IsDateRule(int postval) { return postval >= POSTVAL_DATE && postval <= POSTVAL_UNTILTODAY; }

std::int32_t TodayDayNumber() {
  CalDate today;
  CalNow(today);
  return CalDayNumber(today);
}

const char* DateRuleMessage(int postval, const char* text, std::int32_t today) {
  if (!IsDateRule(postval) || text == nullptr || text[0] == '\0') return nullptr;
  CalDate date;
  if (!CalParse(date, text, 2)) return MSG_NOT_A_DATE;
  // A text can have the form of a date and still fail here: "31.02.2024" parses but names no
  // existing day. The comparisons below therefore deal only with real dates.
  if (!CalIsValid(date)) return MSG_NO_SUCH_DATE;
  const std::int32_t entered = CalDayNumber(date);
  // With today as day 1000, an entered day 1000 passes FROMTODAY and UNTILTODAY but fails
  // FROMTOMORROW and BEFORETODAY; day 1001 passes FROMTOMORROW.
  switch (postval) {
    case POSTVAL_FROMTODAY: return entered >= today ? nullptr : MSG_FROM_TODAY;
    case POSTVAL_FROMTOMORROW: return entered >= today + 1 ? nullptr : MSG_FROM_TOMORROW;
    case POSTVAL_BEFORETODAY: return entered < today ? nullptr : MSG_BEFORE_TODAY;
    case POSTVAL_UNTILTODAY: return entered <= today ? nullptr : MSG_UNTIL_TODAY;
    default: return nullptr;  // POSTVAL_DATE: any existing date
  }
}

FormatResult ApplyFieldFormat(FieldKind kind, std::string_view format, std::string& text) {
  if (format.empty()) return FormatResult::Accepted;
  // Must be tested before "#F", which is a prefix of it; otherwise "PRD" and the printf format
  // would be taken as a number mask.
  if (format.starts_with("#FPRD")) {
    return RewriteWithPrintf(format.substr(5), text) ? FormatResult::Rewritten
                                                     : FormatResult::Accepted;
  }
  if (format.starts_with("#F")) {
    if (kind == FieldKind::ComboField) return FormatResult::Accepted;
    text = FormatNumberText(text, format.substr(2));
    CutToFieldMax(text);
    // Reported even when the mask yields the same text, so callers may repaint without a visible
    // change.
    return FormatResult::Rewritten;
  }
  if (format.starts_with('#')) return FormatResult::Accepted;
  // A string_view need not end in a zero, and the matcher takes C strings, so the pattern is
  // copied.
  const std::string pattern(format);
  return WildcardMatch(pattern.c_str(), text.c_str()) ? FormatResult::Accepted
                                                      : FormatResult::Refused;
}

std::string PatternRefusalMessage(std::string_view name, std::string_view format,
                                  std::string_view text) {
  std::string message = "Die Eingabe ist nicht verwendbar\nObject:";
  message += name;
  message += " , Format:";
  message += format;
  message += " Data:";
  message += text;
  return message;
}

std::string KillFocusEntry(std::string_view name) {
  return name.empty() ? std::string("SysOnKillFocus  ") : "SysOnKillFocus " + std::string(name);
}

std::string ChangedEntry(std::string_view name) { return "SysOnChanged " + std::string(name); }

Word SendScriptEvent(const char* entryText) {
  // The text travels as a bare address in p2, so it has to stay alive until the answer is back.
  return SendCommand(H_CMO(), H_CMO(), CM_EXEC_SKRIPT, 0, reinterpret_cast<Word>(entryText), 0);
}

LeaveCheck CheckFieldOnLeave(const InputCheckField& field, const ScriptEventRaiser& raise) {
  if (field.text == nullptr || field.capacity == 0) return {};
  if (IsDateRule(field.postval)) return {.accepted = CheckDate(field.postval, field.text)};
  if (field.postval == POSTVAL_EVENT) {
    const std::string entry = KillFocusEntry(OrEmpty(field.name));
    // Calling an empty std::function would throw, so without a raiser RC_DONE is used as the
    // answer.
    const Word answer = raise ? raise(entry.c_str()) : RC_DONE;
    return {.accepted = answer == RC_VETO ? 0 : 1};
  }
  // An empty text gets no exemption here: a pattern can refuse it, and "#FPRD%.2f" turns it into
  // "0,00".
  return CheckFormat(FieldKind::Field, field);
}

LeaveCheck CheckComboOnLeave(const InputCheckField& field, int onchanged,
                             const ScriptEventRaiser& raise) {
  // Raised before the text is looked at, so it goes out for an empty text too, and a change the
  // script makes to the buffer is what gets checked.
  if (onchanged != 0 && raise) raise(ChangedEntry(OrEmpty(field.name)).c_str());
  // Unlike the plain field, an empty text leaves here and never meets the pattern or number
  // format.
  if (field.text == nullptr || field.capacity == 0 || field.text[0] == '\0') return {};
  if (IsDateRule(field.postval)) return {.accepted = CheckDate(field.postval, field.text)};
  return CheckFormat(FieldKind::ComboField, field);
}
