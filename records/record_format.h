#pragma once
// The byte format of an object record, shared by every reader and writer:
// a 32-byte header followed by a body of tagged properties, all little-endian.
//
//   header  0 "HBZO"  4 u32 0  8 u32 0  12 u32 kind  16 u32 size (header included)
//           20 u32 count  24 u32 flags (bit 0: body scrambled)  28 u32 0
//   property  u16 tag, u8 type, value by type:
//     1 PROP_U2   u16                          (5 bytes)
//     2 PROP_U4   u32                          (7 bytes)
//     3 PROP_S4   i32                          (7 bytes)
//     4 PROP_S1   u16 n, n characters, no NUL  (5 + n bytes)
//     5 PROP_BLOB u32 n, n bytes               (7 + n bytes)
//     6 PROP_RECT i32 left, right, top, bottom (19 bytes; not the in-memory order)
#include <cstddef>
#include <cstdint>

#include "foundation/byte_order.h"

inline constexpr std::size_t RECORD_HEADER_SIZE = 32;
inline constexpr char RECORD_MAGIC[4] = {'H', 'B', 'Z', 'O'};

// Header flag bit 0: the body (not the header) is stored scrambled.
inline constexpr std::uint32_t RECORD_FLAG_SCRAMBLED = 1;

// Kinds from this value upward (unsigned) are form-wide records, not objects.
inline constexpr std::uint32_t RECORD_ID_FORMWIDE = 1000;
inline constexpr std::uint32_t RECORD_ID_FORMSETUP = 2000;
inline constexpr std::uint32_t RECORD_ID_FONTCLASS = 2001;
inline constexpr std::uint32_t RECORD_ID_WORKFLOW = 7000;

// Serialization modes: the first argument of every Serialize and encoder.
inline constexpr int SER_WRITE = 0;
inline constexpr int SER_READ = 1;
inline constexpr int SER_MEASURE = 2;

// Property types.
inline constexpr std::uint8_t PROP_U2 = 1;
inline constexpr std::uint8_t PROP_U4 = 2;
inline constexpr std::uint8_t PROP_S4 = 3;
inline constexpr std::uint8_t PROP_S1 = 4;
inline constexpr std::uint8_t PROP_BLOB = 5;
inline constexpr std::uint8_t PROP_RECT = 6;

// Tag and type come before every value.
inline constexpr std::size_t PROP_PREFIX_SIZE = 3;

// The common tag of an object's name; RecordBlob keeps it as the blob's name.
inline constexpr std::uint16_t TAG_NAME = 3;

// A rectangle in memory order (left, top, right, bottom), as the owners keep it.
struct RecordRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

// The header as kept in memory; EncodeHeader/DecodeHeader convert field by field.
struct ObjectRecordHeader {
  char magic[4] = {'H', 'B', 'Z', 'O'};
  std::uint32_t reserved1 = 0;
  std::uint32_t reserved2 = 0;
  std::uint32_t kind = 0;
  std::uint32_t size = RECORD_HEADER_SIZE;
  std::uint32_t count = 0;
  std::uint32_t flags = 0;
  std::uint32_t reserved3 = 0;
};

// Writes the 32 header bytes at out.
void EncodeHeader(const ObjectRecordHeader& header, std::uint8_t* out);
// Reads 32 header bytes at in (no checks; see CheckHeader).
ObjectRecordHeader DecodeHeader(const std::uint8_t* in);
// True when the magic is "HBZO".
bool HasRecordMagic(const ObjectRecordHeader& header);
bool HasRecordMagic(const std::uint8_t* fourBytes);

// Why a header cannot describe a record of `available` bytes.
enum class HeaderCheck {
  Ok,
  BadMagic,      // not "HBZO"
  SizeTooSmall,  // size below 32
  SizeTooLarge,  // size beyond the bytes available (or beyond MAX_RECORD_SIZE)
};

// Largest record any reader accepts (far above anything the writers make;
// keeps a corrupt size from asking for gigabytes).
inline constexpr std::uint32_t MAX_RECORD_SIZE = 256u * 1024u * 1024u;

// Checks magic and size; `available` is how many bytes the record may span
// (pass MAX_RECORD_SIZE when the body is still to be read from a file).
HeaderCheck CheckHeader(const ObjectRecordHeader& header, std::size_t available);

// Signed 32-bit values (PROP_S4, PROP_RECT) over the unsigned helpers.
inline std::int32_t LoadRecordS32(const std::uint8_t* p) { return static_cast<std::int32_t>(LoadU32Le(p)); }
inline void StoreRecordS32(std::uint8_t* p, std::int32_t v) { StoreU32Le(p, static_cast<std::uint32_t>(v)); }

// Size of the whole property that starts at p, or 0 when it is of an unknown
// type or would run past `end`. Never reads at or beyond end.
std::size_t PropertySize(const std::uint8_t* p, const std::uint8_t* end);
