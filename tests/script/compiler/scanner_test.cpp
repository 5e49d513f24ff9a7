/*
 * Runs the script scanner over short texts and compares its tokens, the listing and the DBG_INFO
 * output with fixed values. Scan ties a ScriptScanner to a CodeGenerator, which holds the token
 * texts and writes the listing and the source lines. Tokens become strings such as "ID:x",
 * compared as lists. The last source line reaches the output with the flush after the loop.
 */
#include "script/compiler/scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/compiler/grammar.h"

namespace {

struct Scanned {
  std::vector<std::string> tokens;  // "KIND:text"
  std::string listing;
  std::string output;
};

// Null stands for a token without a name here; Scan then prints the character itself, or '?' for a
// code from 256 up.
const char* Kind(int token) {
  switch (token) {
    case TOK_IDENTIFIER: return "ID";
    case TOK_HEX_CONSTANT: return "HEX";
    case TOK_INT_CONSTANT: return "INT";
    case TOK_FLOAT_CONSTANT: return "FLOAT";
    case TOK_STRING_LITERAL: return "STR";
    case TOK_DEC_OP: return "--";
    case TOK_SCRIPTYYerror: return "ERROR";
    default: return nullptr;
  }
}

Scanned Scan(const std::string& text) {
  Scanned scanned;
  std::vector<char> output(10000);
  CodeGenerator generator(output.data(), static_cast<std::uint32_t>(output.size()), &scanned.listing, nullptr);
  ScriptScanner scanner(text.data(), text.size(), &generator);
  ParseValue value{};
  for (int token; (token = scanner.Next(&value)) != 0;) {
    const char* kind = Kind(token);
    std::string entry = kind ? kind : std::string(1, static_cast<char>(token < 256 ? token : '?'));
    if (value.kind == VALUE_TEXT) entry += ":" + generator.Text(value.text);
    scanned.tokens.push_back(entry);
    if (token == TOK_SCRIPTYYerror) break;
  }
  generator.FlushOutputLine();
  scanned.output = output.data();
  return scanned;
}

using Tokens = std::vector<std::string>;

}  // namespace

TEST(ScannerTest, LongestMatchAndRuleOrder) {
  // "0x" has no hex digit, so the longest match is the integer 0 and x is left as an identifier;
  // "12.34.5" splits into 12.34 and .5. The literal with \xf6\xdf is in two pieces because the 'e'
  // would otherwise count as a further digit of the escape.
  struct Case {
    const char* text;
    Tokens tokens;
  } cases[] = {
      {"0x1Fu", {"HEX:0x1Fu"}},
      {"0x", {"INT:0", "ID:x"}},
      {"017 08", {"INT:017", "INT:08"}},
      {"'a' '\\n'", {"INT:'a'", "INT:'\\n'"}},
      {"L'a'", {"ID:L", "INT:'a'"}},
      {"1. 1.e5 .5e+2L 1e5", {"FLOAT:1.", "FLOAT:1.e5", "FLOAT:.5e+2L", "FLOAT:1e5"}},
      {"1e", {"INT:1", "ID:e"}},
      {"12.34.5", {"FLOAT:12.34", "FLOAT:.5"}},
      {"a-->b", {"ID:a", "--", ">", "ID:b"}},
      {"x;\r\ny", {"ID:x", ";", "ID:y"}},
      {"Gr\xf6\xdf" "e", {"ID:Gr", "ID:e"}},
      {"RUNTIME Void START_QUICK_INSERTX", {"ID:RUNTIME", "ID:Void", "ID:START_QUICK_INSERTX"}},
      {"# $ @ ` \\", {}},
      {"\"a\\\"b\" \"open", {"STR:a\\\"b", "ID:open"}},
      {"a /* x ** y */ b /* open", {"ID:a", "ID:b"}},
      {"...", {".", ".", "."}},
  };
  for (const Case& c : cases) EXPECT_EQ(Scan(c.text).tokens, c.tokens) << c.text;
}

TEST(ScannerTest, ListingCopiesTokensAndCommentsButNotDroppedCharacters) {
  const Scanned scanned = Scan("a /* x*y **/ #b\r\n\xe4;");
  // The opening mark and the stars of the comment are dropped, but its last slash is kept; '#',
  // the carriage return and \xe4 are left out.
  EXPECT_EQ(scanned.listing, "a  xy / b\n;");
}

TEST(ScannerTest, EveryCharacterReadReachesThePendingTextOnceButNotComments) {
  const Scanned scanned = Scan("  abc /* hidden */ d\n  e(1);\n");
  // The opening mark of a comment still shows, its inside does not. The empty last line comes from
  // the flush after the final line feed.
  EXPECT_EQ(scanned.output, "DBG_INFO //   abc /* d\nDBG_INFO //   e(1);\nDBG_INFO // \n");
}

TEST(ScannerTest, TokensBeyondTheLiteralLimitAreCompileErrors) {
  EXPECT_EQ(Scan("\"" + std::string(1000, 'x') + "\"").tokens.front(), "STR:" + std::string(1000, 'x'));
  Scanned tooLong = Scan("\"" + std::string(1001, 'x') + "\"");
  EXPECT_EQ(tooLong.tokens, Tokens{"ERROR"});
  EXPECT_NE(tooLong.listing.find("Zeichenkette zu lang"), std::string::npos);
  EXPECT_EQ(Scan(std::string(1001, 'i')).tokens, Tokens{"ERROR"});
}
