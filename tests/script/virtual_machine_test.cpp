/*
 * Runs small hand-written IntermediateCode programs through the assembler, the loader and the
 * virtual machine, then checks the run's result, the stack contents and the reported lines. A test
 * builds a ScriptPipeline from program text, pushes the entry's arguments, runs the entry and
 * reads cells by stack position. Arguments must go onto the stack before the run, because the
 * entry finds them at negative offsets from its own 12-byte frame. Many expected numbers are exact
 * byte positions, so a change to a record size, to the frame layout or to the header lines shifts
 * them.
 */
#include "script/virtual_machine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "script_test_support.h"

namespace {

// An entry f(result*) that stores the value of `expression` (IntermediateCode
// lines leaving one value of the width) into the caller's result cell.
std::string StoreProgram(const std::string& expression, const char* width) {
  // Offset -4 is the word just below f's frame, where the caller pushed the cell's position. That
  // address goes onto the stack before the expression, because the closing MOV_V2A_ expects the
  // value on top and the address beneath it.
  return std::string(SCRIPT_HEADER) + "FUNCENTRYPOINT f\nPUSH_V_ADDR -4\nDEREF_ADDR\n" + expression + "\nMOV_V2A_" +
         width + "\nRET\n";
}

// The width picks both the store instruction in StoreProgram and the way RunValue reads the cell
// back. A double holds every U1, U2 and S4 value exactly, so one field serves all widths.
struct ValueCase {
  const char* expression;
  const char* width;
  double expected;  // the cell read as the width's type
};

// Runs one expression in a fresh pipeline and returns the cell's content, with the machine's own
// result in `result`. After a failed run the return value says little; look at `result` first.
double RunValue(const ValueCase& c, int* result, RecordingReporter* log = nullptr) {
  ScriptPipeline p(StoreProgram(c.expression, c.width));
  EXPECT_TRUE(p.initialised) << c.expression;
  // The cell takes 8 zeroed bytes at position 0 and its position takes the next 4, so f's frame
  // starts at 12 and its offset -4 is position 8.
  const std::int32_t cell = p.PushResultCell();
  *result = p.Run("f");
  // The reporter belongs to the pipeline, which is destroyed on return, so a caller that wants the
  // lines needs a copy.
  if (log) *log = p.reporter;
  unsigned char bytes[8] = {};
  // All 8 bytes are fetched whatever the width. Narrow stores fill the low positions, and the
  // reads below take the byte order as little-endian: U2 is bytes[0] + 256 * bytes[1].
  p.Stack().GetAt(bytes, 8, cell);
  const std::string width = c.width;
  if (width == "U1") return bytes[0];
  if (width == "U2") return bytes[0] | (bytes[1] << 8);
  if (width == "S4") {
    std::int32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
  }
  // F4 values occupy 8 bytes and are read as a double, despite the 4 in the name; a 4-byte read
  // would break the F4 cases.
  double value;
  std::memcpy(&value, bytes, 8);
  return value;
}

// Pins wrapping, rounding and shift counts for each width. Integers wrap: LIT_U1 300 gives 300 -
// 256 = 44, and 65535 * 65535 = 4294836225 leaves 1 modulo 65536, although the full product does
// not fit a signed 32-bit int. Division and F4 to S4 conversion truncate toward zero. Shift counts
// are reduced even when negative: -31 modulo 32 is 1, so -8 becomes -4. NaN and values out of
// range convert to the smallest S4.
TEST(VirtualMachineTest, ArithmeticOfEveryWidth) {
  const ValueCase cases[] = {
      {"LIT_S4 2\nLIT_S4 3\nADD_S4", "S4", 5},
      {"LIT_S4 2\nLIT_S4 3\nSUB_S4", "S4", -1},
      {"LIT_S4 -6\nLIT_S4 7\nMUL_S4", "S4", -42},
      {"LIT_S4 -7\nLIT_S4 2\nDIV_S4", "S4", -3},
      {"LIT_S4 -7\nLIT_S4 2\nMOD_S4", "S4", -1},
      {"LIT_S4 2147483647\nINC_S4", "S4", -2147483648.0},  // S4 wraps
      {"LIT_S4 -2147483648\nDEC_S4", "S4", 2147483647},
      {"LIT_S4 2147483647\nLIT_S4 2\nMUL_S4", "S4", -2},
      {"LIT_S4 4294967297", "S4", 1},  // literals wrap modulo 2^32
      {"LIT_S4 5\nNEG_S4", "S4", -5},
      {"LIT_S4 -2147483648\nNEG_S4", "S4", -2147483648.0},
      {"LIT_S4 1\nLIT_S4 33\nSHL_S4", "S4", 2},  // counts modulo the width
      {"LIT_S4 -8\nLIT_S4 1\nSHR_S4", "S4", -4},  // arithmetic
      {"LIT_S4 -8\nLIT_S4 -31\nSHR_S4", "S4", -4},
      {"LIT_S4 12\nLIT_S4 10\nBAND_S4", "S4", 8},
      {"LIT_S4 12\nLIT_S4 10\nBOR_S4", "S4", 14},
      {"LIT_S4 12\nLIT_S4 10\nBXOR_S4", "S4", 6},
      {"LIT_F4 -2.7\nCVT_F4_S4", "S4", -2},
      {"LIT_F4 0\nLIT_F4 0\nDIV_F4\nCVT_F4_S4", "S4", -2147483648.0},  // NaN
      {"LIT_F4 1e10\nCVT_F4_S4", "S4", -2147483648.0},
      {"LIT_F4 2147483647.9\nCVT_F4_S4", "S4", 2147483647},
      {"LIT_U1 255\nCVT_U1_S4", "S4", 255},
      {"LIT_U2 65535\nCVT_U2_S4", "S4", 65535},
      {"LIT_S4 7\nCVT_S4_S4", "S4", 7},
      {"LIT_U1 0\nLIT_U1 1\nSUB_U1", "U1", 255},
      {"LIT_U1 16\nLIT_U1 16\nMUL_U1", "U1", 0},
      {"LIT_U1 200\nLIT_U1 7\nDIV_U1", "U1", 28},
      {"LIT_U1 200\nLIT_U1 7\nMOD_U1", "U1", 4},
      {"LIT_U1 255\nINC_U1", "U1", 0},
      {"LIT_U1 0\nDEC_U1", "U1", 255},
      {"LIT_U1 1\nNEG_U1", "U1", 255},
      {"LIT_U1 300", "U1", 44},
      {"LIT_U1 1\nLIT_U1 9\nSHL_U1", "U1", 2},
      {"LIT_U1 128\nLIT_U1 7\nSHR_U1", "U1", 1},
      {"LIT_U1 12\nLIT_U1 10\nBXOR_U1", "U1", 6},
      {"LIT_S4 258\nCVT_S4_U1", "U1", 2},
      {"LIT_U2 0\nLIT_U2 1\nSUB_U2", "U2", 65535},
      {"LIT_U2 65535\nLIT_U2 65535\nMUL_U2", "U2", 1},
      {"LIT_U2 60000\nLIT_U2 7\nDIV_U2", "U2", 8571},
      {"LIT_U2 32768\nLIT_U2 15\nSHR_U2", "U2", 1},  // logical
      {"LIT_U2 1\nLIT_U2 17\nSHL_U2", "U2", 2},
      {"LIT_U2 12\nLIT_U2 10\nBOR_U2", "U2", 14},
      {"LIT_U2 12\nLIT_U2 10\nBAND_U2", "U2", 8},
      {"LIT_U2 1\nNEG_U2", "U2", 65535},
      {"LIT_U2 65535\nINC_U2", "U2", 0},
      {"LIT_S4 65537\nCVT_S4_U2", "U2", 1},
      {"LIT_F4 1.5\nLIT_F4 2.25\nADD_F4", "F4", 3.75},
      {"LIT_F4 1.5\nLIT_F4 2.25\nSUB_F4", "F4", -0.75},
      {"LIT_F4 1.5\nLIT_F4 2\nMUL_F4", "F4", 3},
      {"LIT_F4 1\nLIT_F4 4\nDIV_F4", "F4", 0.25},
      {"LIT_F4 1.5\nNEG_F4", "F4", -1.5},
      {"LIT_F4 1.5\nINC_F4", "F4", 2.5},
      {"LIT_F4 1.5\nDEC_F4", "F4", 0.5},
      {"LIT_S4 -3\nCVT_S4_F4", "F4", -3},
  };
  for (const ValueCase& c : cases) {
    int result = -1;
    // Exact comparison works for the F4 rows too, because their operands and results, such as 3.75
    // and 0.25, are exact binary fractions.
    EXPECT_EQ(RunValue(c, &result), c.expected) << c.expression;
    EXPECT_EQ(result, 1) << c.expression;
  }
}

// The results are stored with the one-byte move whatever the operand width. The operands are
// chosen to separate similar meanings: 65535 < 1 is false only when U2 compares unsigned, 1 AND_OP
// 2 gives 1 where a bitwise and would give 0, and 0 OR_OP 9 gives 1, not 9.
TEST(VirtualMachineTest, ComparisonsAndLogicPushOneByte) {
  const ValueCase cases[] = {
      {"LIT_S4 -1\nLIT_S4 1\nCMP_LT_S4", "U1", 1},   {"LIT_U2 65535\nLIT_U2 1\nCMP_LT_U2", "U1", 0},
      {"LIT_U1 5\nLIT_U1 5\nCMP_U1", "U1", 1},       {"LIT_U1 5\nLIT_U1 5\nCMP_NE_U1", "U1", 0},
      {"LIT_S4 3\nLIT_S4 2\nCMP_GT_S4", "U1", 1},    {"LIT_S4 2\nLIT_S4 2\nCMP_LE_S4", "U1", 1},
      {"LIT_S4 1\nLIT_S4 2\nCMP_GE_S4", "U1", 0},    {"LIT_F4 2.5\nLIT_F4 2.5\nCMP_GE_F4", "U1", 1},
      {"LIT_F4 2.5\nLIT_F4 2.5\nCMP_LT_F4", "U1", 0}, {"LIT_F4 1\nLIT_F4 2\nCMP_NE_F4", "U1", 1},
      {"LIT_U2 7\nLIT_U2 7\nCMP_U2", "U1", 1},       {"LIT_U2 8\nLIT_U2 7\nCMP_GT_U2", "U1", 1},
      {"LIT_U1 1\nLIT_U1 2\nAND_OP", "U1", 1},       {"LIT_U1 1\nLIT_U1 0\nAND_OP", "U1", 0},
      {"LIT_U1 0\nLIT_U1 0\nOR_OP", "U1", 0},        {"LIT_U1 0\nLIT_U1 9\nOR_OP", "U1", 1},
  };
  for (const ValueCase& c : cases) {
    int result = -1;
    EXPECT_EQ(RunValue(c, &result), c.expected) << c.expression;
  }
}

// Besides a zero divisor, -2147483648 / -1 has to be caught: the quotient 2147483648 does not fit
// S4, and the plain C++ division is undefined and traps on some processors. The remainder has the
// same problem, although it would be 0 mathematically.
TEST(VirtualMachineTest, IntegerDivisionFaultsEndTheRunWithoutASignal) {
  const ValueCase cases[] = {
      {"LIT_S4 1\nLIT_S4 0\nDIV_S4", "S4", 0},          {"LIT_S4 -2147483648\nLIT_S4 -1\nDIV_S4", "S4", 0},
      {"LIT_S4 1\nLIT_S4 0\nMOD_S4", "S4", 0},          {"LIT_S4 -2147483648\nLIT_S4 -1\nMOD_S4", "S4", 0},
      {"LIT_U1 1\nLIT_U1 0\nDIV_U1", "U1", 0},          {"LIT_U2 1\nLIT_U2 0\nMOD_U2", "U2", 0},
  };
  for (const ValueCase& c : cases) {
    int result = -1;
    RecordingReporter log;
    // The returned cell value is dropped, so the `expected` column has no effect in this table;
    // only the run's result and its log count.
    RunValue(c, &result, &log);
    EXPECT_EQ(result, 0) << c.expression;
    EXPECT_TRUE(log.AtLevel(SCRIPT_LEVEL_ERROR).empty()) << c.expression;  // no line of its own
  }
}

// With nothing pushed before the run, the frame fills positions 0 to 11 and the variable a sits at
// 12. a starts as 1, 1 < 2 holds, so GOTO_FALSE does not jump, a becomes 3 and GOTO skips the else
// branch.
TEST(VirtualMachineTest, CompiledIfElseExampleRunsOnAnEmptyStack) {
  const std::string program = std::string(SCRIPT_HEADER) +
                              "FUNCENTRYPOINT SysOnFormLoad\nINC_SP 4\nPUSH_V_ADDR 12\nLIT_S4 1\nMOV_V2A_S4\n"
                              "DBG_INFO // long a = 1;\nPUSH_V_ADDR 12\nCVT_A2V_S4\nLIT_S4 2\nCMP_LT_S4\n"
                              "GOTO_FALSE ELSEBRANCH1\nPUSH_V_ADDR 12\nLIT_S4 3\nMOV_V2A_S4\nGOTO EXIT1\n"
                              "LABEL ELSEBRANCH1\nPUSH_V_ADDR 12\nLIT_S4 4\nMOV_V2A_S4\nLABEL EXIT1\nRET\n";
  ScriptPipeline p(program);
  ASSERT_TRUE(p.initialised);
  // Each numeric line carries a number, the operand's length, the operand and CRLF. The length
  // counts trailing blanks and comments: "10000 " is 6 and the version text is 35. The four lines
  // take 43 + 13 + 14 + 14 = 84 characters.
  EXPECT_EQ(p.numeric.substr(0, 84),
            "40 35 20011230   //version control string\r\n60 6 10000 \r\n20 7 unknown\r\n10 7 unknown\r\n");
  EXPECT_EQ(p.Run("SysOnFormLoad"), 1);
  // 12 bytes of frame plus 4 of the variable: the entry's RET leaves its frame in place, which is
  // what lets the checks below read it after the run.
  EXPECT_EQ(p.Stack().GetSP(), 16u);
  EXPECT_EQ(p.S4At(0), 0);   // the first frame: saved sp 0,
  EXPECT_EQ(p.S4At(4), 0);   // caller's frame 0,
  EXPECT_EQ(p.S4At(8), 56);  // and the entry as return point
  EXPECT_EQ(p.S4At(12), 3);
  // The last store wrote 3, yet valueS4 is still 1, so the registers keep a value from an earlier
  // step rather than mirroring the final store.
  EXPECT_EQ(p.machine.WorkRegisters().valueS4, 1u);
  EXPECT_EQ(p.machine.WorkRegisters().addressS4, 12u);
  EXPECT_EQ(p.reporter.Texts(SCRIPT_REPORT_DEBUG), (std::vector<std::string>{"// long a = 1;"}));
  EXPECT_TRUE(p.reporter.Logged("Executer::Start", SCRIPT_LEVEL_INFO));
  EXPECT_FALSE(p.reporter.Logged("Executer::End", SCRIPT_LEVEL_INFO));  // the entry's RET ends the run
}

// In sum, offset -8 is n and -4 is the result's position, in the order f pushed them; the locals
// start at 12, right after the frame.
TEST(VirtualMachineTest, LoopsCallsAndFrames) {
  // sum(n, result*): while (i < n) { i = i + 1; s = s + i; }, called from f.
  const std::string program = std::string(SCRIPT_HEADER) +
                              "FUNCENTRYPOINT sum\n"
                              "INC_SP 4\nPUSH_V_ADDR 12\nLIT_S4 0\nMOV_V2A_S4\n"  // i at 12
                              "INC_SP 4\nPUSH_V_ADDR 16\nLIT_S4 0\nMOV_V2A_S4\n"  // s at 16
                              "LABEL LOOP1\nPUSH_V_ADDR 12\nCVT_A2V_S4\nPUSH_V_ADDR -8\nCVT_A2V_S4\nCMP_LT_S4\n"
                              "GOTO_FALSE EXIT1\n"
                              "PUSH_V_ADDR 12\nPUSH_V_ADDR 12\nCVT_A2V_S4\nINC_S4\nMOV_V2A_S4\n"
                              "PUSH_V_ADDR 16\nPUSH_V_ADDR 16\nCVT_A2V_S4\nPUSH_V_ADDR 12\nCVT_A2V_S4\nADD_S4\n"
                              "MOV_V2A_S4\nGOTO LOOP1\nLABEL EXIT1\n"
                              "PUSH_V_ADDR -4\nDEREF_ADDR\nPUSH_V_ADDR 16\nCVT_A2V_S4\nMOV_V2A_S4\nRET\n"
                              "FUNCENTRYPOINT f\nLIT_S4 10\nPUSH_V_ADDR -4\nDEREF_ADDR\nCALL_FUNC 0 sum\nDEC_SP 8\n"
                              "RET\n";
  ScriptPipeline p(program);
  ASSERT_TRUE(p.initialised);
  // The cell is at 0 and its position at 4, so f's frame spans 8 to 19. The call arguments land at
  // 20 and 24, and sum's frame starts at 28.
  const std::int32_t cell = p.PushResultCell(4);
  EXPECT_EQ(p.Run("f"), 1);
  EXPECT_EQ(p.S4At(cell), 55);
  // Unlike the entry's RET, the RET of a called function removes its frame and locals. The script
  // then drops the two arguments with DEC_SP 8, leaving 20.
  EXPECT_EQ(p.Stack().GetSP(), 8u + 12u);  // the argument and f's frame stay

  // A runtime call with an out argument; the stack comes back balanced.
  ScriptPipeline rts(std::string(SCRIPT_HEADER) +
                     "FUNCENTRYPOINT f\nLIT_S4 40\nLIT_S4 2\nPUSH_V_ADDR -4\nDEREF_ADDR\nCALL_RTS TestSum\n"
                     "DEC_SP 12\nDEC_SP 4\nRET\n");
  ASSERT_TRUE(rts.initialised);
  const std::int32_t out = rts.PushResultCell(4);
  EXPECT_EQ(rts.Run("f"), 1);
  EXPECT_EQ(rts.S4At(out), 42);
  // TestSum pushes its three arguments back and a 4-byte result on top, so the script has to drop
  // 12 + 4 bytes to return to 20.
  EXPECT_EQ(rts.Stack().GetSP(), 8u + 12u);
}

// A text assigned to a variable stays on the stack, and later variables move up behind it. The
// link word is at 16, "Hallo" with its terminator fills 20 to 25, and so the array variable starts
// at 26. Positions need not be multiples of four.
TEST(VirtualMachineTest, TextsOnTheStack) {
  // char *t = "Hallo"; TestText(t); and an array of three elements.
  const std::string program = std::string(SCRIPT_HEADER) +
                              "FUNCENTRYPOINT f\nINC_SP 4\nPUSH_V_ADDR 12\nREF_DS_LIT Hallo\nASSIGN_LIT_STR_ADR\n"
                              "PUSH_V_ADDR 12\nCALL_RTS TestText\nDEC_SP 4\nDEC_SP 4\n"
                              "INC_SP 4\nPUSH_V_ADDR 26\nPUSH_V_ADDR 30\nMOV_V2A_S4\nLIT_S4 4\nLIT_S4 3\nREF_SS\nRET\n";
  ScriptPipeline p(program);
  ASSERT_TRUE(p.initialised);
  EXPECT_EQ(p.Run("f"), 1);
  EXPECT_TRUE(p.host.lastTextResolved);
  EXPECT_EQ(p.host.lastText, "Hallo");
  EXPECT_EQ(p.S4At(12), 20);  // the variable holds the text's position
  EXPECT_EQ(p.S4At(16), 12);  // the link word before the text
  EXPECT_EQ(p.S4At(26), 30);  // the array variable holds its block of 3 * 4 + 1 zero bytes
  // The array block runs from 30 to 42, and REF_SS leaves the block's position on top, at 43,
  // which makes 47 in all.
  EXPECT_EQ(p.Stack().GetSP(), 30u + 13u + 4u);
  EXPECT_EQ(p.S4At(43), 30);
}

// The globals take positions 0 to 7, below everything the caller pushes. The initializer sets the
// one at 4 to 41 and f raises it to 42; a value kept from the first run would make the second
// answer 43.
TEST(VirtualMachineTest, GlobalsLiveBelowTheArgumentsAndStartFromTheirInitializers) {
  const std::string program = std::string(SCRIPT_HEADER) +
                              "FUNCENTRYPOINT f\nPUSH_G_ADDR 4\nPUSH_G_ADDR 4\nCVT_A2V_S4\nINC_S4\nMOV_V2A_S4\n"
                              "PUSH_V_ADDR -4\nDEREF_ADDR\nPUSH_G_ADDR 4\nCVT_A2V_S4\nMOV_V2A_S4\nRET\n"
                              "FUNCENTRYPOINT __sys_init_globals\nINC_SP 4\nPUSH_G_ADDR 4\nLIT_S4 41\nMOV_V2A_S4\nRET\n"
                              "GLOBALS_SIZE 8\n";
  ScriptPipeline p(program);
  ASSERT_TRUE(p.initialised);
  for (int run = 0; run < 2; ++run) {  // values do not survive from one run to the next
    // PrepareStack has to come before the arguments: it brings the stack pointer back to the end
    // of the globals, dropping what the previous run left.
    ASSERT_TRUE(p.machine.PrepareStack());
    EXPECT_EQ(p.Stack().GetSP(), 8u);
    const std::int32_t cell = p.PushResultCell(4);
    EXPECT_EQ(cell, 8);
    EXPECT_EQ(p.Run("f"), 1);
    EXPECT_EQ(p.S4At(cell), 42) << run;
    EXPECT_EQ(p.S4At(4), 42);
    EXPECT_EQ(p.Stack().GetSP(), 8u + 8u + 12u);  // globals, argument, f's frame: the init frame is gone
  }
}

// The result and the log are independent: a run may report an error and still end with 1, as the
// unimplemented opcode, the underflow and the bad read do, or end with 0 and no error line, as
// RET_EX does. Codes 23000 and 23001 thrown by a runtime function are regular endings, while 5 is
// a failure. In the underflow row the frame puts the pointer at 12, so 12 - 5000 = -4988; it is
// set to 0, and INC_SP 12 lifts it above the frame again before RET.
TEST(VirtualMachineTest, RunEndingsAndTheirLines) {
  struct Case {
    const char* name;
    std::string body;  // of the entry f
    int result;
    const char* line;  // expected level-3 or level-1 line ("" none at level 3)
  };
  const Case cases[] = {
      {"runtime function refused", "CALL_RTS TestVanishing\n", 0,
       "'Programmfehler: Allgemeiner Laufzeitfehler.' reported in context 'HBZVirtualMachine::Execute() Calling "
       "RuntimeFunction: 'TestVanishing''"},
      {"unbalanced runtime function", "CALL_RTS TestUnbalanced\n", 0,
       "'Programmfehler: Allgemeiner Laufzeitfehler.' reported in context 'HBZVirtualMachine::Execute() Calling "
       "RuntimeFunction: 'TestUnbalanced' irregular stackpointervalue detected '"},
      {"exit by the script", "LIT_S4 23000\nCALL_RTS TestThrow\n", 1,
       "Die Skriptausführung wurde skriptgesteuert abgebrochen (reguläre Exception)."},
      {"exit by the user", "LIT_S4 23001\nCALL_RTS TestThrow\n", 1,
       "Das Skript wurde auf Anwenderwunsch beendet (Exception)."},
      {"other integer", "LIT_S4 5\nCALL_RTS TestThrow\n", 0, ""},
      {"RET_EX", "RET_EX\n", 0, ""},
      {"header record executed", "STACK_MAX 5000\nNOP\n", 1,
       "'Interner Interpreter-Fehler: Operationscode nicht implementiert.' reported in context "
       "'HBZVirtualMachine::Execute() Opcode: 50 ('STACK_MAX')'"},
      {"jump outside the code", "JUMP 99999999\n", 0,
       "'Interner Compiler Fehler: unbekannter Operationscode' reported in context 'HBZVirtualMachine::Execute()'"},
      {"jump into the zeroed end", "JUMP 3000\n", 1, "Executer::End"},
      {"DEC_SP below zero", "DEC_SP 5000\nINC_SP 12\n", 1,
       "Severe ERROR: STACK UNDERFLOW detected-. Func DecSP() try to set StackPointer to -4988, StackPointer set to 0"},
      {"bad read goes on", "LIT_S4 -7\nCVT_A2V_S4\nDEC_SP 4\n", 1, "Severe ERROR: try to access STACK pos at -7 "},
      {"tampered return point", "CALL_FUNC 0 g\n", 0,
       "'Interner Compiler Fehler: unbekannter Operationscode' reported in context 'HBZVirtualMachine::Execute()'"},
  };
  for (const Case& c : cases) {
    // g is part of every program, but only the tampered case calls it. It overwrites offset 8 of
    // its own frame, the return point, so its RET continues at a position outside the code.
    ScriptPipeline p(std::string(SCRIPT_HEADER) +
                     "FUNCENTRYPOINT g\nPUSH_V_ADDR 8\nLIT_S4 77777777\nMOV_V2A_S4\nRET\n"
                     "FUNCENTRYPOINT f\n" +
                     c.body + "RET\n");
    ASSERT_TRUE(p.initialised) << c.name;
    EXPECT_EQ(p.Run("f"), c.result) << c.name;
    if (*c.line) {
      // LoggedContaining looks at neither category nor level, so this proves the text was
      // reported, not how severe it was.
      EXPECT_TRUE(p.reporter.LoggedContaining(c.line)) << c.name;
    } else {
      EXPECT_TRUE(p.reporter.AtLevel(SCRIPT_LEVEL_ERROR).empty()) << c.name;
    }
  }
}

// A form need not define every entry, so the run still answers 1 although an error line is logged.
// The pointer stays at 8, the cell and its position, because no frame is pushed.
TEST(VirtualMachineTest, MissingEntryIsNoErrorAndLeavesTheStack) {
  ScriptPipeline p(std::string(SCRIPT_HEADER) + "FUNCENTRYPOINT f\nRET\n");
  ASSERT_TRUE(p.initialised);
  p.PushResultCell(4);
  EXPECT_EQ(p.Run("SysOnFormLoad"), 1);
  EXPECT_TRUE(p.reporter.Logged(
      "HBZVirtualMachine::Execute() Fehler: Die StartFunktion 'SysOnFormLoad' konnte nicht gefunden werden.",
      SCRIPT_LEVEL_ERROR));
  EXPECT_EQ(p.Stack().GetSP(), 8u);
}

// The loop grows the stack by 4 bytes a turn and the recursion by a 12-byte frame a call, so both
// the push and the call path meet the limit. Overflow ends the run with 0, whereas underflow only
// resets the pointer and goes on.
TEST(VirtualMachineTest, StackOverflowEndsTheRun) {
  // A loop that pushes forever, and a recursion without end.
  for (const char* body : {"LABEL L\nLIT_S4 1\nGOTO L\n", "CALL_FUNC 0 f\n"}) {
    ScriptPipeline p(std::string(SCRIPT_HEADER) + "STACK_MAX 1000\nFUNCENTRYPOINT f\n" + body + "RET\n");
    ASSERT_TRUE(p.initialised);
    EXPECT_EQ(p.Run("f"), 0) << body;
    EXPECT_TRUE(p.reporter.Logged("Severe ERROR: STACK OVERFLOW detected-. STACK actually limited to 1000 Bytes",
                                  SCRIPT_LEVEL_ERROR))
        << body;
  }
}

// A length of 0 would never advance past the record, and 66 + 0xFFFFFFF0 wraps in 32 bits to 50,
// back inside the code. A bounds check that adds before it compares would therefore accept the
// last one.
TEST(VirtualMachineTest, BrokenRecordsEndTheRun) {
  // The NOP record at 66 (after the header and "FUNCENTRYPOINT f") is made
  // shorter than a header, then made to run past the code segment.
  for (std::uint32_t length : {4u, 0u, 0xFFFFFFF0u}) {
    ScriptPipeline p(std::string(SCRIPT_HEADER) + "FUNCENTRYPOINT f\nNOP\nRET\n");
    ASSERT_TRUE(p.initialised);
    std::uint32_t opcode = 0;
    std::memcpy(&opcode, p.image.codeSegment + 66, 4);
    // Guards the fixed offset: if the header lines change size, the test stops here instead of
    // patching some other record. The opcode is at 66 and the length 4 bytes after it.
    ASSERT_EQ(opcode, 1u);
    std::memcpy(p.image.codeSegment + 70, &length, 4);
    // Init runs again after the patch, so the machine starts from the changed code segment.
    ASSERT_TRUE(p.machine.Init(&p.reporter, &p.image));
    EXPECT_EQ(p.Run("f"), 0) << length;
    EXPECT_TRUE(p.reporter.Logged(
        "'Interner Compiler Fehler: unbekannter Operationscode' reported in context 'HBZVirtualMachine::Execute()'",
        SCRIPT_LEVEL_ERROR));
  }
}

// The operand "2" with its terminator takes only 74 and 75, so the 4-byte opcode read there also
// takes in the first two bytes of the JUMP record at 76. Changing what follows LIT_S4 changes the
// opcode that is decoded.
TEST(VirtualMachineTest, JumpIntoTheMiddleOfARecordDecodesWhatIsThere) {
  // Position 74 holds the operand of the LIT_S4 record at 66, the text "2";
  // read as a record it is an unknown opcode.
  ScriptPipeline p(std::string(SCRIPT_HEADER) + "FUNCENTRYPOINT f\nLIT_S4 2\nJUMP 74\nRET\n");
  ASSERT_TRUE(p.initialised);
  EXPECT_EQ(p.Run("f"), 0);
  EXPECT_TRUE(p.reporter.Logged(
      "'Interner Compiler Fehler: unbekannter Operationscode' reported in context 'HBZVirtualMachine::Execute()'",
      SCRIPT_LEVEL_ERROR));
}

// TestFill writes the whole room it is given, straight into the stack. The room must end at the
// STACK_MAX limit: the text starts at 8, so 1000 - 8 = 992 bytes remain. The fill also covers f's
// frame, which lies above the text, and the run still ends with 1.
TEST(VirtualMachineTest, RuntimeFunctionWritesStayInsideTheSegment) {
  ScriptPipeline p(std::string(SCRIPT_HEADER) + "STACK_MAX 1000\nFUNCENTRYPOINT f\nPUSH_V_ADDR -4\nDEREF_ADDR\n"
                   "CALL_RTS TestFill\nDEC_SP 4\nDEC_SP 4\nRET\n");
  ASSERT_TRUE(p.initialised);
  p.Stack().PushStringArg("abc");
  EXPECT_EQ(p.Run("f"), 1);
  EXPECT_EQ(p.host.lastRoom, 1000u - 8u);
  const unsigned char* buffer = p.Stack().AddressAt(0);
  EXPECT_EQ(buffer[998], 'X');
  // The fill's terminator is at 999, the last byte inside the limit. Going on to BufferSize shows
  // that nothing beyond the limit was touched.
  for (std::uint64_t at = 999; at < p.Stack().BufferSize(); ++at) ASSERT_EQ(buffer[at], 0) << at;
}

// Lists the loaded records without a run. The number in front is a record's position, 8 bytes of
// header plus the operand: LIT_S4 5 keeps its text and terminator and takes 10, CALL holds two
// 4-byte numbers and takes 16. GOTO L has become the position of the LABEL record, 66.
TEST(VirtualMachineTest, DisassemblyListsTheDecodedSteps) {
  ScriptPipeline p(std::string(SCRIPT_HEADER) + "FUNCENTRYPOINT f\nLABEL L\nLIT_S4 5\nCALL 0, 56\nGOTO L\nRET\n");
  ASSERT_TRUE(p.initialised);
  EXPECT_EQ(p.machine.Disassemble(),
            "0 VER 20011230\n12 DATA_MAX 10000\n24 AUTHOR unknown\n40 COMPANY unknown\n56 FUNCENTRYPOINT f\n"
            "66 LABEL L\n76 LIT_S4 5\n86 CALL 0 56\n102 GOTO 66\n114 RET\n");
}

}  // namespace
