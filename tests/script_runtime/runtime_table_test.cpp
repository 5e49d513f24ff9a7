// The table of the 72 runtime functions and the calling convention every one
// of them keeps, provided or not, with good, bad and missing arguments.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "script/runtime/runtime_provider.h"
#include "tests/script_runtime/runtime_harness.h"

namespace {

using RuntimeTable = RuntimeTest;

// A name must match in full: other case, a trailing blank, the empty text and a null pointer all
// answer false, the last without being read.
TEST_F(RuntimeTable, NamesAreExactAndCaseSensitive) {
  EXPECT_TRUE(provider.IsRuntimeFunction("pow"));
  EXPECT_TRUE(provider.IsRuntimeFunction("ObjectSetData"));
  EXPECT_TRUE(provider.IsRuntimeFunction("RegExpReformat"));
  EXPECT_FALSE(provider.IsRuntimeFunction("objectsetdata"));
  EXPECT_FALSE(provider.IsRuntimeFunction("ODBCReplace"));
  EXPECT_FALSE(provider.IsRuntimeFunction("pow "));
  EXPECT_FALSE(provider.IsRuntimeFunction(""));
  EXPECT_FALSE(provider.IsRuntimeFunction(nullptr));

  std::set<std::string> names;
  for (const RuntimeFunctionRow& row : RUNTIME_FUNCTIONS) names.insert(row.name);
  EXPECT_EQ(names.size(), RUNTIME_FUNCTION_COUNT);  // no name twice
  // Pins the order of the table at three places; 71 is the last index of 72 rows. Inserting or
  // moving a row in front of them breaks these checks.
  EXPECT_STREQ(RUNTIME_FUNCTIONS[0].name, "ObjectSetData");
  EXPECT_STREQ(RUNTIME_FUNCTIONS[44].name, "pow");
  EXPECT_STREQ(RUNTIME_FUNCTIONS[71].name, "RegExpReformat");
}

// The one pushed number takes 4 bytes, so the stack pointer stays at 4. A known function would
// have left it at 8, with its result on top.
TEST_F(RuntimeTable, AnUnknownNamePushesNothingAndAnswersFalse) {
  StackCall call(&reporter);
  call.Num(5);
  EXPECT_FALSE(call.Run(provider, "NoSuchFunction"));
  EXPECT_EQ(call.image.StackSegment()->GetSP(), 4u);
  EXPECT_TRUE(reporter.lines.empty());
}

TEST_F(RuntimeTable, SignaturesOfTheProvidedFunctions) {
  // The bound signatures are derived from the functions' parameters.
  const std::pair<const char*, const char*> expected[] = {
      {"CharGetAt", "TNT"}, {"StringSetAt", "TNNT"}, {"MessageBox", "TTNn"}, {"pow", "DDd"},
      {"ftoa", "TNTD"},     {"_gcvt", "DNT"},        {"atof", "Td"},        {"StackFlush", ""},
      {"TimeCompare", "TTNn"}, {"ParseEntry", "TNTTNn"}, {"fgets", "TNnn"}, {"fclose", "n"}};
  for (const auto& [name, signature] : expected) {
    // Ends the test when the name is missing, because the row is dereferenced in the next lines.
    const RuntimeFunctionRow* row = FindRuntimeFunction(name);
    ASSERT_NE(row, nullptr) << name;
    EXPECT_STREQ(row->signature, signature) << name;
    EXPECT_NE(row->function, nullptr) << name;
  }
}

// Every row, called with arguments laid out by its signature, keeps the
// convention: the stack pointer 4 above, the argument words unchanged, no
// word taken that was not its own.
class EveryRuntimeFunction : public RuntimeTest, public ::testing::WithParamInterface<std::size_t> {
 protected:
  const RuntimeFunctionRow& Row() const { return RUNTIME_FUNCTIONS[GetParam()]; }
  // The ASSERT leaves just this helper and not the test that called it, so nothing that depends on
  // the call may follow Check in a test.
  void Check(StackCall& call) {
    ASSERT_TRUE(call.Run(provider, Row().name));
    EXPECT_TRUE(call.balanced);
    EXPECT_TRUE(call.wordsKept);
    EXPECT_FALSE(reporter.Saw("UNDERFLOW"));
    EXPECT_FALSE(reporter.Saw("OVERFLOW"));
  }
};

// Harmless values throughout. ProcessExit gets 0 here, which does nothing, so the test program
// survives its row.
TEST_P(EveryRuntimeFunction, KeepsTheArgumentWordsWithPlainArguments) {
  StackCall call(&reporter);
  for (const char* p = Row().signature; *p != '\0'; ++p) {
    // Capital letters are arguments passed in, small ones are variables the function writes:
    // "TTNn" lays out two texts, a number and a number variable. A new signature letter needs a
    // case here, or its argument is not pushed.
    switch (*p) {
      case 'T': call.Text("", 16); break;
      case 'N': call.Num(0); break;
      case 'D': call.Dbl(0.0); break;
      case 'n': call.OutNum(0); break;
      case 'd': call.OutDbl(0.0); break;
    }
  }
  Check(call);
}

// Numbers are passed as a real -1 here, unlike in the sweep, where they are bad words too. This
// reaches the handling of negative sizes, positions and counts together with texts that do not
// resolve.
TEST_P(EveryRuntimeFunction, KeepsTheArgumentWordsWhenTextsAndVariablesDoNotResolve) {
  StackCall call(&reporter);
  for (const char* p = Row().signature; *p != '\0'; ++p) {
    if (*p == 'D') call.Dbl(-1.0);
    else if (*p == 'N') call.Num(-1);
    else call.BadWord();
  }
  ASSERT_TRUE(call.Run(provider, Row().name));
  EXPECT_TRUE(call.balanced);
  EXPECT_TRUE(call.wordsKept);
  EXPECT_FALSE(reporter.Saw("UNDERFLOW"));
}

// With no words to keep, just the balance is checked: the result must be pushed although no
// argument could be taken.
TEST_P(EveryRuntimeFunction, OnAnEmptyStackPushesOnlyItsResult) {
  StackCall call(&reporter);
  ASSERT_TRUE(call.Run(provider, Row().name));
  EXPECT_TRUE(call.balanced);
}

// The end of the range is not part of it, so the tests run over the indexes 0 to 71.
INSTANTIATE_TEST_SUITE_P(Table, EveryRuntimeFunction, ::testing::Range<std::size_t>(0, RUNTIME_FUNCTION_COUNT),
                         [](const auto& info) {
                           std::string name = RUNTIME_FUNCTIONS[info.param].name;
                           for (char& c : name) {
                             // Underscores are reserved in gtest names, so _gcvt is listed as
                             // Ugcvt.
                             if (c == '_') c = 'U';
                           }
                           return name;
                         });

TEST_F(RuntimeTable, EveryFunctionIsProvided) {
  for (const RuntimeFunctionRow& row : RUNTIME_FUNCTIONS) EXPECT_NE(row.function, nullptr) << row.name;
}

// A refused index is used because it gives a message as well as the call's text, and both must
// stay out of the file. Comparing the whole file at the end also shows that the first call left
// nothing behind.
TEST_F(RuntimeTable, NothingIsTracedWhileTheLogFlagIsOff) {
  // The kernel's callback as the reporter: its log flag gates every line.
  callback.logFlag = 0;
  StackCall call(&callback);
  call.Text("abc");
  call.Num(9);  // refused index
  call.Text("x");
  ASSERT_TRUE(call.Run(provider, "CharSetAt"));
  EXPECT_FALSE(folder().Exists("ctlog.asc"));
  callback.logFlag = 1;
  // A new stack, because the first one still holds its arguments and the result.
  StackCall again(&callback);
  again.Text("abc");
  again.Num(9);
  again.Text("x");
  ASSERT_TRUE(again.Run(provider, "CharSetAt"));
  EXPECT_EQ(folder().ReadFile("ctlog.asc"),
            ": Ungültiger Zeichenketten Index! ==> Aufruf einer Laufzeitfunktion: CharSetAt('abc',9,'x')\r\n");
}

// The larger segment is needed to hold the text of 20000 characters. Uncut, the call's text alone
// would have 20017: 15 for StringReverse(' and 2 for the closing quote and bracket.
TEST_F(RuntimeTable, TraceLinesAreCutAt9999Characters) {
  StackCall call(&reporter, 100000);
  call.Text(std::string(20000, 'a'));
  ASSERT_TRUE(call.Run(provider, "StringReverse"));
  ASSERT_EQ(reporter.Lines(1).size(), 1u);
  EXPECT_EQ(reporter.Lines(1)[0].size(), RUNTIME_TRACE_MAX);
}

}  // namespace
