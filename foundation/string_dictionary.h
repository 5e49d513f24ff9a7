#pragma once
// A small dictionary from text keys to text values: a singly linked list
// with a cheap hash per entry, able to expand "@key@" placeholders. Keys are
// case-sensitive. Set puts new keys at the head (found first); Add may also
// append and never looks for an existing key, so a key may stand twice.
//
// A derived class may cache a value handle per entry (the named-value store
// keeps a global text handle): it answers GetValueHandle and frees handles in
// FreeValueHandle, and calls Clear() in its own destructor (the base
// destructor's Clear cannot reach the derived FreeValueHandle).
#include <cstddef>
#include <cstdint>
#include <string>

class StringDictionary {
 public:
  struct Entry {
    std::string key;
    std::string value;
    std::uint32_t hash = 0;          // Hash(key)
    std::uint32_t cachedHandle = 0;  // made by the derived class, 0 = none
    Entry* next = nullptr;
  };

  // Longest key collected by Expand before it gives up on a closing '@'.
  static constexpr std::size_t EXPAND_KEY_MAX = 2000;

  StringDictionary() = default;
  virtual ~StringDictionary();
  StringDictionary(const StringDictionary&) = delete;
  StringDictionary& operator=(const StringDictionary&) = delete;

  // Frees every entry; a cached handle goes to FreeValueHandle first.
  void Clear();

  // 0 for null; else the sum of the first min(length, 64) characters, each
  // taken as a signed 8-bit number.
  static std::uint32_t Hash(const char* key);

  // The first entry from first on (null: from the head) whose hash and key
  // equal the key's; null for a null key or none.
  Entry* Find(Entry* first, const char* key) const;
  Entry* Find(const char* key) const { return Find(nullptr, key); }

  // A new entry at the tail (atEnd non-zero) or the head; 0 for a null key or value.
  int Add(const char* key, const char* value, int atEnd);

  // An existing key gets the new value (its cached handle is freed and
  // forgotten); otherwise a new entry at the head. 0 for a null key or value.
  int Set(const char* key, const char* value);

  // The value cut to size - 1 characters into destination; answers
  // destination, or null for a null key or destination, size 0 or an
  // unknown key.
  char* GetValue(const char* key, char* destination, std::size_t size) const;

  // Copies text to destination replacing "@key@" by the key's value; an
  // unknown key stays "@key@" with keep non-zero and is dropped without it;
  // a key without a closing '@' (text end, or EXPAND_KEY_MAX characters)
  // is written as '@' + the characters + '@' and scanning goes on after
  // them. The output is cut to capacity - 1 characters and terminated.
  // 1 when the whole expansion fit, 0 when it was cut (or capacity is 0).
  int Expand(const char* text, char* destination, std::size_t capacity, int keep) const;

  Entry* Head() const { return head_; }

 protected:
  // The base answers 0 / does nothing.
  virtual std::uint32_t GetValueHandle(const char* key);
  virtual void FreeValueHandle(std::uint32_t handle);

 private:
  Entry* head_ = nullptr;
};
