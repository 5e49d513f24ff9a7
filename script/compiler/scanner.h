#pragma once
// The scanner of the script language: cuts the precompiled text into tokens
// by longest match (of two rules matching the same length, the first listed
// wins). It reads the text from memory one character at a time as matching
// needs it; every character read this way is mirrored once into the code
// generator's pending source text. Token texts go to the listing as they
// are matched; characters no rule takes are dropped.
#include <cstddef>

#include "script/compiler/code_generator.h"

class ScriptScanner {
 public:
  // text[0..length) is scanned; it ends earlier at a zero byte.
  ScriptScanner(const char* text, std::size_t length, CodeGenerator* generator);
  // The next token (a parser token number or a character); 0 at the end.
  // A token too long for an operand is a compile error (YYerror).
  int Next(ParseValue* value);

 private:
  // The character at position, or -1 beyond the end. Reading a character
  // for the first time mirrors it into the pending text.
  int At(std::size_t position);
  std::size_t MatchNumber(std::size_t start, int* token);
  std::size_t MatchOperator(std::size_t start, int* token);
  std::size_t MatchQuoted(std::size_t start, char quote);
  void SkipComment();
  int Keyword(const std::string& word) const;

  const char* text_;
  std::size_t length_;
  std::size_t position_ = 0;
  std::size_t readMark_ = 0;
  CodeGenerator* generator_;
};
