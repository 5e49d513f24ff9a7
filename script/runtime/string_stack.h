#pragma once
// The process-wide stack of texts of the scripts (StackPush, StackPop,
// StackFlush): it lives from program start to program end and keeps its
// texts from one script run and one form to the next; nothing but the three
// stack functions touches it.
#include <cstddef>
#include <cstdint>

inline constexpr int STRING_STACK_SLOTS = 10000;
inline constexpr std::size_t STRING_STACK_SLOT_SIZE = 100;  // 99 characters and the zero byte

class StringStack {
 public:
  // Every slot zeroed, top -1.
  void Clear();
  // While fewer than 10000 texts are held: top + 1, the slot zeroed and the
  // text copied into it, cut to 99 characters (null leaves the slot empty).
  // A full stack drops the text silently.
  void Push(const char* text);
  // dest (capacity bytes) is zeroed; when a text is held, at most capacity - 1
  // of its characters are copied into dest and top goes down by one.
  void Pop(char* dest, std::size_t capacity);
  // The index of the topmost text, -1 when empty.
  std::int32_t GetTop() const { return top_; }
  // The text in slot index (0 .. top), "" outside.
  const char* At(std::int32_t index) const;

 private:
  char slots_[STRING_STACK_SLOTS][STRING_STACK_SLOT_SIZE] = {};
  std::int32_t top_ = -1;
};

// The one text stack of the process.
StringStack& ScriptTextStack();
