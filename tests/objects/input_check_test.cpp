/*
 * Pins down when a field or combo may be left: date rules, number formats, patterns, script events
 * and the mandatory check. The plain tests pass everything in, today's day number included, so
 * their results depend on no clock. The FieldCheckTest cases run the whole leave check on one
 * shared buffer, which a check may rewrite in place. Events and stop boxes pile up over a test and
 * are compared as one ordered list at its end, so moving a call also changes the expected list.
 */
#include "objects/input_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "check_fixture.h"
#include "foundation/calendar.h"
#include "kernel/bus.h"
#include "objects/mandatory_mark.h"

namespace {

// Builds the same kind of day number that DateRuleMessage takes as today, so a test can choose the
// current day.
std::int32_t DayNumber(int day, int month, int year) {
  CalDate date;
  date.day = day;
  date.month = month;
  date.year = year;
  return CalDayNumber(date);
}

TEST(InputCheckTest, MessagesAreTheSystemsOwnBytes) {
  // \xDF is the single Latin-1 byte for the sharp s, so the test does not depend on the encoding
  // of the source file. The blank after it matters: a hex escape takes in every hex digit that
  // follows. Wrapping the constants in std::string compares characters, not pointers.
  EXPECT_EQ(std::string(MSG_FROM_TODAY), "Das Datum mu\xDF ab heute sein");
  EXPECT_EQ(std::string(MSG_FROM_TOMORROW), "Das Datum mu\xDF ab morgen sein");
  EXPECT_EQ(std::string(MSG_BEFORE_TODAY), "Das Datum mu\xDF vor heute sein");
  EXPECT_EQ(std::string(MSG_UNTIL_TODAY), "Das Datum mu\xDF bis heute sein");
  EXPECT_EQ(std::string(MSG_NOT_A_DATE), "Das Feld darf nur ein Datum enthalten");
  EXPECT_EQ(std::string(MSG_NO_SUCH_DATE), "Das eingegebene Datum existiert nicht");
  EXPECT_EQ(PatternRefusalMessage("PLZ", "[0-9]", "x"),
            "Die Eingabe ist nicht verwendbar\nObject:PLZ , Format:[0-9] Data:x");
  EXPECT_EQ(KillFocusEntry("BETRAG"), "SysOnKillFocus BETRAG");
  EXPECT_EQ(KillFocusEntry(""), "SysOnKillFocus  ");  // two blanks
  EXPECT_EQ(ChangedEntry("KOMBI"), "SysOnChanged KOMBI");
  EXPECT_EQ(ChangedEntry(""), "SysOnChanged ");       // one blank
}

// Each row gives one text under one rule, with today fixed at 15.3.2024. The rows also fix the
// order of the steps: the empty text passes first, then the text must parse, then the day must
// exist, and only then is it compared with today.
TEST(InputCheckTest, DateRulesCompareWithToday) {
  const std::int32_t today = DayNumber(15, 3, 2024);
  struct Case {
    int postval;
    const char* text;
    const char* message;  // null: passes
  };
  // The three refusals are easy to mix up. 32.1.2024 fails the parse and is no date, while
  // 31.4.2024 parses but April has 30 days, so it does not exist. 1900 is no leap year because it
  // divides by 100 but not by 400; 2000 is one. 99999999999 does not fit in a 32-bit int and must
  // still end as a refusal.
  const Case cases[] = {
      {POSTVAL_DATE, "", nullptr},
      {POSTVAL_FROMTOMORROW, "", nullptr},
      {POSTVAL_DATE, "1.2.03", nullptr},
      {POSTVAL_DATE, "1.2.2003.5", MSG_NOT_A_DATE},
      {POSTVAL_DATE, "31.2.2003", MSG_NO_SUCH_DATE},
      {POSTVAL_DATE, "29.02.2023", MSG_NO_SUCH_DATE},  // no leap year
      {POSTVAL_DATE, "29.02.2024", nullptr},
      {POSTVAL_DATE, "29.2.1900", MSG_NO_SUCH_DATE},
      {POSTVAL_DATE, "29.2.2000", nullptr},
      {POSTVAL_DATE, "31.4.2024", MSG_NO_SUCH_DATE},
      {POSTVAL_DATE, "32.1.2024", MSG_NOT_A_DATE},     // the parse allows days 1..31 only
      {POSTVAL_DATE, "0.1.2024", MSG_NOT_A_DATE},
      {POSTVAL_DATE, "1.13.2024", MSG_NOT_A_DATE},
      {POSTVAL_DATE, "1.1.2500", nullptr},
      {POSTVAL_DATE, "1.1.2501", MSG_NOT_A_DATE},
      {POSTVAL_DATE, "1.2", MSG_NOT_A_DATE},
      {POSTVAL_DATE, "1.2.", MSG_NOT_A_DATE},
      {POSTVAL_DATE, "a.b.c", MSG_NOT_A_DATE},
      {POSTVAL_DATE, "-1.1.2024", MSG_NOT_A_DATE},
      {POSTVAL_DATE, "99999999999.1.2024", MSG_NOT_A_DATE},
      {POSTVAL_DATE, " 1. 2. 2003", nullptr},          // the fields are read as atoi reads them
      {POSTVAL_DATE, "1.2.2003abc", nullptr},
      {POSTVAL_FROMTODAY, "15.3.2024", nullptr},
      {POSTVAL_FROMTODAY, "14.03.2024", MSG_FROM_TODAY},
      {POSTVAL_FROMTOMORROW, "15.3.2024", MSG_FROM_TOMORROW},
      {POSTVAL_FROMTOMORROW, "16.3.2024", nullptr},
      {POSTVAL_BEFORETODAY, "15.3.2024", MSG_BEFORE_TODAY},
      {POSTVAL_BEFORETODAY, "14.3.2024", nullptr},
      {POSTVAL_UNTILTODAY, "15.3.2024", nullptr},
      {POSTVAL_UNTILTODAY, "16.3.2024", MSG_UNTIL_TODAY},
      {POSTVAL_UNTILTODAY, "31.2.2003", MSG_NO_SUCH_DATE},  // existence before the rule
      // Two-digit years: 0..9 are 2000..2009, 10..99 are 1910..1999.
      {POSTVAL_FROMTODAY, "1.1.09", MSG_FROM_TODAY},
      {POSTVAL_FROMTODAY, "16.3.24", MSG_FROM_TODAY},       // 1924
      {POSTVAL_BEFORETODAY, "16.3.99", nullptr},            // 1999
      {POSTVAL_DATE, "29.2.0", nullptr},                    // 2000
      {POSTVAL_DATE, "29.2.1", MSG_NO_SUCH_DATE},           // 2001
      {POSTVAL_EVENT, "kein Datum", nullptr},               // no date rule
      {0, "kein Datum", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.postval) + " '" + c.text + "'");
    const char* message = DateRuleMessage(c.postval, c.text, today);
    if (c.message == nullptr) {
      EXPECT_EQ(message, nullptr) << message;
    } else {
      // ASSERT leaves the whole test, so a missing message also skips the rows after it.
      ASSERT_NE(message, nullptr);
      EXPECT_STREQ(message, c.message);
    }
  }
  // A null text passes like the empty one.
  EXPECT_EQ(DateRuleMessage(POSTVAL_DATE, nullptr, today), nullptr);
}

// A format starting with #FPRD or #F rewrites the text as a number, other formats starting with #
// accept it unchanged, and the rest are patterns that must match the whole text. The #F mask works
// for a FIELD only; a COMBOFIELD keeps its text.
TEST(InputCheckTest, FormatsRewriteAcceptOrRefuse) {
  struct Case {
    FieldKind kind;
    const char* format;
    const char* text;
    FormatResult result;
    const char* after;
  };
  const FieldKind F = FieldKind::Field;
  const FieldKind C = FieldKind::ComboField;
  // In 1.234,5 the dot groups thousands and the comma is the decimal sign, so %.2f gives 1234,50.
  // Halves round away from zero: 0,125 becomes 0,13, and -1,005 becomes -1,01 although the nearest
  // double lies just short of it. #FPRD needs exactly one double conversion; with %s, %n, %*f or
  // two conversions printf would read arguments that do not match, so such formats leave the text
  // alone.
  const Case cases[] = {
      {F, "", "beliebig", FormatResult::Accepted, "beliebig"},
      {F, "#FPRD%.2f", "1.234,5", FormatResult::Rewritten, "1234,50"},
      {F, "#FPRD%.2f", "", FormatResult::Rewritten, "0,00"},
      {F, "#FPRD%.2f", "abc", FormatResult::Rewritten, "0,00"},
      {F, "#FPRD%.2f", "0,125", FormatResult::Rewritten, "0,13"},
      {F, "#FPRD%.2f", "-1,005", FormatResult::Rewritten, "-1,01"},
      {F, "#FPRD%8.3lf", "-12,3456", FormatResult::Rewritten, " -12,346"},
      {F, "#FPRD%.2f EUR", "12,5", FormatResult::Rewritten, "12,50 EUR"},
      {F, "#FPRD%.1f %%", "12,25", FormatResult::Rewritten, "12,3 %"},
      {F, "#FPRD%e", "1234,5", FormatResult::Rewritten, "1,234500e+03"},
      {F, "#FPRD%G", "0,5", FormatResult::Rewritten, "0,5"},
      {F, "#FPRD%d", "12,5", FormatResult::Accepted, "12,5"},        // no double conversion
      {F, "#FPRD%s", "12,5", FormatResult::Accepted, "12,5"},
      {F, "#FPRD%n", "12,5", FormatResult::Accepted, "12,5"},
      {F, "#FPRD%.2f%.2f", "12,5", FormatResult::Accepted, "12,5"},
      {F, "#FPRD", "12,5", FormatResult::Accepted, "12,5"},
      {F, "#FPRDEUR", "12,5", FormatResult::Accepted, "12,5"},
      {F, "#FPRD%*f", "12,5", FormatResult::Accepted, "12,5"},
      {C, "#FPRD%.2f", "1,5", FormatResult::Rewritten, "1,50"},
      {F, "#F%10.2f TTZ", "1234,5", FormatResult::Rewritten, "  1.234,50"},
      {F, "#F%8.2f U:EUR", "-12,5", FormatResult::Rewritten, "  -12,50 EUR"},
      {F, "#F", "12,5", FormatResult::Rewritten, "12,5"},
      {C, "#F%10.2f TTZ", "1234,5", FormatResult::Accepted, "1234,5"},
      {F, "#XYZ", "beliebig", FormatResult::Accepted, "beliebig"},
      {F, "#", "beliebig", FormatResult::Accepted, "beliebig"},
      {F, "[0-9][0-9][0-9][0-9][0-9]", "12345", FormatResult::Accepted, "12345"},
      {F, "[0-9][0-9][0-9][0-9][0-9]", "1234", FormatResult::Refused, "1234"},
      {F, "[0-9][0-9][0-9][0-9][0-9]", "", FormatResult::Refused, ""},
      {C, "??", "abc", FormatResult::Refused, "abc"},
      {F, "??", "ab", FormatResult::Accepted, "ab"},
      {F, "%s%n", "%s%n", FormatResult::Accepted, "%s%n"},  // a pattern, never printed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind == F ? "FIELD " : "COMBOFIELD ") + c.format + " '" + c.text +
                 "'");
    // The format works in place, so each row gets its own copy. The text is compared for accepted
    // and refused rows too, which shows that they leave it untouched.
    std::string text = c.text;
    EXPECT_EQ(ApplyFieldFormat(c.kind, c.format, text), c.result);
    EXPECT_EQ(text, c.after);
  }
}

// Widths of 999 and 300 would pass the maximum and are cut to it. A width of 199 still comes out
// whole: 195 blanks and the four characters of 1,00.
TEST(InputCheckTest, RewrittenTextsStopAtTheFieldsMaximum) {
  std::string text = "1";
  EXPECT_EQ(ApplyFieldFormat(FieldKind::Field, "#FPRD%999.2f", text), FormatResult::Rewritten);
  EXPECT_EQ(text.size(), FIELD_TEXT_MAX);
  text = "1";
  EXPECT_EQ(ApplyFieldFormat(FieldKind::Field, "#F%300.2f", text), FormatResult::Rewritten);
  EXPECT_EQ(text.size(), FIELD_TEXT_MAX);
  text = "1";
  EXPECT_EQ(ApplyFieldFormat(FieldKind::Field, "#F%199.2f", text), FormatResult::Rewritten);
  EXPECT_EQ(text, std::string(195, ' ') + "1,00");
}

// Runs the leave checks on the member buffer and replaces the script call with a lambda that
// records the entry and returns a chosen answer.
class FieldCheckTest : public CheckFixture {
 protected:
  // The lambda captures this, so it reads the answer when the event is raised; a test can change
  // it between two calls.
  LeaveCheck Field(const char* name, const char* format, int postval) {
    return CheckFieldOnLeave({.text = text, .capacity = sizeof text, .name = name,
                              .format = format, .postval = postval},
                             [this](const char* entry) {
                               raised.push_back(entry);
                               return answer;
                             });
  }
  // A non-zero onchanged asks for the changed event; 0 leaves it out.
  LeaveCheck Combo(const char* name, const char* format, int postval, int onchanged) {
    return CheckComboOnLeave({.text = text, .capacity = sizeof text, .name = name,
                              .format = format, .postval = postval},
                             onchanged, [this](const char* entry) {
                               raised.push_back(entry);
                               return answer;
                             });
  }
  // The value must fit in the 200 bytes with its terminator, as strcpy does not check the length.
  void SetText(const char* value) { std::strcpy(text, value); }

  char text[200] = "";
  // What the script event returns. RC_VETO refuses the leave of a field; RC_DONE and ID_NONE
  // accept it.
  Word answer = RC_DONE;
  // Holds copies of the entries in the order raised, and nothing clears it within a test.
  std::vector<std::string> raised;
};

TEST_F(FieldCheckTest, DateRulesTakeTodayFromTheClock) {
  SetText("16.3.2024");
  EXPECT_EQ(Field("DATUM", "", POSTVAL_FROMTOMORROW).accepted, 1);
  // One second before midnight it is still the 16th, so only the day counts: the same text now
  // fails "from tomorrow" and passes "from today".
  platform().clock.SetLocal(2024, 3, 16, 23, 59, 59);
  EXPECT_EQ(Field("DATUM", "", POSTVAL_FROMTOMORROW).accepted, 0);
  EXPECT_EQ(Field("DATUM", "", POSTVAL_FROMTODAY).accepted, 1);
  // The comparison must run over the end of the year: 1.1.2025 is the day after 31.12.2024.
  platform().clock.SetLocal(2024, 12, 31);
  SetText("1.1.2025");
  EXPECT_EQ(Field("DATUM", "", POSTVAL_FROMTOMORROW).accepted, 1);
  EXPECT_EQ(Stops(), std::vector<std::string>{MSG_FROM_TOMORROW});
}

TEST_F(FieldCheckTest, EveryRefusalShowsOneStopBoxAndKeepsTheText) {
  SetText("31.2.2003");
  EXPECT_EQ(Field("DATUM", "", POSTVAL_DATE).accepted, 0);
  SetText("1.2.2003.5");
  EXPECT_EQ(Field("DATUM", "", POSTVAL_DATE).accepted, 0);
  SetText("15.3.2024");
  EXPECT_EQ(Field("DATUM", "", POSTVAL_BEFORETODAY).accepted, 0);
  SetText("1234");
  // The pattern wants five digits and the text has four. A refusal leaves the buffer as typed, so
  // the user can correct it.
  const LeaveCheck refused = Field("PLZ", "[0-9][0-9][0-9][0-9][0-9]", 0);
  EXPECT_EQ(refused.accepted, 0);
  EXPECT_FALSE(refused.rewritten);
  EXPECT_STREQ(text, "1234");
  // An empty name and a null one give the same message, with nothing between "Object:" and the
  // blank.
  EXPECT_EQ(Field("", "?????", 0).accepted, 0);
  EXPECT_EQ(Field(nullptr, "?????", 0).accepted, 0);
  EXPECT_EQ(Stops(), (std::vector<std::string>{
                         MSG_NO_SUCH_DATE,
                         MSG_NOT_A_DATE,
                         MSG_BEFORE_TODAY,
                         "Die Eingabe ist nicht verwendbar\nObject:PLZ , Format:[0-9][0-9][0-9][0-9][0-9] Data:1234",
                         "Die Eingabe ist nicht verwendbar\nObject: , Format:????? Data:1234",
                         "Die Eingabe ist nicht verwendbar\nObject: , Format:????? Data:1234",
                     }));
  EXPECT_TRUE(raised.empty());
}

TEST_F(FieldCheckTest, ADateRuleDecidesAloneAndAcceptsTheEmptyText) {
  SetText("");
  EXPECT_EQ(Field("DATUM", "??", POSTVAL_DATE).accepted, 1);  // the format would refuse ""
  SetText("1.2.2003");
  const LeaveCheck check = Field("DATUM", "#FPRD%.2f", POSTVAL_DATE);
  EXPECT_EQ(check.accepted, 1);
  EXPECT_FALSE(check.rewritten);
  EXPECT_STREQ(text, "1.2.2003");
  EXPECT_TRUE(Stops().empty());
}

TEST_F(FieldCheckTest, NumberFormatsRewriteTheFieldsBuffer) {
  SetText("1.234,5");
  LeaveCheck check = Field("BETRAG", "#FPRD%.2f", 0);
  EXPECT_EQ(check.accepted, 1);
  EXPECT_TRUE(check.rewritten);
  EXPECT_STREQ(text, "1234,50");
  SetText("");  // the reset of a field with such a format leaves the formatted 0
  EXPECT_TRUE(Field("BETRAG", "#FPRD%.2f", 0).rewritten);
  EXPECT_STREQ(text, "0,00");
  // With FN in the mask the gap is filled with zeros behind the sign: -1.234,50 has nine
  // characters, so one zero brings it to the width of 10.
  SetText("-1234,5");
  EXPECT_TRUE(Field("BETRAG", "#F%10.2f TTZ FN", 0).rewritten);
  EXPECT_STREQ(text, "-01.234,50");

  // The result 1,500 needs six bytes with its terminator. The buffer has five, so four characters
  // remain, and the cut text still counts as rewritten.
  char small[5] = "1,5";
  const LeaveCheck cut = CheckFieldOnLeave(
      {.text = small, .capacity = sizeof small, .name = "B", .format = "#FPRD%.3f", .postval = 0});
  EXPECT_TRUE(cut.rewritten);
  EXPECT_STREQ(small, "1,50");  // cut to the buffer
  EXPECT_TRUE(Stops().empty());
  EXPECT_EQ(CheckFieldOnLeave({.text = nullptr, .capacity = 10, .format = "??"}).accepted, 1);
}

TEST_F(FieldCheckTest, TheKillFocusEventDecidesWithoutTheFormat) {
  SetText("abc");
  answer = RC_VETO;
  EXPECT_EQ(Field("BETRAG", "??", POSTVAL_EVENT).accepted, 0);
  answer = RC_DONE;
  EXPECT_EQ(Field("", "??", POSTVAL_EVENT).accepted, 1);
  answer = ID_NONE;
  EXPECT_EQ(Field(nullptr, "#FPRD%.2f", POSTVAL_EVENT).accepted, 1);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(raised, (std::vector<std::string>{"SysOnKillFocus BETRAG", "SysOnKillFocus  ",
                                              "SysOnKillFocus  "}));
  EXPECT_TRUE(Stops().empty());  // a veto refuses silently
}

// No lambda is passed here, so the check uses its default way and the event reaches the registered
// handler. Its veto must come back unchanged as the result of the leave check.
TEST_F(FieldCheckTest, TheEventGoesToTheCommandHandlerOverTheBus) {
  RecordingHandler* cmo = RecordScriptEvents(RC_VETO);
  SetText("x");
  EXPECT_EQ(CheckFieldOnLeave({.text = text, .capacity = sizeof text, .name = "BETRAG",
                               .postval = POSTVAL_EVENT})
                .accepted,
            0);
  // This count has to stay ahead of the direct SendScriptEvent call below, which sends an event of
  // its own.
  ASSERT_EQ(cmo->seen.size(), 1u);
  EXPECT_EQ(cmo->seen[0].target, H_CMO());
  EXPECT_EQ(cmo->seen[0].cmd, CM_EXEC_SKRIPT);
  EXPECT_EQ(cmo->seen[0].p1, 0);
  EXPECT_EQ(cmo->seen[0].p3, 0);
  EXPECT_EQ(events, std::vector<std::string>{"SysOnKillFocus BETRAG"});
  EXPECT_EQ(SendScriptEvent("SysOnChanged K"), RC_VETO);
}

TEST_F(FieldCheckTest, AComboAcceptsTheEmptyTextAfterItsChangedEvent) {
  SetText("");
  answer = RC_VETO;  // not used
  EXPECT_EQ(Combo("KOMBI", "??", POSTVAL_FROMTOMORROW, 1).accepted, 1);
  EXPECT_EQ(Combo("", "#FPRD%.2f", 0, 7).accepted, 1);
  EXPECT_STREQ(text, "");  // unlike a FIELD, no 0,00
  EXPECT_EQ(Combo("KOMBI", "??", 0, 0).accepted, 1);
  EXPECT_EQ(raised, (std::vector<std::string>{"SysOnChanged KOMBI", "SysOnChanged "}));
  EXPECT_TRUE(Stops().empty());
}

TEST_F(FieldCheckTest, AComboRunsTheFormatStepAlsoForTheEventValue) {
  SetText("abc");
  EXPECT_EQ(Combo("KOMBI", "??", POSTVAL_EVENT, 0).accepted, 0);
  SetText("14.3.2024");
  EXPECT_EQ(Combo("KOMBI", "", POSTVAL_FROMTODAY, 0).accepted, 0);
  SetText("1234,5");
  const LeaveCheck mask = Combo("KOMBI", "#F%10.2f TTZ", 0, 0);
  EXPECT_EQ(mask.accepted, 1);
  EXPECT_FALSE(mask.rewritten);
  EXPECT_STREQ(text, "1234,5");
  EXPECT_TRUE(Combo("KOMBI", "#FPRD%.2f", 0, 0).rewritten);
  EXPECT_STREQ(text, "1234,50");
  EXPECT_EQ(Stops(), (std::vector<std::string>{
                         "Die Eingabe ist nicht verwendbar\nObject:KOMBI , Format:?? Data:abc",
                         MSG_FROM_TODAY}));
  EXPECT_TRUE(raised.empty());
}

// Any non-zero mustfill, negative ones too, makes a field mandatory, and a null text counts as
// empty. Unfocused frames are 1 for optional, 3 for mandatory and filled, 4 for mandatory and
// empty; with the focus it is 0 in every row.
TEST(MandatoryMarkTest, EmptyMandatoryFieldsFailTheCheckAndShowTheirMark) {
  struct Case {
    int mustfill;
    const char* text;
    int check;
    int frame;  // unfocused
  };
  const Case cases[] = {
      {0, "", 1, 1}, {0, "x", 1, 1}, {1, "", 0, 4}, {1, "x", 1, 3},
      {2, "", 0, 4}, {-1, "x", 1, 3}, {1, nullptr, 0, 4}, {0, nullptr, 1, 1},
  };
  for (const Case& c : cases) {
    // The null text is replaced for the trace because appending a null pointer to a std::string is
    // undefined.
    SCOPED_TRACE(std::to_string(c.mustfill) + " '" + (c.text ? c.text : "null") + "'");
    EXPECT_EQ(CheckMandatory(c.mustfill, c.text), c.check);
    EXPECT_EQ(FieldFrameVariant(false, c.mustfill, c.text), c.frame);
    EXPECT_EQ(FieldFrameVariant(true, c.mustfill, c.text), 0);
  }
  // A repaint is due only when the field turns mandatory or stops being so. From 1 to 2 it stays
  // mandatory and the frame is the same.
  EXPECT_TRUE(MustFillChangeRepaints(0, 1));
  EXPECT_TRUE(MustFillChangeRepaints(2, 0));
  EXPECT_TRUE(MustFillChangeRepaints(-1, 0));
  EXPECT_FALSE(MustFillChangeRepaints(1, 2));
  EXPECT_FALSE(MustFillChangeRepaints(0, 0));
}

}  // namespace
