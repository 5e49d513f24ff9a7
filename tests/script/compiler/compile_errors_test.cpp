// Every compile error ends the compile as failed, with its text in the listing.
#include <gtest/gtest.h>

#include <string>

#include "tests/script/compiler/compile_helpers.h"

namespace {

// One row of the error table. The source is a std::string because some rows build it from long
// runs of repeated characters.
struct ErrorCase {
  const char* name;
  std::string source;
  std::string text;  // expected in the listing
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// ErrorCase. Without it a failure would not show the row by its name.
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class CompileErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CompileErrorTest, FailsWithItsText) {
  const ErrorCase& c = GetParam();
  const Compiled compiled = CompileText(c.source);
  EXPECT_EQ(compiled.result, 0) << compiled.output;
  EXPECT_NE(compiled.listing.find(c.text), std::string::npos) << compiled.listing;
}

std::string Parameters(int count) {
  std::string text;
  // The comma goes before every parameter but the first, so Parameters(3) gives "long p0, long p1,
  // long p2" and Parameters(0) an empty text.
  for (int i = 0; i < count; ++i) text += (i ? ", long p" : "long p") + std::to_string(i);
  return text;
}

// Has no closing line feed, unlike many of the texts below, since the listing ends right after a
// syntax error.
const char* kSyntax = "\nSyntax error: parse error";

// The German texts are matched as single-byte characters and written with hex escapes. Such an
// escape runs on over following hex digits: "m\xf6glich" works because 'g' is not one, whereas an
// 'e' in that place would have to start a separate literal.
const ErrorCase kErrors[] = {
    // The grammar: `if` needs its `else`, declarations come first, no lone ';'.
    {"IfWithoutElse", "void f() { long a = 1; if (a) a = 1; }", kSyntax},
    {"NestedIfNeedsElseEach", "void f() { long a = 1; if (a) if (a) a = 1; else a = 2; }", kSyntax},
    {"DeclarationAfterStatement", "void f() { long x = 1; x = 2; long y = 1; }", kSyntax},
    {"LoneSemicolonAfterFunction", "void f() { } ;", kSyntax},
    {"ParserStackOverflow", "void f() { long a = " + std::string(11000, '(') + "1" + std::string(11000, ')') + "; }",
     "\nSyntax error: parser stack overflow"},
    {"UnknownIdentifier", "void f() { x = 2; }", "\nunbekannter Bezeichner\n"},
    {"IntAloneIsUnknown", "void f() { int x = 1; }", "\nunbekannter Bezeichner\n"},
    {"UntypedFunctionParsesButIsUnknown", "f() { }", "\nunbekannter Bezeichner\n"},
    {"TooManyArguments", "void g(long a) { }\r\nvoid f() { g(1, 2); }",
     "\nFalsche Parameteranzahl.\n2 Parameter wurden uebergeben. 1 Parameter wurden erwartet-.\n"},
    {"TooFewArguments", "void g(long a, long b) { }\r\nvoid f() { g(1); }",
     "\nFalsche Parameteranzahl.\n1 Parameter wurden uebergeben. 2 Parameter wurden erwartet-.\n"},
    {"WrongArgumentType", "void g(long a) { }\r\nvoid f() { g(2.5); }",
     "\nFalscher Parametertyp.\nErwarteter Typ: LONG\nverwendeter Argumenttyp: FLOAT\n"},
    {"ValueWhereReferenceExpected", "void g(long *a) { }\r\nvoid f() { long n = 1; g(n); }",
     "Erwartet: LONG[by reference]\n"},
    {"ReferenceWhereValueExpected", "void g(long a) { }\r\nvoid f() { long n = 1; g(&n); }",
     "Erwartet: LONG[by value]\n"},
    // Mends.
    {"LineBreakInStringLiteral", "void f() {\r\n START_QUICK_INSERT \r\n    char *__sys_Lit00001_a=\"a\nb\";\r\n"
                                 " END_QUICK_INSERT \r\n}", "\nZeilenumbruch in Zeichenkette\n"},
    {"CarriageReturnInStringLiteral", "void f() { char *__sys_Lit00001_a=\"a\rb\"; }",
     "\nZeilenumbruch in Zeichenkette\n"},
    {"StringLiteralAboveTheLimit", "void f() { char *__sys_Lit00001_a=\"" + std::string(1001, 'x') + "\"; }",
     "\nZeichenkette zu lang (max. 1000 Zeichen)\n"},
    {"MoreThanTwentyParameters", "void g(" + Parameters(21) + ") { }", "\nZu viele Parameter\n"},
    {"ConditionalOperator", "void f() { long a = 1; a = a ? 1 : 2; }", "\nBedingter Ausdruck (?:) nicht m\xf6glich\n"},
    {"SubscriptOnExpression", "void f() { long a[2]; long b = 0; b = a[1]; }",
     "\nIndex auf einen Ausdruck nicht m\xf6glich\n"},
    {"IntegerOperatorOnFloat", "void f() { float x = 1.0; x = x % 2; }", "\nOperator nicht f\xfcr FLOAT zul\xe4ssig\n"},
    {"AssignmentInsideCondition", "void f() { long a = 1; if (a = 3) a = 1; else a = 2; }",
     "\nZuweisung nur an eine Variable m\xf6glich\n"},
    {"AssignmentToALiteral", "void f() { long a = 1; 5 = a; }", "\nZuweisung nur an eine Variable m\xf6glich\n"},
    {"CallResultUsedAsValue", "void g() { }\r\nvoid f() { long a = 1; a = g(); }", "\nFunktionen liefern keinen Wert\n"},
    {"ComparisonStoredHasNoType", "void f() { long a = 1; a = a < 2; }", "\nAusdruck ohne Datentyp\n"},
    {"GlobalTextInitializer", "char *t = \"abc\";", "\nZeichenkette als Anfangswert einer globalen Variablen"},
    {"InitializerList", "void f() { long a = {1, 2}; }", "\nInitialisierungsliste nicht m\xf6glich\n"},
    {"NestedCall", "runtime R(long a); void g(long a) { }\r\nvoid f() { g(R(1)); }",
     "\nFunktionsaufruf als Argument nicht m\xf6glich\n"},
};

// The row's name becomes the last part of the test name, as in
// Compiler/CompileErrorTest.FailsWithItsText/NestedCall. googletest wants these names unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Compiler, CompileErrorTest, ::testing::ValuesIn(kErrors),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

}  // namespace

// The accepted side of both limits: 20 parameters and 1000 characters pass where one more is an
// error in the table above.
TEST(CompileErrorsTest, TwentyParametersAndALiteralOfTheLimitCompile) {
  EXPECT_EQ(CompileText("void g(" + Parameters(20) + ") { }").result, 1);
  EXPECT_EQ(CompileText("void f() { char *__sys_Lit00001_a=\"" + std::string(1000, 'x') + "\"; }").result, 1);
}

TEST(CompileErrorsTest, GrammarAcceptsTheListedShapes) {
  // A lone ';' is accepted as a loop body and after default:, though not after a function. The for
  // loop would not end if it ran, as i = i leaves i at 0, but the sources are merely compiled.
  for (const char* source : {"void f() { long a = 1; long b = 0; if (a) b = 1; else b = 2; }",
                             "long g = 5; void f() { }", "void f(void) { }",
                             "void f() { long i = 0; for (i = 0; i < 5; i = i) ; }",
                             "void f() { long a = 1; switch (a) { case 1: break; default: ; } }"}) {
    const Compiled compiled = CompileText(source);
    EXPECT_EQ(compiled.result, 1) << source << compiled.listing;
  }
}

TEST(CompileErrorsTest, ScriptTextIsNeverAFormat) {
  // The percent signs must come out unchanged in the literal's line and in the DBG_INFO copy of
  // the source line. Used as a printf format, they would be taken as conversions with no arguments
  // behind them.
  const Compiled compiled = CompileText(
      "runtime Show(char *t);\r\nvoid f() {\r\n START_QUICK_INSERT \r\n    char *__sys_Lit00001_a=\"%s%n%d\";\r\n"
      " END_QUICK_INSERT \r\n Show(__sys_Lit00001_a); }");
  ASSERT_EQ(compiled.result, 1) << compiled.listing;
  EXPECT_NE(compiled.output.find("REF_DS_LIT %s%n%d\n"), std::string::npos);
  EXPECT_NE(compiled.output.find("DBG_INFO //     char *__sys_Lit00001_a=\"%s%n%d\";\n"), std::string::npos);
}

TEST(CompileErrorsTest, SyntaxErrorKeepsTheCodeBeforeItButFails) {
  const Compiled compiled = CompileText("void f() { long a = 1; } ;");
  EXPECT_EQ(compiled.result, 0);
  // Code for f is in the output although the compile failed, so a caller has to go by the result
  // and not by whether there is output.
  EXPECT_NE(compiled.output.find("FUNCENTRYPOINT f\n"), std::string::npos);
  // Compared whole: the ';' that breaks the grammar is already copied when the parser refuses it,
  // and nothing follows the error text.
  EXPECT_EQ(compiled.listing, "void f() { long a = 1; } ;\nSyntax error: parse error");
}
