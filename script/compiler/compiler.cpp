/*
 * Runs one compile from source text in memory to IntermediateCode in the caller's buffer.
 * CompileScript builds a generator, a scanner that feeds it and a session that hands both to
 * ScriptParse; the listing text and the output bytes are collected through the generator.
 * Compiler::Start wraps this with log lines and decides what becomes of the listing file.
 */
#include "script/compiler/compiler.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "foundation/file_helpers.h"
#include "script/compiler/grammar.h"
#include "script/compiler/code_generator.h"
#include "script/compiler/scanner.h"
#include "script/script_reporter.h"

namespace {

void Log(ScriptReporter* reporter, std::uint32_t level, const char* text) {
  if (reporter != nullptr) reporter->Log(level, text);
}

// The close runs even after a short write, because fclose stands left of the &&. If it fails,
// buffered bytes may be lost, so the result is false too.
bool WriteListing(const std::string& listing) {
  std::FILE* file = std::fopen(SCRIPT_LISTING_FILE, "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(listing.data(), 1, listing.size(), file) == listing.size();
  ok = std::fclose(file) == 0 && ok;
  return ok;
}

}  // namespace

int CompileScript(const char* source, std::size_t sourceLength, char* output, std::uint32_t capacity,
                  std::string* listing, ScriptReporter* reporter) {
  std::string ownListing;
  // Without a listing from the caller the text goes to a local string, so nothing below has to
  // test for null.
  std::string& text = listing != nullptr ? *listing : ownListing;
  text.clear();
  if (output == nullptr || capacity == 0) return 0;
  std::memset(output, 0, capacity);
  int result = 0;
  try {
    CodeGenerator generator(output, capacity, &text, reporter);
    if (generator.Failed()) return 0;
    generator.WriteHeader();
    ScriptScanner scanner(source, source != nullptr ? sourceLength : 0, &generator);
    ScriptParseSession session{&scanner, &generator};
    const int parsed = ScriptParse(&session);
    // A syntax error fails the compile like any other compile error: the
    // code after it is missing, so the program must not run.
    if (parsed == 0 && !generator.Failed()) {
      generator.Finish();
      result = 1;
    }
    // Checked after Finish, which still adds output. A length equal to the capacity already counts
    // as overrun, as no byte would be left for the closing zero: with 1000 bytes, 999 pass and
    // 1000 fail.
    if (generator.Overrun()) {
      char message[300];
      std::snprintf(message, sizeof message,
                    "Compiling Error: Buffer Overun detected ! \nDer Skript-Zwischencode ist zu umfangreich. "
                    "(Max. verf\xfc" "gbar sind %u-Bytes. Ben\xf6tigt werden %llu Bytes.",
                    capacity, static_cast<unsigned long long>(generator.Length()));
      text += message;
      Log(reporter, SCRIPT_LEVEL_ERROR, message);
      result = 0;
    }
    if (!result) output[capacity - 1] = '\0';
  } catch (const std::exception&) {
    text += "\nCompiling Error: Ausnahme beim Übersetzen\n";
    result = 0;
  }
  return result;
}

int Compiler::Start(ScriptReporter* reporter, std::uint32_t option, const char* source, std::size_t sourceLength,
                    char* output, std::uint32_t capacity) {
  Log(reporter, SCRIPT_LEVEL_INFO, "Compiler::Start");  // CompileScript zeroes the output
  Log(reporter, SCRIPT_LEVEL_INFO, "Compiler::LibSTART: Calling Lib");
  // Removed before the compile, so that a listing left by an earlier run is not taken for this
  // one's.
  std::remove(SCRIPT_LISTING_FILE);
  std::string listing;
  const int result = CompileScript(source, sourceLength, output, capacity, &listing, reporter);
  if (result != 1) {
    const bool written = option != 0 && WriteListing(listing);
    if (reporter != nullptr) {
      reporter->Report(SCRIPT_REPORT_STAGE_FAILED, "Compilerlauf_Fehlgeschlagen", SCRIPT_LEVEL_INFO, output);
    }
    if (written && FileExists(SCRIPT_LISTING_FILE)) ShellOpenFile(SCRIPT_LISTING_FILE, 0);
    Log(reporter, SCRIPT_LEVEL_WARNING, "Compiler::End general compiling phase failure detected");
    return 0;
  }
  Log(reporter, SCRIPT_LEVEL_INFO, "Compiler::End");
  return 1;
}
