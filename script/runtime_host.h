#pragma once
// The provider of the runtime functions: the loader asks whether a name is
// one, and the machine calls one at each CALL_RTS instruction. The kernel's
// script host implements it with the program's runtime functions; tests use
// their own.
//
// Calling convention of every runtime function:
//  - the script pushes the arguments in call order (the last on top), then
//    runs CALL_RTS with the function's name;
//  - the function takes its arguments off the image's stack segment
//    last-first: a number as 4 bytes (VmSegment::Pop), a double as 8, a text
//    with ScriptStringArg::Pop (it may write into the text in place, within
//    the argument's room), an out argument as the 4-byte position of the
//    script variable, read with VmSegment::GetAt and written back at the end
//    with VmSegment::SetAt;
//  - it puts every argument word back in call order (ScriptStringArg::PushBack
//    for texts, VmSegment::Push for numbers and doubles), so the argument area
//    holds exactly what it held before the call;
//  - CallRuntimeFunction pushes the function's 4-byte result. The machine
//    ends the run when the stack pointer is then not exactly 4 above its value
//    before the call.
// A runtime function may throw the integer 23000 (the script asked to stop,
// the run counts as successful), 23001 (the user stopped the script, also
// successful) or another integer (the run fails).
class ScriptReporter;
class VirtualMemory;

inline constexpr int SCRIPT_EXIT_REGULAR = 23000;
inline constexpr int SCRIPT_EXIT_USER = 23001;
inline constexpr int SCRIPT_EXIT_FAILED = 23002;

class RuntimeHost {
 public:
  virtual ~RuntimeHost() = default;
  // True when the name (exact, case-sensitive) is a runtime function.
  virtual bool IsRuntimeFunction(const char* name) = 0;
  // Runs the function of that name on the image's stack segment and pushes
  // its 4-byte result; false (nothing run, nothing pushed) for an unknown name.
  virtual bool CallRuntimeFunction(ScriptReporter* reporter, const char* name, VirtualMemory* image) = 0;
};
