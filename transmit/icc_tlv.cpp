// The card object's support operations over card bytes: hexadecimal texts,
// byte order, the TLV walks of control parameters, certificates and the
// health-insurance card's record, and its German letters.
#include <cstdio>
#include <cstring>

#include "transmit/icc.h"

void HbzIccC::BytesToHex(char* destination, const std::uint8_t* bytes, std::size_t n) {
  static const char digits[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < n; ++i) {
    destination[2 * i] = digits[bytes[i] >> 4];
    destination[2 * i + 1] = digits[bytes[i] & 0x0F];
  }
  destination[2 * n] = '\0';
}

void HbzIccC::ReverseBytes(std::uint8_t* destination, const std::uint8_t* source, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) destination[i] = source[n - 1 - i];
}

std::uint32_t HbzIccC::BigEndianToInt(const std::uint8_t* bytes, std::size_t n) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < n; ++i) value = (value << 8) | bytes[i];
  return value;
}

const std::uint8_t* HbzIccC::FindTlv(const std::uint8_t* buffer, std::uint8_t tag,
                                     std::uint32_t* length, int index,
                                     std::uint32_t bufferLength) {
  if (buffer == nullptr || index < 0) return nullptr;
  std::uint32_t pos = 0;
  while (bufferLength - pos >= 2) {
    const std::uint8_t elementTag = buffer[pos];
    std::uint32_t valueLength = buffer[pos + 1];
    pos += 2;
    if (valueLength & 0x80) {
      const std::uint32_t count = valueLength & 0x0F;
      // No indefinite lengths, no more than 32 bits of length.
      if (count == 0 || count > 4 || count > bufferLength - pos) return nullptr;
      valueLength = BigEndianToInt(buffer + pos, count);
      pos += count;
    }
    if (valueLength > bufferLength - pos) return nullptr;
    if (elementTag == tag) {
      if (index == 0) {
        *length = valueLength;
        return buffer + pos;
      }
      --index;
    }
    pos += valueLength;
  }
  return nullptr;
}

namespace {

// One step of the record walk: the element at *pos, its value's start and
// length; false when it does not fit the buffer. A length byte of 0x80 or
// more is followed by the one-byte length.
bool NextRecordElement(const std::uint8_t* buffer, std::uint32_t length, std::uint32_t* pos,
                       std::uint8_t* tag, std::uint32_t* valueStart, std::uint32_t* valueLength,
                       std::uint8_t* lengthByte) {
  if (length - *pos < 2) return false;
  *tag = buffer[*pos];
  *lengthByte = buffer[*pos + 1];
  std::uint32_t p = *pos + 2;
  std::uint32_t n = *lengthByte;
  if (n >= 0x80) {
    if (length - p < 1) return false;
    n = buffer[p++];
  }
  if (n > length - p) return false;
  *valueStart = p;
  *valueLength = n;
  *pos = p + n;
  return true;
}

}  // namespace

int HbzIccC::FindInRecord(char* destination, std::size_t capacity, const std::uint8_t* buffer,
                          std::uint32_t length, std::uint8_t recordTag, std::uint8_t fieldTag) {
  if (destination == nullptr || capacity == 0) return 0;
  destination[0] = '\0';
  if (buffer == nullptr) return 0;
  std::uint32_t pos = 0, start = 0, size = 0;
  std::uint8_t tag = 0, lengthByte = 0;
  bool found = false;
  while (NextRecordElement(buffer, length, &pos, &tag, &start, &size, &lengthByte)) {
    if (tag == recordTag) {
      found = true;
      break;
    }
  }
  if (!found) return 0;
  const std::uint8_t* record = buffer + start;
  const std::uint32_t recordLength = size;
  pos = 0;
  while (NextRecordElement(record, recordLength, &pos, &tag, &start, &size, &lengthByte)) {
    if (tag != fieldTag) continue;
    // The field's own length is its single length byte: with 0x80 or more
    // its value begins right after that byte.
    std::uint32_t valueStart = start;
    std::uint32_t n = size;
    if (lengthByte >= 0x80) {
      valueStart = start - 1;
      n = lengthByte;
      if (n > recordLength - valueStart) return 0;
    }
    if (n > capacity - 1) n = static_cast<std::uint32_t>(capacity - 1);
    std::memcpy(destination, record + valueStart, n);
    destination[n] = '\0';
    return 1;
  }
  return 0;
}

void HbzIccC::ConvertGermanText(char* text) {
  for (char* c = text; *c != '\0'; ++c) {
    switch (*c) {
      case '[': *c = '\xC4'; break;
      case '\\': *c = '\xD6'; break;
      case ']': *c = '\xDC'; break;
      case '{': *c = '\xE4'; break;
      case '|': *c = '\xF6'; break;
      case '}': *c = '\xFC'; break;
      case '~': *c = '\xDF'; break;
      case '@': *c = '_'; break;
      default: break;
    }
  }
}
