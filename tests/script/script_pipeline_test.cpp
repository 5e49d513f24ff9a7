// The whole engine from script text to a run, through ScriptEngineFacade with
// the test host: the code each stage writes, the loader's lines, and the
// result cells an entry function fills through its by-reference arguments,
// read back as the kernel reads them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/file_helpers.h"
#include "platform/program_folder.h"
#include "script/script_engine.h"
#include "script_test_support.h"
#include "tests/support/temp_program_folder.h"

namespace {

// Lines joined with line feeds, each ended by one.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

// The IntermediateCode after its four header lines, DBG_INFO lines left out.
std::string CodeLines(const char* intermediate) {
  std::istringstream in(intermediate);
  std::string line, code;
  for (int header = 0; std::getline(in, line);) {
    if (header < 4) {
      ++header;
      continue;
    }
    if (line.rfind("DBG_INFO", 0) == 0) continue;
    code += line + "\n";
  }
  return code;
}

// The NumericCode lines after the four header lines, DBG_INFO (90) left out,
// each without its CR LF.
std::string NumericLines(const char* numeric) {
  std::string code;
  const std::string text = numeric;
  std::size_t start = 0;
  for (int header = 0; start < text.size();) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 2;
    if (header < 4) {
      ++header;
      continue;
    }
    if (line.rfind("90 ", 0) == 0) continue;
    code += line + "\n";
  }
  return code;
}

class ScriptPipelineTest : public ::testing::Test {
 protected:
  ScriptPipelineTest() : facade(&host, &reporter) { SetProgramFolder(folder.Path()); }

  // Sets the source and prepares.
  bool Prepare(const std::string& source, std::uint32_t option = 0) {
    facade.SetSource(source.c_str());
    facade.SetOption(SCRIPT_OPTION_ERRORFILE, option);
    return facade.Prepare();
  }
  // Pushes `cells` zeroed 4-byte result cells, each followed by a word that
  // holds its position (the entry's by-reference arguments), runs the entry,
  // reads the cells back and restores the stack pointer.
  bool Run(const char* entry, int cells, std::vector<std::int32_t>* results) {
    VmSegment* stack = facade.GetStackSegment();
    if (stack == nullptr) return false;
    const std::uint32_t sp = stack->GetSP();
    std::vector<std::int32_t> positions;
    for (int i = 0; i < cells; ++i) {
      const std::int32_t zero = 0;
      positions.push_back(stack->Push(&zero, 4));
    }
    for (std::int32_t position : positions) stack->Push(&position, 4);
    const bool ok = facade.Run(entry);
    results->clear();
    for (std::int32_t position : positions) {
      std::int32_t value = 0;
      stack->GetAt(&value, 4, position);
      results->push_back(value);
    }
    stack->SetSP(sp);
    return ok;
  }
  // Log lines from the first that begins with `from` through the first that
  // begins with `to`.
  std::vector<std::string> LogBetween(const std::string& from, const std::string& to) const {
    std::vector<std::string> lines;
    bool inside = false;
    for (const std::string& line : reporter.Texts()) {
      if (!inside && line.rfind(from, 0) == 0) inside = true;
      if (inside) lines.push_back(line);
      if (inside && line.rfind(to, 0) == 0) break;
    }
    return lines;
  }

  TempProgramFolder folder;
  RecordingReporter reporter;
  TestHost host;
  ScriptEngineFacade facade;
};

// The worked example, byte for byte through every stage, run on the empty
// stack as a kernel event without arguments runs it.
TEST_F(ScriptPipelineTest, WorkedExampleThroughEveryStage) {
  ASSERT_TRUE(Prepare("void SysOnFormLoad() { long a = 1; if (a < 2) a = 3; else a = 4; }"));
  EXPECT_STREQ(facade.Engine()->IntermediateCode(),
               "VER 20011230   //version control string\n"
               "DATA_MAX 10000 \n"
               "AUTHOR unknown\n"
               "COMPANY unknown\n"
               "FUNCENTRYPOINT SysOnFormLoad\n"
               "INC_SP 4\n"
               "PUSH_V_ADDR 12\n"
               "LIT_S4 1\n"
               "MOV_V2A_S4\n"
               "DBG_INFO // void SysOnFormLoad() {\n"
               "DBG_INFO //  START_QUICK_INSERT \n"
               "DBG_INFO // \n"
               "DBG_INFO //  END_QUICK_INSERT \n"
               "DBG_INFO //  long a = 1;\n"
               "PUSH_V_ADDR 12\n"
               "CVT_A2V_S4\n"
               "LIT_S4 2\n"
               "CMP_LT_S4\n"
               "DBG_INFO //  if (a < 2)\n"
               "GOTO_FALSE ELSEBRANCH1\n"
               "PUSH_V_ADDR 12\n"
               "LIT_S4 3\n"
               "MOV_V2A_S4\n"
               "DBG_INFO //  a = 3;\n"
               "GOTO EXIT1\n"
               "LABEL ELSEBRANCH1\n"
               "PUSH_V_ADDR 12\n"
               "LIT_S4 4\n"
               "MOV_V2A_S4\n"
               "DBG_INFO //  else a = 4;\n"
               "LABEL EXIT1\n"
               "RET\n"
               "DBG_INFO //  }\n"
               "GLOBALS_SIZE 0\n");
  EXPECT_STREQ(facade.Engine()->NumericCode(),
               "40 35 20011230   //version control string\r\n"
               "60 6 10000 \r\n"
               "20 7 unknown\r\n"
               "10 7 unknown\r\n"
               "80 13 SysOnFormLoad\r\n"
               "100 1 4\r\n"
               "300 2 12\r\n"
               "900 1 1\r\n"
               "400 0 \r\n"
               "90 25 // void SysOnFormLoad() {\r\n"
               "90 23 //  START_QUICK_INSERT \r\n"
               "90 3 // \r\n"
               "90 21 //  END_QUICK_INSERT \r\n"
               "90 15 //  long a = 1;\r\n"
               "300 2 12\r\n"
               "350 0 \r\n"
               "900 1 2\r\n"
               "1060 0 \r\n"
               "90 14 //  if (a < 2)\r\n"
               "290 11 ELSEBRANCH1\r\n"
               "300 2 12\r\n"
               "900 1 3\r\n"
               "400 0 \r\n"
               "90 10 //  a = 3;\r\n"
               "270 5 EXIT1\r\n"
               "260 11 ELSEBRANCH1\r\n"
               "300 2 12\r\n"
               "900 1 4\r\n"
               "400 0 \r\n"
               "90 15 //  else a = 4;\r\n"
               "260 5 EXIT1\r\n"
               "240 0 \r\n"
               "90 5 //  }\r\n"
               "75 1 0\r\n");
  EXPECT_EQ(LogBetween("Loader::Load()", "Loader::Load() program ready"),
            (std::vector<std::string>{"Loader::Load() trying to load program into virtual memory",
                                      "Functionentrypoint of 'SysOnFormLoad' located in CS at @'0x38'.",
                                      "Label 'ELSEBRANCH1' located in CS at @'0x182'.",
                                      "Label 'EXIT1' located in CS at @'0x1cc'.",
                                      "Loader::Load() first loading phase successful",
                                      "Loader::Load() PrepareVirtualMemoryForSecondLoadPhase successful",
                                      "Loader::Load() Second loading phase successful",
                                      "Loader::Load() program ready for execution !"}));
  reporter.Clear();
  VmSegment* stack = facade.GetStackSegment();
  ASSERT_NE(stack, nullptr);
  ASSERT_TRUE(facade.Run("SysOnFormLoad"));
  EXPECT_EQ(stack->GetSP(), 16u);
  std::int32_t a = 0, fp = -1;
  stack->GetAt(&a, 4, 12);
  stack->GetAt(&fp, 4, 0);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(fp, 0);  // the first frame's saved stack pointer
  // The source lines the run passed, in order, through the debug category;
  // the branch not taken and the text behind RET are not reported.
  EXPECT_EQ(reporter.Texts(SCRIPT_REPORT_DEBUG),
            (std::vector<std::string>{"// void SysOnFormLoad() {", "//  START_QUICK_INSERT ", "// ",
                                      "//  END_QUICK_INSERT ", "//  long a = 1;", "//  if (a < 2)", "//  a = 3;"}));
  EXPECT_EQ(reporter.Texts(), (std::vector<std::string>{"Executer::Start", "Program successfully executed."}));
}

// Small scripts through every stage: code lines, numeric lines, the lines the
// loader writes between its first and last, and the result cells of a run.
struct StageCase {
  const char* name;
  const char* source;
  std::string code;     // IntermediateCode after the header, without DBG_INFO
  std::string numeric;  // NumericCode after the header, without DBG_INFO
  std::vector<std::string> loaderLines;
  std::vector<std::int32_t> results;
};

TEST_F(ScriptPipelineTest, StagesOfSmallScripts) {
  const StageCase cases[] = {
      {"RuntimeCallWithResultCell",
       "runtime TestSum(long a, long b, long *out);\r\nvoid f(long *r) { TestSum(2, 3, r); }",
       Lines({"FUNCENTRYPOINT f", "LIT_S4 2", "LIT_S4 3", "PUSH_V_ADDR -4", "DEREF_ADDR", "CALL_RTS TestSum",
              "DEC_SP 12", "DEC_SP 4", "RET", "GLOBALS_SIZE 0"}),
       Lines({"80 1 f", "900 1 2", "900 1 3", "300 2 -4", "320 0 ", "230 7 TestSum", "110 2 12", "110 1 4",
              "240 0 ", "75 1 0"}),
       {"Functionentrypoint of 'f' located in CS at @'0x38'."},
       {5}},
      {"GlobalWithInitializer",
       "long g = 40;\r\nvoid f(long *r) { r = g + 2; }",
       Lines({"FUNCENTRYPOINT f", "PUSH_V_ADDR -4", "DEREF_ADDR", "PUSH_G_ADDR 0", "CVT_A2V_S4", "LIT_S4 2",
              "ADD_S4", "MOV_V2A_S4", "RET", "FUNCENTRYPOINT __sys_init_globals", "PUSH_G_ADDR 0", "LIT_S4 40",
              "MOV_V2A_S4", "RET", "GLOBALS_SIZE 4"}),
       Lines({"80 1 f", "300 2 -4", "320 0 ", "305 1 0", "350 0 ", "900 1 2", "930 0 ", "400 0 ", "240 0 ",
              "80 18 __sys_init_globals", "305 1 0", "900 2 40", "400 0 ", "240 0 ", "75 1 4"}),
       {"Functionentrypoint of 'f' located in CS at @'0x38'.",
        "Functionentrypoint of '__sys_init_globals' located in CS at @'0x118'."},
       {42}},
      {"WhileLoopAndCall",
       "void add(long *r, long n) { r = r + n; }\r\n"
       "void f(long *r) { long i = 0; while (i < 3) { i = i + 1; add(r, i); } }",
       Lines({"FUNCENTRYPOINT add", "PUSH_V_ADDR -8", "DEREF_ADDR", "PUSH_V_ADDR -8", "DEREF_ADDR", "CVT_A2V_S4",
              "PUSH_V_ADDR -4", "CVT_A2V_S4", "ADD_S4", "MOV_V2A_S4", "RET", "FUNCENTRYPOINT f", "INC_SP 4",
              "PUSH_V_ADDR 12", "LIT_S4 0", "MOV_V2A_S4", "LABEL LOOP1", "PUSH_V_ADDR 12", "CVT_A2V_S4", "LIT_S4 3",
              "CMP_LT_S4", "GOTO_FALSE EXIT1", "PUSH_V_ADDR 12", "PUSH_V_ADDR 12", "CVT_A2V_S4", "LIT_S4 1",
              "ADD_S4", "MOV_V2A_S4", "PUSH_V_ADDR -4", "DEREF_ADDR", "PUSH_V_ADDR 12", "CVT_A2V_S4",
              "CALL_FUNC 0 add", "DEC_SP 8", "GOTO LOOP1", "LABEL EXIT1", "RET", "GLOBALS_SIZE 0"}),
       Lines({"80 3 add", "300 2 -8", "320 0 ", "300 2 -8", "320 0 ", "350 0 ", "300 2 -4", "350 0 ", "930 0 ",
              "400 0 ", "240 0 ", "80 1 f", "100 1 4", "300 2 12", "900 1 0", "400 0 ", "260 5 LOOP1", "300 2 12",
              "350 0 ", "900 1 3", "1060 0 ", "290 5 EXIT1", "300 2 12", "300 2 12", "350 0 ", "900 1 1", "930 0 ",
              "400 0 ", "300 2 -4", "320 0 ", "300 2 12", "350 0 ", "221 0 0 add", "110 1 8", "270 5 LOOP1",
              "260 5 EXIT1", "240 0 ", "75 1 0"}),
       {},
       {6}},
  };
  for (const StageCase& c : cases) {
    SCOPED_TRACE(c.name);
    reporter.Clear();
    ASSERT_TRUE(Prepare(c.source));
    EXPECT_EQ(CodeLines(facade.Engine()->IntermediateCode()), c.code);
    EXPECT_EQ(NumericLines(facade.Engine()->NumericCode()), c.numeric);
    std::vector<std::string> located;
    for (const std::string& line : reporter.Texts()) {
      if (line.rfind("Functionentrypoint", 0) == 0) located.push_back(line);
    }
    if (!c.loaderLines.empty()) {
      EXPECT_EQ(located, c.loaderLines);
    }
    EXPECT_TRUE(reporter.Logged("Loader::Load() program ready for execution !", SCRIPT_LEVEL_INFO));
    std::vector<std::int32_t> results;
    EXPECT_TRUE(Run("f", static_cast<int>(c.results.size()), &results));
    EXPECT_EQ(results, c.results);
  }
}

// Scripts and the result cells of a run of f: the mends of the language and
// the quirks it keeps.
struct RunCase {
  const char* name;
  const char* source;
  std::vector<std::int32_t> results;  // one cell per by-reference parameter of f
  bool runs = true;                   // false: the run ends with result 0
};

TEST_F(ScriptPipelineTest, RunsGiveTheExpectedResults) {
  const RunCase cases[] = {
      // Globals have storage of their own, initialised before every entry;
      // a global without initializer starts at 0, and nothing survives a run.
      {"GlobalsWithStorage",
       "long g = 5; long h; float x = 1.5; short s = 7;\r\n"
       "void f(long *r, long *t, long *u) { h = h + g; g = 9; r = h; x = x * 2; t = x; u = s + g; }",
       {5, 3, 16}},
      // A char passed by value fills its 4-byte slot.
      {"CharByValue",
       "void g(char c, long n, long *r) { r = c + n; }\r\nvoid f(long *r) { char c = 65; g(c, 1000, r); }",
       {1065}},
      // Hexadecimal, character and leading-zero constants are their values.
      {"HexCharAndLeadingZeroConstants", "void f(long *r, long *s) { r = 0x1F + 'A' + 017; s = '\\n' + 0xFFu; }",
       {113, 265}},
      // A condition that is no truth value is compared with zero.
      {"IfOnNonTruthValue", "void f(long *r) { long x = 5; if (x) r = 1; else r = 2; }", {1}},
      {"IfOnZero", "void f(long *r) { short x = 0; if (x) r = 1; else r = 2; }", {2}},
      {"IfAndNotOnChar",
       "void f(long *r) { char c = 3; if (c) r = 1; else r = 2; if (!c) r = r + 10; else r = r + 20; }", {21}},
      {"LogicalOperatorsOnValues",
       "void f(long *r, long *s, long *t) { long a = 2; long b = 4; long z = 0;\r\n"
       " if (a && b) r = 1; else r = 0; if (z || b) s = 1; else s = 0; if (a && z) t = 1; else t = 0; }",
       {1, 1, 0}},
      {"RemainderShiftsAndBitOperators",
       "void f(long *a, long *b, long *c, long *d, long *e, long *g) {\r\n"
       " long x = 17; a = x % 5; b = x << 3; c = -x >> 1; d = x & 6; e = x | 6; g = x ^ 5; }",
       {2, 136, -9, 0, 23, 20}},
      {"ShortAndCharOperatorsWrap",
       "void f(long *a, long *b) { short s = 65535; char c = 200; s = s << 1; c = c + c; a = s; b = c; }",
       {65534, 144}},
      {"UnaryMinusOnAVariable", "void f(long *r, long *s) { long a = 7; float x = 2.5; r = -a; x = -x * 4; s = x; }",
       {-7, -10}},
      // A local without initializer is reserved and zeroed, even where an
      // earlier call left a value in its place.
      {"LocalWithoutInitializerIsZero",
       "void h() { long z = 77; }\r\nvoid g(long *r) { long a; long b = 3; r = a * 100 + b; }\r\n"
       "void f(long *r) { h(); g(r); }",
       {3}},
      {"NotOperator",
       "void f(long *a, long *b, long *c, long *d) { long x = 0; long y = 5; float z = 0.0;\r\n"
       " if (!x) a = 1; else a = 2; if (!y) b = 1; else b = 2; if (!z) c = 1; else c = 2; d = !y + !x * 10; }",
       {1, 2, 1, 10}},
      {"NotOfAComparisonAndAnd",
       "void f(long *a) { long x = 3; if (!(x < 2) && !0) a = 1; else a = 2; }", {1}},
      {"ComplementOperator",
       "void f(long *a, long *b, long *c) { long x = 5; short s = 0; char ch = 15; a = ~x; s = ~s; b = s; ch = ~ch; c = ch; }",
       {-6, 65535, 240}},
      // Quirks kept: the expression takes the type of its first operand.
      {"ConversionToTheFirstOperand", "void f(long *r) { float x = 2.7; r = x * 2; }", {4}},
      {"ConversionToTheTargetShort", "void f(long *r) { short s = 0; long big = 70000; s = big; r = s; }",
       {70000 - 65536}},
      // ... a for body runs once, after the initial, condition and step expressions ...
      {"ForBodyRunsOnce",
       "void f(long *r) { long i = 0; long n = 0; for (i = 0; i < 10; i = i + 1) n = n + 1; r = n * 100 + i; }",
       {101}},
      // ... and return does not leave the function.
      {"ReturnDoesNotReturn", "void f(long *r) { r = 1; return; r = 2; }", {2}},
      {"ReturnWithValue", "void f(long *r) { r = 1; return 5; r = r + 1; }", {2}},
      // Runs that end with result 0.
      {"EndlessRecursion", "void f(long *r) { r = 1; f(r); }", {1}, false},
      {"DivisionByZero", "void f(long *r) { long z = 0; r = 1; r = 5 / z; r = 3; }", {1}, false},
      {"RemainderByZero", "void f(long *r) { short z = 0; r = 5 % z; }", {0}, false},
      {"RemainderOfTheSmallestLongByMinusOne",
       "void f(long *r) { long m = -2147483647; m = m - 1; r = 7; r = m % -1; }", {7}, false},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    reporter.Clear();
    ASSERT_TRUE(Prepare(c.source)) << facade.Engine()->IntermediateCode();
    std::vector<std::int32_t> results;
    EXPECT_EQ(Run("f", static_cast<int>(c.results.size()), &results), c.runs);
    EXPECT_EQ(results, c.results) << facade.Engine()->IntermediateCode();
    if (!c.runs) {
      EXPECT_TRUE(reporter.Logged(
          "HBZ Script abgebrochen. Skript vom:  bitte wenden Sie sich an die Fa.: unknown (Mitarbeiter: unknown)",
          SCRIPT_LEVEL_ERROR));
    }
    // A second event runs on a fresh stack with the same result: no value
    // survives from one run to the next.
    ASSERT_TRUE(facade.Prepare());
    std::vector<std::int32_t> again;
    EXPECT_EQ(Run("f", static_cast<int>(c.results.size()), &again), c.runs);
    EXPECT_EQ(again, c.results);
  }
}

TEST_F(ScriptPipelineTest, EndlessRecursionIsReportedAsStackOverflow) {
  ASSERT_TRUE(Prepare("void f() { f(); }"));
  std::vector<std::int32_t> results;
  EXPECT_FALSE(Run("f", 0, &results));
  EXPECT_TRUE(reporter.Logged("Severe ERROR: STACK OVERFLOW detected-. STACK actually limited to 2000000 Bytes",
                              SCRIPT_LEVEL_ERROR));
}

// Texts that do not compile: Prepare fails (the kernel then shows "Prepare
// fehlgeschlagen"), with the compiler's level-3 line and its stage report.
struct ErrorCase {
  const char* name;
  const char* source;
  const char* line;  // the level-3 line of the compiler
};

TEST_F(ScriptPipelineTest, CompileErrorsFailPrepare) {
  const ErrorCase cases[] = {
      {"UnknownIdentifier", "void f() { x = 1; }", "unbekannter Bezeichner"},
      {"IntAloneIsNoType", "void f() { int x = 1; }", "unbekannter Bezeichner"},
      {"TooManyArguments", "void g(long a) { }\r\nvoid f() { g(1, 2); }",
       "Falsche Parameteranzahl.\n2 Parameter wurden uebergeben. 1 Parameter wurden erwartet-."},
      {"TooFewArguments", "void g(long a, long b) { }\r\nvoid f() { g(1); }",
       "Falsche Parameteranzahl.\n1 Parameter wurden uebergeben. 2 Parameter wurden erwartet-."},
      {"WrongArgumentType", "void g(long a) { }\r\nvoid f() { g(1.5); }",
       "Falscher Parametertyp.\nErwarteter Typ: LONG\nverwendeter Argumenttyp: FLOAT"},
      {"ByValueExpected", "void g(long a) { }\r\nvoid f() { long x = 1; g(&x); }", "Erwartet: LONG[by value]"},
      {"ByReferenceExpected", "void g(long *a) { }\r\nvoid f() { long x = 1; g(x); }",
       "Erwartet: LONG[by reference]"},
      {"RemainderOfFloat", "void f() { float x = 1.0; x = x % 2; }", "Operator nicht f\xfcr FLOAT zul\xe4ssig"},
      {"ComplementOfFloat", "void f() { float x = 1.0; x = ~x; }", "Operator nicht f\xfcr FLOAT zul\xe4ssig"},
      {"ReservedEntryName", "void __sys_init_globals() { }", "reservierter Funktionsname: __sys_init_globals"},
      {"ReservedEntryNameAsRuntime", "runtime __sys_init_globals();",
       "reservierter Funktionsname: __sys_init_globals"},
      {"SyntaxError", "void f() { long a = 1; a = ; }\r\nvoid g() { }", "Syntax error: parse error"},
      {"IfWithoutElse", "void f() { long a = 1; if (a) a = 2; }", "Syntax error: parse error"},
      {"CallAsArgument", "void g(long a) { }\r\nvoid f() { g(g(1)); }",
       "Funktionsaufruf als Argument nicht m\xf6glich"},
      {"AssignmentToALiteral", "void f() { long a = 1; 3 = a; }", "Zuweisung nur an eine Variable m\xf6glich"},
      {"FunctionAsValue", "void g() { }\r\nvoid f() { long a = 0; a = g(); }", "Funktionen liefern keinen Wert"},
      {"ArrayTooLarge", "void f() { long a[600000]; }", "Ung\xfcltige Feldgr\xf6\xdf" "e"},
      {"TextInitialisesAGlobal", "char *t = \"x\";\r\nvoid f() { }",
       "Zeichenkette als Anfangswert einer globalen Variablen nicht m\xf6glich"},
      {"IndexOnAnExpression", "void f() { long a = 0; a = (a + 1)[2]; }", "Index auf einen Ausdruck nicht m\xf6glich"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    reporter.Clear();
    EXPECT_FALSE(Prepare(c.source));
    EXPECT_TRUE(reporter.Logged(c.line, SCRIPT_LEVEL_ERROR)) << ::testing::PrintToString(reporter.AtLevel(3));
    EXPECT_EQ(reporter.Texts(SCRIPT_REPORT_STAGE_FAILED), std::vector<std::string>{"Compilerlauf_Fehlgeschlagen"});
    EXPECT_EQ(facade.GetStackSegment(), nullptr);
    EXPECT_FALSE(facade.Run("f"));
  }
}

// With option 1 a failed compile keeps its listing: the scanner's copy of the
// source up to the error and the error line.
TEST_F(ScriptPipelineTest, SyntaxErrorKeepsTheListing) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(folder.Path().c_str()), 0);
  ASSERT_TRUE(folder.WriteFile("opener.sh", "#!/bin/sh\nexit 0\n"));
  chmod(folder.PathOf("opener.sh").c_str(), 0755);
  SetShellOpener(folder.PathOf("opener.sh").c_str());
  const bool prepared = Prepare("void f() { long a = 1; a = ; }", 1);
  const std::string listing = folder.ReadFile("outerr.asc");
  SetShellOpener("xdg-open");
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_FALSE(prepared);
  EXPECT_NE(listing.find("long a = 1; a = ;"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Syntax error: parse error"), std::string::npos) << listing;
}

TEST_F(ScriptPipelineTest, IncludedFileCompilesWithTheScript) {
  ASSERT_TRUE(folder.WriteFile("x.c", "void g(long *r) { r = 42; }\r\n"));
  ASSERT_TRUE(Prepare("#include \"x.c\";\r\nvoid f(long *r) { g(r); }"));
  std::vector<std::int32_t> results;
  EXPECT_TRUE(Run("f", 1, &results));
  EXPECT_EQ(results, std::vector<std::int32_t>{42});
}

// A text argument pushed as the kernel pushes an object name reaches a
// runtime function of the test host unchanged.
TEST_F(ScriptPipelineTest, TextArgumentReachesTheRuntimeFunction) {
  ASSERT_TRUE(Prepare("runtime TestText(char *text);\r\nvoid f(char *name) { TestText(name); TestText(\"Hallo\"); }"));
  VmSegment* stack = facade.GetStackSegment();
  ASSERT_NE(stack, nullptr);
  ASSERT_TRUE(stack->PushStringArg("Feld1"));
  EXPECT_TRUE(facade.Run("f"));
  EXPECT_EQ(host.lastText, "Hallo");
  EXPECT_TRUE(host.lastTextResolved);
  ASSERT_TRUE(facade.Prepare());
  ASSERT_TRUE(facade.GetStackSegment()->PushStringArg("Feld1"));
  ASSERT_TRUE(Prepare("runtime TestText(char *text);\r\nvoid f(char *name) { TestText(name); }"));
  ASSERT_TRUE(facade.GetStackSegment()->PushStringArg("Feld1"));
  EXPECT_TRUE(facade.Run("f"));
  EXPECT_EQ(host.lastText, "Feld1");
}

}  // namespace
