/*
 * Tests the engine's life cycle through its facade: set a source, prepare it, run entries, and
 * recover from failures at different stages. A replaceable compile stage hands the precompiled
 * text on as IntermediateCode, so small hand-written programs pass through the assembler, loader
 * and machine without the real compiler. SetSource comes first, as it resets the option and
 * discards what was prepared; Run needs a successful Prepare, and another Prepare gives the next
 * event an empty stack. The recorded log shows which stages ran and how often.
 */
#include "script/script_engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "script/script_memory.h"
#include "script_test_support.h"

namespace {

// Stands in for the compiler: the precompiled text is taken as
// IntermediateCode, so hand-written programs run through every stage.
int PassThrough(ScriptReporter*, std::uint32_t, const char* source, std::size_t length, char* output,
                std::uint32_t capacity) {
  // Equal length is refused as well, because the terminator needs one byte more. Zero means
  // failure to the engine, 1 success.
  if (length >= capacity) return 0;
  std::memcpy(output, source, length);
  output[length] = '\0';
  return 1;
}

// These outlive a single test, so a test that installs the stage below must reset the counter
// first.
std::string lastCompiled;
int compileCalls = 0;
// Records what it was given; fails the first call.
int FailFirstThenPass(ScriptReporter* reporter, std::uint32_t option, const char* source, std::size_t length,
                      char* output, std::uint32_t capacity) {
  lastCompiled.assign(source, length);
  return ++compileCalls == 1 ? 0 : PassThrough(reporter, option, source, length, output, capacity);
}

// Entry f leaves the value 1 on the stack; broken divides 1 by 0 and so gives a run that fails
// after a successful Prepare.
const std::string PROGRAM = std::string(SCRIPT_HEADER) +
                            "FUNCENTRYPOINT f\nLIT_S4 1\nRET\n"
                            "FUNCENTRYPOINT broken\nLIT_S4 1\nLIT_S4 0\nDIV_S4\nRET\n";

class ScriptEngineTest : public ::testing::Test {
 protected:
  ScriptEngineTest() : facade(&host, &reporter) { facade.Engine()->SetCompileStage(PassThrough); }
  int Count(const std::string& text) const {
    int count = 0;
    for (const std::string& line : reporter.Texts()) count += line == text;
    return count;
  }
  // The facade holds pointers to the reporter and the host, so it is declared after them: it is
  // built last and destroyed first.
  RecordingReporter reporter;
  TestHost host;
  ScriptEngineFacade facade;
};

TEST_F(ScriptEngineTest, PreparesOnceAndRunsEveryEventOnAFreshStack) {
  facade.SetSource(PROGRAM.c_str());
  EXPECT_EQ(facade.SetOption(SCRIPT_OPTION_ERRORFILE, 1), 1u);
  EXPECT_EQ(facade.GetStackSegment(), nullptr);
  EXPECT_FALSE(facade.Run("f"));  // not prepared yet
  ASSERT_TRUE(facade.Prepare());
  EXPECT_TRUE(reporter.Logged("Stack preparation successful", SCRIPT_LEVEL_INFO));
  VmSegment* stack = facade.GetStackSegment();
  ASSERT_NE(stack, nullptr);
  const std::int32_t word = 7;
  stack->Push(&word, 4);
  EXPECT_TRUE(facade.Run("f"));
  EXPECT_TRUE(reporter.Logged("Program successfully executed.", SCRIPT_LEVEL_INFO));
  // The pushed word takes 4 bytes, the call frame 12 and the literal left by f another 4. The run
  // does not take them off again, which is why the next event needs a fresh stack.
  EXPECT_EQ(stack->GetSP(), 4u + 12u + 4u);

  ASSERT_TRUE(facade.Prepare());  // only the stack is replaced
  EXPECT_EQ(Count("Assembler::Start"), 1);
  EXPECT_EQ(Count("PreCompiler::Pass1 Start"), 1);
  EXPECT_EQ(Count("Stack preparation successful"), 2);
  // The segment is fetched anew because Prepare has replaced the one that the local pointer refers
  // to.
  EXPECT_EQ(facade.GetStackSegment()->GetSP(), 0u);
  EXPECT_TRUE(facade.Run("f"));
}

TEST_F(ScriptEngineTest, FailedRunNamesTheProgramsHeader) {
  facade.SetSource(PROGRAM.c_str());
  ASSERT_TRUE(facade.Prepare());
  EXPECT_FALSE(facade.Run("broken"));
  EXPECT_TRUE(reporter.Logged(
      "HBZ Script abgebrochen. Skript vom:  bitte wenden Sie sich an die Fa.: unknown (Mitarbeiter: unknown)",
      SCRIPT_LEVEL_ERROR));
  EXPECT_TRUE(facade.Run("NoSuchEntry"));  // an event without its function is no failure
}

TEST_F(ScriptEngineTest, SourceResetsTheOption) {
  EXPECT_EQ(facade.SetOption(SCRIPT_OPTION_ERRORFILE, 5), 5u);
  facade.SetSource(PROGRAM.c_str());
  EXPECT_EQ(facade.Engine()->Option(), 0u);
  // Option number 2 is not accepted: the call returns 0 and the stored option stays as it was.
  EXPECT_EQ(facade.SetOption(2, 5), 0u);
  EXPECT_EQ(facade.Engine()->Option(), 0u);
}

TEST_F(ScriptEngineTest, FailedPrepareGivesNoStackAndNoRun) {
  facade.SetSource(PROGRAM.c_str());
  ASSERT_TRUE(facade.Prepare());
  // The version differs by one from the 20011230 that the compiler writes. The program prepared
  // before must not stay runnable after this failure.
  facade.SetSource("VER 20011231\n");  // refused by the loader
  EXPECT_FALSE(facade.Prepare());
  EXPECT_EQ(facade.GetStackSegment(), nullptr);
  EXPECT_FALSE(facade.Run("f"));
  EXPECT_FALSE(facade.Engine()->IsPrepared());
}

TEST_F(ScriptEngineTest, RetryStartsFromTheScriptText) {
  compileCalls = 0;
  facade.Engine()->SetCompileStage(FailFirstThenPass);
  // The braces and the literal give Pass3 something to change. Without them a second precompiling
  // could leave the text as it was, and the comparison below would prove nothing.
  const std::string source = PROGRAM + "FUNCENTRYPOINT g\nDBG_INFO {\"text\"}\nRET\n";
  facade.SetSource(source.c_str());
  EXPECT_FALSE(facade.Prepare());
  const std::string first = lastCompiled;
  EXPECT_STREQ(facade.Engine()->SourceText(), source.c_str());
  ASSERT_TRUE(facade.Prepare());
  EXPECT_EQ(lastCompiled, first);  // not the precompiled text precompiled again
  EXPECT_EQ(compileCalls, 2);
}

TEST_F(ScriptEngineTest, FailedMachineAllocationFailsTheStage) {
  facade.SetSource(PROGRAM.c_str());
  // The precompiler's work buffer, the code, data and stack segments, then the machine.
  ScriptFailAllocationAfter(4);
  EXPECT_FALSE(facade.Prepare());
  // Turns the forced failure off before anything else allocates; the check above is an EXPECT so
  // that this line is reached even if it fails.
  ScriptFailAllocationAfter(-1);
  EXPECT_EQ(facade.Engine()->Machine(), nullptr);
  EXPECT_EQ(facade.GetStackSegment(), nullptr);
  EXPECT_TRUE(reporter.Logged("Loader::Load() program ready for execution !", SCRIPT_LEVEL_INFO));
  EXPECT_FALSE(reporter.LoggedContaining("Stack preparation"));
  ASSERT_TRUE(facade.Prepare());
  EXPECT_TRUE(facade.Run("f"));
}

TEST_F(ScriptEngineTest, WithoutAHostNothingLoadsOrRuns) {
  ScriptEngineFacade alone(nullptr, &reporter);
  alone.Engine()->SetCompileStage(PassThrough);
  alone.SetSource(PROGRAM.c_str());
  EXPECT_FALSE(alone.Prepare());
  EXPECT_FALSE(reporter.LoggedContaining("Loader::Load()"));
  EXPECT_FALSE(alone.Run("f"));
}

TEST_F(ScriptEngineTest, LongTextIsCutToTheBufferWithoutATerminator) {
  const std::string text(SCRIPT_TEXT_MAX + 5, 'a');
  facade.SetSource(text.c_str());
  // The text fills the buffer completely, so reading it needs the explicit bound.
  EXPECT_EQ(strnlen(facade.Engine()->SourceText(), SCRIPT_TEXT_MAX), SCRIPT_TEXT_MAX);
  EXPECT_FALSE(facade.Prepare());  // no program in it, but every stage reads only its buffer
}

TEST(ScriptReporterTest, ErrorLines) {
  RecordingReporter reporter;
  // Code 12 has no text of its own and gives the general line without a context. Code 0 means no
  // error and is therefore logged at info level.
  reporter.ReportError(12, "x");
  reporter.ReportError(8, nullptr);
  reporter.ReportError(0, "ctx");
  ASSERT_EQ(reporter.records.size(), 3u);
  EXPECT_EQ(reporter.records[0].text, "unknown error");
  EXPECT_EQ(reporter.records[0].level, SCRIPT_LEVEL_ERROR);
  EXPECT_EQ(reporter.records[1].text,
            "'Programmfehler: Eine Sprungzieladresse liess sich nicht feststellen.' reported in unknown context");
  EXPECT_EQ(reporter.records[2].text, "'OK, Kein Fehler' reported in context 'ctx'");
  EXPECT_EQ(reporter.records[2].level, SCRIPT_LEVEL_INFO);
}

}  // namespace
