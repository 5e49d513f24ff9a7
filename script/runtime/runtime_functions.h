#pragma once
// The runtime functions this library provides, each over its typed arguments
// in call order (script/runtime/runtime_call.h). The provider's table binds
// them to their names. Each writes its trace line "Aufruf einer
// Laufzeitfunktion: ..." at level 1 after its work (with the values as they
// are then) and its refusals at level 2 or 3, only while the log flag is on.
#include <cstdint>

#include "script/runtime/runtime_call.h"

// ---- strings, numbers and messages (runtime_strings.cpp, runtime_messages.cpp)
std::uint32_t RtCharGetAt(RuntimeContext& call, TextArg& text, NumArg& index, TextArg& dest);
std::uint32_t RtCharSetAt(RuntimeContext& call, TextArg& text, NumArg& index, TextArg& character);
std::uint32_t RtStringGetAt(RuntimeContext& call, TextArg& text, NumArg& position, NumArg& length, TextArg& dest);
std::uint32_t RtStringSetAt(RuntimeContext& call, TextArg& text, NumArg& size, NumArg& position, TextArg& insert);
std::uint32_t RtStringReverse(RuntimeContext& call, TextArg& text);
std::uint32_t RtStringModify(RuntimeContext& call, TextArg& text, NumArg& mode);
std::uint32_t RtMessageAssert(RuntimeContext& call, TextArg& text, NumArg& value);
std::uint32_t RtMessageBox(RuntimeContext& call, TextArg& text, TextArg& caption, NumArg& style, OutNum& answer);
std::uint32_t RtFormatAmount(RuntimeContext& call, TextArg& text, TextArg& mask);
std::uint32_t RtProcessExit(RuntimeContext& call, NumArg& code);
std::uint32_t RtPow(RuntimeContext& call, DoubleArg& base, DoubleArg& exponent, OutDouble& result);
std::uint32_t RtFtoa(RuntimeContext& call, TextArg& dest, NumArg& size, TextArg& format, DoubleArg& value);
std::uint32_t RtItoa(RuntimeContext& call, NumArg& value, TextArg& dest);
std::uint32_t RtAtoi(RuntimeContext& call, TextArg& text, OutNum& value);
std::uint32_t RtStrcpy(RuntimeContext& call, TextArg& dest, TextArg& source);
std::uint32_t RtStrcat(RuntimeContext& call, TextArg& dest, TextArg& source);
std::uint32_t RtStrcmp(RuntimeContext& call, TextArg& a, TextArg& b, OutNum& result);
std::uint32_t RtStrncmp(RuntimeContext& call, TextArg& a, TextArg& b, NumArg& count, OutNum& result);
std::uint32_t RtStrlen(RuntimeContext& call, TextArg& text, OutNum& length);
std::uint32_t RtGcvt(RuntimeContext& call, DoubleArg& value, NumArg& digits, TextArg& dest);
std::uint32_t RtAtof(RuntimeContext& call, TextArg& text, OutDouble& value);
std::uint32_t RtReplace(RuntimeContext& call, TextArg& text, NumArg& size, TextArg& oldText, TextArg& newText);
std::uint32_t RtBeep(RuntimeContext& call, NumArg& frequency, NumArg& duration);

// ---- text stack, time and files (runtime_stack_time.cpp, runtime_files.cpp)
std::uint32_t RtStackPush(RuntimeContext& call, TextArg& text, OutNum& top);
std::uint32_t RtStackPop(RuntimeContext& call, TextArg& dest, NumArg& size, OutNum& top);
std::uint32_t RtStackFlush(RuntimeContext& call);
std::uint32_t RtTimeGetStamp(RuntimeContext& call, TextArg& dest, NumArg& size, NumArg& format);
std::uint32_t RtTimeCompare(RuntimeContext& call, TextArg& a, TextArg& b, NumArg& mode, OutNum& result);
std::uint32_t RtFopen(RuntimeContext& call, TextArg& file, TextArg& mode, OutNum& handle);
std::uint32_t RtFclose(RuntimeContext& call, OutNum& handle);
std::uint32_t RtParseEntry(RuntimeContext& call, TextArg& text, NumArg& index, TextArg& separator, TextArg& dest,
                           NumArg& size, OutNum& found);
std::uint32_t RtFgets(RuntimeContext& call, TextArg& dest, NumArg& size, OutNum& handle, OutNum& done);
std::uint32_t RtFputs(RuntimeContext& call, TextArg& text, OutNum& handle, OutNum& result);
