#pragma once
// The loaded script program: header values, the dictionaries of function
// entry points and labels, the code segment of packed VmInstruction records
// and the data and stack segments. The loader fills it (script/loader.h),
// the machine runs it (script/virtual_machine.h), runtime functions reach the
// stack segment through it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "foundation/string_dictionary.h"
#include "script/script_reporter.h"
#include "script/vm_segment.h"

// The interpreter's version; a program whose VER is higher is refused.
inline constexpr std::int32_t INTERPRETER_VERSION = 20011230;
std::int32_t GetInterpreterVersion();

// The smallest and the largest code, data and stack segment limit.
inline constexpr std::int32_t SEGMENT_MIN_SIZE = 1000;
inline constexpr std::int32_t SEGMENT_MAX_SIZE = 2000000;

// Zero bytes behind the code segment's limit.
inline constexpr std::uint32_t CODE_SLACK = 2000;

// Longest header text (COMPANY, AUTHOR, CREDATE) kept, without its zero byte.
inline constexpr std::size_t HEADER_TEXT_MAX = 254;

class VirtualMemory {
 public:
  VirtualMemory();
  virtual ~VirtualMemory();
  VirtualMemory(const VirtualMemory&) = delete;
  VirtualMemory& operator=(const VirtualMemory&) = delete;

  // Empties the image: no reporter, no segments, no code segment, both
  // dictionaries empty, limits back to SCRIPT_TEXT_MAX, VER 0, texts empty,
  // flags and pointers 0.
  void Reset();

  // Replaces the stack segment by a fresh zeroed one of STACK_MAX bytes with
  // the image's reporter, GLOBALS_SIZE zero bytes reserved at its bottom.
  // False (the old segment kept) when the new one cannot be allocated.
  bool ReplaceStackSegment();

  VmSegment* StackSegment() const { return stackSegment; }
  VmSegment* DataSegment() const { return dataSegment; }
  const char* Company() const { return company; }
  const char* Author() const { return author; }
  const char* CreationDate() const { return creationDate; }
  // The code-segment position of a function's entry record; false when the
  // function is not in the program.
  bool FindFunction(const char* name, std::uint32_t* position) const;
  bool FindLabel(const char* name, std::uint32_t* position) const;
  // Records a function's entry or a label at a code position; a name seen
  // before takes the new position.
  void SetFunction(const char* name, std::uint32_t position);
  void SetLabel(const char* name, std::uint32_t position);

  ScriptReporter* reporter = nullptr;
  VmSegment* dataSegment = nullptr;
  VmSegment* stackSegment = nullptr;
  unsigned char* codeSegment = nullptr;  // CODE_MAX + CODE_SLACK bytes
  std::uint32_t codeSize = 0;            // bytes of codeSegment
  std::uint32_t codeEnd = 0;             // end of the loaded records
  std::int32_t stackMax = static_cast<std::int32_t>(SCRIPT_TEXT_MAX);
  std::int32_t dataMax = static_cast<std::int32_t>(SCRIPT_TEXT_MAX);
  std::int32_t codeMax = static_cast<std::int32_t>(SCRIPT_TEXT_MAX);
  std::int32_t globalsSize = 0;  // bytes of the global area at the bottom of the stack
  std::int32_t version = 0;
  char company[HEADER_TEXT_MAX + 1] = {};
  char author[HEADER_TEXT_MAX + 1] = {};
  char creationDate[HEADER_TEXT_MAX + 1] = {};
  StringDictionary functionEntries;  // name -> decimal position of its FUNCENTRYPOINT record
  StringDictionary labels;           // name -> decimal position of its LABEL record
  // The same names with their positions, hashed: a program has thousands of
  // labels, and the dictionaries are searched from their head.
  std::unordered_map<std::string, std::uint32_t> functionIndex;
  std::unordered_map<std::string, std::uint32_t> labelIndex;
  unsigned char directiveFlags[2000] = {};  // by opcode: 1 once that header line was read
  std::uint32_t instructionPointer = 0;
  std::uint32_t framePointer = 0;
};
