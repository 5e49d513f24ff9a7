/*
 * Keeps key and value pairs in a singly linked list that owns its entries, and replaces @key@
 * marks in a text by their values. Lookups stop at the first match, so list order decides which of
 * several equal keys counts. Set and Expand rely on that search, while Add skips it and can store
 * a key twice.
 */
#include "foundation/string_dictionary.h"

#include <cstring>

#include "foundation/text_helpers.h"

namespace {

// Appends to a caller's buffer, never past its capacity; remembers a cut.
class BoundedOutput {
 public:
  BoundedOutput(char* destination, std::size_t capacity) : destination_(destination), capacity_(capacity) {}
  void Put(const char* text, std::size_t length) {
    // One byte is kept for Finish's terminator, so length_ never exceeds capacity_ - 1. Capacity 0
    // would wrap here; Expand rules it out beforehand. After a cut, room is 0 and later text is
    // dropped too.
    const std::size_t room = capacity_ - 1 - length_;
    if (length > room) {
      cut_ = true;
      length = room;
    }
    std::memcpy(destination_ + length_, text, length);
    length_ += length;
  }
  void Put(char c) { Put(&c, 1); }
  bool Finish() {
    destination_[length_] = '\0';
    return !cut_;
  }

 private:
  char* destination_;
  std::size_t capacity_;
  std::size_t length_ = 0;
  bool cut_ = false;
};

}  // namespace

StringDictionary::~StringDictionary() { Clear(); }

void StringDictionary::Clear() {
  while (head_ != nullptr) {
    Entry* entry = head_;
    head_ = entry->next;
    if (entry->cachedHandle != 0) FreeValueHandle(entry->cachedHandle);
    delete entry;
  }
}

// Sums at most the first 64 bytes as signed values, modulo 2^32: byte 0xE4 adds -28. "AB" and "BA"
// both give 131, so Find compares the key text as well.
std::uint32_t StringDictionary::Hash(const char* key) {
  if (key == nullptr) return 0;
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < 64 && key[i] != '\0'; ++i) {
    sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(key[i])));
  }
  return sum;
}

// The search includes first itself; null starts at the head.
StringDictionary::Entry* StringDictionary::Find(Entry* first, const char* key) const {
  if (key == nullptr) return nullptr;
  const std::uint32_t hash = Hash(key);
  for (Entry* entry = first ? first : head_; entry != nullptr; entry = entry->next) {
    if (entry->hash == hash && entry->key == key) return entry;
  }
  return nullptr;
}

// At the front a new entry hides an older one with the same key; at the end it stays hidden behind
// it.
int StringDictionary::Add(const char* key, const char* value, int atEnd) {
  if (key == nullptr || value == nullptr) return 0;
  auto* entry = new Entry{key, value, Hash(key), 0, nullptr};
  if (atEnd && head_ != nullptr) {
    Entry* last = head_;
    while (last->next != nullptr) last = last->next;
    last->next = entry;
  } else {
    entry->next = head_;
    head_ = entry;
  }
  return 1;
}

int StringDictionary::Set(const char* key, const char* value) {
  if (key == nullptr || value == nullptr) return 0;
  Entry* entry = Find(key);
  if (entry == nullptr) return Add(key, value, 0);
  entry->value = value;
  if (entry->cachedHandle != 0) {
    FreeValueHandle(entry->cachedHandle);
    entry->cachedHandle = 0;
  }
  return 1;
}

// A missing key gives null and leaves destination untouched, which tells it from an empty value.
char* StringDictionary::GetValue(const char* key, char* destination, std::size_t size) const {
  if (key == nullptr || destination == nullptr || size == 0) return nullptr;
  const Entry* entry = Find(key);
  if (entry == nullptr) return nullptr;
  StrCopyBounded(destination, entry->value.c_str(), size);
  return destination;
}

int StringDictionary::Expand(const char* text, char* destination, std::size_t capacity, int keep) const {
  if (destination == nullptr || capacity == 0) return 0;
  BoundedOutput out(destination, capacity);
  const char* p = text ? text : "";
  std::string key;
  while (*p != '\0') {
    if (*p != '@') {
      out.Put(*p++);
      continue;
    }
    const char* start = p + 1;
    const char* q = start;
    while (*q != '\0' && *q != '@' && static_cast<std::size_t>(q - start) < EXPAND_KEY_MAX) ++q;
    key.assign(start, q);
    if (*q != '@') {
      // No closing '@': the characters stay, with one added.
      out.Put('@');
      out.Put(key.data(), key.size());
      out.Put('@');
      p = q;
      continue;
    }
    // Without keep an unknown key vanishes with both its marks: "a@x@b" gives "ab". Inserted
    // values are not scanned again, so an '@' inside one stays plain text.
    if (const Entry* entry = Find(key.c_str())) {
      out.Put(entry->value.data(), entry->value.size());
    } else if (keep) {
      out.Put('@');
      out.Put(key.data(), key.size());
      out.Put('@');
    }
    p = q + 1;
  }
  return out.Finish() ? 1 : 0;
}

std::uint32_t StringDictionary::GetValueHandle(const char* key) { return 0; }

void StringDictionary::FreeValueHandle(std::uint32_t handle) {}
