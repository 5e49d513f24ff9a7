/*
 * Checks how assembled script text becomes an image in virtual memory, and what the loader logs on
 * the way. Some tests pass mnemonics through ScriptPipeline, others hand numeric text straight to
 * Loader. A first pass takes in header values, function entries and label positions, then limits
 * and version are checked; a second pass sets the jump targets in the code segment. The tests then
 * look at the image's fields, at words read with U32At and at the reporter's lines.
 */
#include "script/loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "script/script_memory.h"
#include "script_test_support.h"

namespace {

// memcpy makes no demand on alignment. The position is not checked, so a caller must keep position
// + 4 within the code buffer.
std::uint32_t U32At(const VirtualMemory& image, std::uint32_t position) {
  std::uint32_t value = 0;
  std::memcpy(&value, image.codeSegment + position, 4);
  return value;
}

TEST(LoaderTest, CompilerHeaderGivesTheDefaultsAndTakes56Bytes) {
  // The header records take bytes 0 to 55. The entry record has 8 bytes of opcode and length plus
  // "f" and its zero byte, 10 together, so the label follows at 66 (0x42). With "LOOP1" and its
  // zero byte that one takes 14, which puts GOTO at 80; GOTO takes 12 and RET 8, so the code ends
  // at 100.
  ScriptPipeline p(std::string(SCRIPT_HEADER) + "FUNCENTRYPOINT f\nLABEL LOOP1\nGOTO LOOP1\nRET\n");
  ASSERT_TRUE(p.loaded);
  EXPECT_EQ(p.image.dataMax, 10000);
  EXPECT_EQ(p.image.stackMax, 2000000);
  EXPECT_EQ(p.image.codeMax, 2000000);
  EXPECT_EQ(p.image.version, 20011230);
  EXPECT_STREQ(p.image.Company(), "unknown");
  EXPECT_STREQ(p.image.Author(), "unknown");
  EXPECT_STREQ(p.image.CreationDate(), "");
  EXPECT_EQ(p.image.codeEnd, 100u);
  EXPECT_EQ(p.reporter.Texts(), (std::vector<std::string>{
                                    "Assembler::Start",
                                    "Assembler::End",
                                    "Loader::Load() trying to load program into virtual memory",
                                    "Functionentrypoint of 'f' located in CS at @'0x38'.",
                                    "Label 'LOOP1' located in CS at @'0x42'.",
                                    "Loader::Load() first loading phase successful",
                                    "Loader::Load() PrepareVirtualMemoryForSecondLoadPhase successful",
                                    "Loader::Load() Second loading phase successful",
                                    "Loader::Load() program ready for execution !",
                                }));
  // The packed little-endian records: VER at 0, the entry at 56, the GOTO at
  // 80 with the label's position, RET at 92.
  EXPECT_EQ(U32At(p.image, 0), 40u);
  // The second word is the length of the whole record, itself and the opcode included: 8 bytes
  // plus a 4-byte version number give 12.
  EXPECT_EQ(U32At(p.image, 4), 12u);
  EXPECT_EQ(U32At(p.image, 8), 20011230u);
  EXPECT_EQ(U32At(p.image, 56), 80u);
  EXPECT_EQ(U32At(p.image, 60), 10u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.image.codeSegment + 64)), "f");
  EXPECT_EQ(U32At(p.image, 80), 270u);
  EXPECT_EQ(U32At(p.image, 84), 12u);
  EXPECT_EQ(U32At(p.image, 88), 66u);
  EXPECT_EQ(U32At(p.image, 92), 240u);
  EXPECT_EQ(U32At(p.image, 96), 8u);
  // A zero word stands behind the last record, at codeEnd.
  EXPECT_EQ(U32At(p.image, 100), 0u);
  std::uint32_t position = 0;
  ASSERT_TRUE(p.image.FindFunction("f", &position));
  EXPECT_EQ(position, 56u);
}

TEST(LoaderTest, FailuresAndTheirErrorLines) {
  struct Case {
    const char* name;
    std::string program;
    const char* line;  // the level-3 lines, joined by '|'
  };
  const std::string header = SCRIPT_HEADER;
  // A function name is looked up in the first pass, so the call to g fails because its entry comes
  // later. Jump targets are looked up in the second pass, when the label positions are known, so
  // there the error means that the label is missing altogether.
  const Case cases[] = {
      {"version too high", "VER 20011231\n",
       "'Versionsfehler: Die Versionsnummer des Skriptinterpreters ist zu niedrig. Das Skript kann nicht ausgeführt "
       "werden.' reported in context 'HBZVirtualMachine::CheckVirtualMemoryAfterFirstPass()'"},
      {"no version", "DATA_MAX 10000\nRET\n",
       "'Programmfehler: Versionsnummer nicht spezifiziert. Mnemonic: 'VER'' reported in context "
       "'HBZVirtualMachine::CheckVirtualMemoryAfterFirstPass()'"},
      {"call before the entry", header + "FUNCENTRYPOINT f\nCALL_FUNC 0 g\nRET\nFUNCENTRYPOINT g\nRET\n",
       "Die referenzierte Funktion 'g' konnte nicht gefunden werden.|'Programmfehler: Die Startadresse für eine "
       "Funktion liess sich nicht feststellen.' reported in context 'Loader::LoadProgramFirstPass()'"},
      {"unknown label", header + "FUNCENTRYPOINT f\nGOTO NOWHERE\nRET\n",
       "Das referenzierte Sprungziel 'NOWHERE' konnte nicht gefunden werden.|'Programmfehler: Eine "
       "Sprungzieladresse liess sich nicht feststellen.' reported in context 'Loader::LoadProgramSecondPass()'"},
      {"unknown runtime function", header + "FUNCENTRYPOINT f\nCALL_RTS Nothing\nRET\n",
       "Die referenzierte Laufzeitfunktion 'Nothing' konnte nicht gefunden werden.|'Programmfehler: Eine "
       "referenzierte Runtimefunktion konnte nicht gefunden werden.' reported in context "
       "'Loader::LoadProgramFirstPass()'"},
      {"code too large", header + "CODE_MAX 1000\nFUNCENTRYPOINT f\n" + [] {
         std::string lines;
         // At 8 bytes for a record without argument, 200 of them need 1600 bytes, more than the
         // limit of 1000 set before them.
         for (int i = 0; i < 200; ++i) lines += "NOP\n";
         return lines;
       }(),
       "'Programmfehler: Pufferüberlauf: Der Bereich für das Codesegment ist zu klein. Mnemonic: 'CODE_SIZE'' "
       "reported in context 'Loader::LoadProgramSecondPass()'"},
  };
  for (const Case& c : cases) {
    ScriptPipeline p(c.program);
    EXPECT_FALSE(p.loaded) << c.name;
    std::string lines;
    // Joined so that one comparison covers the texts, their number and their order.
    for (const std::string& line : p.reporter.AtLevel(SCRIPT_LEVEL_ERROR)) lines += (lines.empty() ? "" : "|") + line;
    EXPECT_EQ(lines, c.line) << c.name;
  }
}

TEST(LoaderTest, UnknownOpcodeIsReportedAfterAllLinesAndFailsTheLoad) {
  RecordingReporter reporter;
  VirtualMemory image;
  TestHost host;
  // Numeric text goes straight to the loader, past the assembler, to bring in an opcode the loader
  // does not know.
  const std::string numeric = "40 8 20011230\r\n9999 0 \r\n1 0 \r\n";
  EXPECT_FALSE(Loader().Load(&reporter, numeric.c_str(), static_cast<std::uint32_t>(numeric.size()), &image, &host));
  EXPECT_EQ(reporter.AtLevel(SCRIPT_LEVEL_ERROR),
            (std::vector<std::string>{"Loader Error: Unknown OpCode encountered: '9999 0 '",
                                      "'Interner Compiler Fehler: unbekannter Operationscode' reported in context "
                                      "'Loader::LoadProgramFirstPass()'"}));
}

TEST(LoaderTest, AllThreeGotosResolveTheirLabel) {
  RecordingReporter reporter;
  VirtualMemory image;
  TestHost host;
  // The version record of 12 bytes and the entry of 10 put the label at 22. It takes 10 more, so
  // the jumps of 12 bytes each start at 32, 44 and 56, with the target 8 bytes in.
  const std::string numeric =
      "40 8 20011230\r\n80 1 f\r\n260 1 L\r\n270 1 L\r\n280 1 L\r\n290 1 L\r\n240 0 \r\n";
  ASSERT_TRUE(Loader().Load(&reporter, numeric.c_str(), static_cast<std::uint32_t>(numeric.size()), &image, &host));
  for (std::uint32_t at : {32u, 44u, 56u}) EXPECT_EQ(U32At(image, at + 8), 22u);  // LABEL L at 22
}

TEST(LoaderTest, LimitsAreClampedIntoTheirRangeWithAWarning) {
  // The repeated STACK_MAX 5000 is ignored with a warning, so the first value, 10, is what gets
  // raised to 1000. Limits are clamped after the lines are read, which is why the warning about
  // the repetition stands first.
  ScriptPipeline p(std::string(SCRIPT_HEADER) +
                   "STACK_MAX 10\nCODE_MAX -5\nSTACK_MAX 5000\nGLOBALS_SIZE 64\nFUNCENTRYPOINT f\nRET\n");
  ASSERT_TRUE(p.loaded);
  EXPECT_EQ(p.image.stackMax, 1000);
  EXPECT_EQ(p.image.codeMax, 1000);
  EXPECT_EQ(p.image.globalsSize, 64);
  EXPECT_EQ(p.reporter.AtLevel(SCRIPT_LEVEL_WARNING),
            (std::vector<std::string>{
                "Loader warning: multiple STACK_SIZE spezification detected.",
                "Die Maximalgröße des Codesegments automatisch a. d. Minimum von 1000 Bytes gesetzt.",
                "Die Maximalgröße des Stacksegments automatisch a. d. Minimum von 1000 Bytes gesetzt.",
            }));

  // The first value is one past the maximum and the second does not fit into 32 bits; both must
  // end at 2000000 and not wrap round.
  ScriptPipeline big(std::string(SCRIPT_HEADER) +
                     "STACK_MAX 2000001\nCODE_MAX 99999999999\nGLOBALS_SIZE 3000000\nFUNCENTRYPOINT f\nRET\n");
  ASSERT_TRUE(big.loaded);
  EXPECT_EQ(big.image.stackMax, 2000000);
  EXPECT_EQ(big.image.codeMax, 2000000);
  EXPECT_EQ(big.image.globalsSize, 2000000);
  EXPECT_EQ(big.reporter.AtLevel(SCRIPT_LEVEL_WARNING),
            (std::vector<std::string>{
                "Die Maximalgröße des Codesegments automatisch a. d. Maximum von 2000000 Bytes gesetzt.",
                "Die Maximalgröße des Stacksegments automatisch a. d. Maximum von 2000000 Bytes gesetzt.",
                "Die Größe des globalen Datenbereichs automatisch a. d. Maximum von 2000000 Bytes gesetzt.",
            }));
  EXPECT_EQ(big.Stack().GetSP(), 2000000u);  // the whole stack is the global area
}

TEST(LoaderTest, RepeatedHeaderLinesWarnAndKeepTheFirstValue) {
  // The header already gives company, author, version and DATA_MAX, so one more line of these is a
  // repetition. CREDATE, CODE_MAX and GLOBALS_SIZE are not in it, so their first line here counts
  // and the second warns.
  ScriptPipeline p(std::string(SCRIPT_HEADER) +
                   "COMPANY second\nAUTHOR second\nCREDATE 1.1.2002\nCREDATE 2.2.2002\nVER 1\nDATA_MAX 5000\n"
                   "CODE_MAX 5000\nCODE_MAX 6000\nGLOBALS_SIZE 4\nGLOBALS_SIZE 8\n");
  ASSERT_TRUE(p.loaded);
  EXPECT_STREQ(p.image.Company(), "unknown");
  EXPECT_STREQ(p.image.Author(), "unknown");
  EXPECT_STREQ(p.image.CreationDate(), "1.1.2002");
  EXPECT_EQ(p.image.version, 20011230);
  EXPECT_EQ(p.image.dataMax, 10000);
  EXPECT_EQ(p.image.codeMax, 5000);
  EXPECT_EQ(p.image.globalsSize, 4);
  EXPECT_EQ(p.reporter.AtLevel(SCRIPT_LEVEL_WARNING),
            (std::vector<std::string>{
                "Loader warning: multiple company name spezification detected.",
                "Loader warning: multiple author name spezification detected.",
                "Loader warning: multiple creation date spezification detected.",
                "Loader warning: multiple version spezification detected.",
                "Loader warning: multiple DATA_SIZE spezification detected.",
                "Loader warning: multiple CODE_SIZE spezification detected.",
                "Loader warning: multiple GLOBALS_SIZE spezification detected.",
            }));
}

TEST(LoaderTest, HeaderTextsAreCutAt254Characters) {
  // A version is enough for a program to load, even without a function, and an overlong text is
  // cut without failing the load.
  ScriptPipeline p("VER 1\nCOMPANY " + std::string(300, 'c') + "\n");
  ASSERT_TRUE(p.loaded);
  EXPECT_EQ(std::string(p.image.Company()), std::string(254, 'c'));
}

TEST(LoaderTest, RecursiveCallAndForwardGotoLoad) {
  // f may call itself because its entry has been read before the call is reached.
  ScriptPipeline p(std::string(SCRIPT_HEADER) + "FUNCENTRYPOINT f\nGOTO LATER\nCALL_FUNC 0 f\nLABEL LATER\nRET\n");
  EXPECT_TRUE(p.loaded);
}

TEST(LoaderTest, EmptyTextLoadsNothingAndNeedsAVersion) {
  RecordingReporter reporter;
  VirtualMemory image;
  TestHost host;
  // The length says 10, but the text ends at its zero byte, so reading must stop there. An empty
  // text is no error to the pass itself; the full load fails at the check for a version.
  EXPECT_EQ(Loader().LoadProgramPass(1, &reporter, "", 10, &image, &host), 0);
  EXPECT_FALSE(Loader().Load(&reporter, "", 10, &image, &host));  // then no VER: error 5
}

TEST(LoaderTest, FailedSegmentAllocationFailsTheLoad) {
  // The number is how many allocations succeed before one fails, so 0, 1 and 2 hit the segments in
  // turn.
  for (int failing = 0; failing < 3; ++failing) {  // code segment, data segment, stack segment
    RecordingReporter reporter;
    VirtualMemory image;
    TestHost host;
    const std::string numeric = "40 8 20011230\r\n80 1 f\r\n240 0 \r\n";
    ScriptFailAllocationAfter(failing);
    EXPECT_FALSE(Loader().Load(&reporter, numeric.c_str(), static_cast<std::uint32_t>(numeric.size()), &image, &host))
        << failing;
    // Reset at once, since the setting lies outside the test and could make later allocations
    // fail.
    ScriptFailAllocationAfter(-1);
    EXPECT_TRUE(reporter.Logged("'Programmfehler: Allgemeiner Laufzeitfehler.' reported in context "
                                "'HBZVirtualMachine::CheckVirtualMemoryAfterFirstPass()'",
                                SCRIPT_LEVEL_ERROR))
        << failing;
    // A failure at a later segment must also leave no code segment behind in the image.
    EXPECT_EQ(image.codeSegment, nullptr);
  }
}

}  // namespace
