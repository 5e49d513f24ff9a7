#pragma once
// The compiler stage of the script engine: turns the precompiled script text
// into IntermediateCode, from memory. With the engine's option 1 a failed
// compile leaves its listing in "outerr.asc" (current folder) and opens it
// with the desktop's associated program; otherwise no listing file is left
// behind.
#include <cstddef>
#include <cstdint>
#include <string>

class ScriptReporter;

// The listing file of a failed compile, in the current folder.
inline constexpr const char* SCRIPT_LISTING_FILE = "outerr.asc";

class Compiler {
 public:
  // Compiles the precompiled text source[0..sourceLength) (it may hold no
  // terminating zero when it fills the buffer) into IntermediateCode text in
  // output (capacity bytes, zero-terminated). option = the engine's option 1.
  // Writes/keeps/opens the listing "outerr.asc" as the driver defines. 1 on success.
  int Start(ScriptReporter* reporter, std::uint32_t option, const char* source, std::size_t sourceLength,
            char* output, std::uint32_t capacity);
};

// The compiler proper: writes the code header, runs the parser with its
// scanner and code generator, and checks the output size. source ends at
// sourceLength or at its first zero byte. output (capacity bytes) is zeroed
// first. listing (may be null) receives the listing text: the scanner's copy
// of the source, every error and warning. reporter (may be null) receives
// each error at level 3. 1 on success, 0 on failure.
int CompileScript(const char* source, std::size_t sourceLength, char* output, std::uint32_t capacity,
                  std::string* listing, ScriptReporter* reporter);
