// The runtime functions over texts and numbers, each as rows of calls laid
// out on a stack segment as compiled code lays them out.
#include <gtest/gtest.h>

#include <string>

#include "kernel/commands.h"
#include "script/runtime_host.h"
#include "tests/support/probes.h"
#include "tests/script_runtime/runtime_harness.h"

namespace {

// Runs one table row per test: RunCase calls the row's function with its argument words and
// compares the words, and where the row gives one, the trace text. What a row cannot express is
// tested further down with StackCall directly: where a text lies in the segment, which boxes and
// beeps reach the platform, and the ways ProcessExit leaves a run.
class StringFunctions : public RuntimeTest, public ::testing::WithParamInterface<RuntimeCase> {};

TEST_P(StringFunctions, GiveTheirResultsAndKeepTheArgumentWords) { RunCase(GetParam()); }

// Must stay above kStringCases: objects of one source file are initialized in the order they are
// written, and a row builds its expected text from this one. It is a std::string because "ab" +
// kTab needs an operand of that type; two literals cannot be added.
const std::string kTab = "\t";

// Expected words stand at the position of their argument, so Any() fills the places before the one
// that matters. Sizes include the terminating zero. StringSetAt with size 10 therefore keeps nine
// characters: 'uvwxyz' put at 2 into 'Hallo' uses eight, one is left for the tail, and the text is
// 'Hauvwxyzl'; with seven inserted characters no tail is left. Index 7 lies behind the text but
// inside the size and changes nothing, while 9, the place of the zero, is refused. In the same way
// replace with size 6 cuts 'a++b++c' to 'a++b+'.
const RuntimeCase kStringCases[] = {
    {"ReverseTwo", "StringReverse", {T("ab")}, {T("ba")}, "StringReverse('ba')"},
    {"ReverseOneStays", "StringReverse", {T("a")}, {T("a")}},
    {"ReverseEmptyStays", "StringReverse", {T("")}, {T("")}},
    {"ReverseBadTextIsEmpty", "StringReverse", {Bad()}, {}, "StringReverse('')"},
    {"UpperTouchesOnlyLatinLetters", "StringModify", {T("Größe"), N(0)}, {T("GRößE")}, "MkUpper"},
    {"LowerTouchesOnlyLatinLetters", "StringModify", {T("ABC Ü"), N(1)}, {T("abc Ü")}, "MkLower"},
    {"UndefinedModeChangesNothing", "StringModify", {T("Abc"), N(2)}, {T("Abc")}, "-Mode undefined-", 3},
    {"CharSetAtReplaces", "CharSetAt", {T("abc"), N(1), T("xyz")}, {T("axc")}, "CharSetAt('axc',1,'xyz')"},
    {"CharSetAtLengthIsRefused", "CharSetAt", {T("abc"), N(3), T("x")}, {T("abc")},
     "Ungültiger Zeichenketten Index! ==> Aufruf einer Laufzeitfunktion: CharSetAt('abc',3,'x')", 3},
    {"CharSetAtNegativeIsRefused", "CharSetAt", {T("abc"), N(-1), T("x")}, {T("abc")}, "Ungültiger", 3},
    {"CharSetAtEmptyCharacterEndsTheText", "CharSetAt", {T("abc"), N(1), T("")}, {T("a")}},
    {"CharGetAt", "CharGetAt", {T("abc"), N(1), T("zz")}, {Any(), Any(), T("b")}, "CharGetAt('abc',1,'b')"},
    {"CharGetAtBeyondGivesEmpty", "CharGetAt", {T("abc"), N(5), T("zz")}, {Any(), Any(), T("")}},
    {"StringSetAtInserts", "StringSetAt", {T("Hallo", 10), N(10), N(2), T("xy")}, {T("Haxyllo")},
     "StrSetAt('Haxyllo',10,2,'xy')"},
    {"StringSetAtCutsTheTail", "StringSetAt", {T("Hallo", 10), N(10), N(2), T("uvwxyz")}, {T("Hauvwxyzl")},
     "StrSetAt('Hauvwxyzl',10,2,'uvwxyz')", 1},
    {"StringSetAtDropsTheRestWhenTheInsertFillsIt", "StringSetAt", {T("Hallo", 10), N(10), N(2), T("uvwxyz1")},
     {T("Hauvwxyz1")}, "Nicht genug Platz, Zeichenkette abgeschnitten-.", 2},
    {"StringSetAtBehindTheEndKeepsTheText", "StringSetAt", {T("Hallo", 10), N(10), N(7), T("xy")}, {T("Hallo")}},
    {"StringSetAtLastPositionIsRefused", "StringSetAt", {T("Hallo", 10), N(10), N(9), T("xy")}, {T("Hallo")},
     "Ungültiger Zeichenketten Index! ==> Aufruf einer Laufzeitfunktion: StringSetAt('Hallo',10,9,'xy')", 3},
    {"StringSetAtNegativeIsRefused", "StringSetAt", {T("Hallo", 10), N(10), N(-1), T("xy")}, {T("Hallo")}, "", 3},
    {"StringGetAt", "StringGetAt", {T("Formular"), N(4), N(3), T("", 10)}, {Any(), Any(), Any(), T("ula")},
     "StringGetAt('Formular',4,3',ula')"},
    {"StringGetAtShortTail", "StringGetAt", {T("Formular"), N(6), N(5), T("", 10)}, {Any(), Any(), Any(), T("ar")}},
    {"StringGetAtAtTheEndGivesEmpty", "StringGetAt", {T("Formular"), N(8), N(3), T("keep")},
     {Any(), Any(), Any(), T("")}},
    {"StringGetAtNegativeLengthGivesEmpty", "StringGetAt", {T("Formular"), N(0), N(-1), T("keep")},
     {Any(), Any(), Any(), T("")}},
    {"StringGetAtPastTheSegmentCopiesNothing", "StringGetAt", {T("Formular"), N(0), N(100000), T("keep")},
     {Any(), Any(), Any(), T("keep")}, "Zeichenkette in Targetbuffer ist zu kurz", 3},
    {"Strcpy", "strcpy", {T("old", 20), T("neu")}, {T("neu")}, "strcpy('neu','neu')"},
    {"StrcatDecodesEscapes", "strcat", {T("a", 20), T("b\\tc")}, {T("ab" + kTab + "c")}},
    {"StrcatDecodedZeroEndsTheAppendedText", "strcat", {T("x", 20), T("a\\0b")}, {T("xa")}, "strcat('xa','a')"},
    {"StrcatToABadTextWritesNothing", "strcat", {Bad(), T("abc")}, {}},
    {"Strlen", "strlen", {T("Hallo"), Out(-7)}, {Any(), Out(5)}, "strlen('Hallo','5')"},
    {"StrlenOfABadTextIsZero", "strlen", {Bad(), Out(-7)}, {Any(), Out(0)}},
    {"StrcmpLess", "strcmp", {T("a"), T("b"), Out(9)}, {Any(), Any(), Out(-1)}, "strcmp('a','b','-1')"},
    {"StrcmpGreater", "strcmp", {T("b"), T("a"), Out(9)}, {Any(), Any(), Out(1)}},
    {"StrcmpEqual", "strcmp", {T("x"), T("x"), Out(9)}, {Any(), Any(), Out(0)}},
    {"StrcmpComparesUnsignedBytes", "strcmp", {T("ä"), T("a"), Out(9)}, {Any(), Any(), Out(1)}},
    {"StrncmpPrefix", "strncmp", {T("abc"), T("abd"), N(2), Out(9)}, {Any(), Any(), Any(), Out(0)},
     "strncmp('abc','abd','2','0')"},
    {"StrncmpWhole", "strncmp", {T("abc"), T("abd"), N(3), Out(9)}, {Any(), Any(), Any(), Out(-1)}},
    {"StrncmpZeroCount", "strncmp", {T("a"), T("b"), N(0), Out(9)}, {Any(), Any(), Any(), Out(0)}},
    {"StrncmpNegativeCountComparesAll", "strncmp", {T("abc"), T("abd"), N(-1), Out(9)},
     {Any(), Any(), Any(), Out(-1)}},
    {"ReplaceEveryOccurrence", "replace", {T("a-b-c", 20), N(20), T("-"), T("+-")}, {T("a+-b+-c")},
     "replace('a+-b+-c','20','-','+-')"},
    {"ReplaceCutsToSize", "replace", {T("a-b-c", 20), N(6), T("-"), T("++")}, {T("a++b+")}},
    {"ReplaceSizeZeroChangesNothing", "replace", {T("abc"), N(0), T("b"), T("x")}, {T("abc")}},
    {"ReplaceEmptyOldChangesNothing", "replace", {T("abc"), N(10), T(""), T("x")}, {T("abc")}},
    {"Atoi", "atoi", {T("  -12x"), Out(0)}, {Any(), Out(-12)}, "atoi('  -12x','-12')"},
    {"AtoiWithoutDigits", "atoi", {T("abc"), Out(5)}, {Any(), Out(0)}},
    {"Atof", "atof", {T("2.5e2"), OutD(0)}, {Any(), OutD(250.0)}, "atof('2.5e2','250.000000')"},
    {"Itoa", "itoa", {N(-5), T("", 12)}, {Any(), T("-5")}, "itoa('-5','-5')"},
    {"Ftoa", "ftoa", {T("", 20), N(20), T("%.2f EUR"), D(3.14159)}, {T("3.14 EUR")},
     "ftoa('3.14 EUR','20','%.2f EUR','3.141590')"},
    {"FtoaPercentSignsAndWidth", "ftoa", {T("", 20), N(20), T("100%% %5.1f"), D(3.14159)}, {T("100%   3.1")}},
    {"FtoaCutsToSize", "ftoa", {T("", 20), N(5), T("%.2f EUR"), D(3.14159)}, {T("3.14")}},
    {"FtoaStringConversionIsRefused", "ftoa", {T("keep", 20), N(20), T("%s"), D(1.0)}, {T("keep")},
     "Ein, oder mehrere FEHLERHAFTE Aufrufparameter Laufzeitfunktion: ftoa('keep','20','%s','1.000000')", 3},
    {"FtoaSizeZeroIsRefused", "ftoa", {T("keep", 20), N(0), T("%f"), D(1.0)}, {T("keep")}, "FEHLERHAFTE", 3},
    {"FtoaTwoConversionsAreRefused", "ftoa", {T("keep", 20), N(20), T("%f %f"), D(1.0)}, {T("keep")}, "", 3},
    {"FtoaStarWidthIsRefused", "ftoa", {T("keep", 20), N(20), T("%*f"), D(1.0)}, {T("keep")}, "", 3},
    {"FtoaWriteCountIsRefused", "ftoa", {T("keep", 20), N(20), T("%n%f"), D(1.0)}, {T("keep")}, "", 3},
    {"FtoaHugeWidthIsRefused", "ftoa", {T("keep", 20), N(20), T("%99999f"), D(1.0)}, {T("keep")}, "", 3},
    {"FtoaWithoutConversionIsRefused", "ftoa", {T("keep", 20), N(20), T("EUR"), D(1.0)}, {T("keep")}, "", 3},
    {"Gcvt", "_gcvt", {D(3.14159), N(3), T("", 20)}, {Any(), Any(), T("3.14")}, "_gcvt('3.141590','3','3.14')", 1, 1},
    {"GcvtExponent", "_gcvt", {D(1e20), N(3), T("", 20)}, {Any(), Any(), T("1e+20")}, "", 1, 1},
    {"GcvtWithoutDestinationAnswersZero", "_gcvt", {D(1.5), N(3), Bad()}, {}, "", 1, 0},
    {"Pow", "pow", {D(2), D(10), OutD(0)}, {Any(), Any(), OutD(1024)}, "pow('2.000000','10.000000','1024.000000')"},
    {"FormatAmount", "FormatAmount", {T("1234,5", 20), T("%10.2f TTZ")}, {T("  1.234,50")},
     "LVBFormatierung('  1.234,50','%10.2f TTZ')"},
    {"FormatAmountEmptyMaskKeepsTheText", "FormatAmount", {T("12,5", 20), T("")}, {T("12,5")}},
    {"BeepIsTraced", "Beep", {N(440), N(100)}, {}, "Beep('440','100')"},
    {"ProcessExitOtherCodesDoNothing", "ProcessExit", {N(0)}, {}, "ProcessExit('0')"},
};
// The label becomes the last part of the test's name, so it must be unique in the table and
// consist of letters and digits; gtest refuses duplicate names and names with blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Rows, StringFunctions, ::testing::ValuesIn(kStringCases),
                         [](const auto& info) { return std::string(info.param.label); });

using StringFunctionWrites = RuntimeTest;

// 'Ha' and 'xyz' make five characters, which with the zero fill the size of 6 exactly, so 'llo' is
// dropped and the shortage is reported. The uncut 'Haxyzllo' would take 9 bytes and run 3 bytes
// past the slot into the insert's cell, although the segment itself could hold it.
TEST_F(StringFunctionWrites, SizeBoundsTheWriteEvenWhenTheSegmentHasRoom) {
  // The text's slot holds 6 bytes; the insert's cell follows it. Cut to the
  // size, the new text ends inside its slot and the cell stays.
  StackCall call(&reporter);
  const int text = call.Text("Hallo", 6);
  call.Num(6);
  call.Num(2);
  const int insert = call.Text("xyz");
  // The texts are read back after this call, so a name that is not found must end the test here.
  ASSERT_TRUE(call.Run(provider, "StringSetAt"));
  EXPECT_EQ(call.TextOf(text), "Haxyz");
  EXPECT_EQ(call.TextOf(insert), "xyz");
  EXPECT_TRUE(reporter.Saw("Nicht genug Platz"));
}

// Neither function takes a size, so the segment's limit is what has to stop the write. The segment
// is filled first, which leaves no spare room in which too long a copy could go unnoticed.
TEST_F(StringFunctionWrites, TextsWithoutSizeStopAtTheEndOfTheSegment) {
  // The destination lies last, right below the argument words: its room
  // runs to the segment's limit behind them and the result.
  for (const char* function : {"strcpy", "strcat"}) {
    StackCall ordered(&reporter);
    ordered.FillSegment();
    // Needed because the destination is the first argument and yet has to lie behind the source.
    // It is called before the first text is stored.
    ordered.ReverseStorage();
    const int destination = ordered.Text("", 4);
    // Far longer than the destination's 4 byte slot, so the copy has to be stopped by the limit
    // and not by the end of the source.
    ordered.Text(std::string(300, 'q'));
    ASSERT_TRUE(ordered.Run(provider, function)) << function;
    EXPECT_TRUE(ordered.balanced) << function;
    EXPECT_TRUE(ordered.wordsKept) << function;
    // Looks at the bytes behind the segment, which must still be zero. The expected value is built
    // with a length because a literal would end at its first zero and compare as an empty text.
    EXPECT_EQ(ordered.SlackBytes(VmSegment::VALUE_MAX), std::string(VmSegment::VALUE_MAX, '\0')) << function;
    // Just the slot's own four bytes are compared. The room behind them is shared with the
    // argument words, which wordsKept requires to be intact after the call, so the rest of the
    // copied text cannot be relied on.
    EXPECT_EQ(ordered.TextOf(destination).substr(0, 4), "qqqq") << function;
  }
}

// The same limit for a function that makes its text from a number. One third has no short decimal
// form, so asking for 100 digits gives a text much longer than the 1 byte slot of the destination.
TEST_F(StringFunctionWrites, GcvtStopsAtTheEndOfTheSegment) {
  StackCall gcvt(&reporter);
  gcvt.FillSegment();
  gcvt.ReverseStorage();
  gcvt.Dbl(1.0 / 3.0);
  gcvt.Num(100);
  gcvt.Text("", 1);
  ASSERT_TRUE(gcvt.Run(provider, "_gcvt"));
  EXPECT_TRUE(gcvt.balanced);
  EXPECT_EQ(gcvt.SlackBytes(VmSegment::VALUE_MAX), std::string(VmSegment::VALUE_MAX, '\0'));
}

using MessageFunctions = RuntimeTest;

// The out variable starts at 0 and must come back as the answer. MB_YESNO is 4 and IDNO is 7,
// which is why the trace line ends in '4','7'.
TEST_F(MessageFunctions, MessageBoxBeepsShowsTheStyleAndDeliversTheAnswer) {
  // Must come before the call, since the box takes its answer from the queue while the function
  // runs.
  platform().ui.QueueAnswer(IDNO);
  RunCase({"MessageBox", "MessageBox", {T("Weiter?"), T("Frage"), N(MB_YESNO), Out(0)},
           {Any(), Any(), Any(), Out(IDNO)}, "MessageBox('Weiter?','Frage','4','7')"});
  const auto calls = platform().ui.Calls();
  // Guards the access to calls[0]: the beep and the box make at least two calls. The beep has to
  // come first, so its place in the list is checked and not just its presence.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, UiCall::Kind::Beep);
  EXPECT_EQ(calls[0].a, 440);
  EXPECT_EQ(calls[0].b, 100);
  const auto boxes = platform().ui.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Weiter?");
  EXPECT_EQ(boxes[0].caption, "Frage");
  EXPECT_EQ(boxes[0].style, MB_YESNO);
}

// The second argument is the asserted value: 1 gives a trace line and no box, 0 gives both. Since
// the first call leaves no box, the single box counted at the end belongs to the second one.
TEST_F(MessageFunctions, MessageAssertShowsTheTextOnlyForZero) {
  RunCase({"AssertHolds", "MessageAssert", {T("Alles gut"), N(1)}, {}, "Alles gut: 1"});
  EXPECT_EQ(platform().ui.MessageBoxes().size(), 0u);
  callback.logFlag = 0;  // shown whatever the log flag says
  // The text carries conversion signs on purpose. It has to reach the trace and the box letter for
  // letter; used as a format it would make the function read arguments that do not exist.
  RunCase({"AssertFails", "MessageAssert", {T("Fehler %s %n"), N(0)}, {}, "MessageAssert('Fehler %s %n''0')"});
  const auto boxes = platform().ui.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Fehler %s %n");
  EXPECT_EQ(boxes[0].caption, "Skript");
  EXPECT_EQ(boxes[0].style, MB_OK | MB_SETFOREGROUND);
}

// Code 2 leaves the function by throwing an int, so Run does not return and its checks of the
// stack do not apply. The test looks at the segment itself instead.
TEST_F(MessageFunctions, ProcessExitTwoEndsTheRunWithItsArgumentPutBack) {
  StackCall call(&reporter);
  call.Num(2);
  try {
    call.Run(provider, "ProcessExit");
    // Reached when Run returns normally, which would otherwise let the test go on as if the run
    // had been ended.
    ADD_FAILURE() << "no exception";
  } catch (int code) {
    EXPECT_EQ(code, SCRIPT_EXIT_REGULAR);
  }
  std::int32_t code = 0;
  // Reads the word right below the stack pointer. It is the argument 2, which shows that it was
  // put back before the throw and that no result was pushed on top of it.
  call.image.StackSegment()->GetAt(&code, 4, call.image.StackSegment()->GetSP() - 4);
  EXPECT_EQ(code, 2);
}

// Code 1 ends the process, so the call has to run in a child process, where gtest checks the exit
// code and what was written to stderr. The threadsafe style starts the test program anew for the
// child, which therefore installs the handler itself before it gets to the call.
TEST_F(MessageFunctions, ProcessExitOneTellsTheHandlersAndEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto handler = std::make_unique<RecordingHandler>();
  handler->reply = [](const SeenCommand& seen) {
    // Written to stderr because that is the text EXPECT_EXIT searches. A flag or a recorded
    // command would be lost with the child's memory.
    if (seen.cmd == CM_DESTRUCT) std::fprintf(stderr, "handlers destructed\n");
    return RC_DONE;
  };
  // The handler is moved away here, so its reply has to be set before.
  kernel().InstallHandler(SLOT_TMO, std::move(handler));
  EXPECT_EXIT(
      {
        StackCall call(&reporter);
        call.Num(1);
        call.Run(provider, "ProcessExit");
      },
      ::testing::ExitedWithCode(0), "handlers destructed");
}

}  // namespace
