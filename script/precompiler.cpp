/*
 * Expands a script's source text in three stages, each working in buffers of the same fixed size.
 * Start moves the text from source to a work buffer, on to result, back to work and again to
 * result, and a stage runs only when the one before it succeeded. Includes come first so that
 * inserted text also goes through the later passes. Pass2 has to precede Pass3, which does not
 * recognise `//` and would count a quote or brace behind it. All passes write through the bounded
 * Output, and Pass2 and Pass3 recognise character constants with the same helper.
 */
#include "script/precompiler.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "script/script_memory.h"
#include "script/script_reporter.h"
#include "script/script_text.h"

namespace {

void Log(ScriptReporter* reporter, std::uint32_t level, const std::string& text) {
  if (reporter) reporter->Log(level, text.c_str());
}

// A bounded writer into a pass's output buffer.
class Output {
 public:
  // Writes no terminator: each pass zeroes its buffer beforehand, and a buffer filled to the last
  // byte has no zero byte at all, so readers must also stop at the size.
  Output(char* dest, std::size_t size) : dest_(dest), size_(size) {}
  bool Put(char c) {
    if (used_ >= size_) return false;
    dest_[used_++] = c;
    return true;
  }
  bool Append(const char* text, std::size_t count) {
    // used_ never exceeds size_, so this subtraction cannot wrap, while used_ + count could. A
    // text that does not fit leaves its leading part and a full buffer.
    if (count > size_ - used_) {
      std::memcpy(dest_ + used_, text, size_ - used_);
      used_ = size_;
      return false;
    }
    std::memcpy(dest_ + used_, text, count);
    used_ += count;
    return true;
  }
  bool Append(std::string_view text) { return Append(text.data(), text.size()); }
  std::size_t Room() const { return size_ - used_; }

 private:
  char* dest_;
  std::size_t size_;
  std::size_t used_ = 0;
};

// The text of a pass's input: up to its first zero byte or the buffer's end.
std::string_view InputText(const char* source, std::uint32_t size) {
  // A null source reads as an empty text, and strnlen keeps the search inside a buffer that has no
  // zero byte.
  return source ? std::string_view(source, strnlen(source, size)) : std::string_view();
}

bool IsCrLf(std::string_view text, std::size_t at) {
  return at + 1 < text.size() && text[at] == '\r' && text[at + 1] == '\n';
}

// Length of the character constant at `at` as the scanner reads it (a quote,
// one or more of a backslash with any character or any character but a
// backslash and a quote, a quote), or 0 when none starts there.
std::size_t CharConstantLength(std::string_view text, std::size_t at) {
  // 'a' gives 3 and '\'' gives 4, since the escaped quote is skipped together with its backslash.
  // An empty '' gives 0, and the callers then treat the quote as an ordinary character.
  if (at >= text.size() || text[at] != '\'') return 0;
  std::size_t j = at + 1;
  std::size_t characters = 0;
  while (j < text.size()) {
    if (text[j] == '\\') {
      if (j + 1 >= text.size()) return 0;
      j += 2;
    } else if (text[j] == '\'') {
      break;
    } else {
      ++j;
    }
    ++characters;
  }
  if (j >= text.size() || characters == 0) return 0;
  return j - at + 1;
}

// End (one past the closing quote) of the string literal at `at`, where a
// backslash escapes exactly the next character; npos when it does not end.
std::size_t StringLiteralEnd(std::string_view text, std::size_t at) {
  std::size_t j = at + 1;
  while (j < text.size()) {
    if (text[j] == '\\') {
      // A backslash at the very end takes j past the text, which ends the loop with npos. For
      // "a\"b" at 0, j goes 1, 2, 4, 5 and the result is 6.
      j += 2;
    } else if (text[j] == '"') {
      return j + 1;
    } else {
      ++j;
    }
  }
  return std::string_view::npos;
}

// End (one past "*/") of the block comment at `at`, or the text's end.
std::size_t BlockCommentEnd(std::string_view text, std::size_t at) {
  const std::size_t close = text.find("*/", at + 2);
  return close == std::string_view::npos ? text.size() : close + 2;
}

// A plain file name: no folder, no drive, no parent reference.
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > INCLUDE_NAME_MAX) return false;
  if (name.find_first_of("/\\:") != std::string_view::npos) return false;
  // Two dots are refused anywhere in the name, so "a..b" fails too.
  return name.find("..") == std::string_view::npos;
}

const char* const START_MARKER = "\r\n START_QUICK_INSERT \r\n";
const char* const END_MARKER = "\r\n END_QUICK_INSERT \r\n";

}  // namespace

// source must not overlap result, which is zeroed before Pass1 reads. A failure carries forward
// into the reports: when Pass1 fails, stages 1, 2 and 3 are all reported, and when Pass2 fails,
// stages 2 and 3.
bool PreCompiler::Start(ScriptReporter* reporter, const char* source, char* result, std::uint32_t size) {
  if (result == nullptr || size == 0) return false;
  char* work = reinterpret_cast<char*>(ScriptAllocZeroed(size));
  std::memset(result, 0, size);
  const bool pass1 = work != nullptr && Pass1(reporter, source, work, size);
  if (!pass1 && reporter) reporter->Report(SCRIPT_REPORT_STAGE_FAILED, "PreCompiler_Stufe_1_Fehlgeschlagen", 1, work);
  const bool pass2 = pass1 && Pass2(reporter, work, result, size);
  bool ok = false;
  if (pass1 && pass2) {
    // Pass 3 reads its input up to the first zero byte (or the buffer's end).
    const std::size_t used = strnlen(result, size);
    // used + 1 takes the zero byte along, which cuts off whatever Pass1 left behind it in work. A
    // full result has no zero byte and is copied whole.
    std::memcpy(work, result, used < size ? used + 1 : size);
    ok = Pass3(reporter, work, result, size);
  } else if (reporter) {
    reporter->Report(SCRIPT_REPORT_STAGE_FAILED, "PreCompiler_Stufe_2_Fehlgeschlagen", 1, result);
  }
  if (!ok && reporter) reporter->Report(SCRIPT_REPORT_STAGE_FAILED, "PreCompiler_Stufe_3_Fehlgeschlagen", 1, result);
  ScriptFree(work);
  return ok;
}

// Reads source in place while writing, without the private copy the other passes make, so source
// and dest must be different buffers. The position `at` counts in source, never in the output.
bool PreCompiler::Pass1(ScriptReporter* reporter, const char* source, char* dest, std::uint32_t size) {
  Log(reporter, SCRIPT_LEVEL_INFO, "PreCompiler::Pass1 Start");
  const std::string_view text = InputText(source, size);
  std::memset(dest, 0, size);
  Output out(dest, size);
  const auto outOfSpace = [&] {
    Log(reporter, SCRIPT_LEVEL_ERROR, "PreCompiler::Pass1 out of space");
    return false;
  };
  static constexpr std::string_view WORD = "#include";
  std::size_t at = 0;
  for (;;) {
    const std::size_t found = text.find(WORD, at);
    if (found == std::string_view::npos) break;
    if (!out.Append(text.substr(at, found - at))) return outOfSpace();
    const std::size_t open = text.find('"', found + WORD.size());
    if (open == std::string_view::npos) {
      Log(reporter, SCRIPT_LEVEL_ERROR, "PreCompiler::Pass1 error in include statement, missing filename");
      return false;
    }
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string_view::npos) {
      Log(reporter, SCRIPT_LEVEL_ERROR, "PreCompiler::Pass1 error in include filename, missing '\"'");
      return false;
    }
    at = close + 1;
    // Only a text that ends right after the closing quote is an error; a character other than ';'
    // stays and is copied with the text that follows.
    if (at >= text.size()) {
      Log(reporter, SCRIPT_LEVEL_ERROR, "PreCompiler::Pass1 error in include filename, missing ';'");
      return false;
    }
    if (text[at] == ';') ++at;  // the statement's own ';' would stand alone behind the inserted text

    const std::string name(text.substr(open + 1, close - open - 1));
    std::string path;
    // A refused name is logged but does not fail the pass: `at` already stands behind the
    // statement, so the statement is dropped and the search goes on.
    if (!IsPlainFileName(name) || TranslateConfinedPath(name, &path) != PathCheck::Ok) {
      Log(reporter, SCRIPT_LEVEL_ERROR,
          "PreCompiler::Pass1 include file refused, only a file of the program folder may be included: '" + name +
              "'");
      continue;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) continue;  // a missing include inserts nothing
    char chunk[8192];
    bool complete = true;
    // Stops at the first chunk that does not fit; the pass then fails, but only after the file has
    // been closed.
    for (std::size_t got; complete && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
      complete = out.Append(chunk, got);
    }
    std::fclose(file);
    if (!complete) {
      Log(reporter, SCRIPT_LEVEL_ERROR, "PreCompiler::Pass1 include file was included incompletely");
      return false;
    }
  }
  if (!out.Append(text.substr(at))) return outOfSpace();
  Log(reporter, SCRIPT_LEVEL_INFO, "PreCompiler::Pass1 End");
  return true;
}

bool PreCompiler::Pass2(ScriptReporter* reporter, const char* source, char* dest, std::uint32_t size) {
  Log(reporter, SCRIPT_LEVEL_INFO, "PreCompiler::Pass2 Start");
  const std::string_view text = InputText(source, size);
  std::vector<char> input(text.begin(), text.end());  // dest may be the same buffer
  const std::string_view in(input.data(), input.size());
  std::memset(dest, 0, size);
  Output out(dest, size);
  enum class State { Code, String, Comment } state = State::Code;
  // Tells whether the current output line holds anything. A blank or TAB counts, so only lines
  // without a single character are dropped: "a\r\n\r\nb" becomes "a\r\nb".
  bool lineHasCharacter = false;
  bool fits = true;
  // An ordinary character: a TAB becomes four blanks.
  const auto copy = [&](char c) {
    // `&& fits` at the end keeps an earlier failure from being overwritten when several characters
    // are copied before the loop tests fits again.
    fits = (c == '\t' ? out.Append("    ", 4) : out.Put(c)) && fits;
    lineHasCharacter = true;
  };

  for (std::size_t i = 0; i < in.size() && fits;) {
    const char c = in[i];
    const char next = i + 1 < in.size() ? in[i + 1] : '\0';
    // Tested before the state, so empty lines also vanish inside strings and block comments.
    if (IsCrLf(in, i)) {
      if (lineHasCharacter) {
        fits = out.Append("\r\n", 2);
      } else {
        Log(reporter, SCRIPT_LEVEL_INFO, "PreCompiler: Leerzeile entfernt.");
      }
      lineHasCharacter = false;
      i += 2;
      continue;
    }
    if (state == State::Comment) {
      if (c == '*' && next == '/') {
        copy('*');
        copy('/');
        state = State::Code;
        i += 2;
      } else {
        copy(c);
        ++i;
      }
      continue;
    }
    // Holds in code as well as in strings, so an escaped quote neither opens nor closes a string.
    if (c == '\\' && i + 1 < in.size()) {  // escapes exactly the next character
      copy(c);
      copy(next);
      i += 2;
      continue;
    }
    if (state == State::String) {
      if (c == '"') state = State::Code;
      copy(c);
      ++i;
      continue;
    }
    if (c == '/' && next == '/') {
      // The line end is written in place of the comment, and clearing the flag below makes the
      // comment's own CR LF count as an empty line. So "x;//y\r\nz" becomes "x;\r\nz", and a line
      // with nothing but a comment disappears.
      if (lineHasCharacter) fits = out.Append("\r\n", 2);
      std::size_t j = i;
      while (j < in.size() && !IsCrLf(in, j) && in[j] != '\n') ++j;
      Log(reporter, SCRIPT_LEVEL_INFO, "PreCompiler: Kommentarzeile der Länge " + ScriptDec(j - i) + " entfernt.");
      lineHasCharacter = false;
      i = j;
      continue;
    }
    if (c == '/' && next == '*') {
      copy('/');
      copy('*');
      state = State::Comment;
      i += 2;
      continue;
    }
    if (c == '"') state = State::String;
    // Taking the constant as one unit keeps the quote in '"' from switching to the String state.
    // When c itself is a double quote the length is 0 and the plain copy below handles it.
    if (const std::size_t constant = CharConstantLength(in, i); constant > 0) {
      for (std::size_t k = 0; k < constant; ++k) copy(in[i + k]);
      i += constant;
      continue;
    }
    copy(c);
    ++i;
  }
  if (!fits) {
    Log(reporter, SCRIPT_LEVEL_ERROR, "PreCompiler::Pass2 out of space");
    return false;
  }
  Log(reporter, SCRIPT_LEVEL_INFO, "PreCompiler::Pass2 End");
  return true;
}

// Number 7 with the text `Hi, you` gives __sys_Lit00007_Hi__you. Pass3 calls this once for the
// declaration and once for the use, so the result may depend on nothing but the two arguments.
std::string PreCompiler::MakeLiteralName(std::uint32_t number, std::string_view text) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%05u", static_cast<unsigned>(number));
  std::string name = "__sys_Lit";
  name += digits;
  name += '_';
  for (std::size_t i = 0; i < text.size() && i < 15; ++i) {
    const char c = text[i];
    const bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    name += keep ? c : '_';
  }
  return name;
}

// Turns `f(){p("Hi");}` into `f(){`, the start marker, `char *__sys_Lit00001_Hi="Hi";`, the end
// marker and `p(__sys_Lit00001_Hi);}`. Each block is scanned to its end first, because the
// declarations have to be written before the body that uses them.
bool PreCompiler::Pass3(ScriptReporter* reporter, const char* source, char* dest, std::uint32_t size) {
  Log(reporter, SCRIPT_LEVEL_INFO, "PreCompiler::Pass3 Start");
  const auto braceError = [&] {
    Log(reporter, SCRIPT_LEVEL_ERROR,
        "PreCompiler::Pass3 number of '{' and '}' brakets is not equal, syntax error");
    return false;
  };
  const auto overflow = [&] {
    Log(reporter, SCRIPT_LEVEL_ERROR, "PreCompiler::Pass3 overflow detected");
    return false;
  };
  // An exception such as a failed allocation becomes a false return, so that Start still reaches
  // its ScriptFree.
  try {
    const std::string_view text = InputText(source, size);
    std::vector<char> input(text.begin(), text.end());  // dest may be the same buffer
    const std::string_view in(input.data(), input.size());
    std::memset(dest, 0, size);
    Output out(dest, size);
    // A marker needs more room than its own length.
    const auto marker = [&](const char* word) {
      const std::size_t length = std::strlen(word);
      return out.Room() > length && out.Append(word, length);
    };
    // Runs on across all blocks, so two literals with the same text still get different names.
    std::uint32_t literalNumber = 1;

    std::size_t i = 0;
    while (i < in.size()) {
      // Outside a function block: copy; strings, character constants and
      // comments are copied whole, so that their braces count for nothing.
      const char c = in[i];
      std::size_t unit = 1;
      if (c == '"') {
        const std::size_t end = StringLiteralEnd(in, i);
        // Outside a block an unclosed string just takes the rest of the text; inside one it fails
        // the pass.
        unit = (end == std::string_view::npos ? in.size() : end) - i;
      } else if (c == '/' && i + 1 < in.size() && in[i + 1] == '*') {
        unit = BlockCommentEnd(in, i) - i;
      } else if (const std::size_t constant = CharConstantLength(in, i); constant > 0) {
        unit = constant;
      }
      if (!out.Append(in.substr(i, unit))) return overflow();
      i += unit;
      if (c != '{' || unit != 1) continue;

      // A function block: find its end and its literals.
      if (!marker(START_MARKER)) return overflow();
      const std::size_t bodyStart = i;
      struct Literal {
        std::size_t start, end;  // the quotes included
        std::uint32_t number;
      };
      std::vector<Literal> literals;
      // The opening brace is already behind j, hence 1. In `{a{b}c}` the depth goes 1, 2, 1, 0 and
      // j stops behind the last brace.
      int depth = 1;
      std::size_t j = i;
      while (j < in.size() && depth > 0) {
        const char d = in[j];
        if (d == '"') {
          const std::size_t end = StringLiteralEnd(in, j);
          if (end == std::string_view::npos) {
            Log(reporter, SCRIPT_LEVEL_ERROR, "PreCompiler::Pass3 End of Literal could not be found");
            return false;
          }
          literals.push_back({j, end, literalNumber++});
          j = end;
        } else if (d == '/' && j + 1 < in.size() && in[j + 1] == '*') {
          j = BlockCommentEnd(in, j);
        } else if (const std::size_t constant = CharConstantLength(in, j); constant > 0) {
          j += constant;
        } else {
          if (d == '{') ++depth;
          if (d == '}') --depth;
          ++j;
        }
      }
      if (depth > 0) return braceError();
      const std::size_t bodyEnd = j;  // one past the closing '}'

      if (!literals.empty()) {
        if (!out.Append("\r\n", 2)) return overflow();
        for (const Literal& literal : literals) {
          // Strips both quotes: start 10 and end 14 give the two characters from 11. Escapes stay
          // as written, so the value can go back between quotes unchanged.
          const std::string_view value = in.substr(literal.start + 1, literal.end - literal.start - 2);
          const std::string line =
              "    char *" + MakeLiteralName(literal.number, value) + "=\"" + std::string(value) + "\";\r\n";
          if (!out.Append(line)) return overflow();
          Log(reporter, SCRIPT_LEVEL_INFO,
              "PreCompiler::Pass3 Moved Literal '" + std::string(value) + "' to the start of the functionblock");
        }
      }
      if (!marker(END_MARKER)) return overflow();
      std::size_t copied = bodyStart;
      for (const Literal& literal : literals) {
        // Copies the stretch between the previous literal and this one, then the name replaces the
        // literal with its quotes. The literals were collected in text order, so copied only moves
        // forward.
        if (!out.Append(in.substr(copied, literal.start - copied))) return overflow();
        const std::string_view value = in.substr(literal.start + 1, literal.end - literal.start - 2);
        if (!out.Append(MakeLiteralName(literal.number, value))) return overflow();
        copied = literal.end;
      }
      if (!out.Append(in.substr(copied, bodyEnd - copied))) return overflow();
      // The closing brace went out with the body, so the outer loop resumes behind it and the next
      // '{' opens a new block.
      i = bodyEnd;
    }
  } catch (...) {
    Log(reporter, SCRIPT_LEVEL_ERROR, "PreCompiler::Pass3 unknown Exception caught");
    return braceError();
  }
  Log(reporter, SCRIPT_LEVEL_INFO, "PreCompiler::Pass3 End");
  return true;
}
