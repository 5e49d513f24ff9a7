// Golden tables: script text (written as the precompiler hands it over where
// literals matter) -> the code lines the compiler writes.
#include <gtest/gtest.h>

#include <string>

#include "tests/script/compiler/compile_helpers.h"

namespace {

// One row of the table. The source is compiled and the resulting lines are compared with code as
// one string, so an instruction that is added, missing, moved or given another operand fails the
// row.
struct GoldenCase {
  // Becomes the last part of the GoogleTest name, so it must be unique in the table and made of
  // letters, digits or underscores.
  const char* name;
  // Text literals have to appear the way the precompiler leaves them: as char pointers named
  // __sys_Lit..., declared between START_QUICK_INSERT and END_QUICK_INSERT, with the statements
  // using those names. The literal's own text then shows up in the code: the variable for "Hallo"
  // gives REF_DS_LIT Hallo followed by ASSIGN_LIT_STR_ADR.
  const char* source;
  // An assignment pushes the target address first, then the value, converts the value and stores
  // it. For x = y with a short at 12 and a long at 14 this reads PUSH_V_ADDR 12, PUSH_V_ADDR 14,
  // CVT_A2V_S4 to fetch the long, CVT_S4_U2 to narrow it and MOV_V2A_U2 to store it. A new row has
  // to end with its GLOBALS_SIZE line, which is 0 if the source declares no globals.
  std::string code;  // code lines after the header, DBG_INFO lines left out
};

// GoogleTest finds this function through the namespace of GoldenCase, so it must stay beside the
// type. Without it a failing row would be printed as raw bytes.
void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

class GoldenTest : public ::testing::TestWithParam<GoldenCase> {};

// Each row is a compilation of its own, and label numbers start at 1 again in each. Within a row
// they count on across statements: the two halves of an if share a number, as in ELSEBRANCH1 and
// EXIT1, and a while after two ifs gets LOOP3 and EXIT3.
TEST_P(GoldenTest, CompilesToTheExpectedLines) {
  const GoldenCase& c = GetParam();
  const Compiled compiled = CompileText(c.source);
  // Does not stop the test, so the code is still compared after a failed compilation; the listing
  // is printed because the compiler writes its messages there.
  EXPECT_EQ(compiled.result, 1) << compiled.listing;
  // Conversions are part of the comparison. A char goes into a float through CVT_U1_S4 and
  // CVT_S4_F4, since the direct step is not available. Operands are converted before the
  // arithmetic, not after it: for a short x, x = (y + 2) * 3 adds and multiplies in U2 even though
  // y is a long. In a condition x && y each side is compared with a zero of its own type before
  // AND_OP.
  EXPECT_EQ(compiled.code, c.code) << c.source;
}

// Addresses follow from the declarations, so a changed type or order moves the ones after it.
// Locals start at 12; a short takes 2, a char or long 4, a float 8. The text "Hallo" moves the
// next local from 12 to 26, long a[3] from 16 to 33 if it is declared first, counting its 21 from
// 12. Parameters lie below zero, the last at -4 and the one before it at -8. Globals start at 0: a
// long at 0, a float at 4, long a[2] at 12 and a short at 25 give GLOBALS_SIZE 27.
const GoldenCase kGolden[] = {
    {"ShortFromLongConvertsToTheTarget",
     "void f() { short x = 0; long y = 0; x = y; }",
     Lines({"FUNCENTRYPOINT f", "INC_SP 2", "PUSH_V_ADDR 12", "LIT_S4 0", "CVT_S4_U2", "MOV_V2A_U2", "INC_SP 4",
            "PUSH_V_ADDR 14", "LIT_S4 0", "MOV_V2A_S4", "PUSH_V_ADDR 12", "PUSH_V_ADDR 14", "CVT_A2V_S4",
            "CVT_S4_U2", "MOV_V2A_U2", "RET", "GLOBALS_SIZE 0"})},
    {"IntegerLiteralIntoFloat",
     "void f() { float x = 0.0; x = 5; }",
     Lines({"FUNCENTRYPOINT f", "INC_SP 8", "PUSH_V_ADDR 12", "LIT_F4 0.0", "MOV_V2A_F4", "PUSH_V_ADDR 12",
            "LIT_S4 5", "CVT_S4_F4", "MOV_V2A_F4", "RET", "GLOBALS_SIZE 0"})},
    {"NegativeLiteralAndFloatIntoLong",
     "void f() { long x = -5; x = 2.5; }",
     Lines({"FUNCENTRYPOINT f", "INC_SP 4", "PUSH_V_ADDR 12", "LIT_S4 -5", "MOV_V2A_S4", "PUSH_V_ADDR 12",
            "LIT_F4 2.5", "CVT_F4_S4", "MOV_V2A_S4", "RET", "GLOBALS_SIZE 0"})},
    {"RuntimeCallWithTextAndLong",
     "runtime Show(char *text, long n);\r\n"
     "void f() {\r\n START_QUICK_INSERT \r\n\r\n    char *__sys_Lit00001_Hallo=\"Hallo\";\r\n"
     "\r\n END_QUICK_INSERT \r\n long n = 7; Show(__sys_Lit00001_Hallo, n); }",
     Lines({"FUNCENTRYPOINT f", "INC_SP 4", "PUSH_V_ADDR 12", "REF_DS_LIT Hallo", "ASSIGN_LIT_STR_ADR",
            "INC_SP 4", "PUSH_V_ADDR 26", "LIT_S4 7", "MOV_V2A_S4", "PUSH_V_ADDR 12", "PUSH_V_ADDR 26",
            "CVT_A2V_S4", "CALL_RTS Show", "DEC_SP 8", "DEC_SP 4", "RET", "GLOBALS_SIZE 0"})},
    {"LabelsCountOnAcrossStatements",
     "void f() { long a = 0; if (a < 1) a = 1; else a = 2; if (a > 1) a = 3; else a = 4; "
     "while (a < 9) a = a + 1; }",
     Lines({"FUNCENTRYPOINT f", "INC_SP 4", "PUSH_V_ADDR 12", "LIT_S4 0", "MOV_V2A_S4",
            "PUSH_V_ADDR 12", "CVT_A2V_S4", "LIT_S4 1", "CMP_LT_S4", "GOTO_FALSE ELSEBRANCH1",
            "PUSH_V_ADDR 12", "LIT_S4 1", "MOV_V2A_S4", "GOTO EXIT1", "LABEL ELSEBRANCH1",
            "PUSH_V_ADDR 12", "LIT_S4 2", "MOV_V2A_S4", "LABEL EXIT1",
            "PUSH_V_ADDR 12", "CVT_A2V_S4", "LIT_S4 1", "CMP_GT_S4", "GOTO_FALSE ELSEBRANCH2",
            "PUSH_V_ADDR 12", "LIT_S4 3", "MOV_V2A_S4", "GOTO EXIT2", "LABEL ELSEBRANCH2",
            "PUSH_V_ADDR 12", "LIT_S4 4", "MOV_V2A_S4", "LABEL EXIT2",
            "LABEL LOOP3", "PUSH_V_ADDR 12", "CVT_A2V_S4", "LIT_S4 9", "CMP_LT_S4", "GOTO_FALSE EXIT3",
            "PUSH_V_ADDR 12", "PUSH_V_ADDR 12", "CVT_A2V_S4", "LIT_S4 1", "ADD_S4", "MOV_V2A_S4",
            "GOTO LOOP3", "LABEL EXIT3", "RET", "GLOBALS_SIZE 0"})},
    {"LocalWithAGlobalsNameIsTheGlobal",
     "long g = 1; void f() { long g = 2; long b = 3; }",
     Lines({"FUNCENTRYPOINT f", "PUSH_G_ADDR 0", "LIT_S4 2", "MOV_V2A_S4", "INC_SP 4", "PUSH_V_ADDR 12",
            "LIT_S4 3", "MOV_V2A_S4", "RET", "FUNCENTRYPOINT __sys_init_globals", "PUSH_G_ADDR 0",
            "LIT_S4 1", "MOV_V2A_S4", "RET", "GLOBALS_SIZE 4"})},
    // Mend: constants reach the machine as decimal values.
    {"HexCharacterAndLeadingZeroConstantsAreDecimal",
     "void f() { long a = 0x1F; long b = 'A'; long c = '\\n'; long d = 017; long e = 08; long g = -0x10; "
     "long h = 0xFFFFFFFF; long i = '\\x41'; long j = '\\101'; }",
     Lines({"FUNCENTRYPOINT f", "INC_SP 4", "PUSH_V_ADDR 12", "LIT_S4 31", "MOV_V2A_S4", "INC_SP 4",
            "PUSH_V_ADDR 16", "LIT_S4 65", "MOV_V2A_S4", "INC_SP 4", "PUSH_V_ADDR 20", "LIT_S4 10",
            "MOV_V2A_S4", "INC_SP 4", "PUSH_V_ADDR 24", "LIT_S4 17", "MOV_V2A_S4", "INC_SP 4",
            "PUSH_V_ADDR 28", "LIT_S4 8", "MOV_V2A_S4", "INC_SP 4", "PUSH_V_ADDR 32", "LIT_S4 -16",
            "MOV_V2A_S4", "INC_SP 4", "PUSH_V_ADDR 36", "LIT_S4 -1", "MOV_V2A_S4", "INC_SP 4",
            "PUSH_V_ADDR 40", "LIT_S4 65", "MOV_V2A_S4", "INC_SP 4", "PUSH_V_ADDR 44", "LIT_S4 65",
            "MOV_V2A_S4", "RET", "GLOBALS_SIZE 0"})},
    // Mend: the conversions the machine lacks go through S4.
    {"ConversionsBetweenNarrowTypesGoThroughS4",
     "void f() { char c = 1; short s = 2; float x = 0.5; c = s; x = c; s = x; }",
     Lines({"FUNCENTRYPOINT f", "INC_SP 4", "PUSH_V_ADDR 12", "LIT_S4 1", "CVT_S4_U1", "MOV_V2A_U1",
            "INC_SP 2", "PUSH_V_ADDR 16", "LIT_S4 2", "CVT_S4_U2", "MOV_V2A_U2", "INC_SP 8", "PUSH_V_ADDR 18",
            "LIT_F4 0.5", "MOV_V2A_F4", "PUSH_V_ADDR 12", "PUSH_V_ADDR 16", "CVT_A2V_U2", "CVT_U2_S4",
            "CVT_S4_U1", "MOV_V2A_U1", "PUSH_V_ADDR 18", "PUSH_V_ADDR 12", "CVT_A2V_U1", "CVT_U1_S4",
            "CVT_S4_F4", "MOV_V2A_F4", "PUSH_V_ADDR 16", "PUSH_V_ADDR 18", "CVT_A2V_F4", "CVT_F4_S4",
            "CVT_S4_U2", "MOV_V2A_U2", "RET", "GLOBALS_SIZE 0"})},
    // Mend: a local without initializer reserves and zeroes its slot.
    {"LocalsWithoutInitializerAreReservedAndZeroed",
     "void f() { long a; short s; float x; char *t; long b = 1; }",
     Lines({"FUNCENTRYPOINT f", "INC_SP 4", "PUSH_V_ADDR 12", "LIT_S4 0", "MOV_V2A_S4", "INC_SP 2",
            "PUSH_V_ADDR 16", "LIT_U2 0", "MOV_V2A_U2", "INC_SP 8", "PUSH_V_ADDR 18", "LIT_F4 0", "MOV_V2A_F4",
            "INC_SP 4", "PUSH_V_ADDR 26", "LIT_S4 0", "MOV_V2A_S4", "INC_SP 4", "PUSH_V_ADDR 30", "LIT_S4 1",
            "MOV_V2A_S4", "RET", "GLOBALS_SIZE 0"})},
    {"ArraysReserveThemselves",
     "void f() { long a[3]; long b = 1; }",
     Lines({"FUNCENTRYPOINT f", "INC_SP 4", "PUSH_V_ADDR 12", "PUSH_V_ADDR 16", "MOV_V2A_S4", "LIT_S4 4",
            "LIT_S4 3", "REF_SS", "INC_SP 4", "PUSH_V_ADDR 33", "LIT_S4 1", "MOV_V2A_S4", "RET",
            "GLOBALS_SIZE 0"})},
    // Mend: globals live in their own area, set up by __sys_init_globals.
    {"GlobalsHaveStorageOfTheirOwn",
     "long g = 5; float h; long a[2]; short s = 3;\r\nvoid f() { g = g + 1; h = g; }",
     Lines({"FUNCENTRYPOINT f", "PUSH_G_ADDR 0", "PUSH_G_ADDR 0", "CVT_A2V_S4", "LIT_S4 1", "ADD_S4",
            "MOV_V2A_S4", "PUSH_G_ADDR 4", "PUSH_G_ADDR 0", "CVT_A2V_S4", "CVT_S4_F4", "MOV_V2A_F4", "RET",
            "FUNCENTRYPOINT __sys_init_globals", "PUSH_G_ADDR 0", "LIT_S4 5", "MOV_V2A_S4", "PUSH_G_ADDR 12",
            "PUSH_G_ADDR 16", "MOV_V2A_S4", "PUSH_G_ADDR 25", "LIT_S4 3", "CVT_S4_U2", "MOV_V2A_U2", "RET",
            "GLOBALS_SIZE 27"})},
    // Mend: a char passed by value is widened to its 4-byte slot.
    {"CharByValueArgumentIsWidened",
     "void g(char c, long n) { long k = 0; k = n; }\r\nvoid f() { char c = 'A'; g(c, 2); }",
     Lines({"FUNCENTRYPOINT g", "INC_SP 4", "PUSH_V_ADDR 12", "LIT_S4 0", "MOV_V2A_S4", "PUSH_V_ADDR 12",
            "PUSH_V_ADDR -4", "CVT_A2V_S4", "MOV_V2A_S4", "RET", "FUNCENTRYPOINT f", "INC_SP 4",
            "PUSH_V_ADDR 12", "LIT_S4 65", "CVT_S4_U1", "MOV_V2A_U1", "PUSH_V_ADDR 12", "CVT_A2V_U1",
            "CVT_U1_S4", "LIT_S4 2", "CALL_FUNC 0 g", "DEC_SP 8", "RET", "GLOBALS_SIZE 0"})},
    // Mend: assigning to a text variable stores its 4-byte position.
    {"AssignToByReferenceCharStoresFourBytes",
     "void f() {\r\n START_QUICK_INSERT \r\n    char *__sys_Lit00001_x=\"x\";\r\n    char *__sys_Lit00002_y=\"y\";"
     "\r\n END_QUICK_INSERT \r\n __sys_Lit00001_x = __sys_Lit00002_y; }",
     Lines({"FUNCENTRYPOINT f", "INC_SP 4", "PUSH_V_ADDR 12", "REF_DS_LIT x", "ASSIGN_LIT_STR_ADR", "INC_SP 4",
            "PUSH_V_ADDR 22", "REF_DS_LIT y", "ASSIGN_LIT_STR_ADR", "PUSH_V_ADDR 12", "PUSH_V_ADDR 22",
            "DEREF_ADDR", "MOV_V2A_S4", "RET", "GLOBALS_SIZE 0"})},
    // Mend: a unary minus before a non-literal operand negates it.
    {"UnaryMinusNegatesItsOperand",
     "void f() { long x = 0; long y = 4; x = -y; x = -(y + 2); x = - -5; x = -y + 2; }",
     Lines({"FUNCENTRYPOINT f", "INC_SP 4", "PUSH_V_ADDR 12", "LIT_S4 0", "MOV_V2A_S4", "INC_SP 4",
            "PUSH_V_ADDR 16", "LIT_S4 4", "MOV_V2A_S4",
            "PUSH_V_ADDR 12", "PUSH_V_ADDR 16", "CVT_A2V_S4", "NEG_S4", "MOV_V2A_S4",
            "PUSH_V_ADDR 12", "PUSH_V_ADDR 16", "CVT_A2V_S4", "LIT_S4 2", "ADD_S4", "NEG_S4", "MOV_V2A_S4",
            "PUSH_V_ADDR 12", "LIT_S4 -5", "NEG_S4", "MOV_V2A_S4",
            "PUSH_V_ADDR 12", "PUSH_V_ADDR 16", "CVT_A2V_S4", "NEG_S4", "LIT_S4 2", "ADD_S4", "MOV_V2A_S4",
            "RET", "GLOBALS_SIZE 0"})},
    // Mend: conditions that are not truth bytes are compared with zero.
    {"ConditionsAreComparedWithZero",
     "void f() { long x = 5; float y = 0.5; if (x) x = 1; else x = 2; while (x && y) x = 0; }",
     Lines({"FUNCENTRYPOINT f", "INC_SP 4", "PUSH_V_ADDR 12", "LIT_S4 5", "MOV_V2A_S4", "INC_SP 8",
            "PUSH_V_ADDR 16", "LIT_F4 0.5", "MOV_V2A_F4",
            "PUSH_V_ADDR 12", "CVT_A2V_S4", "LIT_S4 0", "CMP_NE_S4", "GOTO_FALSE ELSEBRANCH1",
            "PUSH_V_ADDR 12", "LIT_S4 1", "MOV_V2A_S4", "GOTO EXIT1", "LABEL ELSEBRANCH1", "PUSH_V_ADDR 12",
            "LIT_S4 2", "MOV_V2A_S4", "LABEL EXIT1",
            "LABEL LOOP2", "PUSH_V_ADDR 12", "CVT_A2V_S4", "LIT_S4 0", "CMP_NE_S4", "PUSH_V_ADDR 16",
            "CVT_A2V_F4", "LIT_F4 0", "CMP_NE_F4", "AND_OP", "GOTO_FALSE EXIT2", "PUSH_V_ADDR 12", "LIT_S4 0",
            "MOV_V2A_S4", "GOTO LOOP2", "LABEL EXIT2", "RET", "GLOBALS_SIZE 0"})},
    {"ComparisonsAsLogicalOperandsStayTruthBytes",
     "void f() { long a = 1; long b = 2; if (a < b || b == 2) a = 0; else a = 1; }",
     Lines({"FUNCENTRYPOINT f", "INC_SP 4", "PUSH_V_ADDR 12", "LIT_S4 1", "MOV_V2A_S4", "INC_SP 4",
            "PUSH_V_ADDR 16", "LIT_S4 2", "MOV_V2A_S4", "PUSH_V_ADDR 12", "CVT_A2V_S4", "PUSH_V_ADDR 16",
            "CVT_A2V_S4", "CMP_LT_S4", "PUSH_V_ADDR 16", "CVT_A2V_S4", "LIT_S4 2", "CMP_S4", "OR_OP",
            "GOTO_FALSE ELSEBRANCH1", "PUSH_V_ADDR 12", "LIT_S4 0", "MOV_V2A_S4", "GOTO EXIT1",
            "LABEL ELSEBRANCH1", "PUSH_V_ADDR 12", "LIT_S4 1", "MOV_V2A_S4", "LABEL EXIT1", "RET",
            "GLOBALS_SIZE 0"})},
    // Mend: the integer operators compute.
    {"IntegerOperatorsCompute",
     "void f() { long x = 7; short s = 1; x = x % 3; x = x << 2; x = x >> 1; x = x & 6; x = x | 1; "
     "x = x ^ 5; s = s << 3; x %= 4; x |= 8; }",
     Lines({"FUNCENTRYPOINT f", "INC_SP 4", "PUSH_V_ADDR 12", "LIT_S4 7", "MOV_V2A_S4", "INC_SP 2",
            "PUSH_V_ADDR 16", "LIT_S4 1", "CVT_S4_U2", "MOV_V2A_U2",
            "PUSH_V_ADDR 12", "PUSH_V_ADDR 12", "CVT_A2V_S4", "LIT_S4 3", "MOD_S4", "MOV_V2A_S4",
            "PUSH_V_ADDR 12", "PUSH_V_ADDR 12", "CVT_A2V_S4", "LIT_S4 2", "SHL_S4", "MOV_V2A_S4",
            "PUSH_V_ADDR 12", "PUSH_V_ADDR 12", "CVT_A2V_S4", "LIT_S4 1", "SHR_S4", "MOV_V2A_S4",
            "PUSH_V_ADDR 12", "PUSH_V_ADDR 12", "CVT_A2V_S4", "LIT_S4 6", "BAND_S4", "MOV_V2A_S4",
            "PUSH_V_ADDR 12", "PUSH_V_ADDR 12", "CVT_A2V_S4", "LIT_S4 1", "BOR_S4", "MOV_V2A_S4",
            "PUSH_V_ADDR 12", "PUSH_V_ADDR 12", "CVT_A2V_S4", "LIT_S4 5", "BXOR_S4", "MOV_V2A_S4",
            "PUSH_V_ADDR 16", "PUSH_V_ADDR 16", "CVT_A2V_U2", "LIT_S4 3", "CVT_S4_U2", "SHL_U2", "MOV_V2A_U2",
            "PUSH_V_ADDR 12", "PUSH_V_ADDR 12", "CVT_A2V_S4", "LIT_S4 4", "MOD_S4", "MOV_V2A_S4",
            "PUSH_V_ADDR 12", "PUSH_V_ADDR 12", "CVT_A2V_S4", "LIT_S4 8", "BOR_S4", "MOV_V2A_S4",
            "RET", "GLOBALS_SIZE 0"})},
    // Mend: `(void)` in a head announces no second entry point.
    {"VoidParameterListMakesNoBogusEntryPoint",
     "void g() { }\r\nvoid f(void) { g(); }",
     Lines({"FUNCENTRYPOINT g", "RET", "FUNCENTRYPOINT f", "CALL_FUNC 0 g", "DEC_SP 0", "RET",
            "GLOBALS_SIZE 0"})},
    // Mend: a K&R-style body ends with RET too.
    {"KAndRBodyEndsWithRet",
     "long a; void f(a) long a; { }\r\nvoid g() { }",
     Lines({"FUNCENTRYPOINT f", "RET", "FUNCENTRYPOINT g", "RET", "GLOBALS_SIZE 4"})},
    {"ByReferenceParametersAndAddressOf",
     "void g(long *r, float *x) { r = 5; x = r; }\r\nvoid f() { long n = 0; float y = 0.0; g(&n, &y); }",
     Lines({"FUNCENTRYPOINT g", "PUSH_V_ADDR -8", "DEREF_ADDR", "LIT_S4 5", "MOV_V2A_S4", "PUSH_V_ADDR -4",
            "DEREF_ADDR", "PUSH_V_ADDR -8", "DEREF_ADDR", "CVT_A2V_S4", "CVT_S4_F4", "MOV_V2A_F4", "RET",
            "FUNCENTRYPOINT f", "INC_SP 4", "PUSH_V_ADDR 12", "LIT_S4 0", "MOV_V2A_S4", "INC_SP 8",
            "PUSH_V_ADDR 16", "LIT_F4 0.0", "MOV_V2A_F4", "PUSH_V_ADDR 12", "PUSH_V_ADDR 16",
            "CALL_FUNC 0 g", "DEC_SP 8", "RET", "GLOBALS_SIZE 0"})},
    {"ParenthesesKeepTheExpressionTypeAndCaseLabelsEndTheirExpression",
     "void f() { short x = 0; long y = 1; x = (y + 2) * 3; switch (y) { case 1: x = 2; default: ; } }",
     Lines({"FUNCENTRYPOINT f", "INC_SP 2", "PUSH_V_ADDR 12", "LIT_S4 0", "CVT_S4_U2", "MOV_V2A_U2", "INC_SP 4",
            "PUSH_V_ADDR 14", "LIT_S4 1", "MOV_V2A_S4", "PUSH_V_ADDR 12", "PUSH_V_ADDR 14", "CVT_A2V_S4",
            "CVT_S4_U2", "LIT_S4 2", "CVT_S4_U2", "ADD_U2", "LIT_S4 3", "CVT_S4_U2", "MUL_U2", "MOV_V2A_U2",
            "PUSH_V_ADDR 14", "LIT_S4 1", "PUSH_V_ADDR 12", "LIT_S4 2", "CVT_S4_U2", "MOV_V2A_U2", "RET",
            "GLOBALS_SIZE 0"})},
    // Quirks kept: a `for` compiles its expressions once, in order (its
    // condition has no value mode, so its first variable stays an address),
    // `return` does not return; arithmetic converts to the first operand's type.
    {"ForBodyOnceAndReturnThatDoesNotReturn",
     "void f() { long i = 0; float x = 1.5; for (i = 0; i < 5; i = i) i = x * 2; return 5; }",
     Lines({"FUNCENTRYPOINT f", "INC_SP 4", "PUSH_V_ADDR 12", "LIT_S4 0", "MOV_V2A_S4", "INC_SP 8",
            "PUSH_V_ADDR 16", "LIT_F4 1.5", "MOV_V2A_F4", "PUSH_V_ADDR 12", "LIT_S4 0", "MOV_V2A_S4",
            "PUSH_V_ADDR 12", "LIT_S4 5", "CMP_LT_S4", "PUSH_V_ADDR 12", "PUSH_V_ADDR 12",
            "CVT_A2V_S4", "MOV_V2A_S4", "PUSH_V_ADDR 12", "PUSH_V_ADDR 16", "CVT_A2V_F4", "CVT_F4_S4",
            "LIT_S4 2", "MUL_S4", "MOV_V2A_S4", "LIT_S4 5", "RET", "GLOBALS_SIZE 0"})},
};

// The generator replaces the default index with the row's name, so a row keeps its test name when
// others are inserted before it. A single row can be run with a filter such as
// Compiler/GoldenTest.CompilesToTheExpectedLines/IntegerLiteralIntoFloat.
INSTANTIATE_TEST_SUITE_P(Compiler, GoldenTest, ::testing::ValuesIn(kGolden),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

}  // namespace

// The worked example, byte for byte. The only line the mends add is the
// closing GLOBALS_SIZE 0 (the program has no globals).
TEST(CodeGenerationTest, WorkedExampleByteForByte) {
  // Compares output instead of code, so the four header lines and the DBG_INFO lines that the
  // table leaves out are checked here. A debug line follows the code made from the text it quotes.
  // For the condition it therefore stands after CMP_LT_S4 but before GOTO_FALSE, and the jump over
  // the else branch comes after the debug line of a = 3.
  const Compiled compiled = CompileText("void SysOnFormLoad() { long a = 1; if (a < 2) a = 3; else a = 4; }");
  ASSERT_EQ(compiled.result, 1);
  // Blanks count in these strings: DATA_MAX 10000 ends with one, and the assembler includes it in
  // the operand length. After // comes one blank and then the source text with its own, which
  // makes two before if.
  EXPECT_EQ(compiled.output,
            Lines({"VER 20011230   //version control string", "DATA_MAX 10000 ", "AUTHOR unknown", "COMPANY unknown",
                   "FUNCENTRYPOINT SysOnFormLoad", "INC_SP 4", "PUSH_V_ADDR 12", "LIT_S4 1", "MOV_V2A_S4",
                   "DBG_INFO // void SysOnFormLoad() { long a = 1;", "PUSH_V_ADDR 12", "CVT_A2V_S4", "LIT_S4 2",
                   "CMP_LT_S4", "DBG_INFO //  if (a < 2)", "GOTO_FALSE ELSEBRANCH1", "PUSH_V_ADDR 12", "LIT_S4 3",
                   "MOV_V2A_S4", "DBG_INFO //  a = 3;", "GOTO EXIT1", "LABEL ELSEBRANCH1", "PUSH_V_ADDR 12",
                   "LIT_S4 4", "MOV_V2A_S4", "DBG_INFO //  else a = 4;", "LABEL EXIT1", "RET", "DBG_INFO //  }",
                   "GLOBALS_SIZE 0"}));
  // The listing equals the source here because none of its statements causes a warning; warnings
  // would be inserted into this same text.
  EXPECT_EQ(compiled.listing, "void SysOnFormLoad() { long a = 1; if (a < 2) a = 3; else a = 4; }");
}

// A source line waits until the statement it belongs to has been compiled. The head and the
// opening brace make no store of their own, so they come out together with the first declaration,
// behind its MOV_V2A_S4. The source has CR LF line ends, but no CR may remain in the debug lines.
TEST(CodeGenerationTest, SourceLinesBecomeDebugLinesWithTheirLeadingBlanks) {
  const Compiled compiled = CompileText("void f()\r\n{\r\n    long a = 1;\r\n    a = 2;\r\n}\r\n");
  ASSERT_EQ(compiled.result, 1);
  // Searches for the whole block in one piece, which fixes the order and shows that nothing stands
  // between the three debug lines. The third keeps the four blanks of the source behind the one
  // that follows //.
  EXPECT_NE(compiled.output.find("MOV_V2A_S4\nDBG_INFO // void f()\nDBG_INFO // {\nDBG_INFO //     long a = 1;\n"),
            std::string::npos)
      << compiled.output;
  EXPECT_NE(compiled.output.find("DBG_INFO //     a = 2;\n"), std::string::npos) << compiled.output;
}

// These constructs are accepted: the result stays 1 and the warning in the listing is the sign
// that the script will not do what it says. A script author learns from it, for example, that the
// body of a for runs once.
TEST(CodeGenerationTest, ConstructsWithoutCodeWriteAWarningIntoTheListing) {
  const Compiled compiled = CompileText(
      "void f() { long i = 0; for (i = 0; i < 2; i = i) i = i; return; i++; "
      "switch (i) { case 1: break; default: ; } do i = 1; while (i < 1); }");
  ASSERT_EQ(compiled.result, 1) << compiled.listing;
  // The umlauts are single Latin-1 bytes, E4 and FC, so the listing is not UTF-8 at these places.
  // The literal is split after \xfc because the c of "ck" is a hex digit and would be read as part
  // of the escape; after \xe4 comes a u, which ends the escape by itself. The line feeds around
  // each text require the warning to stand on a line of its own.
  for (const char* warning : {"\nWarnung: 'for' erzeugt keinen Code, der Rumpf l\xe4uft einmal\n",
                              "\nWarnung: 'return' erzeugt keinen Code und kehrt nicht zur\xfc" "ck\n",
                              "\nWarnung: '++' erzeugt keinen Code\n", "\nWarnung: 'switch' erzeugt keinen Code\n",
                              "\nWarnung: 'case' erzeugt keinen Code\n", "\nWarnung: 'break' erzeugt keinen Code\n",
                              "\nWarnung: 'default' erzeugt keinen Code\n", "\nWarnung: 'do' erzeugt keinen Code\n"}) {
    // Looks for each warning anywhere in the listing, so neither their order nor a repeated or
    // additional one is checked.
    EXPECT_NE(compiled.listing.find(warning), std::string::npos) << warning;
  }
}
