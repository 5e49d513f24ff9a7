#pragma once
// The calling convention of the runtime functions, in one place.
//
// A runtime function is written as a plain function over typed arguments:
//
//   std::uint32_t StrLen(RuntimeContext& call, TextArg& text, OutNum& length);
//
// and entered in the table as RuntimeBinding<&StrLen>. The binding is the one
// helper per signature that talks to the stack segment: before the function
// runs it takes the argument words off the stack last-first (a text through
// ScriptStringArg, a number as 4 bytes, a double as 8, an out argument as the
// 4-byte position of the script variable, whose current value it reads at
// once); after the function returned, or left with an exception, it writes
// the out values into their variables and puts every argument word back in
// call order, exactly as it was taken. A function never touches the stack
// pointer itself, so none can leave it unbalanced; the provider then pushes
// the 4-byte result.
//
// Writes into script memory go through TextArg, which bounds every write by
// the argument's room (the bytes from the text to the end of the segment,
// its terminating zero included) and by the size the script gave.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <tuple>
#include <utility>

#include "script/vm_segment.h"

class QKernelC;
class RuntimeFunctionProvider;
class ScriptReporter;
class VirtualMemory;

// Everything a runtime function reaches: the provider (and through it the
// kernel), the reporter of the run and the loaded program's stack segment.
struct RuntimeContext {
  RuntimeFunctionProvider& provider;
  ScriptReporter* reporter;
  VirtualMemory* image;
  VmSegment* stack;
  QKernelC* kernel;
};

// A text argument. A text that does not resolve reads as "" and takes no
// write.
class TextArg {
 public:
  // The text; "" when it did not resolve. Always terminated: the segment's
  // slack beyond the limit is never written further than VALUE_MAX bytes, so
  // a text read anywhere up to the limit ends inside the buffer.
  const char* Get() const { return arg.text != nullptr ? arg.text : ""; }
  bool Resolved() const { return arg.text != nullptr; }
  // The characters before the zero byte, counted no further than the room:
  // changes made in place at an index below it stay inside the segment.
  std::size_t Length() const { return arg.text != nullptr ? strnlen(arg.text, arg.room) : 0; }
  // Bytes a write may use from the text's start, its zero byte included.
  std::size_t Room() const { return arg.text != nullptr ? arg.room : 0; }
  // The room further bounded by a size the script gave (a size below 1: 0).
  std::size_t RoomFor(std::int64_t size) const {
    if (size < 1) return 0;
    return static_cast<std::uint64_t>(size) < Room() ? static_cast<std::size_t>(size) : Room();
  }
  // Writes text as the new content: at most capacity - 1 characters (capacity
  // also bounded by the room) and the zero byte; nothing when that leaves no
  // byte. The source may overlap the argument.
  void Assign(std::string_view text, std::size_t capacity = SIZE_MAX) {
    if (capacity > Room()) capacity = Room();
    if (capacity == 0) return;
    const std::size_t count = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memmove(arg.text, text.data(), count);
    arg.text[count] = '\0';
  }
  // Zeroes count bytes from the text's start (bounded by the room).
  void Zero(std::size_t count) {
    if (count > Room()) count = Room();
    if (count > 0) std::memset(arg.text, 0, count);
  }
  // Writable characters for changes inside the present text (index <
  // Length()); null when it did not resolve.
  char* Data() { return arg.text; }

  ScriptStringArg arg;
};

// A number (a signed 32-bit value) passed by value.
struct NumArg {
  std::int32_t value = 0;
  std::uint32_t word = 0;  // as taken off the stack
  bool popped = false;
};

// A double passed by value.
struct DoubleArg {
  double value = 0;
  unsigned char bytes[8] = {};
  bool popped = false;
};

// A number variable passed by reference (out, or read and written back):
// value holds the variable's value before the call; what the function leaves
// in it is written back at the end. A position that does not resolve reads
// as 0 and is not written.
struct OutNum {
  std::int32_t value = 0;
  std::uint32_t position = 0;
  bool popped = false;
  bool readable = false;
};

// A double variable passed by reference.
struct OutDouble {
  double value = 0;
  std::uint32_t position = 0;
  bool popped = false;
  bool readable = false;
};

namespace runtime_call {

// The one bound of every write a runtime function makes into script memory
// through an out argument: the destination lies in 0..sp and the value ends
// inside the segment (at its limit, not in the slack beyond). Anything else
// counts as a variable that does not resolve: it reads as 0 and takes no
// write. (Texts are bounded the same way by their room, see TextArg.)
inline bool Writable(const VmSegment* stack, std::uint32_t position, std::uint32_t count) {
  return position <= stack->GetSP() && std::uint64_t{position} + count <= stack->Limit();
}

inline void Take(VmSegment* stack, TextArg& a) { a.arg.Pop(stack); }
inline void Take(VmSegment* stack, NumArg& a) {
  a.popped = stack->Pop(&a.word, 4) >= 0;
  std::memcpy(&a.value, &a.word, 4);
}
inline void Take(VmSegment* stack, DoubleArg& a) {
  a.popped = stack->Pop(a.bytes, 8) >= 0;
  std::memcpy(&a.value, a.bytes, 8);
}
inline void Take(VmSegment* stack, OutNum& a) {
  a.popped = stack->Pop(&a.position, 4) >= 0;
  if (a.popped && Writable(stack, a.position, 4)) a.readable = stack->GetAt(&a.value, 4, a.position);
  if (!a.readable) a.value = 0;
}
inline void Take(VmSegment* stack, OutDouble& a) {
  a.popped = stack->Pop(&a.position, 4) >= 0;
  if (a.popped && Writable(stack, a.position, 8)) a.readable = stack->GetAt(&a.value, 8, a.position);
  if (!a.readable) a.value = 0;
}

inline void WriteOut(VmSegment*, TextArg&) {}
inline void WriteOut(VmSegment*, NumArg&) {}
inline void WriteOut(VmSegment*, DoubleArg&) {}
inline void WriteOut(VmSegment* stack, OutNum& a) {
  if (a.readable && Writable(stack, a.position, 4)) stack->SetAt(&a.value, 4, a.position);
}
inline void WriteOut(VmSegment* stack, OutDouble& a) {
  if (a.readable && Writable(stack, a.position, 8)) stack->SetAt(&a.value, 8, a.position);
}

inline void PutBack(VmSegment* stack, TextArg& a) { a.arg.PushBack(stack); }
inline void PutBack(VmSegment* stack, NumArg& a) {
  if (a.popped) stack->Push(&a.word, 4);
}
inline void PutBack(VmSegment* stack, DoubleArg& a) {
  if (a.popped) stack->Push(a.bytes, 8);
}
inline void PutBack(VmSegment* stack, OutNum& a) {
  if (a.popped) stack->Push(&a.position, 4);
}
inline void PutBack(VmSegment* stack, OutDouble& a) {
  if (a.popped) stack->Push(&a.position, 4);
}

// The letter of each argument kind in a signature text.
template <class A> struct Letter;
template <> struct Letter<TextArg> { static constexpr char value = 'T'; };
template <> struct Letter<NumArg> { static constexpr char value = 'N'; };
template <> struct Letter<DoubleArg> { static constexpr char value = 'D'; };
template <> struct Letter<OutNum> { static constexpr char value = 'n'; };
template <> struct Letter<OutDouble> { static constexpr char value = 'd'; };

// The arguments of one call: taken in the constructor, written and put back
// in the destructor (so also when the function throws).
template <class... A>
class Frame {
 public:
  explicit Frame(VmSegment* stack) : stack_(stack) { TakeAll(std::index_sequence_for<A...>{}); }
  ~Frame() { FinishAll(std::index_sequence_for<A...>{}); }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  std::tuple<A...> args;

 private:
  static constexpr std::size_t kCount = sizeof...(A);
  template <std::size_t... I>
  void TakeAll(std::index_sequence<I...>) {
    (Take(stack_, std::get<kCount - 1 - I>(args)), ...);  // last first
  }
  template <std::size_t... I>
  void FinishAll(std::index_sequence<I...>) {
    (WriteOut(stack_, std::get<I>(args)), ...);  // out values written last
    (PutBack(stack_, std::get<I>(args)), ...);   // words back in call order
  }
  VmSegment* stack_;
};

}  // namespace runtime_call

// The implementing operation of a table row.
using RuntimeFunction = std::uint32_t (*)(RuntimeContext& call);

// RuntimeBinding<&F>::Call runs F with its arguments taken and put back as
// above; RuntimeBinding<&F>::signature spells its argument kinds in call
// order: T text, N number, D double, n number variable, d double variable.
template <auto F>
struct RuntimeBinding;

template <class... A, std::uint32_t (*F)(RuntimeContext&, A&...)>
struct RuntimeBinding<F> {
  static std::uint32_t Call(RuntimeContext& call) {
    runtime_call::Frame<A...> frame(call.stack);
    return std::apply([&call](A&... a) { return F(call, a...); }, frame.args);
  }
  static constexpr char signature[sizeof...(A) + 1] = {runtime_call::Letter<A>::value..., '\0'};
};

// Writes a trace line of a runtime function: when the reporter's log flag is
// on (for the kernel's ScriptHostCallback; any other reporter always takes
// it), the line is formatted (printf style, cut to 9,999 characters) and
// handed to ScriptReporter::Log at the level; otherwise nothing is formatted.
// The format is always one of the program's own texts: texts from a script
// are only ever arguments.
void TraceRuntimeCall(std::uint32_t level, ScriptReporter* reporter, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Longest line formatted for the log, without its zero byte.
inline constexpr std::size_t RUNTIME_TRACE_MAX = 9999;
