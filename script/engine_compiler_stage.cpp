// The failing stand-in compiler, built only while the real one is missing.
#if !__has_include("script/compiler/compiler.h")
#include "script/engine_compiler_stage.h"

#include "script/script_reporter.h"

int Compiler::Start(ScriptReporter* reporter, std::uint32_t option, const char* source, std::size_t sourceLength,
                    char* output, std::uint32_t capacity) {
  if (output != nullptr && capacity > 0) output[0] = '\0';
  if (reporter) reporter->Log(SCRIPT_LEVEL_ERROR, "Compiler::Start: this program has no script compiler");
  return 0;
}
#endif
