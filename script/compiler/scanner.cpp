/*
 * Cuts the source text into tokens for the parser and feeds the generator on the way. Next picks a
 * matcher by the first character; the matchers look ahead through At and return a length, and Next
 * then moves position_ past the token. At also hands every character it reads for the first time
 * to the generator as pending source text, so how far a matcher looks ahead is a visible effect.
 * Comments bypass At after their opening. Token text is stored in the generator, and the parse
 * value carries its index.
 */
#include "script/compiler/scanner.h"

#include <array>
#include <cstring>
#include <string>

#include "script/compiler/grammar.h"

namespace {

// These tests take an int, so the -1 that At returns at the end of the text matches none of them
// and ends every loop built on them.
bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(int c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsIntegerSuffix(int c) { return c == 'u' || c == 'U' || c == 'l' || c == 'L'; }
bool IsFloatSuffix(int c) { return c == 'f' || c == 'F' || c == 'l' || c == 'L'; }

struct KeywordRow {
  const char* word;
  int token;
  int type;  // the declaration type it sets, or TYPE_NONE
};

// Only rows with a type reach TypeKeyword. "int" has none, so "short int" reports a type once, for
// "short".
constexpr KeywordRow kKeywords[] = {
    {"auto", TOK_AUTO, TYPE_NONE},         {"break", TOK_BREAK, TYPE_NONE},
    {"case", TOK_CASE, TYPE_NONE},         {"char", TOK_CHAR, TYPE_CHAR},
    {"const", TOK_CONST, TYPE_NONE},       {"continue", TOK_CONTINUE, TYPE_NONE},
    {"default", TOK_DEFAULT, TYPE_NONE},   {"do", TOK_DO, TYPE_NONE},
    {"double", TOK_DOUBLE, TYPE_NONE},     {"else", TOK_ELSE, TYPE_NONE},
    {"enum", TOK_ENUM, TYPE_NONE},         {"extern", TOK_EXTERN, TYPE_NONE},
    {"float", TOK_FLOAT, TYPE_FLOAT},      {"for", TOK_FOR, TYPE_NONE},
    {"goto", TOK_GOTO, TYPE_NONE},         {"if", TOK_IF, TYPE_NONE},
    {"int", TOK_INT, TYPE_NONE},           {"long", TOK_LONG, TYPE_LONG},
    {"register", TOK_REGISTER, TYPE_NONE}, {"return", TOK_RETURN, TYPE_NONE},
    {"short", TOK_SHORT, TYPE_SHORT},      {"signed", TOK_SIGNED, TYPE_NONE},
    {"sizeof", TOK_SIZEOF, TYPE_NONE},     {"static", TOK_STATIC, TYPE_NONE},
    {"struct", TOK_STRUCT, TYPE_NONE},     {"switch", TOK_SWITCH, TYPE_NONE},
    {"typedef", TOK_TYPEDEF, TYPE_NONE},   {"union", TOK_UNION, TYPE_NONE},
    {"unsigned", TOK_UNSIGNED, TYPE_NONE}, {"void", TOK_VOID, TYPE_VOID},
    {"runtime", TOK_RUNTIME, TYPE_RUNTIME}, {"volatile", TOK_VOLATILE, TYPE_NONE},
    {"while", TOK_WHILE, TYPE_NONE},
};

// Both texts spell the limit out, while the checks use SCRIPT_LITERAL_MAX; a change of the
// constant has to be repeated here.
constexpr const char* kStringTooLong = "\nZeichenkette zu lang (max. 1000 Zeichen)";
constexpr const char* kTokenTooLong = "\nBezeichner zu lang (max. 1000 Zeichen)";

}  // namespace

// The text ends at its first zero byte or at length, whichever comes first; a null text counts as
// empty.
ScriptScanner::ScriptScanner(const char* text, std::size_t length, CodeGenerator* generator)
    : text_(text), length_(text ? strnlen(text, length) : 0), generator_(generator) {}

// readMark_ is the first position not yet handed to PendingChar. It only moves forward, so reading
// a position again, as the number rules do, adds nothing twice. Past the end the result is -1 and
// the mark stays.
int ScriptScanner::At(std::size_t position) {
  if (position >= length_) return -1;
  while (readMark_ <= position) generator_->PendingChar(static_cast<unsigned char>(text_[readMark_++]));
  return static_cast<unsigned char>(text_[position]);
}

// Returns the row in kKeywords, not the token, because the caller needs the row's type as well; -1
// for any other word.
int ScriptScanner::Keyword(const std::string& word) const {
  // Every keyword has 2 to 8 lower-case letters; most identifiers are no
  // keyword, so the length and the first letter are compared first.
  if (word.size() < 2 || word.size() > 8 || word[0] < 'a' || word[0] > 'w') return -1;
  static const auto lengths = [] {
    std::array<std::size_t, std::size(kKeywords)> table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = std::strlen(kKeywords[i].word);
    return table;
  }();
  for (std::size_t i = 0; i < std::size(kKeywords); ++i) {
    if (lengths[i] == word.size() && kKeywords[i].word[0] == word[0] &&
        std::memcmp(kKeywords[i].word, word.data(), word.size()) == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Longest of the number rules at start (a digit or a '.'); 0 when none
// matches. Reads exactly as far as some number rule could still go on.
std::size_t ScriptScanner::MatchNumber(std::size_t start, int* token) {
  // best holds the longest match so far, and a later rule replaces it and the token only when it
  // is strictly longer.
  std::size_t best = 0;
  std::size_t i = start;
  while (IsDigit(At(i))) ++i;
  const bool digits = i > start;
  if (digits) {
    // Rules 40 and 42: digits and an integer suffix.
    std::size_t end = i;
    while (IsIntegerSuffix(At(end))) ++end;
    best = end - start;
    *token = TOK_INT_CONSTANT;
    // Rule 38: "0x" and hexadecimal digits.
    if (i == start + 1 && text_[start] == '0' && (At(i) == 'x' || At(i) == 'X')) {
      // For "0x1F" the decimal rule matched 1 character; j ends at 4, so the hexadecimal rule
      // wins. In "0x" followed by no hexadecimal digit the match stays "0", and the x starts the
      // next token.
      std::size_t j = i + 1;
      while (IsHexDigit(At(j))) ++j;
      if (j > i + 1) {
        while (IsIntegerSuffix(At(j))) ++j;
        if (j - start > best) {
          best = j - start;
          *token = TOK_HEX_CONSTANT;
        }
      }
    }
  }
  // An E counts only with a digit after it and its optional sign. "1e+" therefore yields just "1",
  // although the characters looked at are already in the pending text.
  auto exponent = [this](std::size_t at) -> std::size_t {  // end of an E part at `at`, or `at`
    if (At(at) != 'e' && At(at) != 'E') return at;
    std::size_t j = at + 1;
    if (At(j) == '+' || At(j) == '-') ++j;
    if (!IsDigit(At(j))) return at;
    while (IsDigit(At(j))) ++j;
    return j;
  };
  if (digits) {
    // Rule 45: digits, an E part, a floating suffix.
    std::size_t j = exponent(i);
    if (j > i) {
      if (IsFloatSuffix(At(j))) ++j;
      if (j - start > best) {
        best = j - start;
        *token = TOK_FLOAT_CONSTANT;
      }
    }
  }
  // i still stands behind the leading digits, before any suffix. "1.5e3f" moves j from 2 to 3, the
  // E part to 5 and the suffix to 6. A lone '.' leaves the length at 0, and Next then tries it as
  // an operator.
  if (At(i) == '.') {
    // Rules 46 and 47: digits around a '.', at least one of them.
    std::size_t j = i + 1;
    while (IsDigit(At(j))) ++j;
    if (digits || j > i + 1) {
      j = exponent(j);
      if (IsFloatSuffix(At(j))) ++j;
      if (j - start > best) {
        best = j - start;
        *token = TOK_FLOAT_CONSTANT;
      }
    }
  }
  return best;
}

// Returns the operator's length, or 0 when none starts here. One-character operators use their own
// character code as token. Each case reads further only when a longer operator is still possible,
// as every read extends the pending text.
std::size_t ScriptScanner::MatchOperator(std::size_t start, int* token) {
  const int c = At(start);
  auto next = [this, start](std::size_t offset) { return At(start + offset); };
  switch (c) {
    case '>':
    case '<': {
      const int n = next(1);
      if (n == c) {
        if (next(2) == '=') {
          *token = c == '>' ? TOK_RIGHT_ASSIGN : TOK_LEFT_ASSIGN;
          return 3;
        }
        *token = c == '>' ? TOK_RIGHT_OP : TOK_LEFT_OP;
        return 2;
      }
      if (n == '=') {
        *token = c == '>' ? TOK_GE_OP : TOK_LE_OP;
        return 2;
      }
      *token = c;
      return 1;
    }
    case '+':
    case '-': {
      const int n = next(1);
      if (n == '=') {
        *token = c == '+' ? TOK_ADD_ASSIGN : TOK_SUB_ASSIGN;
        return 2;
      }
      if (n == c) {
        *token = c == '+' ? TOK_INC_OP : TOK_DEC_OP;
        return 2;
      }
      if (c == '-' && n == '>') {
        *token = TOK_PTR_OP;
        return 2;
      }
      *token = c;
      return 1;
    }
    case '&':
    case '|': {
      const int n = next(1);
      if (n == '=') {
        *token = c == '&' ? TOK_AND_ASSIGN : TOK_OR_ASSIGN;
        return 2;
      }
      if (n == c) {
        *token = c == '&' ? TOK_AND_OP : TOK_OR_OP;
        return 2;
      }
      *token = c;
      return 1;
    }
    case '*':
    case '/':
    case '%':
    case '^':
    case '=':
    case '!': {
      // Tested before the '=' forms. The length 2 covers the opening of the comment only; Next
      // sees the negative token and skips the rest.
      if (c == '/' && next(1) == '*') {
        *token = -1;  // a comment
        return 2;
      }
      if (next(1) == '=') {
        switch (c) {
          case '*': *token = TOK_MUL_ASSIGN; break;
          case '/': *token = TOK_DIV_ASSIGN; break;
          case '%': *token = TOK_MOD_ASSIGN; break;
          case '^': *token = TOK_XOR_ASSIGN; break;
          case '=': *token = TOK_EQ_OP; break;
          default: *token = TOK_NE_OP; break;
        }
        return 2;
      }
      *token = c;
      return 1;
    }
    // No operator continues these, so nothing is read ahead and the pending text ends exactly with
    // the character.
    case ';': case '{': case '}': case ',': case ':': case '(': case ')':
    case '[': case ']': case '.': case '~': case '?':
      *token = c;
      return 1;
    default:
      return 0;
  }
}

// Length of a quoted constant at start (quote included), 0 when it does not close.
std::size_t ScriptScanner::MatchQuoted(std::size_t start, char quote) {
  // Line breaks do not end a constant. Without a closing quote the search runs to the end of the
  // text, and all of it becomes pending text.
  std::size_t i = start + 1;
  for (;;) {
    const int c = At(i);
    if (c < 0) return 0;
    if (c == quote) {
      if (quote == '\'' && i == start + 1) return 0;  // a character constant holds at least one character
      return i + 1 - start;
    }
    // A backslash takes the next character with it, so an escaped quote does not close the
    // constant.
    if (c == '\\') {
      if (At(i + 1) < 0) return 0;
      i += 2;
    } else {
      ++i;
    }
  }
}

void ScriptScanner::SkipComment() {
  // Read straight from the text: comment characters reach the listing (all
  // but the '*'), never the pending source text.
  while (position_ < length_) {
    const char c = text_[position_++];
    if (c != '*') {
      generator_->Listing(std::string_view(&c, 1));
      continue;
    }
    if (position_ < length_ && text_[position_] == '/') {
      generator_->Listing("/");
      ++position_;
      break;
    }
  }
  // Moves the mark past the comment; otherwise the next At would hand the skipped characters to
  // PendingChar.
  if (readMark_ < position_) readMark_ = position_;
}

// Returns the next token, or 0 at the end of the text. Identifiers, constants and strings also
// fill value with a text index; for other tokens it stays VALUE_NONE. Text that yields no token is
// passed over by another round of the loop.
int ScriptScanner::Next(ParseValue* value) {
  *value = ParseValue{VALUE_NONE, 0, -1, nullptr};
  for (;;) {
    const std::size_t start = position_;
    const int c = At(start);
    if (c < 0) return 0;
    std::size_t length = 0;
    int token = 0;
    if (IsLetter(c)) {
      std::size_t i = start + 1;
      while (IsLetter(At(i)) || IsDigit(At(i))) ++i;
      length = i - start;
      const std::string word(text_ + start, length);
      position_ = i;
      generator_->Listing(word);
      // These two words are switches, not tokens: the START word turns the deferred mode on, the
      // END word off, and the parser sees neither.
      if (word == "START_QUICK_INSERT" || word == "END_QUICK_INSERT") {
        generator_->SetLocalDeferred(word[0] == 'S');
        continue;
      }
      const int row = Keyword(word);
      if (row >= 0) {
        if (kKeywords[row].type != TYPE_NONE) generator_->TypeKeyword(kKeywords[row].type);
        generator_->TokenScanned();
        return kKeywords[row].token;
      }
      // Checked after the word went to the listing, so the listing shows the text that caused the
      // error.
      if (length > SCRIPT_LITERAL_MAX) {
        generator_->Error(kTokenTooLong);
        return TOK_SCRIPTYYerror;
      }
      value->kind = VALUE_TEXT;
      value->text = generator_->StoreText(word);
      generator_->TokenScanned();
      return TOK_IDENTIFIER;
    }
    if (IsDigit(c) || c == '.') {
      length = MatchNumber(start, &token);
      if (length > 0) {
        const std::string word(text_ + start, length);
        position_ = start + length;
        generator_->Listing(word);
        if (length > SCRIPT_LITERAL_MAX) {
          generator_->Error(kTokenTooLong);
          return TOK_SCRIPTYYerror;
        }
        value->kind = VALUE_TEXT;
        value->text = generator_->StoreText(word);
        generator_->TokenScanned();
        return token;
      }
    }
    if (c == '"' || c == '\'') {
      length = MatchQuoted(start, static_cast<char>(c));
      if (length > 0) {
        const std::string word(text_ + start, length);
        position_ = start + length;
        generator_->Listing(word);
        // Strings are stored without their quotes, and the limit leaves the quotes out as well:
        // "ab" has length 4 and stores 2 characters. length is at least 2 here, so the subtraction
        // cannot wrap. Escapes are stored as written.
        if (c == '"') {
          if (length - 2 > SCRIPT_LITERAL_MAX) {
            generator_->Error(kStringTooLong);
            return TOK_SCRIPTYYerror;
          }
          value->kind = VALUE_TEXT;
          value->text = generator_->StoreText(word.substr(1, length - 2));
          generator_->TokenScanned();
          return TOK_STRING_LITERAL;
        }
        if (length > SCRIPT_LITERAL_MAX) {
          generator_->Error(kTokenTooLong);
          return TOK_SCRIPTYYerror;
        }
        // A character constant keeps its quotes and becomes an integer token; IntegerValue reads
        // it in this form.
        value->kind = VALUE_TEXT;
        value->text = generator_->StoreText(word);
        generator_->TokenScanned();
        return TOK_INT_CONSTANT;
      }
      // Only the quote itself is passed over; the characters behind it are scanned again as
      // ordinary source.
      position_ = start + 1;  // an unclosed quote is dropped
      continue;
    }
    length = MatchOperator(start, &token);
    if (length > 0) {
      position_ = start + length;
      if (token < 0) {
        SkipComment();
        continue;
      }
      generator_->Listing(std::string_view(text_ + start, length));
      generator_->TokenScanned();
      return token;
    }
    // Moving on by one character before the test guarantees progress, whatever the character is. A
    // dropped CR turns CR LF line ends into plain LF in the listing.
    position_ = start + 1;
    if (c == ' ' || c == '\t' || c == '\v' || c == '\n' || c == '\f') {
      generator_->Listing(std::string_view(text_ + start, 1));
    }
    // Any other character (CR, '#', '$', '@', '`', '\\', bytes above 127) is dropped.
  }
}
