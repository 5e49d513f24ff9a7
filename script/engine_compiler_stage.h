#pragma once
// Stand-in for the compiler stage's entry, used only while the compiler
// library (script/compiler/compiler.h) is not part of the tree. Same
// signature; its definition fails every compile.
#include <cstddef>
#include <cstdint>

class ScriptReporter;

class Compiler {
 public:
  // Compiles the precompiled text source[0..sourceLength) into
  // IntermediateCode text in output (capacity bytes, zero-terminated).
  // option = the engine's option 1. 1 on success.
  int Start(ScriptReporter* reporter, std::uint32_t option, const char* source, std::size_t sourceLength,
            char* output, std::uint32_t capacity);
};
