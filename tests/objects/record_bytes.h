#pragma once
// One object record built property by property, little-endian as the file
// holds it, in the order the calls come: the kinds' tests compare what a
// kind writes with these bytes and load kinds from them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "records/record_format.h"

class RecordBytes {
 public:
  RecordBytes() = default;
  explicit RecordBytes(std::uint32_t kind) : kind_(kind) {}

  RecordBytes& U4(std::uint16_t tag, std::uint32_t v) { return Num(tag, PROP_U4, v); }
  RecordBytes& S4(std::uint16_t tag, std::int32_t v) { return Num(tag, PROP_S4, static_cast<std::uint32_t>(v)); }
  // Stored left, right, top, bottom.
  RecordBytes& Rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    Prefix(1, PROP_RECT);
    for (const std::int32_t v : {l, r, t, b}) Put32(static_cast<std::uint32_t>(v));
    return *this;
  }
  RecordBytes& S1(std::uint16_t tag, const std::string& text) {
    Prefix(tag, PROP_S1);
    bytes_.push_back(static_cast<std::uint8_t>(text.size() & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(text.size() >> 8));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
  }
  // A text handle's block: the characters and their NUL.
  RecordBytes& Blob(std::uint16_t tag, const std::string& text) { return Text(tag, &text); }
  // The same; null gives the empty block (length 0) of a missing text.
  RecordBytes& Text(std::uint16_t tag, const std::string* text) {
    Prefix(tag, PROP_BLOB);
    Put32(text != nullptr ? static_cast<std::uint32_t>(text->size() + 1) : 0);
    if (text != nullptr) {
      bytes_.insert(bytes_.end(), text->begin(), text->end());
      bytes_.push_back(0);
    }
    return *this;
  }
  // The five common properties in the order the static kinds write them:
  // 1 rect, 4 type, 2 pane, 3 name, 5 flags.
  RecordBytes& Common(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::uint32_t type,
                      const std::string& name, std::uint32_t flags) {
    return Rect(l, t, r, b).U4(4, type).U4(2, 0).S1(3, name).U4(5, flags);
  }

  // The whole record: header ("HBZO", kind, size, count, flags 0) and body.
  std::vector<std::uint8_t> Record(std::uint32_t kind) const {
    std::vector<std::uint8_t> out(RECORD_HEADER_SIZE + bytes_.size(), 0);
    std::memcpy(out.data(), "HBZO", 4);
    Store(out, 12, kind);
    Store(out, 16, static_cast<std::uint32_t>(out.size()));
    Store(out, 20, count_);
    std::copy(bytes_.begin(), bytes_.end(), out.begin() + RECORD_HEADER_SIZE);
    return out;
  }
  // The whole record of the kind given at construction.
  std::vector<std::uint8_t> Bytes() const { return Record(kind_); }

 private:
  RecordBytes& Num(std::uint16_t tag, std::uint8_t type, std::uint32_t v) {
    Prefix(tag, type);
    Put32(v);
    return *this;
  }
  void Prefix(std::uint16_t tag, std::uint8_t type) {
    bytes_.push_back(static_cast<std::uint8_t>(tag & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(tag >> 8));
    bytes_.push_back(type);
    ++count_;
  }
  void Put32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  static void Store(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  std::uint32_t kind_ = 0;
  std::uint32_t count_ = 0;
  std::vector<std::uint8_t> bytes_;
};
