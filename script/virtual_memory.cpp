/*
 * Owns a script program's data, stack and code segments and its tables of function and label
 * positions. Each table is held twice, as a dictionary with decimal text and as a hash map with
 * the number. Lookups read only the hash map, so names must be added through SetFunction and
 * SetLabel to keep both in step. ReplaceStackSegment sizes the new stack from stackMax and
 * globalsSize, which have to be set before it runs.
 */
#include "script/virtual_memory.h"

#include <cstdlib>
#include <cstring>

#include "script/script_memory.h"
#include "script/script_text.h"

std::int32_t GetInterpreterVersion() { return INTERPRETER_VERSION; }

VirtualMemory::VirtualMemory() { Reset(); }

VirtualMemory::~VirtualMemory() {
  delete dataSegment;
  delete stackSegment;
  ScriptFree(codeSegment);
}

// Frees before it clears, and the constructor runs it too, so the segment pointers must already be
// null or owned on entry.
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
  functionIndex.clear();
  labelIndex.clear();
  std::memset(directiveFlags, 0, sizeof directiveFlags);
  instructionPointer = 0;
  framePointer = 0;
}

bool VirtualMemory::ReplaceStackSegment() {
  auto* fresh = new VmSegment(static_cast<std::uint32_t>(stackMax));
  // The old segment is deleted only once the new one is usable, so a failure leaves the image as
  // it was.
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

bool FindPosition(const std::unordered_map<std::string, std::uint32_t>& index, const char* name,
                  std::uint32_t* position) {
  // Building the std::string key from a null pointer would be undefined behaviour.
  if (name == nullptr) return false;
  const auto found = index.find(name);
  // On a miss *position keeps the caller's value.
  if (found == index.end()) return false;
  *position = found->second;
  return true;
}

// The dictionary keeps the name -> decimal position as well; a new name goes
// to its head as Set would put it, without Set's search from the head.
void SetPosition(StringDictionary& dictionary, std::unordered_map<std::string, std::uint32_t>& index,
                 const char* name, std::uint32_t position) {
  if (name == nullptr) return;
  const std::string value = ScriptDec(position);
  const auto [entry, inserted] = index.insert_or_assign(name, position);
  if (inserted) {
    dictionary.Add(name, value.c_str(), 0);
  } else {
    // A known name gets its text overwritten: moving it from 56 to 80 turns "56" into "80".
    dictionary.Set(name, value.c_str());
  }
}

}  // namespace

bool VirtualMemory::FindFunction(const char* name, std::uint32_t* position) const {
  return FindPosition(functionIndex, name, position);
}

bool VirtualMemory::FindLabel(const char* name, std::uint32_t* position) const {
  return FindPosition(labelIndex, name, position);
}

void VirtualMemory::SetFunction(const char* name, std::uint32_t position) {
  SetPosition(functionEntries, functionIndex, name, position);
}

void VirtualMemory::SetLabel(const char* name, std::uint32_t position) {
  SetPosition(labels, labelIndex, name, position);
}
