/*
 * Pins the opcode numbers of the script machine and the numeric text that the assembler makes from
 * lines of mnemonics. The table tests look rows up by name and by number; the assembler tests send
 * a whole text through Start and compare what lands in the caller's buffer. An output line usually
 * holds the opcode, the length of the operand, the operand and CR LF. The numbers in both groups
 * belong together: VER is 40 in the table and opens its output line with 40. Messages go to a
 * RecordingReporter, which the error tests read after the run.
 */
#include "script/assembler.h"

#include <gtest/gtest.h>

#include <string>

#include "script/opcode_table.h"
#include "script_test_support.h"

namespace {

// Returns the output up to its terminating zero, so the unused rest of the buffer is not compared.
// Without a reporter the messages go to a local one that lives for this call. Start has to succeed
// here even if a line was dropped as unknown.
std::string Assemble(const std::string& intermediate, RecordingReporter* reporter = nullptr) {
  RecordingReporter local;
  std::string numeric(SCRIPT_TEXT_MAX, '\0');
  EXPECT_TRUE(Assembler().Start(reporter ? reporter : &local, intermediate.c_str(), numeric.data(),
                                static_cast<std::uint32_t>(numeric.size())));
  return numeric.c_str();
}

TEST(OpcodeTableTest, HoldsTheFirstSetAndTheAdditions) {
  EXPECT_EQ(OPCODE_COUNT, 125u);
  struct Row {
    const char* mnemonic;
    std::uint32_t opcode;
    std::uint32_t operandClass;
  };
  const Row rows[] = {
      {"NOP", 1, 1},           {"VER", 40, 3},          {"CALL", 220, 4},         {"CALL_FUNC", 221, 6},
      {"GOTO_FALSE", 290, 5},  {"LIT_U1", 500, 2},      {"LIT_F4", 1500, 2},      {"NEG_U1", 610, 1},
      {"NEG_S4", 1030, 1},     {"NEG_F4", 1640, 1},     {"CMP_GE_F4", 1700, 1},   {"DIV_U2", 760, 1},
      {"CVT_A2V_F4", 370, 1},  {"MOV_V2A_S4", 400, 1},  {"AND_OP", 675, 1},       {"OR_OP", 680, 1},
      {"MOD_S4", 2002, 1},     {"SHR_U2", 2021, 1},     {"BXOR_S4", 2052, 1},     {"GLOBALS_SIZE", 75, 3},
      {"PUSH_G_ADDR", 305, 3}, {"REF_SS", 315, 1},      {"DBG_INFO", 90, 2},      {"CALL_RTS", 230, 2},
  };
  for (const Row& row : rows) {
    const OpcodeRow* byName = FindOpcodeByMnemonic(row.mnemonic);
    ASSERT_NE(byName, nullptr) << row.mnemonic;
    EXPECT_EQ(byName->opcode, row.opcode) << row.mnemonic;
    EXPECT_EQ(byName->operandClass, row.operandClass) << row.mnemonic;
    // Compares pointers: both lookups must end at the same row, which also fails if another row
    // with this number is found first.
    EXPECT_EQ(FindOpcodeByNumber(row.opcode), byName) << row.mnemonic;
  }
  EXPECT_EQ(FindOpcodeByMnemonic("nop"), nullptr);  // case matters
  EXPECT_EQ(FindOpcodeByMnemonic("PUSH"), nullptr);
  EXPECT_EQ(FindOpcodeByNumber(0), nullptr);
  EXPECT_EQ(FindOpcodeByNumber(2053), nullptr);
}

// A typed opcode is the literal base of its type plus the offset of the operation. NEG_S4 is 900 +
// 130 = 1030 and CMP_GE_F4 is 1500 + 200 = 1700. The offset depends on the type as well: NEG has
// 110 for U1 and U2, but 130 for S4 and 140 for F4.
TEST(OpcodeTableTest, TypedNumbersLieAtTheirOffsetsAboveTheLiteralBase) {
  const char* suffixes[] = {"U1", "U2", "S4", "F4"};
  const std::uint32_t bases[] = {500, 700, 900, 1500};
  struct Operation {
    const char* name;
    std::uint32_t offset[4];
  };
  const Operation operations[] = {
      {"INC", {10, 10, 10, 10}},    {"DIV", {60, 60, 60, 60}},    {"NEG", {110, 110, 130, 140}},
      {"CMP", {120, 120, 140, 150}}, {"CMP_GE", {170, 170, 190, 200}},
  };
  for (const Operation& operation : operations) {
    for (int type = 0; type < 4; ++type) {
      const std::string mnemonic = std::string(operation.name) + "_" + suffixes[type];
      const OpcodeRow* row = FindOpcodeByMnemonic(mnemonic);
      ASSERT_NE(row, nullptr) << mnemonic;
      EXPECT_EQ(row->opcode, bases[type] + operation.offset[type]) << mnemonic;
    }
  }
}

TEST(AssemblerTest, LinesOfEveryOperandClass) {
  struct Case {
    const char* intermediate;
    const char* numeric;
  };
  // The second number counts the operand as written, trailing blanks and comments included: "10000
  // " gives 6. For CALL the comma and semicolon become blanks, so "4, 120;" keeps its 7
  // characters, while DBG_INFO keeps its comma. CALL_FUNC has 0 in that place although "0 Summe"
  // is 7 long. A line that starts with a blank or with // gives no output.
  const Case cases[] = {
      {"VER 20011230   //version control string", "40 35 20011230   //version control string\r\n"},
      {"DATA_MAX 10000 ", "60 6 10000 \r\n"},
      {"LIT_S4 -5", "900 2 -5\r\n"},
      {"LABEL LOOP3", "260 5 LOOP3\r\n"},
      {"GOTO_FALSE EXIT3", "290 5 EXIT3\r\n"},
      {"DBG_INFO a, b", "90 4 a, b\r\n"},
      {"CALL 4, 120;", "220 7 4  120 \r\n"},
      {"CALL_FUNC 0 Summe", "221 0 0 Summe\r\n"},
      {"RET", "240 0 \r\n"},
      {"INC_SP", "100 0 \r\n"},  // an empty operand passes with length 0
      {"   RET", ""},
      {"// Kommentar", ""},
      {"GLOBALS_SIZE 12", "75 2 12\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Assemble(c.intermediate), c.numeric) << c.intermediate;
}

// LF, CR LF and a lone CR each end a line, empty lines between them vanish, and the last line
// needs no end. The output has CR LF in each case.
TEST(AssemblerTest, MixedLineEndsGiveTheSameOutput) {
  const std::string expected = "1 0 \r\n240 0 \r\n900 1 7\r\n";
  EXPECT_EQ(Assemble("NOP\nRET\nLIT_S4 7\n"), expected);
  EXPECT_EQ(Assemble("NOP\r\nRET\r\nLIT_S4 7"), expected);
  EXPECT_EQ(Assemble("NOP\rRET\r\r\n\nLIT_S4 7\r"), expected);
}

TEST(AssemblerTest, UnknownMnemonicIsReportedAndDropped) {
  RecordingReporter reporter;
  EXPECT_EQ(Assemble("NOP\nPUSH 5\nRET\n", &reporter), "1 0 \r\n240 0 \r\n");
  EXPECT_EQ(reporter.Texts(), (std::vector<std::string>{"Assembler::Start",
                                                        "Assembler Error: Unknown Mnemonic encountered: 'PUSH 5'",
                                                        "Assembler::End"}));
  EXPECT_TRUE(reporter.Logged("Assembler Error: Unknown Mnemonic encountered: 'PUSH 5'", SCRIPT_LEVEL_ERROR));
}

// The cut counts the mnemonic too: "DBG_INFO " takes 9 of 1024 characters and leaves 1015 for the
// operand. The length written is the one after the cut.
TEST(AssemblerTest, LongLinesAreCutAtTheLineLimit) {
  const std::string operand(2000, 'a');
  const std::string numeric = Assemble("DBG_INFO " + operand);
  EXPECT_EQ(numeric, "90 1015 " + std::string(1015, 'a') + "\r\n");
}

TEST(AssemblerTest, OutputThatDoesNotFitFailsWithoutWritingPastTheBuffer) {
  RecordingReporter reporter;
  std::string buffer(64, '#');
  const std::uint32_t capacity = 20;  // "240 0 \r\n" is 8 bytes: two lines fit, a third does not
  EXPECT_FALSE(Assembler().Start(&reporter, "RET\nRET\nRET\n", buffer.data(), capacity));
  EXPECT_EQ(std::string(buffer.c_str()), "240 0 \r\n240 0 \r\n");
  // The bytes behind the stated capacity still hold their '#', so nothing was written there. Two
  // lines and the zero need 17 bytes; a third line would need 25.
  EXPECT_EQ(buffer.substr(capacity), std::string(64 - capacity, '#'));
  EXPECT_EQ(reporter.AtLevel(SCRIPT_LEVEL_ERROR).size(), 1u);
  // Exactly full but for the terminating zero: fits.
  EXPECT_TRUE(Assembler().Start(&reporter, "RET\nRET\n", buffer.data(), 17));
}

}  // namespace
