/*
 * Checks the three text passes that prepare a script for the compiler, first singly and then
 * chained through Start, by comparing output text and log lines exactly. RunPass calls one pass on
 * a zero-padded copy of the input and returns its verdict with the text it wrote, while a canary
 * behind the output shows any write past the end. The fixture makes a temporary directory the
 * program folder, from which Pass1 takes its include files, and records the log. Records pile up
 * in that reporter across calls, so loops that compare whole log lists clear it before each case.
 */
#include "script/precompiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/program_folder.h"
#include "script_test_support.h"
#include "tests/support/temp_program_folder.h"

namespace {

// One pass over text with an output buffer of `size` bytes (the input buffer
// is the text and zero bytes up to the same size).
using Pass = bool (PreCompiler::*)(ScriptReporter*, const char*, char*, std::uint32_t);

struct PassResult {
  bool ok;
  std::string text;
};

// Uses a new PreCompiler for each call, so literal numbers start at 1 again in every table case.
// The text must not be longer than size: a shorter one is padded, but a longer one is passed on
// uncut.
PassResult RunPass(Pass pass, const std::string& text, RecordingReporter* reporter, std::uint32_t size = 65536) {
  std::string source = text;
  // The pass is told only the buffer size, not the text length, so the source must own size
  // readable bytes, and the zeros mark where the text ends.
  if (source.size() < size) source.resize(size, '\0');
  std::string dest(size + 16, '#');  // a canary behind the buffer
  PreCompiler precompiler;
  const bool ok = (precompiler.*pass)(reporter, source.data(), dest.data(), size);
  EXPECT_EQ(dest.substr(size), std::string(16, '#')) << "written past the output";
  // The length is bounded because an output that fills the buffer exactly has no terminator inside
  // it; an unbounded strlen would run on into the canary.
  return {ok, std::string(dest.data(), strnlen(dest.data(), size))};
}

class PreCompilerTest : public ::testing::Test {
 protected:
  // Members are initialised before the constructor body runs, so the folder already exists when
  // its path is set.
  PreCompilerTest() { SetProgramFolder(folder.Path()); }
  TempProgramFolder folder;
  RecordingReporter reporter;
};

TEST_F(PreCompilerTest, LiteralNames) {
  // Characters other than ASCII letters and digits become underscores, which keeps the name a
  // valid identifier: the blank and the exclamation mark here give "Hallo_Welt_".
  EXPECT_EQ(PreCompiler::MakeLiteralName(1, "Hallo Welt!"), "__sys_Lit00001_Hallo_Welt_");
  EXPECT_EQ(PreCompiler::MakeLiteralName(12, "Summe: %d"), "__sys_Lit00012_Summe___d");
  // Five digits are the minimum width of the number, not a limit: 12 is padded to 00012, while
  // 123456 keeps all six digits.
  EXPECT_EQ(PreCompiler::MakeLiteralName(123456, "Größe"), "__sys_Lit123456_Gr__e");
  // The text part is cut after 15 characters, here at the letter o, so the number alone has to
  // keep names unique.
  EXPECT_EQ(PreCompiler::MakeLiteralName(3, "abcdefghijklmnopqrstuvwxyz"), "__sys_Lit00003_abcdefghijklmno");
}

// Pass2 also turns a tab into four blanks, even inside a literal. It has to follow string and
// character constants and block comments, because a "//" within one of them starts no line
// comment.
TEST_F(PreCompilerTest, Pass2DropsEmptyLinesAndLineComments) {
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      {"x = 1; // Summe\r\ny = 2;\r\n", "x = 1; \r\ny = 2;\r\n"},
      {"\r\n\r\na;\r\n", "a;\r\n"},
      {"   \r\n", "   \r\n"},  // a line of blanks stays
      {"s = \"a // b\";\r\n", "s = \"a // b\";\r\n"},
      {"s = \"\tx\";\tt;", "s = \"    x\";    t;"},
      {"x; // one\ny;\n", "x; \r\n\ny;\n"},  // a comment also ends at a lone LF, which stays
      {"s = \"C:\\\\\"; // c\r\n", "s = \"C:\\\\\"; \r\n"},  // the escaped backslash does not escape the quote
      {"c = '\"'; // c\r\n", "c = '\"'; \r\n"},  // a quote in a character constant opens no string
      {"/* see http://x */ a;\r\n", "/* see http://x */ a;\r\n"},
      {"// only\r\nb;", "b;"},
  };
  for (const Case& c : cases) {
    const PassResult result = RunPass(&PreCompiler::Pass2, c.text, &reporter);
    EXPECT_TRUE(result.ok) << c.text;
    EXPECT_EQ(result.text, c.result) << c.text;
  }
  // The table above left its log lines behind, and the comparison below expects the lines of a
  // single pass.
  reporter.Clear();
  RunPass(&PreCompiler::Pass2, "x = 1; // Summe\r\n", &reporter);
  // The length 8 is that of "// Summe" without its line end. The comment is replaced by a CR LF,
  // and the CR LF that followed it then counts as an empty line and is dropped, hence the second
  // message. A lone LF is not dropped that way, which is why that table case ends up with both.
  EXPECT_EQ(reporter.Texts(), (std::vector<std::string>{"PreCompiler::Pass2 Start",
                                                        "PreCompiler: Kommentarzeile der Länge 8 entfernt.",
                                                        "PreCompiler: Leerzeile entfernt.", "PreCompiler::Pass2 End"}));
}

TEST_F(PreCompilerTest, Pass2NeverWritesPastItsOutput) {
  // Growth is what overruns the buffer here: 100 tabs fit into 128 bytes as input but need 400 as
  // output. The passing call below uses 32 tabs, which give exactly 128 bytes and leave no room
  // for a terminator.
  const std::string tabs(100, '\t');
  const PassResult result = RunPass(&PreCompiler::Pass2, tabs, &reporter, 128);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(reporter.Logged("PreCompiler::Pass2 out of space", SCRIPT_LEVEL_ERROR));
  EXPECT_TRUE(RunPass(&PreCompiler::Pass2, std::string(32, '\t'), &reporter, 128).ok);  // exactly full
}

// A literal becomes a char pointer declared right behind the opening brace of the function, and
// its name takes the literal's place in the statement. The declarations stand between two marker
// lines, in the order in which the literals occur, and other arguments such as 0 and &r stay as
// they are.
TEST_F(PreCompilerTest, Pass3HoistsTheLiteralsOfEachFunctionBlock) {
  const PassResult result =
      RunPass(&PreCompiler::Pass3, "void f() { MessageBox(\"Hallo\", \"Titel\", 0, &r); }", &reporter);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.text,
            "void f() {\r\n START_QUICK_INSERT \r\n\r\n"
            "    char *__sys_Lit00001_Hallo=\"Hallo\";\r\n"
            "    char *__sys_Lit00002_Titel=\"Titel\";\r\n"
            "\r\n END_QUICK_INSERT \r\n"
            " MessageBox(__sys_Lit00001_Hallo, __sys_Lit00002_Titel, 0, &r); }");
  EXPECT_EQ(reporter.Texts(),
            (std::vector<std::string>{"PreCompiler::Pass3 Start",
                                      "PreCompiler::Pass3 Moved Literal 'Hallo' to the start of the functionblock",
                                      "PreCompiler::Pass3 Moved Literal 'Titel' to the start of the functionblock",
                                      "PreCompiler::Pass3 End"}));
}

// The literal number runs on through the whole text and does not restart at a function, so z in g
// gets 3 after x and y in f. An empty function still receives both marker lines.
TEST_F(PreCompilerTest, Pass3NumbersOnAcrossBlocksAndReadsLiteralsAsTheScannerDoes) {
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      {"void f(){a(\"x\");b(\"y\");}void g(){c(\"z\");}",
       "void f(){\r\n START_QUICK_INSERT \r\n\r\n    char *__sys_Lit00001_x=\"x\";\r\n"
       "    char *__sys_Lit00002_y=\"y\";\r\n\r\n END_QUICK_INSERT \r\na(__sys_Lit00001_x);b(__sys_Lit00002_y);}"
       "void g(){\r\n START_QUICK_INSERT \r\n\r\n    char *__sys_Lit00003_z=\"z\";\r\n\r\n END_QUICK_INSERT \r\n"
       "c(__sys_Lit00003_z);}"},
      {"void f(){}", "void f(){\r\n START_QUICK_INSERT \r\n\r\n END_QUICK_INSERT \r\n}"},
      {"void f(){a(\"{\");}",  // a brace inside a literal does not count
       "void f(){\r\n START_QUICK_INSERT \r\n\r\n    char *__sys_Lit00001__=\"{\";\r\n\r\n END_QUICK_INSERT \r\n"
       "a(__sys_Lit00001__);}"},
      {"void f(){a(\"C:\\\\\");b('\"');c(\"q\");}",  // "C:\\" and '"' keep the literal boundaries
       "void f(){\r\n START_QUICK_INSERT \r\n\r\n    char *__sys_Lit00001_C___=\"C:\\\\\";\r\n"
       "    char *__sys_Lit00002_q=\"q\";\r\n\r\n END_QUICK_INSERT \r\na(__sys_Lit00001_C___);b('\"');"
       "c(__sys_Lit00002_q);}"},
      {"void f(){/* it's { */a(\"x\");}",  // comments count for nothing
       "void f(){\r\n START_QUICK_INSERT \r\n\r\n    char *__sys_Lit00001_x=\"x\";\r\n\r\n END_QUICK_INSERT \r\n"
       "/* it's { */a(__sys_Lit00001_x);}"},
      {"char *g = \"{\";}}", "char *g = \"{\";}}"},  // top level: literals stay, surplus braces pass
  };
  for (const Case& c : cases) {
    const PassResult result = RunPass(&PreCompiler::Pass3, c.text, &reporter);
    EXPECT_TRUE(result.ok) << c.text;
    EXPECT_EQ(result.text, c.result) << c.text;
  }
  // Two literals sharing their first 15 characters differ by their numbers.
  const PassResult twins =
      RunPass(&PreCompiler::Pass3, "void f(){a(\"abcdefghijklmnopX\");a(\"abcdefghijklmnopY\");}", &reporter);
  // The search includes the equals sign, so it finds the declaration and not a use of the name.
  EXPECT_NE(twins.text.find("__sys_Lit00001_abcdefghijklmno="), std::string::npos);
  EXPECT_NE(twins.text.find("__sys_Lit00002_abcdefghijklmno="), std::string::npos);
}

TEST_F(PreCompilerTest, Pass3Failures) {
  struct Case {
    const char* text;
    std::uint32_t size;
    const char* line;
  };
  // The overflow cases are sized to stop at different places. With 30 bytes the start marker no
  // longer fits, as "void f() {" takes 10 and the marker with its line ends 24. With 60 bytes the
  // text up to the declarations takes 36, but the declaration of "xyz" needs another 37.
  const Case cases[] = {
      {"void f() { a(); ", 65536, "PreCompiler::Pass3 number of '{' and '}' brakets is not equal, syntax error"},
      {"void f() { a(\"open); }", 65536, "PreCompiler::Pass3 End of Literal could not be found"},
      {"void f() {}", 30, "PreCompiler::Pass3 overflow detected"},
      {"void f() { a(\"xyz\"); }", 60, "PreCompiler::Pass3 overflow detected"},
  };
  for (const Case& c : cases) {
    reporter.Clear();
    const PassResult result = RunPass(&PreCompiler::Pass3, c.text, &reporter, c.size);
    EXPECT_FALSE(result.ok) << c.text;
    // Comparing the whole list also proves that a failure is reported once, without follow-up
    // errors.
    EXPECT_EQ(reporter.AtLevel(SCRIPT_LEVEL_ERROR), std::vector<std::string>{c.line}) << c.text;
  }
}

// An include is replaced where it stands, even in the middle of a line, and the text around it is
// kept. A semicolon directly behind the file name belongs to the statement and goes with it;
// another character there, such as the blank before y, remains.
TEST_F(PreCompilerTest, IncludesInsertPlainFilesOfTheProgramFolder) {
  ASSERT_TRUE(folder.WriteFile("a.c", "void a(){}"));
  ASSERT_TRUE(folder.WriteFile("inner.c", "#include \"a.c\";"));
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      {"#include \"a.c\";\r\nvoid f(){}", "void a(){}\r\nvoid f(){}"},  // the statement's ';' is dropped
      {"x #include \"a.c\" y", "x void a(){} y"},
      {"#include \"missing.c\";z", "z"},               // a missing file inserts nothing
      {"#include \"inner.c\";!", "#include \"a.c\";!"},  // inserted text is not searched again
  };
  for (const Case& c : cases) {
    reporter.Clear();
    const PassResult result = RunPass(&PreCompiler::Pass1, c.text, &reporter);
    EXPECT_TRUE(result.ok) << c.text;
    EXPECT_EQ(result.text, c.result) << c.text;
    // A missing file is no error: the pass succeeds and logs nothing at error level, unlike a
    // refused name.
    EXPECT_TRUE(reporter.AtLevel(SCRIPT_LEVEL_ERROR).empty()) << c.text;
  }
}

TEST_F(PreCompilerTest, IncludesOutsideTheProgramFolderAreRefused) {
  // Both files exist, so their content would show up in the output if a path were followed or cut
  // down to its last part.
  ASSERT_TRUE(folder.WriteFile("sub/a.c", "SECRET"));
  ASSERT_TRUE(folder.WriteFile("a.c", "SECRET"));
  // Separators of either kind, a drive prefix, the parent folder and an empty name are refused by
  // the name itself. The pass still succeeds and drops the statement, so the error line is the
  // sign of a refusal.
  for (const char* name : {"sub/a.c", "sub\\a.c", "C:a.c", "..", "../a.c", "/etc/passwd", ""}) {
    reporter.Clear();
    const PassResult result = RunPass(&PreCompiler::Pass1, std::string("#include \"") + name + "\";rest", &reporter);
    EXPECT_TRUE(result.ok) << name;
    EXPECT_EQ(result.text, "rest") << name;
    EXPECT_EQ(reporter.AtLevel(SCRIPT_LEVEL_ERROR),
              std::vector<std::string>{std::string("PreCompiler::Pass1 include file refused, only a file of the "
                                                   "program folder may be included: '") +
                                       name + "'"})
        << name;
  }
}

TEST_F(PreCompilerTest, Pass1Failures) {
  ASSERT_TRUE(folder.WriteFile("big.c", std::string(100, 'b')));
  struct Case {
    std::string text;
    std::uint32_t size;
    const char* line;
  };
  // The statement breaks off one element later in each of the first three cases. The last has a
  // complete statement of 17 characters, but the 100 bytes of the file do not fit into 50.
  const Case cases[] = {
      {"#include", 1000, "PreCompiler::Pass1 error in include statement, missing filename"},
      {"#include \"a.c", 1000, "PreCompiler::Pass1 error in include filename, missing '\"'"},
      {"#include \"a.c\"", 1000, "PreCompiler::Pass1 error in include filename, missing ';'"},
      {"#include \"big.c\";", 50, "PreCompiler::Pass1 include file was included incompletely"},
  };
  for (const Case& c : cases) {
    reporter.Clear();
    EXPECT_FALSE(RunPass(&PreCompiler::Pass1, c.text, &reporter, c.size).ok) << c.text;
    EXPECT_EQ(reporter.AtLevel(SCRIPT_LEVEL_ERROR), std::vector<std::string>{c.line}) << c.text;
  }
}

TEST_F(PreCompilerTest, StartReportsTheFailedStages) {
  std::string result(65536, '\0');
  PreCompiler precompiler;
  std::string source = "#include";
  source.resize(result.size(), '\0');
  EXPECT_FALSE(precompiler.Start(&reporter, source.data(), result.data(), static_cast<std::uint32_t>(result.size())));
  // A failure in the first stage is reported for the later stages too, so one bad include yields
  // three reports.
  EXPECT_EQ(reporter.Texts(SCRIPT_REPORT_STAGE_FAILED),
            (std::vector<std::string>{"PreCompiler_Stufe_1_Fehlgeschlagen", "PreCompiler_Stufe_2_Fehlgeschlagen",
                                      "PreCompiler_Stufe_3_Fehlgeschlagen"}));
  reporter.Clear();
  source = "void f() {";
  // Assigning a new text shortens the string, so it has to be padded to the full buffer size again
  // before Start reads it.
  source.resize(result.size(), '\0');
  EXPECT_FALSE(precompiler.Start(&reporter, source.data(), result.data(), static_cast<std::uint32_t>(result.size())));
  EXPECT_EQ(reporter.Texts(SCRIPT_REPORT_STAGE_FAILED),
            (std::vector<std::string>{"PreCompiler_Stufe_3_Fehlgeschlagen"}));
  reporter.Clear();
  // Needs two passes to work in order: Pass2 expands the tab and removes the comment, then Pass3
  // moves the literal, so the four blanks end up behind the end marker.
  source = "void f() {\tx(\"a\"); // c\r\n}\r\n";
  source.resize(result.size(), '\0');
  ASSERT_TRUE(precompiler.Start(&reporter, source.data(), result.data(), static_cast<std::uint32_t>(result.size())));
  EXPECT_EQ(std::string(result.c_str()),
            "void f() {\r\n START_QUICK_INSERT \r\n\r\n    char *__sys_Lit00001_a=\"a\";\r\n\r\n END_QUICK_INSERT \r\n"
            "    x(__sys_Lit00001_a); \r\n}\r\n");
}

}  // namespace
