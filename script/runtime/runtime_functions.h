/*
 * Fixes the interface between a script's call and the C++ code behind it: the context comes first,
 * then the script's arguments as typed references. In the command, extension and file functions,
 * the context gives access to the kernel, the provider or the reporter, and numbers go back
 * through OutNum. Those functions return 0, except RtFgets and RtFputs, which also return their
 * answer. An OutNum can be an input as well, as the file handles are. A change to a parameter list
 * has to be made in the definition and in the provider's binding too.
 */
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
// A handle of 0 is the only sign of failure a script gets. The trace does not say whether the
// path, the mode, the settings file or the open itself was the cause.
std::uint32_t RtFopen(RuntimeContext& call, TextArg& file, TextArg& mode, OutNum& handle);
// The handle is only read here, although it is an OutNum. Closing the same variable twice
// therefore finds no stream the second time and traces a refusal, unless the number has been given
// out again.
std::uint32_t RtFclose(RuntimeContext& call, OutNum& handle);
std::uint32_t RtParseEntry(RuntimeContext& call, TextArg& text, NumArg& index, TextArg& separator, TextArg& dest,
                           NumArg& size, OutNum& found);
// Reads up to and including the next LF, or until size is used up; the rest of a long line comes
// with the next call. The handle is read, and done becomes 1 or 0.
std::uint32_t RtFgets(RuntimeContext& call, TextArg& dest, NumArg& size, OutNum& handle, OutNum& done);
// The result is the number of characters in text, or -1 on failure. A 0 is therefore a success
// with an empty text.
std::uint32_t RtFputs(RuntimeContext& call, TextArg& text, OutNum& handle, OutNum& result);

// ---- objects, attributes and pages (runtime_objects.cpp)
std::uint32_t RtObjectSetData(RuntimeContext& call, TextArg& object, TextArg& data);
std::uint32_t RtObjectGetData(RuntimeContext& call, TextArg& object, TextArg& dest, NumArg& size);
std::uint32_t RtObjectSetAttribute(RuntimeContext& call, TextArg& attribute, TextArg& object, TextArg& value);
std::uint32_t RtObjectGetAttribute(RuntimeContext& call, TextArg& attribute, TextArg& object, TextArg& dest,
                                   NumArg& size);
std::uint32_t RtAttributeGetData(RuntimeContext& call, TextArg& attribute, TextArg& dest, NumArg& size);
std::uint32_t RtAttributeSetData(RuntimeContext& call, TextArg& attribute, TextArg& value);
std::uint32_t RtObjectGetPageNum(RuntimeContext& call, TextArg& object, OutNum& page);
std::uint32_t RtObjectGetFlag(RuntimeContext& call, TextArg& object, NumArg& mask, OutNum& value);
std::uint32_t RtObjectSetFlag(RuntimeContext& call, TextArg& object, NumArg& mask, NumArg& on);
std::uint32_t RtObjectEvaluate(RuntimeContext& call, TextArg& object, NumArg& mode, OutNum& result);
std::uint32_t RtObjectGetID(RuntimeContext& call, TextArg& object, OutNum& id);
std::uint32_t RtGlobVarSetData(RuntimeContext& call, TextArg& name, TextArg& value);
std::uint32_t RtGlobVarGetData(RuntimeContext& call, TextArg& name, TextArg& dest, NumArg& size);
std::uint32_t RtGlobVarReplace(RuntimeContext& call);
std::uint32_t RtConfigGetValue(RuntimeContext& call, TextArg& key, TextArg& dest, TextArg& defaultText, TextArg& file);
std::uint32_t RtConfigSetValue(RuntimeContext& call, TextArg& key, TextArg& value, TextArg& file);
std::uint32_t RtFormSaveAs(RuntimeContext& call, TextArg& file, NumArg& mode);
std::uint32_t RtPageInsert(RuntimeContext& call, NumArg& page);
std::uint32_t RtPageRemove(RuntimeContext& call, NumArg& page);
std::uint32_t RtPageInc(RuntimeContext& call);
std::uint32_t RtPageDec(RuntimeContext& call);
std::uint32_t RtPageSet(RuntimeContext& call, NumArg& page);

// ---- object geometry and copies (runtime_geometry.cpp)
std::uint32_t RtObjectGetDimension(RuntimeContext& call, TextArg& file, TextArg& object, OutDouble& width,
                                   OutDouble& height);
std::uint32_t RtObjectGetPosition(RuntimeContext& call, TextArg& file, TextArg& object, OutDouble& x, OutDouble& y);
std::uint32_t RtObjectSetPosition(RuntimeContext& call, TextArg& object, NumArg& mode, NumArg& page, DoubleArg& x,
                                  DoubleArg& y);
std::uint32_t RtObjectCopy(RuntimeContext& call, TextArg& file, TextArg& object, NumArg& mode, NumArg& number,
                           NumArg& page, DoubleArg& x, DoubleArg& y);

// ---- commands and extensions (runtime_commands.cpp, runtime_extensions.cpp)
std::uint32_t RtPostCommand(RuntimeContext& call, TextArg& receiver, NumArg& command, NumArg& p1, NumArg& p2,
                            NumArg& p3, OutNum& done);
// The receiver is a number or a name from the table in runtime_commands.cpp; if maxObjects were
// 1000, "H_CMO" would give 1000 - 999 = 1. A done of 1 says that the command was sent, not what
// the receiver answered, which appears only in the trace. An empty or unknown receiver and refused
// parameters give 0.
std::uint32_t RtSendCommand(RuntimeContext& call, TextArg& receiver, NumArg& command, NumArg& p1, NumArg& p2,
                            NumArg& p3, OutNum& done);
// The answer is written only if the call's kernel is current and has a view. Otherwise it keeps
// its old value, and the trace line is written all the same.
std::uint32_t RtBrowserLoadURL(RuntimeContext& call, TextArg& address, TextArg& target, OutNum& answer);
// Acts only on the kinds CHECKBOX and FIELD: boxes are set to "0", fields to an empty text.
// Another kind changes no object but is still traced.
std::uint32_t RtPageClearData(RuntimeContext& call, NumArg& page, NumArg& kind);
// Stores a file name and loads nothing; the library is loaded when one of its functions is first
// called.
std::uint32_t RtExtensionSetServer(RuntimeContext& call, TextArg& kind, TextArg& file);
// All three texts go to the library, but the trace shows "***" in place of text3. Keep it so when
// changing the trace line.
std::uint32_t RtOdbcLogon(RuntimeContext& call, TextArg& text1, TextArg& text2, TextArg& text3, OutNum& value);
// If the entry cannot be found, result is unchanged. A script that needs to notice this has to
// give the variable a known value before the call.
std::uint32_t RtOdbcOpenCursor(RuntimeContext& call, NumArg& value, OutNum& result);
// Shares its implementation with RtOdbcOpenCursor, so a change to the cursor call affects both.
std::uint32_t RtOdbcCloseCursor(RuntimeContext& call, NumArg& value, OutNum& result);
// The library gets value first, then the text, and writes its answer to result. The trace line
// contains the whole text.
std::uint32_t RtOdbcExecute(RuntimeContext& call, NumArg& value, TextArg& text, OutNum& result);
std::uint32_t RtOdbcSelect(RuntimeContext& call, NumArg& value, TextArg& text, OutNum& result);
// Here value goes to both library entries and value2 only to the one that collects the row. The
// row itself does not come back through the arguments: its keys and values are sent to H_RMO as
// CM_PUSHVAR commands.
std::uint32_t RtOdbcFetch(RuntimeContext& call, NumArg& value, NumArg& value2, OutNum& result);
// Has no output argument, so a script cannot tell from the call whether the library was reached.
std::uint32_t RtOdbcLogoff(RuntimeContext& call, NumArg& flags);
// Goes through the "RegExp" library, whose name is set separately from that of the "ODBC" one.
std::uint32_t RtRegExpReformat(RuntimeContext& call, TextArg& text1, TextArg& text2, TextArg& text3, TextArg& text4,
                               NumArg& number, OutNum& result);
