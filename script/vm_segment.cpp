/*
 * Handles the refused and less common operations of a script segment. The inline methods of the
 * header do the plain case and come here once one of their tests fails: the Failed functions
 * report, and for an overflow also set the mark that ends the run, while the Checked ones go
 * through the access again with reporting. PushStringArg lays out a text argument on the stack,
 * and ScriptStringArg::Pop follows that chain back to the text.
 */
#include "script/vm_segment.h"

#include <string>

#include "script/script_memory.h"
#include "script/script_reporter.h"
#include "script/script_text.h"

VmSegment::VmSegment(std::uint32_t limit) {
  buffer_ = ScriptAllocZeroed(static_cast<std::size_t>(limit) + SLACK);
  // Without a buffer the limit is 0, so the ordinary test of sp + count against the limit also
  // refuses every push of one byte or more.
  limit_ = buffer_ ? limit : 0;
}

VmSegment::~VmSegment() { ScriptFree(buffer_); }

void VmSegment::Report(const char* text) const {
  if (reporter_) reporter_->Log(SCRIPT_LEVEL_ERROR, text);
}

std::int32_t VmSegment::PushFailed() {
  overflowed_ = true;
  Report(("Severe ERROR: STACK OVERFLOW detected-. STACK actually limited to " + ScriptDec(limit_) + " Bytes")
             .c_str());
  return -1;
}

std::int32_t VmSegment::PopFailed(std::uint32_t count) {
  // Signed and 64 bits wide, so the report can show a position below zero: a Pop of 4 bytes at sp
  // 2 gives -2. An underflow does not set the overflow mark.
  const std::int64_t position = static_cast<std::int64_t>(sp_) - count;
  Report(("Severe ERROR: STACK UNDERFLOW detected-. try to access STACK pos at " + ScriptDec(position) + " ")
             .c_str());
  return -1;
}

bool VmSegment::IncFailed(std::uint32_t count) {
  overflowed_ = true;
  const std::uint64_t wanted = static_cast<std::uint64_t>(sp_) + count;
  Report(("Severe ERROR: STACK OVERFLOW detected-. Func IncSP() try to set StackPointer to " +
          ScriptDec(static_cast<std::int64_t>(wanted)) + ", but STACK is actually limited to " + ScriptDec(limit_) +
          " Bytes")
             .c_str());
  return false;
}

void VmSegment::DecFailed(std::uint32_t count) {
  const std::int64_t wanted = static_cast<std::int64_t>(sp_) - count;
  Report(("Severe ERROR: STACK UNDERFLOW detected-. Func DecSP() try to set StackPointer to " + ScriptDec(wanted) +
          ", StackPointer set to 0")
             .c_str());
  sp_ = 0;
}

std::int32_t VmSegment::PushZeros(std::uint64_t count) {
  if (buffer_ == nullptr || sp_ + count > limit_) return PushFailed();
  // Needed although the buffer began zeroed, because popped values leave their bytes above sp.
  std::memset(buffer_ + sp_, 0, static_cast<std::size_t>(count));
  const std::uint32_t old = sp_;
  sp_ += static_cast<std::uint32_t>(count);
  return static_cast<std::int32_t>(old);
}

namespace {

// The checks shared by GetAt, SetAt and AddressAt; end is the first byte
// after the access that is no longer allowed.
bool CheckAccess(const VmSegment& segment, std::uint32_t sp, std::int64_t position, std::uint64_t count,
                 std::uint64_t end, std::string* error) {
  // Must come before the unsigned sum below: position -4 with count 8 would wrap round to 4 and
  // pass.
  if (position < 0) {
    *error = "Severe ERROR: try to access STACK pos at " + ScriptDec(position) + " ";
    return false;
  }
  if (position > sp) {
    *error = "Severe ERROR: STACK OVERFLOW detected-. try to access STACK at " + ScriptDec(sp) +
             ". STACK actually limited to " + ScriptDec(segment.Limit()) + " Bytes";
    return false;
  }
  if (static_cast<std::uint64_t>(position) + count > end) {
    *error = "Severe ERROR: STACK OVERFLOW detected-. try to access STACK at " + ScriptDec(position) +
             ". STACK actually limited to " + ScriptDec(segment.Limit()) + " Bytes";
    return false;
  }
  return true;
}

}  // namespace

bool VmSegment::GetAtChecked(void* dest, std::uint32_t count, std::int64_t position) {
  if (dest == nullptr) return false;
  std::string error;
  if (!CheckAccess(*this, sp_, position, count, BufferSize(), &error)) {
    std::memset(dest, 0, count);
    Report(error.c_str());
    return false;
  }
  std::memcpy(dest, buffer_ + position, count);
  return true;
}

bool VmSegment::SetAtChecked(const void* bytes, std::uint32_t count, std::int64_t position) {
  if (bytes == nullptr) return false;
  std::string error;
  // With limit 1000, an 8-byte value may start at 1000 and end at 1008; 9 bytes there are refused.
  if (!CheckAccess(*this, sp_, position, count, static_cast<std::uint64_t>(limit_) + VALUE_MAX, &error)) {
    Report(error.c_str());
    return false;
  }
  std::memcpy(buffer_ + position, bytes, count);
  return true;
}

unsigned char* VmSegment::AddressAt(std::int64_t position) {
  std::string error;
  if (!CheckAccess(*this, sp_, position, 0, BufferSize(), &error)) {
    Report(error.c_str());
    return nullptr;
  }
  return buffer_ + position;
}

bool VmSegment::SetSP(std::uint32_t value) {
  if (value > limit_) {
    Report(("Severe ERROR: STACK OVERFLOW detected in SetSP()-. try to access " +
            ScriptDec(static_cast<std::int32_t>(value)) + ", but STACK actually limited to " + ScriptDec(limit_) +
            " Bytes")
               .c_str());
    return false;
  }
  sp_ = value;
  return true;
}

bool VmSegment::MovChecked(std::uint32_t count) {
  unsigned char value[VALUE_MAX] = {};
  if (count > VALUE_MAX) count = VALUE_MAX;
  Pop(value, count);
  std::int32_t position = 0;
  Pop(&position, 4);
  // Compared with the limit and not with sp, so unlike SetAt this can write above sp. Both
  // operands are already off the stack when the position is refused.
  if (position < 0 || static_cast<std::uint32_t>(position) > limit_) {
    Report(("Severe ERROR: STACK OVERFLOW detected in MOV_V2A()-. STACK actually limited to " + ScriptDec(limit_) +
            " Bytes")
               .c_str());
    return false;
  }
  std::memcpy(buffer_ + position, value, count);
  return true;
}

bool VmSegment::PushStringArg(const char* text) {
  if (text == nullptr) text = "";
  // Example with sp 100 and the text "AB": the cell is at 100, the link word at 104, the text at
  // 108 to 110; then 108 is stored in the cell and 100 is pushed at 111, leaving sp 115. Each push
  // stands left of && so that it runs even after an earlier failure, and sp is not put back.
  const std::uint32_t cell = sp_;
  bool ok = IncSP(4);
  ok = Push(&cell, 4) >= 0 && ok;
  const std::int32_t at = Push(text, static_cast<std::uint32_t>(std::strlen(text) + 1));
  ok = at >= 0 && ok;
  if (at >= 0) ok = SetAt(&at, 4, cell) && ok;
  ok = Push(&cell, 4) >= 0 && ok;
  return ok;
}

void ScriptStringArg::Pop(VmSegment* segment) {
  text = nullptr;
  room = 0;
  if (segment == nullptr) return;
  std::uint32_t word = 0;
  if (segment->Pop(&word, 4) < 0) return;
  cell = word;
  // Counted as soon as the word is off the stack, so PushBack can restore it even when the cell
  // does not resolve.
  ++pops;
  std::int32_t position = 0;
  // The cell holds a second position, that of the text. A word of 2147483648 or more turns
  // negative in the cast and is refused here.
  if (!segment->GetAt(&position, 4, static_cast<std::int32_t>(cell))) return;
  unsigned char* address = segment->AddressAt(position);
  if (address == nullptr) return;
  text = reinterpret_cast<char*>(address);
  room = segment->RoomAt(position);
}

void ScriptStringArg::PushBack(VmSegment* segment) {
  // Allows one push for each counted Pop. The cell keeps only the latest word, so a second Pop
  // replaces the first one's.
  if (segment == nullptr || pops == 0) return;
  --pops;
  segment->Push(&cell, 4);
}
