/*
 * Converts record headers between memory and their 32 stored bytes, judges whether a header is
 * usable, and sizes one property at a time. A reader decodes the header, lets CheckHeader judge
 * it, and only then steps through the body by adding each PropertySize result to its position.
 * Nothing here keeps state or allocates.
 */
#include "records/record_format.h"

#include <cstring>

#include "foundation/byte_order.h"

void EncodeHeader(const ObjectRecordHeader& header, std::uint8_t* out) {
  std::memcpy(out, header.magic, 4);
  StoreU32Le(out + 4, header.reserved1);
  StoreU32Le(out + 8, header.reserved2);
  StoreU32Le(out + 12, header.kind);
  StoreU32Le(out + 16, header.size);
  StoreU32Le(out + 20, header.count);
  StoreU32Le(out + 24, header.flags);
  StoreU32Le(out + 28, header.reserved3);
}

ObjectRecordHeader DecodeHeader(const std::uint8_t* in) {
  ObjectRecordHeader header;
  std::memcpy(header.magic, in, 4);
  header.reserved1 = LoadU32Le(in + 4);
  header.reserved2 = LoadU32Le(in + 8);
  header.kind = LoadU32Le(in + 12);
  header.size = LoadU32Le(in + 16);
  header.count = LoadU32Le(in + 20);
  header.flags = LoadU32Le(in + 24);
  header.reserved3 = LoadU32Le(in + 28);
  return header;
}

bool HasRecordMagic(const std::uint8_t* fourBytes) {
  return std::memcmp(fourBytes, RECORD_MAGIC, 4) == 0;
}

bool HasRecordMagic(const ObjectRecordHeader& header) {
  return std::memcmp(header.magic, RECORD_MAGIC, 4) == 0;
}

// Ok means size is at least 32, so a caller may subtract the header size without wrapping below
// zero.
HeaderCheck CheckHeader(const ObjectRecordHeader& header, std::size_t available) {
  if (!HasRecordMagic(header)) return HeaderCheck::BadMagic;
  if (header.size < RECORD_HEADER_SIZE) return HeaderCheck::SizeTooSmall;
  if (header.size > available || header.size > MAX_RECORD_SIZE) return HeaderCheck::SizeTooLarge;
  return HeaderCheck::Ok;
}

std::size_t PropertySize(const std::uint8_t* p, const std::uint8_t* end) {
  if (p >= end || static_cast<std::size_t>(end - p) < PROP_PREFIX_SIZE) return 0;
  const std::size_t room = static_cast<std::size_t>(end - p);
  std::size_t size = 0;
  switch (p[2]) {
    case PROP_U2: size = 5; break;
    case PROP_U4:
    case PROP_S4: size = 7; break;
    case PROP_RECT: size = 19; break;
    case PROP_S1:
      // The length field must itself lie within the room before it is read; the prefix check
      // covered three bytes only.
      if (room < 5) return 0;
      size = 5 + static_cast<std::size_t>(LoadU16Le(p + 3));
      break;
    case PROP_BLOB:
      if (room < 7) return 0;
      size = 7 + static_cast<std::size_t>(LoadU32Le(p + 3));
      break;
    default: return 0;
  }
  // A text with n = 10 needs 15 bytes; with 12 left the answer is 0, which stops a walk.
  return size <= room ? size : 0;
}
