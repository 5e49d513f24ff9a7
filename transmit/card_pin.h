#pragma once
// A card PIN in a buffer of its own that wipes itself: filled by the PIN
// dialog, handed to a signature operation, which wipes it once the card has
// seen it. Never copied, never logged.
#include <cstddef>
#include <string_view>

// The PIN dialog's edit takes at most 8 characters, and the cards' password
// blocks are 8 bytes.
inline constexpr std::size_t CARD_PIN_MAX = 8;

// Overwrites n bytes in a way the compiler may not drop.
void WipeBytes(void* bytes, std::size_t n);

class CardPin {
 public:
  CardPin() = default;
  ~CardPin() { Wipe(); }
  CardPin(const CardPin&) = delete;
  CardPin& operator=(const CardPin&) = delete;

  // Takes the characters; false (and empty) when there are more than
  // CARD_PIN_MAX or one is a NUL.
  bool Set(std::string_view text);
  // Zeroes the characters; the PIN is empty afterwards.
  void Wipe();

  const char* Data() const { return text_; }
  std::size_t Size() const { return length_; }
  bool Empty() const { return length_ == 0; }

 private:
  char text_[CARD_PIN_MAX + 1] = {};
  std::size_t length_ = 0;
};
