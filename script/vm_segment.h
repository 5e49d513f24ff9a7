#pragma once
// The byte-addressed segments of a loaded script program (the stack segment
// holds every value, variable, text and call frame of a run), and the text
// argument reader of the runtime functions.
//
// Positions are byte offsets from the start of the buffer. Every access is
// checked against the stack pointer and the buffer, computed in 64 bits; a
// refused access is reported at level 3 through the segment's reporter and
// has no effect. Values are stored in the machine's byte order, which is
// little-endian.
#include <bit>
#include <cstdint>
#include <cstring>

class ScriptReporter;

static_assert(std::endian::native == std::endian::little, "script values are little-endian");

class VmSegment {
 public:
  // Bytes of the buffer beyond the limit: a value of up to VALUE_MAX bytes can
  // be read or written at any position up to the limit, and the rest of the
  // slack stays zero, so that a text read anywhere in the buffer ends in it.
  static constexpr std::uint32_t SLACK = 2000;
  // The widest value an instruction moves (a double).
  static constexpr std::uint32_t VALUE_MAX = 8;

  // A zeroed buffer of limit + SLACK bytes, sp 0, no reporter. When the
  // buffer cannot be allocated, Ok() is false and the limit is 0.
  explicit VmSegment(std::uint32_t limit);
  ~VmSegment();
  VmSegment(const VmSegment&) = delete;
  VmSegment& operator=(const VmSegment&) = delete;

  bool Ok() const { return buffer_ != nullptr; }
  std::uint32_t Limit() const { return limit_; }
  std::uint64_t BufferSize() const { return buffer_ ? static_cast<std::uint64_t>(limit_) + SLACK : 0; }
  void SetReporter(ScriptReporter* reporter) { reporter_ = reporter; }
  ScriptReporter* Reporter() const { return reporter_; }

  // Copies count bytes to position sp and raises sp by count; answers the
  // position written. A null source or sp + count > limit: reports the
  // overflow, sets the overflow mark, answers -1 and writes nothing.
  std::int32_t Push(const void* bytes, std::uint32_t count) {
    if (bytes == nullptr || static_cast<std::uint64_t>(sp_) + count > limit_) return PushFailed();
    std::memcpy(buffer_ + sp_, bytes, count);
    const std::uint32_t old = sp_;
    sp_ += count;
    return static_cast<std::int32_t>(old);
  }
  // Lowers sp by count and copies the bytes now above sp into dest; answers
  // the old sp. A null destination or count > sp: reports the underflow,
  // answers -1; sp and dest stay as they were.
  std::int32_t Pop(void* dest, std::uint32_t count) {
    if (dest == nullptr || count > sp_) return PopFailed(count);
    const std::uint32_t old = sp_;
    sp_ -= count;
    std::memcpy(dest, buffer_ + sp_, count);
    return static_cast<std::int32_t>(old);
  }
  // Pushes the 4-byte value of sp, which is also the position it lands at.
  std::int32_t PushSP() {
    const std::uint32_t value = sp_;
    return Push(&value, 4);
  }
  // Pushes count zero bytes; as Push.
  std::int32_t PushZeros(std::uint64_t count);

  // Copies count bytes from the position into dest. Valid: 0 <= position <=
  // sp and the bytes inside the buffer. Otherwise reports, fills dest with
  // zero bytes and answers false.
  bool GetAt(void* dest, std::uint32_t count, std::int64_t position) {
    if (dest != nullptr && position >= 0 && position <= sp_ &&
        static_cast<std::uint64_t>(position) + count <= BufferSize()) {
      std::memcpy(dest, buffer_ + position, count);
      return true;
    }
    return GetAtChecked(dest, count, position);
  }
  // Writes count bytes at the position. Valid: 0 <= position <= sp and the
  // bytes end at most VALUE_MAX bytes beyond the limit. Otherwise reports and
  // writes nothing.
  bool SetAt(const void* bytes, std::uint32_t count, std::int64_t position) {
    if (bytes != nullptr && buffer_ != nullptr && position >= 0 && position <= sp_ &&
        static_cast<std::uint64_t>(position) + count <= static_cast<std::uint64_t>(limit_) + VALUE_MAX) {
      std::memcpy(buffer_ + position, bytes, count);
      return true;
    }
    return SetAtChecked(bytes, count, position);
  }
  // The buffer address of a position 0 <= position <= sp, else reports and
  // answers null.
  unsigned char* AddressAt(std::int64_t position);
  // Bytes from a position to the limit (0 outside 0..limit): the room a text
  // written in place at that position has, its terminating zero included.
  std::uint32_t RoomAt(std::int64_t position) const {
    return position >= 0 && position <= limit_ ? static_cast<std::uint32_t>(limit_ - position) : 0;
  }

  // Raises sp by count without writing. sp + count > limit: reports, sets
  // the overflow mark, sp unchanged, false.
  bool IncSP(std::uint32_t count) {
    if (static_cast<std::uint64_t>(sp_) + count > limit_) return IncFailed(count);
    sp_ += count;
    return true;
  }
  // Lowers sp by count; a count above sp sets sp to 0 with a level-3 line.
  void DecSP(std::uint32_t count) {
    if (count > sp_) return DecFailed(count);
    sp_ -= count;
  }
  // Sets sp; a value above the limit is reported and changes nothing.
  bool SetSP(std::uint32_t value);
  std::uint32_t GetSP() const { return sp_; }

  // Pops a value of count bytes (at most VALUE_MAX), then a 4-byte position,
  // and writes the value there; a position outside 0..limit is reported and
  // nothing is written.
  bool MOV_V2A(std::uint32_t count) {
    if (count <= VALUE_MAX && sp_ >= count + 4) {
      std::int32_t position;
      std::memcpy(&position, buffer_ + sp_ - count - 4, 4);
      if (position >= 0 && static_cast<std::uint32_t>(position) <= limit_) {
        unsigned char value[VALUE_MAX];
        std::memcpy(value, buffer_ + sp_ - count, count);
        sp_ -= count + 4;
        std::memcpy(buffer_ + position, value, count);
        return true;
      }
    }
    return MovChecked(count);
  }

  // Pushes a text argument for an entry function: a 4-byte cell c at the old
  // sp, the link word c, the text with its zero byte at p, then p is written
  // into the cell and c is pushed as the argument word. False when a push
  // failed.
  bool PushStringArg(const char* text);

  // Set by a failed Push, PushSP, PushZeros or IncSP: the machine ends the
  // run when it sees it.
  bool Overflowed() const { return overflowed_; }
  void ClearOverflow() { overflowed_ = false; }

 private:
  // The machine's fused instructions read and write the buffer directly,
  // after checking every condition the single instructions would check.
  friend class HBZVirtualMachine;

  bool GetAtChecked(void* dest, std::uint32_t count, std::int64_t position);
  bool SetAtChecked(const void* bytes, std::uint32_t count, std::int64_t position);
  bool MovChecked(std::uint32_t count);
  std::int32_t PushFailed();
  std::int32_t PopFailed(std::uint32_t count);
  bool IncFailed(std::uint32_t count);
  void DecFailed(std::uint32_t count);
  void Report(const char* text) const;

  std::uint32_t limit_ = 0;
  unsigned char* buffer_ = nullptr;
  std::uint32_t sp_ = 0;
  ScriptReporter* reporter_ = nullptr;
  bool overflowed_ = false;
};

// A text argument of a runtime function: Pop takes the argument word (the
// position of a text cell) off the stack and resolves the cell to the text;
// PushBack puts the word back. A write into the text stays within `room`
// bytes, its terminating zero included, so it ends inside the segment.
class ScriptStringArg {
 public:
  virtual ~ScriptStringArg() = default;

  // Pops the argument word into cell, reads the position w stored at cell and
  // sets text to the buffer address of w (null, room 0, when a position does
  // not resolve).
  void Pop(VmSegment* segment);
  // Pushes cell back as a 4-byte word (only when a Pop took it).
  void PushBack(VmSegment* segment);

  char* text = nullptr;
  std::uint32_t cell = 0;
  std::uint32_t pops = 0;
  std::uint32_t room = 0;
};
