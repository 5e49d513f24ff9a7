#pragma once
// The instruction set of the script machine, defined once: mnemonic, opcode
// number and operand class of every instruction. The assembler looks rows up
// by mnemonic, the loader and the machine by number; the enums below come
// from the same list.
//
// Two text formats and one record format carry a program:
//   IntermediateCode  "MNEMONIC operand" lines, written by the compiler;
//   NumericCode       "opcode length operand" lines, written by the assembler
//                     (see script/assembler.h for each class's line);
//   VmInstruction     the packed little-endian record of the code segment:
//                     u32 opcode, u32 record length (header included), then
//                     the class's operands (see OperandRecordBytes).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/script_reporter.h"

// Longest line the assembler and the loader read; the rest is cut off.
inline constexpr std::size_t SCRIPT_LINE_MAX = 1024;

// Operand classes.
enum OperandClass : std::uint32_t {
  OPERAND_NONE = 1,         // no operand; record 8 bytes
  OPERAND_TEXT = 2,         // the rest of the line; record 8 + length + 1 (text and a zero byte)
  OPERAND_NUMBER = 3,       // one number; record 12
  OPERAND_TWO_NUMBERS = 4,  // two numbers; record 16
  OPERAND_LABEL = 5,        // a label name, resolved to its position; record 12
  OPERAND_FUNCTION = 6,     // a number and a function name, resolved to its entry; record 16
};

// X(mnemonic, opcode, operand class), in lookup order.
#define QUOLL_SCRIPT_OPCODES(X)   \
  X(NOP, 1, 1)                    \
  X(COMPANY, 10, 2)               \
  X(AUTHOR, 20, 2)                \
  X(CREDATE, 30, 2)               \
  X(VER, 40, 3)                   \
  X(STACK_MAX, 50, 3)             \
  X(DATA_MAX, 60, 3)              \
  X(CODE_MAX, 70, 3)              \
  X(FUNCENTRYPOINT, 80, 2)        \
  X(DBG_INFO, 90, 2)              \
  X(INC_SP, 100, 3)               \
  X(DEC_SP, 110, 3)               \
  X(JUMP, 200, 3)                 \
  X(JUMP_TRUE, 210, 3)            \
  X(JUMP_FALSE, 211, 3)           \
  X(CALL, 220, 4)                 \
  X(CALL_FUNC, 221, 6)            \
  X(CALL_RTS, 230, 2)             \
  X(RET, 240, 1)                  \
  X(RET_EX, 250, 1)               \
  X(LABEL, 260, 2)                \
  X(GOTO, 270, 5)                 \
  X(GOTO_TRUE, 280, 5)            \
  X(GOTO_FALSE, 290, 5)           \
  X(PUSH_V_ADDR, 300, 3)          \
  X(REF_DS_LIT, 310, 2)           \
  X(ASSIGN_LIT_STR_ADR, 311, 1)   \
  X(REF_SS, 315, 1)               \
  X(DEREF_ADDR, 320, 1)           \
  X(CVT_A2V_U1, 330, 1)           \
  X(CVT_A2V_U2, 340, 1)           \
  X(CVT_A2V_S4, 350, 1)           \
  X(CVT_A2V_F4, 370, 1)           \
  X(MOV_V2A_U1, 380, 1)           \
  X(MOV_V2A_U2, 390, 1)           \
  X(MOV_V2A_S4, 400, 1)           \
  X(MOV_V2A_F4, 420, 1)           \
  X(CVT_U1_S4, 450, 1)            \
  X(CVT_U2_S4, 455, 1)            \
  X(CVT_F4_S4, 460, 1)            \
  X(CVT_S4_U1, 465, 1)            \
  X(CVT_S4_U2, 470, 1)            \
  X(CVT_S4_F4, 475, 1)            \
  X(CVT_U1_U1, 480, 1)            \
  X(CVT_U2_U2, 485, 1)            \
  X(CVT_F4_F4, 490, 1)            \
  X(CVT_S4_S4, 495, 1)            \
  X(LIT_U1, 500, 2)               \
  X(INC_U1, 510, 1)               \
  X(DEC_U1, 520, 1)               \
  X(ADD_U1, 530, 1)               \
  X(SUB_U1, 540, 1)               \
  X(MUL_U1, 550, 1)               \
  X(DIV_U1, 560, 1)               \
  X(NEG_U1, 610, 1)               \
  X(CMP_U1, 620, 1)               \
  X(CMP_NE_U1, 630, 1)            \
  X(CMP_LT_U1, 640, 1)            \
  X(CMP_GT_U1, 650, 1)            \
  X(CMP_LE_U1, 660, 1)            \
  X(CMP_GE_U1, 670, 1)            \
  X(AND_OP, 675, 1)               \
  X(OR_OP, 680, 1)                \
  X(LIT_U2, 700, 2)               \
  X(INC_U2, 710, 1)               \
  X(DEC_U2, 720, 1)               \
  X(ADD_U2, 730, 1)               \
  X(SUB_U2, 740, 1)               \
  X(MUL_U2, 750, 1)               \
  X(DIV_U2, 760, 1)               \
  X(NEG_U2, 810, 1)               \
  X(CMP_U2, 820, 1)               \
  X(CMP_NE_U2, 830, 1)            \
  X(CMP_LT_U2, 840, 1)            \
  X(CMP_GT_U2, 850, 1)            \
  X(CMP_LE_U2, 860, 1)            \
  X(CMP_GE_U2, 870, 1)            \
  X(LIT_S4, 900, 2)               \
  X(INC_S4, 910, 1)               \
  X(DEC_S4, 920, 1)               \
  X(ADD_S4, 930, 1)               \
  X(SUB_S4, 940, 1)               \
  X(MUL_S4, 950, 1)               \
  X(DIV_S4, 960, 1)               \
  X(NEG_S4, 1030, 1)              \
  X(CMP_S4, 1040, 1)              \
  X(CMP_NE_S4, 1050, 1)           \
  X(CMP_LT_S4, 1060, 1)           \
  X(CMP_GT_S4, 1070, 1)           \
  X(CMP_LE_S4, 1080, 1)           \
  X(CMP_GE_S4, 1090, 1)           \
  X(LIT_F4, 1500, 2)              \
  X(INC_F4, 1510, 1)              \
  X(DEC_F4, 1520, 1)              \
  X(ADD_F4, 1530, 1)              \
  X(SUB_F4, 1540, 1)              \
  X(MUL_F4, 1550, 1)              \
  X(DIV_F4, 1560, 1)              \
  X(NEG_F4, 1640, 1)              \
  X(CMP_F4, 1650, 1)              \
  X(CMP_NE_F4, 1660, 1)           \
  X(CMP_LT_F4, 1670, 1)           \
  X(CMP_GT_F4, 1680, 1)           \
  X(CMP_LE_F4, 1690, 1)           \
  X(CMP_GE_F4, 1700, 1)           \
  /* Integer operations beyond the first set: one per integer width. */ \
  X(MOD_U1, 2000, 1)              \
  X(MOD_U2, 2001, 1)              \
  X(MOD_S4, 2002, 1)              \
  X(SHL_U1, 2010, 1)              \
  X(SHL_U2, 2011, 1)              \
  X(SHL_S4, 2012, 1)              \
  X(SHR_U1, 2020, 1)              \
  X(SHR_U2, 2021, 1)              \
  X(SHR_S4, 2022, 1)              \
  X(BAND_U1, 2030, 1)             \
  X(BAND_U2, 2031, 1)             \
  X(BAND_S4, 2032, 1)             \
  X(BOR_U1, 2040, 1)              \
  X(BOR_U2, 2041, 1)              \
  X(BOR_S4, 2042, 1)              \
  X(BXOR_U1, 2050, 1)             \
  X(BXOR_U2, 2051, 1)             \
  X(BXOR_S4, 2052, 1)             \
  /* Storage of the global variables. */ \
  X(GLOBALS_SIZE, 75, 3)          \
  X(PUSH_G_ADDR, 305, 3)

// The opcode numbers: OP_ADD_S4 = 930.
enum ScriptOpcode : std::uint32_t {
#define QUOLL_OPCODE_NUMBER(name, number, cls) OP_##name = number,
  QUOLL_SCRIPT_OPCODES(QUOLL_OPCODE_NUMBER)
#undef QUOLL_OPCODE_NUMBER
};

// The rows' indexes in OPCODE_TABLE: ROW_ADD_S4.
enum ScriptOpcodeRow : std::uint16_t {
#define QUOLL_OPCODE_ROW(name, number, cls) ROW_##name,
  QUOLL_SCRIPT_OPCODES(QUOLL_OPCODE_ROW)
#undef QUOLL_OPCODE_ROW
  ROW_COUNT
};

struct OpcodeRow {
  const char* mnemonic;
  std::uint32_t opcode;
  std::uint32_t operandClass;
};

inline constexpr OpcodeRow OPCODE_TABLE[] = {
#define QUOLL_OPCODE_TABLE_ROW(name, number, cls) {#name, number, cls},
    QUOLL_SCRIPT_OPCODES(QUOLL_OPCODE_TABLE_ROW)
#undef QUOLL_OPCODE_TABLE_ROW
};

// Rows of the first instruction set, and all rows with the additions.
inline constexpr std::size_t OPCODE_BASE_COUNT = 105;
inline constexpr std::size_t OPCODE_COUNT = sizeof(OPCODE_TABLE) / sizeof(OPCODE_TABLE[0]);
static_assert(OPCODE_COUNT == ROW_COUNT);
static_assert(OPCODE_COUNT == OPCODE_BASE_COUNT + 20);

// Highest opcode number of the table; numbers are below this + 1.
inline constexpr std::uint32_t OPCODE_NUMBER_MAX = 2052;

// The first row with that mnemonic (exact, case-sensitive), or null.
const OpcodeRow* FindOpcodeByMnemonic(std::string_view mnemonic);
// The first row with that number, or null.
const OpcodeRow* FindOpcodeByNumber(std::uint32_t opcode);
// The row's index in OPCODE_TABLE.
inline std::size_t OpcodeRowIndex(const OpcodeRow* row) { return static_cast<std::size_t>(row - OPCODE_TABLE); }

// Bytes of the operands of a record of the class after its 8-byte header;
// for OPERAND_TEXT the text's length + 1.
std::uint32_t OperandRecordBytes(std::uint32_t operandClass, std::size_t textLength);
