#pragma once
// Secrets typed by the user (passwords, PINs): wiped as soon as they have
// been compared, so that no copy stays behind in memory, and never logged.
#include <cstddef>
#include <string>
#include <string_view>

// Overwrites size bytes at data with zeros in a way the compiler cannot drop
// (explicit_bzero). Null or 0 does nothing.
void WipeSecret(void* data, std::size_t size);
// Overwrites the string's whole buffer (its capacity, not only its length)
// and empties it.
void WipeSecret(std::string& text);
// Overwrites a NUL-terminated text held in a buffer of capacity bytes: the
// whole buffer.
inline void WipeSecretBuffer(char* buffer, std::size_t capacity) { WipeSecret(buffer, capacity); }

// Exact, case-sensitive comparison of two secrets whose running time does not
// depend on where they first differ (only on the longer length).
bool SecretsEqual(std::string_view a, std::string_view b);

// A secret of at most Capacity characters in a fixed buffer of its own, wiped
// whenever it is replaced and when it dies. Not copyable; hand it on by
// reference. The text is always NUL-terminated.
template <std::size_t Capacity>
class SecretText {
 public:
  SecretText() = default;
  ~SecretText() { Wipe(); }
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;

  // Takes text cut to Capacity characters (and at its first NUL).
  void Assign(std::string_view text) {
    Wipe();
    std::size_t n = 0;
    while (n < text.size() && n < Capacity && text[n] != '\0') {
      text_[n] = text[n];
      ++n;
    }
    size_ = n;
  }
  void Wipe() {
    WipeSecret(text_, sizeof text_);
    size_ = 0;
  }
  const char* c_str() const { return text_; }
  std::string_view view() const { return {text_, size_}; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  static constexpr std::size_t capacity() { return Capacity; }

 private:
  char text_[Capacity + 1] = {};
  std::size_t size_ = 0;
};
