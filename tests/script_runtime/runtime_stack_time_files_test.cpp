// The text stack, the time stamps, the date comparison, the separated lists
// and the script files.
#include <gtest/gtest.h>

#include <string>

#include "script/runtime/script_files.h"
#include "script/runtime/string_stack.h"
#include "tests/script_runtime/runtime_harness.h"

namespace {

// Parameterized fixture that runs one RuntimeCase per test. A row holds the label, the function
// name, the arguments, the values expected in those arguments after the call and, in some rows,
// the text expected for the call.
class TimeAndListFunctions : public RuntimeTest, public ::testing::WithParamInterface<RuntimeCase> {
 protected:
  // The fixed moment makes the stamps predictable. Day and month differ, so swapping them would
  // show, and the one-digit hour, minute and second show the zero padding. The TimeCompare rows
  // that fall back to today rely on this date too: 17.12.2025 to today must give 365.
  void SetUp() override { platform().clock.SetLocal(2026, 12, 17, 9, 5, 7); }
};

// Each row is a test of its own, so the clock is set anew before it and a failing row does not
// stop the others.
TEST_P(TimeAndListFunctions, GiveTheirResults) { RunCase(GetParam()); }

// Sizes count the terminator: size 9 leaves eight characters, "17.12.20". Two-digit years from 05
// on fall in the 1900s and those below in the 2000s, so 05 to 04 is 1905 to 2004, 99 years. Day
// counts fit 365 per year plus the day within the year: 1.3.2024 is day 61 and 1.3.2025 day 60,
// giving 365 + 60 - 61 = 364. For ParseEntry an empty field between separators is found (1), but
// one that would begin at the end of the text is not (0). The code -28 is the byte 228 read as
// signed.
const RuntimeCase kTimeCases[] = {
    {"Stamp0", "TimeGetStamp", {T("", 40), N(40), N(0)}, {T("17122026_0905")}, "TimeGetStamp('17122026_0905','0','40')"},
    {"Stamp1", "TimeGetStamp", {T("", 40), N(40), N(1)}, {T("17122026_090507")}},
    {"Stamp2", "TimeGetStamp", {T("", 40), N(40), N(2)}, {T("20261217-090507")}},
    {"Stamp3", "TimeGetStamp", {T("", 40), N(40), N(3)}, {T("17.12.2026 09:05:07")}},
    {"Stamp4", "TimeGetStamp", {T("", 40), N(40), N(4)}, {T("17.12.2026")}},
    {"Stamp5", "TimeGetStamp", {T("", 40), N(40), N(5)}, {T("17.12.26")}},
    {"Stamp6", "TimeGetStamp", {T("", 40), N(40), N(6)}, {T("09:05:07")}},
    {"Stamp7", "TimeGetStamp", {T("", 40), N(40), N(7)}, {T("09:05")}},
    {"Stamp8", "TimeGetStamp", {T("", 40), N(40), N(8)}, {T("17.12.26 09:05:07")}},
    {"Stamp9", "TimeGetStamp", {T("", 40), N(40), N(9)}, {T("17.12.26 09:05")}},
    {"StampOtherFormat", "TimeGetStamp", {T("", 40), N(40), N(12)}, {T("17.12.2026 09:05")}},
    {"StampNegativeFormat", "TimeGetStamp", {T("", 40), N(40), N(-1)}, {T("17.12.2026 09:05")}},
    {"StampCutToSize", "TimeGetStamp", {T("", 40), N(9), N(4)}, {T("17.12.20")}},
    {"StampSizeZeroWritesNothing", "TimeGetStamp", {T("keep", 40), N(0), N(4)}, {T("keep")}},
    {"AgeBeforeTheBirthday", "TimeCompare", {T("15.06.1980"), T("14.06.2026"), N(2), Out(0)},
     {Any(), Any(), Any(), Out(45)}, "TimeCompare('15.06.1980','14.06.2026','2','45')"},
    {"AgeOnTheBirthday", "TimeCompare", {T("15.06.1980"), T("15.06.2026"), N(2), Out(0)},
     {Any(), Any(), Any(), Out(46)}},
    {"TwoDigitYearsPivotAtFive", "TimeCompare", {T("1.1.05"), T("1.1.04"), N(2), Out(0)},
     {Any(), Any(), Any(), Out(99)}},
    {"DaysInAYear", "TimeCompare", {T("1.1.2025"), T("1.1.2026"), N(0), Out(0)}, {Any(), Any(), Any(), Out(365)}},
    {"DaysCountNoLeapDay", "TimeCompare", {T("1.1.2024"), T("1.1.2025"), N(0), Out(0)},
     {Any(), Any(), Any(), Out(365)}},
    {"DaysAfterALeapFebruary", "TimeCompare", {T("1.3.2024"), T("1.3.2025"), N(0), Out(0)},
     {Any(), Any(), Any(), Out(364)}},
    {"ModeOneKeepsTheVariable", "TimeCompare", {T("1.1.2024"), T("1.1.2025"), N(1), Out(-3)},
     {Any(), Any(), Any(), Out(-3)}},
    {"ADateWithoutDotsIsToday", "TimeCompare", {T("17.12.2025"), T("heute"), N(0), Out(0)},
     {Any(), Any(), Any(), Out(365)}},
    // Mend: out-of-range months count as today's date instead of reading
    // month lengths outside the year.
    {"AMonthOutOfRangeIsToday", "TimeCompare", {T("17.12.2025"), T("1.13.2026"), N(0), Out(0)},
     {Any(), Any(), Any(), Out(365)}},
    {"AMonthZeroIsToday", "TimeCompare", {T("1.0.2026"), T("17.12.2026"), N(2), Out(9)},
     {Any(), Any(), Any(), Out(0)}},
    {"EntryEmptyField", "ParseEntry", {T("a;b;;c"), N(2), T(";"), T("zz", 10), N(10), Out(9)},
     {Any(), Any(), Any(), T(""), Any(), Out(1)}, "ParseEntry(a;b;;c,2,59,,10,1);"},
    {"EntryLastField", "ParseEntry", {T("a;b;;c"), N(3), T(";"), T("", 10), N(10), Out(9)},
     {Any(), Any(), Any(), T("c"), Any(), Out(1)}},
    {"EntryBeyondTheFields", "ParseEntry", {T("a;b;;c"), N(4), T(";"), T("zz", 10), N(10), Out(9)},
     {Any(), Any(), Any(), T(""), Any(), Out(0)}},
    {"EntryBeginningAtTheEndIsNone", "ParseEntry", {T("a;b;"), N(2), T(";"), T("", 10), N(10), Out(9)},
     {Any(), Any(), Any(), T(""), Any(), Out(0)}},
    {"EntryCutToSize", "ParseEntry", {T("abcdef;g"), N(0), T(";"), T("", 10), N(4), Out(9)},
     {Any(), Any(), Any(), T("abc"), Any(), Out(1)}},
    {"EntryEmptySeparatorIsTheWholeText", "ParseEntry", {T("a;b"), N(0), T(""), T("", 10), N(10), Out(9)},
     {Any(), Any(), Any(), T("a;b"), Any(), Out(1)}},
    {"EntrySizeZeroWritesNothing", "ParseEntry", {T("a;b"), N(0), T(";"), T("zz", 10), N(0), Out(9)},
     {Any(), Any(), Any(), T("zz"), Any(), Out(0)}},
    {"EntryNegativeIndexIsNone", "ParseEntry", {T("a;b"), N(-1), T(";"), T("", 10), N(10), Out(9)},
     {Any(), Any(), Any(), T(""), Any(), Out(0)}},
    {"EntrySeparatorCodeIsSigned", "ParseEntry", {T("aäb"), N(1), T("ä"), T("", 10), N(10), Out(9)},
     {Any(), Any(), Any(), T("b"), Any(), Out(1)}, "ParseEntry(aäb,1,-28,b,10,1);"},
};
// The label becomes part of the test name, so labels must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, TimeAndListFunctions, ::testing::ValuesIn(kTimeCases),
                         [](const auto& info) { return std::string(info.param.label); });

using TextStack = RuntimeTest;

// The steps share one stack and must run in this order. The number handed back is the index of the
// top slot after the call, so it goes 0, 1, 0 and then -1 for empty. Popping an empty stack clears
// the destination and stays at -1. The start value 5 matches none of these results, which proves
// that the variable is written.
TEST_F(TextStack, PushAndPopAreLastInFirstOut) {
  RunCase({"PushA", "StackPush", {T("a"), Out(5)}, {Any(), Out(0)}, "StackPush('a','0')"});
  RunCase({"PushB", "StackPush", {T("b"), Out(5)}, {Any(), Out(1)}});
  RunCase({"PopB", "StackPop", {T("", 10), N(10), Out(5)}, {T("b"), Any(), Out(0)}, "StackPop('b','0')"});
  RunCase({"PopA", "StackPop", {T("", 10), N(10), Out(5)}, {T("a"), Any(), Out(-1)}});
  RunCase({"PopEmpty", "StackPop", {T("zz", 10), N(10), Out(5)}, {T(""), Any(), Out(-1)}});
}

// A slot holds 99 characters, so 150 shrink to 99 at the push. The pop cuts again by its own size:
// 3 leaves "Ha" and the terminator. The slot is released even then, as the top of -1 shows, so the
// rest of the text is lost.
TEST_F(TextStack, SlotsKeep99CharactersAndPopsAreCutToSize) {
  RunCase({"PushLong", "StackPush", {T(std::string(150, 'x')), Out(0)}, {}});
  RunCase({"PopLong", "StackPop", {T("", 200), N(200), Out(0)}, {T(std::string(99, 'x')), Any(), Out(-1)}});
  RunCase({"PushHallo", "StackPush", {T("Hallo"), Out(0)}, {}});
  RunCase({"PopShort", "StackPop", {T("", 10), N(3), Out(0)}, {T("Ha"), Any(), Out(-1)}});
}

TEST_F(TextStack, AFullStackDropsFurtherTextsAndFlushEmptiesIt) {
  // Fills the stack directly, without going through the script call, and counts on it being empty
  // at the start.
  for (int i = 0; i < STRING_STACK_SLOTS; ++i) ScriptTextStack().Push("t");
  EXPECT_EQ(ScriptTextStack().GetTop(), STRING_STACK_SLOTS - 1);
  // A push on a full stack reports the same top index as before, so the number alone does not tell
  // a script that its text was dropped.
  RunCase({"PushOnFull", "StackPush", {T("dropped"), Out(0)}, {Any(), Out(STRING_STACK_SLOTS - 1)}});
  // The last slot must still hold the old text, which rules out that the push overwrote it.
  EXPECT_STREQ(ScriptTextStack().At(STRING_STACK_SLOTS - 1), "t");
  RunCase({"Flush", "StackFlush", {}, {}, "Aufruf einer Laufzeitfunktion: Flush()"});
  EXPECT_EQ(ScriptTextStack().GetTop(), -1);
}

// An unreadable text argument still uses up a slot: the top moves to 0 and the slot holds an empty
// text, so a later pop stays paired with its push.
TEST_F(TextStack, APushOfABadTextLeavesTheSlotEmpty) {
  RunCase({"PushBad", "StackPush", {Bad(), Out(7)}, {Any(), Out(0)}});
  EXPECT_STREQ(ScriptTextStack().At(0), "");
}

// The helpers each build one script call, pushing the arguments in the function's order, and check
// that the stack is balanced and its words are kept. The value a test gets back is read from the
// script variable after the call.
class ScriptFiles : public RuntimeTest {
 protected:
  std::int32_t Open(const std::string& file, const std::string& mode) {
    StackCall call(&reporter);
    call.Text(file);
    call.Text(mode);
    // The start value -5 cannot be mistaken for 0, the result of a refused open.
    const int handle = call.OutNum(-5);
    EXPECT_TRUE(call.Run(provider, "fopen"));
    EXPECT_TRUE(call.balanced && call.wordsKept);
    return call.NumOf(handle);
  }
  std::int32_t Puts(const std::string& text, std::int32_t handle) {
    StackCall call(&reporter);
    call.Text(text);
    call.OutNum(handle);
    const int result = call.OutNum(0);
    EXPECT_TRUE(call.Run(provider, "fputs"));
    EXPECT_TRUE(call.balanced && call.wordsKept);
    // The count comes back twice, as the call's result and in the variable, and both must agree; a
    // failed write gives -1 in both.
    EXPECT_EQ(static_cast<std::int32_t>(call.result), call.NumOf(result));
    return call.NumOf(result);
  }
  // The line read, or "<none>" when done was 0.
  std::string Gets(std::int32_t handle, std::int32_t size = 100) {
    StackCall call(&reporter);
    // The room of 100 matches the default size; a test passing a larger size would need more room
    // here.
    const int dest = call.Text("", 100);
    call.Num(size);
    const int h = call.OutNum(handle);
    // Starts at 7, neither 0 nor 1, so a call that left the variable alone would not pass for a
    // success.
    const int done = call.OutNum(7);
    EXPECT_TRUE(call.Run(provider, "fgets"));
    EXPECT_TRUE(call.balanced && call.wordsKept);
    EXPECT_EQ(call.NumOf(h), handle);
    EXPECT_EQ(static_cast<std::int32_t>(call.result), call.NumOf(done));
    return call.NumOf(done) == 1 ? call.TextOf(dest) : "<none>";
  }
  // Gives no result back; tests tell a failed close from the reporter's messages.
  void Close(std::int32_t handle) {
    StackCall call(&reporter);
    const int h = call.OutNum(handle);
    EXPECT_TRUE(call.Run(provider, "fclose"));
    EXPECT_EQ(call.NumOf(h), handle);  // the variable keeps its number
  }
};

TEST_F(ScriptFiles, WriteThenReadTextLines) {
  const std::int32_t out = Open("fehlt\\liste.txt", "w");
  ASSERT_EQ(out, 0);  // the folder does not exist
  // Writing this file brings the folder into being, which the next open needs. The folder is then
  // named in capitals, so the lookup has to ignore case.
  ASSERT_TRUE(folder().WriteFile("daten/keep", ""));
  const std::int32_t handle = Open("DATEN\\liste.txt", "w");
  ASSERT_NE(handle, 0);
  // The count is that of the script's text, 10 characters, although each of the two line ends
  // takes two bytes in the file.
  EXPECT_EQ(Puts("eins\nzwei\n", handle), 10);
  EXPECT_EQ(Puts("drei", handle), 4);
  Close(handle);
  EXPECT_EQ(folder().ReadFile("daten/liste.txt"), "eins\r\nzwei\r\ndrei");

  const std::int32_t in = Open("daten\\liste.txt", "r");
  ASSERT_NE(in, 0);
  EXPECT_NE(in, handle);  // a closed handle is not given out again
  EXPECT_EQ(Gets(in), "eins\n");
  // Size 3 leaves two characters and the terminator; the next read goes on in the same line with
  // "ei\n".
  EXPECT_EQ(Gets(in, 3), "zw");
  EXPECT_EQ(Gets(in), "ei\n");
  // A last line without a line end still counts as read; only the read after it fails and is
  // reported.
  EXPECT_EQ(Gets(in), "drei");
  EXPECT_EQ(Gets(in), "<none>");
  EXPECT_TRUE(reporter.Saw("Die Zeichenkette konnte nicht aus der Datei gelesen werden: fgets("));
  Close(in);
  EXPECT_EQ(OpenScriptFileCount(), 0u);
}

TEST_F(ScriptFiles, BinaryStreamsKeepTheirBytes) {
  const std::int32_t handle = Open("roh.bin", "wb");
  ASSERT_NE(handle, 0);
  Puts("a\nb\r\n", handle);
  Close(handle);
  // With "b" in the mode nothing is translated in either direction: the lone "\n" gains no "\r",
  // and the existing "\r\n" is read back whole.
  EXPECT_EQ(folder().ReadFile("roh.bin"), "a\nb\r\n");
  const std::int32_t in = Open("roh.bin", "rb");
  EXPECT_EQ(Gets(in), "a\n");
  EXPECT_EQ(Gets(in), "b\r\n");
}

TEST_F(ScriptFiles, PathsOutsideTheProgramFolderAreRefused) {
  // Covers climbing out directly or after a subfolder, absolute paths, a network share, a drive
  // letter, an empty name and a control character.
  for (const char* path : {"..\\aussen.txt", "/etc/passwd", "\\\\server\\share\\x", "C:\\x.txt", "a\\..\\..\\b",
                           "", "daten\\\x01.txt"}) {
    // Cleared for each path, so that a message from an earlier one cannot satisfy the check.
    reporter.Clear();
    EXPECT_EQ(Open(path, "r"), 0) << path;
    EXPECT_EQ(Open(path, "w"), 0) << path;
    EXPECT_TRUE(reporter.Saw("Die Datei konnte nicht geöffnet werden: fopen(")) << path;
  }
  // A refusal must come before the file is created, so nothing may appear beside the program
  // folder.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder().Path()).parent_path() / "aussen.txt"));
}

TEST_F(ScriptFiles, TheSettingsFileIsNotOpenedForWriting) {
  ASSERT_TRUE(folder().WriteFile("quoll.ini", "SCRIPT=1\r\n"));
  for (const char* mode : {"w", "a", "r+", "wb", "a+b"}) {
    // All four spellings lead to the same file, so the check has to work on the resolved name and
    // ignore case.
    for (const char* name : {"quoll.ini", "QUOLL.INI", ".\\quoll.ini", "sub\\..\\quoll.ini"}) {
      EXPECT_EQ(Open(name, mode), 0) << name << " " << mode;
    }
  }
  // The direct call also yields the reason, which proves that the settings rule refused the file
  // and not the mode or the path.
  ScriptFileRefusal why = ScriptFileRefusal::None;
  EXPECT_EQ(OpenScriptFile("Quoll.Ini", "a", &why), 0);
  EXPECT_EQ(why, ScriptFileRefusal::SettingsFile);
  // The content must be untouched, since opening with "w" would already have emptied the file.
  EXPECT_EQ(folder().ReadFile("quoll.ini"), "SCRIPT=1\r\n");
  const std::int32_t reader = Open("quoll.ini", "r");
  EXPECT_NE(reader, 0);
  EXPECT_EQ(Gets(reader), "SCRIPT=1\n");
}

TEST_F(ScriptFiles, OnlyTheCLibrarysPlainModesAreTaken) {
  for (const char* mode : {"", "x", "rw", "r++", "w,ccs=UTF-8", "re", "wx"}) {
    ScriptFileRefusal why = ScriptFileRefusal::None;
    EXPECT_EQ(OpenScriptFile("f.txt", mode, &why), 0) << mode;
    EXPECT_EQ(why, ScriptFileRefusal::Mode) << mode;
  }
  // The order matters: "w" creates the file that "r+b" at the end needs to find.
  for (const char* mode : {"w", "wt", "wb", "w+", "a", "ab+", "r+b"}) {
    const std::int32_t handle = OpenScriptFile("f.txt", mode);
    EXPECT_NE(handle, 0) << mode;
    EXPECT_TRUE(CloseScriptFile(handle));
  }
}

TEST_F(ScriptFiles, HandlesThatNameNoStreamAreRefused) {
  // 0 is what a failed open hands out, so a script that closes without checking ends up here.
  Close(0);
  EXPECT_TRUE(reporter.Saw("Die Datei konnte nicht geschlossen werden: fclose(0);"));
  EXPECT_EQ(Puts("x", 12345), -1);
  EXPECT_TRUE(reporter.Saw("Die Zeichenkette konnte nicht in die Datei geschrieben werden: fputs(x,12345,-1);"));
  EXPECT_EQ(Gets(12345), "<none>");

  const std::int32_t handle = Open("f.txt", "w");
  Close(handle);
  // Without this the message from closing 0 above would satisfy the check for the second close.
  reporter.Clear();
  Close(handle);  // twice
  EXPECT_TRUE(reporter.Saw("Die Datei konnte nicht geschlossen werden"));
  EXPECT_EQ(Puts("x", handle), -1);
  EXPECT_EQ(Open("gibtsnicht.txt", "r"), 0);
}

TEST_F(ScriptFiles, ReadsAreBoundedBySizeAndRoom) {
  ASSERT_TRUE(folder().WriteFile("lang.txt", std::string(500, 'z') + "\n"));
  const std::int32_t handle = Open("lang.txt", "r");
  // Sizes 0 and 1 leave no room for a character beside the terminator, so they count as nothing
  // read.
  EXPECT_EQ(Gets(handle, 0), "<none>");
  EXPECT_EQ(Gets(handle, 1), "<none>");
  EXPECT_EQ(Gets(handle, 50), std::string(49, 'z'));
  // A size beyond the room: the write stops at the segment's limit.
  StackCall call(&reporter);
  // Sets up the segment so that the claimed size of 100000 runs far past both the four-byte text
  // and the segment.
  call.FillSegment();
  call.ReverseStorage();
  call.Text("", 4);
  call.Num(100000);
  call.OutNum(handle);
  call.OutNum(0);
  ASSERT_TRUE(call.Run(provider, "fgets"));
  EXPECT_TRUE(call.balanced);
  // The bytes behind the segment's limit must still be zero, which shows that the read did not
  // write past it.
  EXPECT_EQ(call.SlackBytes(VmSegment::VALUE_MAX), std::string(VmSegment::VALUE_MAX, '\0'));
}

TEST_F(ScriptFiles, StreamsStayOpenAcrossProviders) {
  const std::int32_t handle = Open("bleibt.txt", "w");
  ASSERT_NE(handle, 0);
  // The handle was opened through the fixture's provider and is used through a second one, so open
  // streams must not belong to a single provider.
  RuntimeFunctionProvider other(&kernel());
  StackCall call(&reporter);
  call.Text("weiter");
  call.OutNum(handle);
  call.OutNum(0);
  ASSERT_TRUE(call.Run(other, "fputs"));
  EXPECT_EQ(call.result, 6u);
}

}  // namespace
