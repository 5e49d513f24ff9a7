#include "script/virtual_memory.h"

#include <cstdlib>
#include <cstring>

#include "script/script_memory.h"

std::int32_t GetInterpreterVersion() { return INTERPRETER_VERSION; }

VirtualMemory::VirtualMemory() { Reset(); }

VirtualMemory::~VirtualMemory() {
  delete dataSegment;
  delete stackSegment;
  ScriptFree(codeSegment);
}

void VirtualMemory::Reset() {
  reporter = nullptr;
  delete dataSegment;
  dataSegment = nullptr;
  delete stackSegment;
  stackSegment = nullptr;
  ScriptFree(codeSegment);
  codeSegment = nullptr;
  codeSize = 0;
  codeEnd = 0;
  stackMax = dataMax = codeMax = static_cast<std::int32_t>(SCRIPT_TEXT_MAX);
  globalsSize = 0;
  version = 0;
  company[0] = author[0] = creationDate[0] = '\0';
  functionEntries.Clear();
  labels.Clear();
  std::memset(directiveFlags, 0, sizeof directiveFlags);
  instructionPointer = 0;
  framePointer = 0;
}

bool VirtualMemory::ReplaceStackSegment() {
  auto* fresh = new VmSegment(static_cast<std::uint32_t>(stackMax));
  if (!fresh->Ok()) {
    delete fresh;
    return false;
  }
  fresh->SetReporter(reporter);
  if (globalsSize > 0) fresh->IncSP(static_cast<std::uint32_t>(globalsSize));  // zeroed with the buffer
  delete stackSegment;
  stackSegment = fresh;
  return true;
}

namespace {

bool FindPosition(const StringDictionary& dictionary, const char* name, std::uint32_t* position) {
  const StringDictionary::Entry* entry = dictionary.Find(name);
  if (entry == nullptr) return false;
  *position = static_cast<std::uint32_t>(std::strtoul(entry->value.c_str(), nullptr, 10));
  return true;
}

}  // namespace

bool VirtualMemory::FindFunction(const char* name, std::uint32_t* position) const {
  return FindPosition(functionEntries, name, position);
}

bool VirtualMemory::FindLabel(const char* name, std::uint32_t* position) const {
  return FindPosition(labels, name, position);
}
