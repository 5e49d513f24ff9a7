#pragma once
// One object record in memory: its header, its plain body in a MemBlock and
// its name (property 3), chainable to hold every record of a form file.
// Users: the default object kind (keeps an unknown record and writes it back
// unchanged), the layout editor (duplicate, insert) and the script runtime
// (objects of other form files by name).
//
// Invariant kept by every setter: header.size == bodySize + 32 and
// header.count == the number of properties in the body. A blob owns the rest
// of its chain; chains are read, cleared and destroyed in loops, so a file of
// any number of records never deepens the stack.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "records/record_format.h"
#include "records/record_handles.h"

inline constexpr std::size_t RECORD_BLOB_NAME_SIZE = 64;
inline constexpr std::size_t RECORD_BLOB_STRING_MAX = 65000;

class RecordBlob {
 public:
  // Header zeroed, magic "HBZO", kind as given, size 32, count 0, flags 0;
  // no body, empty name, no next.
  explicit RecordBlob(std::uint32_t kind = 0);
  ~RecordBlob();  // Clear
  RecordBlob(const RecordBlob&) = delete;
  RecordBlob& operator=(const RecordBlob&) = delete;

  // Deletes the rest of the chain, frees the body, bodySize 0, empty name,
  // header zeroed with magic "HBZO" (kind 0, size 0).
  void Clear();

  // Text of a PROP_S1 property, at most size - 1 characters, terminated; the
  // buffer is emptied first. 0 with no body, no such tag or another type.
  int GetString(std::uint16_t tag, char* buffer, std::size_t size) const;
  // Stores text (at most 65000 characters) as PROP_S1: replaces the property
  // of that tag (body rebuilt) or appends one. Tag 3 is the name: cut to 63
  // characters and copied into name. 0 (blob unchanged) on allocation failure
  // or when the tag holds a property of another type.
  int SetString(std::uint16_t tag, const char* text);

  // A new MemBlock (tags 0, 0) with a copy of a PROP_BLOB value (a block of
  // size 0 for an empty value). No such tag: *block = 0 and 0; another type: 0.
  int GetBlock(std::uint16_t tag, MemBlock* block) const;
  // Replaces or appends a PROP_BLOB property holding the block's bytes. On
  // success the source block is freed when freeFlag is set; on failure it is
  // kept and 0 answered. A tag holding another type is refused (0).
  int SetBlock(std::uint16_t tag, MemBlock block, int freeFlag);

  // Value of a PROP_U4 property; *value = 0 and 0 when there is none.
  int GetU4(std::uint16_t tag, std::uint32_t* value) const;
  // Overwrites the value in place or appends a PROP_U4 property (7 bytes).
  // A tag holding another type is refused (0).
  int SetU4(std::uint16_t tag, std::uint32_t value);

  // A PROP_RECT property into left, top, right, bottom; 0 when absent.
  int GetRect(std::uint16_t tag, RecordRect* rect) const;
  // Overwrites in place (stored left, right, top, bottom) or appends one.
  // A tag holding another type is refused (0).
  int SetRect(std::uint16_t tag, std::int32_t left, std::int32_t top, std::int32_t right,
              std::int32_t bottom);

  // Walks body (bodySize bytes) over header.count properties stepping by
  // type: the property's start, its type and for types 4 and 5 its stored
  // length (0 for the others). 0 when absent, or when the walk meets an
  // unknown type or a property running past the body first.
  int FindProperty(const std::uint8_t* body, std::uint16_t tag, const std::uint8_t** address,
                   std::uint8_t* type, std::uint32_t* length) const;

  // The first blob of the chain, this one included, named exactly name.
  RecordBlob* FindByName(const char* name);

  // Reads this record and the rest of the file as a chain, one record after
  // the other. With first: an optional 32-byte "QUOLL NRT" file header (its
  // byte 18 not above 'C') may precede the first record. 0 when the first
  // header cannot be read or is refused. A later record that is truncated,
  // has a bad magic (ReportError ERQ_RECORD_MAGIC_FILE, silent) or a size
  // below 32 ends the chain before it (it and all after it are dropped).
  int ReadChain(std::FILE* file, int first);
  // Clear, open path "rb" (through the platform's path translation; 0 when it
  // cannot be opened), ReadChain with first, close; 1 also when nothing
  // could be read (the blob stays empty).
  int LoadFile(const char* path);
  // One record from a block made by the block copy writer: copies the header
  // (magic other than "HBZO": ReportError ERQ_RECORD_MAGIC_BLOCK and 0; a
  // size below 32 or beyond the block: 0), copies the body into a new block,
  // unscrambles it when flag bit 0 is set, takes the name from property 3;
  // the source block is freed when freeFlag is set (also on refusal). 1/0.
  int ReadFromBlock(MemBlock block, int freeFlag);
  // Writes this record and the rest of the chain: each header with size
  // bodySize + 32 and flags 1, each body scrambled (the kept body stays
  // plain). 1, or 0 when a write failed.
  int WriteChain(std::FILE* file);

  // Takes a whole plain record (header and body) as the blob's content; next
  // and the rest of the chain stay. 0 (blob unchanged) when it is refused.
  int AssignRecord(const std::uint8_t* record, std::size_t length);
  // Encodes header and plain body into out (capacity at least TotalSize()).
  // Answers the bytes written, 0 when it does not fit.
  std::size_t EncodeTo(std::uint8_t* out, std::size_t capacity) const;
  std::size_t TotalSize() const { return static_cast<std::size_t>(bodySize) + RECORD_HEADER_SIZE; }

  // Chain access.
  RecordBlob* Next() const { return next_; }
  // Appends blob (ownership passes) at the end of the chain.
  void AppendToChain(RecordBlob* blob);
  // Number of blobs in the chain, this one included.
  std::size_t ChainLength() const;

  char name[RECORD_BLOB_NAME_SIZE] = {};
  std::uint32_t bodySize = 0;
  MemBlock body = 0;  // plain (never scrambled) properties, tags 0, 0
  // As read or set; flags keep the stored bit 0 although the body is plain.
  ObjectRecordHeader header;

 private:
  // Deletes every blob after this one, iteratively.
  void DeleteRest();
  // Replaces the property at [offset, offset + oldSize) of the body by
  // newBytes (or appends when offset == bodySize and oldSize == 0 and then
  // counts one more property). 0 (blob unchanged) on allocation failure.
  int SpliceBody(std::size_t offset, std::size_t oldSize, const std::uint8_t* newBytes,
                 std::size_t newSize, bool appended);
  // Stores property (tag, type, value as MakeProperty lays it out): replaces
  // the property of its tag, or appends it. 0 (blob unchanged) when the tag
  // holds another type or memory runs out.
  int PutProperty(const std::vector<std::uint8_t>& property);
  // The name from property 3 of the body (empty when absent).
  void TakeNameFromBody();
  // Reads the body of the record whose header bytes were just read; the body
  // must lie within *remaining bytes, which shrinks by it. 0 when refused.
  int ReadOneFromFile(std::FILE* file, const std::uint8_t* headerBytes, std::size_t* remaining);
  // WriteChain over any byte sink.
  int WriteChainTo(const std::function<bool(const void*, std::size_t)>& write);

  RecordBlob* next_ = nullptr;
};
