#pragma once
// The check of an input field's whole text when the field is left or its data
// is set: the date rules (the field's postval), the script event
// "SysOnKillFocus", and the format (a printf format after "#FPRD", a number
// mask after "#F", or a pattern). FIELD and COMBOFIELD share it; their
// differences are the two entry points at the end.
//
// The pieces are pure functions over Windows-1252 texts (the date rules take
// today's day number, the format step rewrites a std::string); the entry
// points add what the fields do around them: the message box (Panic kind 0,
// the stop icon), the script event through the bus, and the rewrite of the
// field's own text buffer.
//
//   // FIELD, on Tab / Enter / Up / Down, in the set-data steps, and for the
//   // runtime's object evaluation:
//   const LeaveCheck check = CheckFieldOnLeave(
//       {.text = text, .capacity = sizeof text, .name = name, .format = format,
//        .postval = postval});
//   if (check.rewritten) Repaint();
//   return check.accepted;
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/words.h"

// Checks on leaving (postval). 1 to 5 are the date rules.
inline constexpr int POSTVAL_DATE = 1;          // any existing date
inline constexpr int POSTVAL_FROMTODAY = 2;     // today or later
inline constexpr int POSTVAL_FROMTOMORROW = 3;  // tomorrow or later
inline constexpr int POSTVAL_BEFORETODAY = 4;   // before today
inline constexpr int POSTVAL_UNTILTODAY = 5;    // today or earlier
inline constexpr int POSTVAL_EVENT = 6;         // FIELD: the script entry "SysOnKillFocus" decides

// A field's text holds at most 199 characters; a rewritten text is cut there.
inline constexpr std::size_t FIELD_TEXT_MAX = 199;

// The messages, byte for byte.
inline constexpr const char* MSG_NOT_A_DATE = "Das Feld darf nur ein Datum enthalten";
inline constexpr const char* MSG_NO_SUCH_DATE = "Das eingegebene Datum existiert nicht";
inline constexpr const char* MSG_FROM_TODAY = "Das Datum muß ab heute sein";
inline constexpr const char* MSG_FROM_TOMORROW = "Das Datum muß ab morgen sein";
inline constexpr const char* MSG_BEFORE_TODAY = "Das Datum muß vor heute sein";
inline constexpr const char* MSG_UNTIL_TODAY = "Das Datum muß bis heute sein";

// ---- date rules -------------------------------------------------------------

// 1 for the postvals 1 to 5.
int IsDateRule(int postval);

// Today's day number (CalDayNumber of CalNow: the clock service's local date).
std::int32_t TodayDayNumber();

// The message of a failed date rule, null when the text passes. An empty text
// passes; otherwise the text must read as day.month.year with exactly two dots
// (CalParse mode 2: two-digit years 10..99 are 19xx, 0..9 are 200x; atoi
// fields), be a real date (CalIsValid: 29.02. only in leap years) and keep the
// rule against today. A postval that is no date rule passes.
const char* DateRuleMessage(int postval, const char* text, std::int32_t today);

// ---- formats ----------------------------------------------------------------

enum class FieldKind { Field, ComboField };

enum class FormatResult {
  Accepted,   // the text passes as it is
  Rewritten,  // the text was rewritten ("#FPRD", "#F"); always accepted
  Refused,    // the text does not match the pattern
};

// The format step over the text (which it may rewrite, cut to FIELD_TEXT_MAX):
//   empty format                accepted;
//   "#FPRD" and a printf format the text read as a German decimal number
//                               (points dropped, ',' the decimal point; no
//                               number reads 0) printed with that format, '.'
//                               turned into ','; the format must hold exactly
//                               one conversion of a double (flags, width,
//                               precision, optional 'l', one of f e E g G; any
//                               other '%' as "%%"), else the text stays;
//   "#F" and a mask             FIELD: FormatNumber with the mask
//                               (objects/number_format.h); COMBOFIELD: accepted
//                               unchanged;
//   "#" and anything else       accepted;
//   any other text              a WildcardMatch pattern: a match is accepted,
//                               else refused.
FormatResult ApplyFieldFormat(FieldKind kind, std::string_view format, std::string& text);

// "Die Eingabe ist nicht verwendbar\nObject:<name> , Format:<format> Data:<text>".
std::string PatternRefusalMessage(std::string_view name, std::string_view format,
                                  std::string_view text);

// ---- script events ----------------------------------------------------------

// "SysOnKillFocus <name>"; "SysOnKillFocus  " (two blanks) without a name.
std::string KillFocusEntry(std::string_view name);
// "SysOnChanged <name>"; "SysOnChanged " (one blank) without a name.
std::string ChangedEntry(std::string_view name);

// Raises a script event with the entry text and answers the answer; RC_VETO
// refuses the text of a FIELD with postval 6.
using ScriptEventRaiser = std::function<Word(const char* entryText)>;

// The bus form: CM_EXEC_SKRIPT sent from H_CMO to H_CMO with p1 0, p2 the
// entry text, p3 0 (a kernel must exist).
Word SendScriptEvent(const char* entryText);

// ---- the checks of the two kinds ----------------------------------------------

// The field's part in a check. text is the field's own buffer of capacity
// bytes, rewritten in place (cut to capacity - 1 and FIELD_TEXT_MAX); name
// and format may be null (read as empty).
struct InputCheckField {
  char* text = nullptr;
  std::size_t capacity = 0;
  const char* name = nullptr;
  const char* format = nullptr;
  int postval = 0;
};

struct LeaveCheck {
  int accepted = 1;        // 1 accept (the focus may go) / 0 refuse
  bool rewritten = false;  // the text was rewritten: the field repaints
};

// FIELD's check (FieldObjectC::ValidateOnLeave): postval 1 to 5 the date
// rules alone; 6 the event KillFocusEntry(name), refused only by RC_VETO
// (silently); otherwise the format step. Every other refusal shows its
// message with Panic kind 0. The format is not looked at for postval 1 to 6.
// A null text or capacity 0 is accepted without a look.
LeaveCheck CheckFieldOnLeave(const InputCheckField& field,
                             const ScriptEventRaiser& raise = SendScriptEvent);

// COMBOFIELD's check (ComboFieldObjectC::Validate): with onchanged non-zero
// the event ChangedEntry(name) first (its answer is not used); an empty text
// is accepted; postval 1 to 5 the date rules; otherwise (6 too) the format
// step of a COMBOFIELD.
LeaveCheck CheckComboOnLeave(const InputCheckField& field, int onchanged,
                             const ScriptEventRaiser& raise = SendScriptEvent);
