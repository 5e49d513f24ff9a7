#pragma once
// The loader: reads the assembler's NumericCode in two passes and builds the
// program image. Pass 1 records the header values, function entry points and
// labels and checks the runtime functions; the machine's check then
// validates the header and allocates the segments; pass 2 writes the
// VmInstruction records with every jump and call target resolved.
#include <cstdint>

class RuntimeHost;
class ScriptReporter;
class VirtualMemory;

class Loader {
 public:
  // Empties the image, then loads the numeric code (size bytes, or up to its
  // first zero byte) into it; reports every failure. True when the program
  // is ready to run.
  bool Load(ScriptReporter* reporter, const char* numericCode, std::uint32_t size, VirtualMemory* image,
            RuntimeHost* host);
  // One pass (1 or 2); answers an error code of SCRIPT_ERROR_TABLE, 0 on success.
  int LoadProgramPass(int pass, ScriptReporter* reporter, const char* numericCode, std::uint32_t size,
                      VirtualMemory* image, RuntimeHost* host);
};
