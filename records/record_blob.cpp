/*
 * Holds one tagged record as a header and a body block, lets callers look up and replace single
 * properties, and reads or writes a whole file as a chain of such records. A lookup walks the body
 * from its start, and a change either overwrites a property in place or rebuilds the body in a new
 * block. The body, bodySize, header.count and the cached name describe the same bytes and have to
 * change together. The file and block readers unscramble a flagged body, and the chain writer
 * scrambles it on the way out. The head of a chain owns the records behind it.
 */
#include "records/record_blob.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "records/record_io.h"
#include "records/scrambler.h"
#include "foundation/byte_order.h"
#include "foundation/error_report.h"
#include "platform/paths.h"

namespace {

// The 32 bytes before the first record of a workpage file may be this file
// header; its byte 18 is a version character up to 'C'.
constexpr char kFileHeaderMagic[9] = {'Q', 'U', 'O', 'L', 'L', ' ', 'N', 'R', 'T'};
constexpr std::size_t kFileHeaderVersionOffset = 18;
constexpr std::uint8_t kFileHeaderMaxVersion = 'C';

// A locked view of a block's data, unlocked when it goes.
class BlockLock {
 public:
  // Block 0 and a refused lock look the same from outside: data() is null and size() is 0, so one
  // test of data() covers both.
  explicit BlockLock(MemBlock block) : block_(block) {
    if (block_ != 0) data_ = static_cast<std::uint8_t*>(MemBlockLock(block_, MB_LOCK_PLAIN, &size_));
    if (data_ == nullptr) size_ = 0;
  }
  ~BlockLock() {
    if (data_ != nullptr) MemBlockUnlock(block_, 0);
  }
  // A copy would unlock the same block a second time when it goes.
  BlockLock(const BlockLock&) = delete;
  BlockLock& operator=(const BlockLock&) = delete;
  std::uint8_t* data() const { return data_; }
  std::uint32_t size() const { return size_; }

 private:
  MemBlock block_;
  std::uint8_t* data_ = nullptr;
  std::uint32_t size_ = 0;
};

// A new block (tags 0, 0) holding a copy of count bytes; 0 on failure.
MemBlock CopyToBlock(const std::uint8_t* bytes, std::size_t count) {
  if (count > MAX_RECORD_SIZE) return 0;
  const MemBlock block = MemBlockAlloc(static_cast<std::uint32_t>(count), MB_TAG_COPY1, MB_TAG_COPY2);
  if (block == 0) return 0;
  // A count of 0 still gives an allocated block, so a caller can tell an empty value from a
  // failure, which is 0.
  if (count > 0) {
    BlockLock lock(block);
    if (lock.data() == nullptr) {
      MemBlockFree(block);
      return 0;
    }
    std::memcpy(lock.data(), bytes, count);
  }
  return block;
}

// The size of 0 is never written out: EncodeTo and WriteChainTo both work it out again from
// bodySize.
ObjectRecordHeader EmptyHeader() {
  ObjectRecordHeader header;
  header.size = 0;
  return header;
}

// Where a property ends up: a whole property {tag, type, value}.
std::vector<std::uint8_t> MakeProperty(std::uint16_t tag, std::uint8_t type, std::size_t valueSize) {
  std::vector<std::uint8_t> bytes(PROP_PREFIX_SIZE + valueSize);
  StoreU16Le(bytes.data(), tag);
  bytes[2] = type;
  return bytes;
}

}  // namespace

RecordBlob::RecordBlob(std::uint32_t kind) { header.kind = kind; }

RecordBlob::~RecordBlob() { Clear(); }

// Deletes the followers in a loop, so a long chain does not nest one destructor call inside
// another.
void RecordBlob::DeleteRest() {
  RecordBlob* blob = next_;
  next_ = nullptr;
  while (blob != nullptr) {
    RecordBlob* following = blob->next_;
    blob->next_ = nullptr;  // so its destructor does not walk the chain again
    delete blob;
    blob = following;
  }
}

// The followers go too, so a pointer to one of them, for instance from FindByName, is dead after
// this call.
void RecordBlob::Clear() {
  DeleteRest();
  MemBlockFreeAndClear(body);
  bodySize = 0;
  name[0] = '\0';
  header = EmptyHeader();
}

// Walks header.count properties and stops at the first with the wanted tag. bodyBytes must be this
// record's locked body: *address points into it and holds only while the lock does. The outputs
// are written only on success, and each may be null.
int RecordBlob::FindProperty(const std::uint8_t* bodyBytes, std::uint16_t tag, const std::uint8_t** address,
                             std::uint8_t* type, std::uint32_t* length) const {
  if (bodyBytes == nullptr) return 0;
  const std::uint8_t* p = bodyBytes;
  const std::uint8_t* end = bodyBytes + bodySize;
  for (std::uint32_t i = 0; i < header.count; ++i) {
    const std::size_t size = PropertySize(p, end);
    // The next property is found only by adding this one's size, so a size of 0 ends the search as
    // not found.
    if (size == 0) return 0;
    if (LoadU16Le(p) == tag) {
      if (address != nullptr) *address = p;
      if (type != nullptr) *type = p[2];
      // Strings carry a two-byte length and blobs a four-byte one right after the type. Other
      // types have no length field and answer 0.
      if (length != nullptr) {
        *length = p[2] == PROP_S1 ? LoadU16Le(p + 3) : p[2] == PROP_BLOB ? LoadU32Le(p + 3) : 0;
      }
      return 1;
    }
    p += size;
  }
  return 0;
}

// Builds a new body from the bytes before offset, the new property and the bytes after the old
// one, then swaps it in. With a body of 30 bytes, replacing 8 bytes at offset 10 by 12 gives a
// total of 34: 10 bytes are kept in front, 12 are new, and a tail of 12 moves from 18 to 22. An
// allocation that fails leaves the record as it was.
int RecordBlob::SpliceBody(std::size_t offset, std::size_t oldSize, const std::uint8_t* newBytes,
                           std::size_t newSize, bool appended) {
  const std::size_t total = static_cast<std::size_t>(bodySize) - oldSize + newSize;
  // The limit applies to the whole record, so the header counts towards it.
  if (total + RECORD_HEADER_SIZE > MAX_RECORD_SIZE) return 0;
  const MemBlock fresh = MemBlockAlloc(static_cast<std::uint32_t>(total), MB_TAG_COPY1, MB_TAG_COPY2);
  if (fresh == 0) return 0;
  {
    // Both locks end with this inner scope, before the old body is freed below.
    BlockLock to(fresh);
    BlockLock from(body);
    if (to.data() == nullptr && total > 0) {
      MemBlockFree(fresh);
      return 0;
    }
    if (offset > 0) std::memcpy(to.data(), from.data(), offset);
    if (newSize > 0) std::memcpy(to.data() + offset, newBytes, newSize);
    const std::size_t tail = bodySize - offset - oldSize;
    if (tail > 0) std::memcpy(to.data() + offset + newSize, from.data() + offset + oldSize, tail);
  }
  MemBlockFree(body);
  body = fresh;
  bodySize = static_cast<std::uint32_t>(total);
  header.size = bodySize + static_cast<std::uint32_t>(RECORD_HEADER_SIZE);
  // FindProperty looks at header.count properties only, so an appended one would stay invisible
  // without this step.
  if (appended) ++header.count;
  return 1;
}

// Replaces the property with the same tag or, when there is none, appends at the end, where offset
// starts out. The lock sits in its own scope because SpliceBody frees the block it holds.
int RecordBlob::PutProperty(const std::vector<std::uint8_t>& property) {
  const std::uint16_t tag = LoadU16Le(property.data());
  std::size_t offset = bodySize;
  std::size_t oldSize = 0;
  {
    BlockLock lock(body);
    const std::uint8_t* p = nullptr;
    std::uint8_t type = 0;
    if (FindProperty(lock.data(), tag, &p, &type, nullptr)) {
      // A tag keeps the type it was first stored with; a property of another type is refused and
      // the body stays unchanged.
      if (type != property[2]) return 0;
      offset = static_cast<std::size_t>(p - lock.data());
      oldSize = PropertySize(p, lock.data() + bodySize);
      if (oldSize == property.size()) {  // same size: overwrite in place
        std::memcpy(lock.data() + offset, property.data(), oldSize);
        return 1;
      }
    }
  }
  // A property that was found has a size above 0, so an oldSize of 0 means that this one is new.
  return SpliceBody(offset, oldSize, property.data(), property.size(), oldSize == 0);
}

// The buffer is an empty string whenever the answer is 0, unless it is null or has no room at all.
// A text too long for it is cut and still answers 1: 10 characters into a buffer of 4 leave 3 and
// the terminator.
int RecordBlob::GetString(std::uint16_t tag, char* buffer, std::size_t size) const {
  if (buffer == nullptr || size == 0) return 0;
  buffer[0] = '\0';
  BlockLock lock(body);
  const std::uint8_t* p = nullptr;
  std::uint8_t type = 0;
  std::uint32_t length = 0;
  if (!FindProperty(lock.data(), tag, &p, &type, &length) || type != PROP_S1) return 0;
  const std::size_t n = std::min<std::size_t>(length, size - 1);
  std::memcpy(buffer, p + 5, n);
  buffer[n] = '\0';
  return 1;
}

int RecordBlob::SetString(std::uint16_t tag, const char* text) {
  if (text == nullptr) text = "";
  std::size_t length = strnlen(text, RECORD_BLOB_STRING_MAX);
  // The name is cut before it is stored, so that the body and the name member hold the same text.
  if (tag == TAG_NAME) length = std::min(length, RECORD_BLOB_NAME_SIZE - 1);
  std::vector<std::uint8_t> property = MakeProperty(tag, PROP_S1, 2 + length);
  StoreU16Le(property.data() + 3, static_cast<std::uint16_t>(length));
  std::memcpy(property.data() + 5, text, length);

  if (!PutProperty(property)) return 0;
  // The cached name follows only after the body has taken the property, so a refused change leaves
  // both as they were.
  if (tag == TAG_NAME) {
    std::memcpy(name, text, length);
    name[length] = '\0';
  }
  return 1;
}

// Gives the caller a block of its own, which later changes to the record do not touch. A missing
// tag sets *block to 0, while a wrong type or a failed copy leaves *block alone.
int RecordBlob::GetBlock(std::uint16_t tag, MemBlock* block) const {
  if (block == nullptr) return 0;
  BlockLock lock(body);
  const std::uint8_t* p = nullptr;
  std::uint8_t type = 0;
  std::uint32_t length = 0;
  if (!FindProperty(lock.data(), tag, &p, &type, &length)) {
    *block = 0;
    return 0;
  }
  if (type != PROP_BLOB) return 0;
  const MemBlock copy = CopyToBlock(p + 7, length);
  if (copy == 0) return 0;
  *block = copy;
  return 1;
}

// Stores a copy of the block's bytes; block 0 is stored as an empty blob. With freeFlag the block
// is freed only after success, so on a 0 answer the caller still has it.
int RecordBlob::SetBlock(std::uint16_t tag, MemBlock block, int freeFlag) {
  std::vector<std::uint8_t> property;
  {
    // The bytes are copied out under a lock that ends here, before the block may be freed.
    BlockLock source(block);
    if (block != 0 && source.data() == nullptr) return 0;
    property = MakeProperty(tag, PROP_BLOB, 4 + static_cast<std::size_t>(source.size()));
    StoreU32Le(property.data() + 3, source.size());
    if (source.size() > 0) std::memcpy(property.data() + 7, source.data(), source.size());
  }
  if (!PutProperty(property)) return 0;
  if (freeFlag) MemBlockFree(block);
  return 1;
}

int RecordBlob::GetU4(std::uint16_t tag, std::uint32_t* value) const {
  if (value == nullptr) return 0;
  *value = 0;
  BlockLock lock(body);
  const std::uint8_t* p = nullptr;
  std::uint8_t type = 0;
  if (!FindProperty(lock.data(), tag, &p, &type, nullptr) || type != PROP_U4) return 0;
  *value = LoadU32Le(p + 3);
  return 1;
}

int RecordBlob::SetU4(std::uint16_t tag, std::uint32_t value) {
  std::vector<std::uint8_t> property = MakeProperty(tag, PROP_U4, 4);
  StoreU32Le(property.data() + 3, value);
  return PutProperty(property);
}

int RecordBlob::GetRect(std::uint16_t tag, RecordRect* rect) const {
  if (rect == nullptr) return 0;
  BlockLock lock(body);
  const std::uint8_t* p = nullptr;
  std::uint8_t type = 0;
  if (!FindProperty(lock.data(), tag, &p, &type, nullptr) || type != PROP_RECT) return 0;
  // The stored order is left, right, top, bottom, which differs from SetRect's parameters.
  rect->left = LoadRecordS32(p + 3);
  rect->right = LoadRecordS32(p + 7);
  rect->top = LoadRecordS32(p + 11);
  rect->bottom = LoadRecordS32(p + 15);
  return 1;
}

// Takes left, top, right, bottom but stores left, right, top, bottom: the arguments 1, 2, 3, 4 go
// into the body as 1, 3, 2, 4. GetRect reads the same order back.
int RecordBlob::SetRect(std::uint16_t tag, std::int32_t left, std::int32_t top, std::int32_t right,
                        std::int32_t bottom) {
  std::uint8_t value[16];
  StoreRecordS32(value, left);
  StoreRecordS32(value + 4, right);
  StoreRecordS32(value + 8, top);
  StoreRecordS32(value + 12, bottom);
  std::vector<std::uint8_t> property = MakeProperty(tag, PROP_RECT, 16);
  std::memcpy(property.data() + 3, value, sizeof value);
  return PutProperty(property);
}

// The search starts with this record and compares case by case exactly; of several records with
// one name, the first in the chain wins.
RecordBlob* RecordBlob::FindByName(const char* wanted) {
  if (wanted == nullptr) return nullptr;
  for (RecordBlob* blob = this; blob != nullptr; blob = blob->next_) {
    if (std::strcmp(blob->name, wanted) == 0) return blob;
  }
  return nullptr;
}

void RecordBlob::TakeNameFromBody() {
  name[0] = '\0';
  GetString(TAG_NAME, name, sizeof name);
}

// Takes over a record from memory, with its body bytes copied as they are and not unscrambled. The
// new block is made before the old one is freed, so a 0 answer leaves the record unchanged. The
// followers in the chain stay.
int RecordBlob::AssignRecord(const std::uint8_t* record, std::size_t length) {
  if (record == nullptr || length < RECORD_HEADER_SIZE) return 0;
  const ObjectRecordHeader h = DecodeHeader(record);
  if (CheckHeader(h, length) != HeaderCheck::Ok) return 0;
  const std::size_t size = h.size - RECORD_HEADER_SIZE;
  MemBlock fresh = 0;
  if (size > 0) {
    fresh = CopyToBlock(record + RECORD_HEADER_SIZE, size);
    if (fresh == 0) return 0;
  }
  MemBlockFree(body);
  body = fresh;
  bodySize = static_cast<std::uint32_t>(size);
  header = h;
  TakeNameFromBody();
  return 1;
}

// Writes this one record without its followers and answers the bytes written, or 0. The size goes
// into a copy of the header, since the method may not change the record.
std::size_t RecordBlob::EncodeTo(std::uint8_t* out, std::size_t capacity) const {
  if (out == nullptr || capacity < TotalSize()) return 0;
  ObjectRecordHeader h = header;
  h.size = bodySize + static_cast<std::uint32_t>(RECORD_HEADER_SIZE);
  EncodeHeader(h, out);
  if (bodySize > 0) {
    BlockLock lock(body);
    if (lock.data() == nullptr || lock.size() < bodySize) return 0;
    std::memcpy(out + RECORD_HEADER_SIZE, lock.data(), bodySize);
  }
  return TotalSize();
}

namespace {

// Reads the first record header of a file: a record header, or the file
// header followed by one. False when neither can be read.
bool ReadFirstHeader(std::FILE* file, std::uint8_t* header) {
  // One read serves both cases, because the file header is as long as a record header.
  if (std::fread(header, 1, RECORD_HEADER_SIZE, file) != RECORD_HEADER_SIZE) return false;
  if (HasRecordMagic(header)) return true;
  if (std::memcmp(header, kFileHeaderMagic, sizeof kFileHeaderMagic) != 0) return false;
  // A version of 'C' is still accepted, 'D' is not.
  if (header[kFileHeaderVersionOffset] > kFileHeaderMaxVersion) return false;
  // The magic of this second header is not tested here; ReadOneFromFile does so through
  // CheckHeader.
  return std::fread(header, 1, RECORD_HEADER_SIZE, file) == RECORD_HEADER_SIZE;
}

}  // namespace

// Reads the body that belongs to a header already taken from the file. *remaining counts the bytes
// behind that header and shrinks by the body's size only on success.
int RecordBlob::ReadOneFromFile(std::FILE* file, const std::uint8_t* headerBytes, std::size_t* remaining) {
  const ObjectRecordHeader h = DecodeHeader(headerBytes);
  // The record's body must lie within the rest of the file: a size beyond it
  // is refused before anything is allocated.
  switch (CheckHeader(h, *remaining + RECORD_HEADER_SIZE)) {
    case HeaderCheck::Ok: break;
    case HeaderCheck::BadMagic: ReportError(ERQ_RECORD_MAGIC_FILE, 0, 0); return 0;
    default: return 0;
  }
  const std::size_t size = h.size - RECORD_HEADER_SIZE;
  MemBlock fresh = 0;
  if (size > 0) {
    fresh = MemBlockAlloc(static_cast<std::uint32_t>(size), MB_TAG_COPY1, MB_TAG_COPY2);
    if (fresh == 0) return 0;
    bool ok = false;
    {
      BlockLock lock(fresh);
      // A short read is a failure. This matters when RemainingBytes could not measure the file and
      // the size check had only MAX_RECORD_SIZE to go by.
      ok = lock.data() != nullptr && std::fread(lock.data(), 1, size, file) == size;
      if (ok && (h.flags & RECORD_FLAG_SCRAMBLED)) Scrambler().Unscramble(lock.data(), size);
    }
    if (!ok) {
      MemBlockFree(fresh);
      return 0;
    }
  }
  *remaining -= size;
  // From here on nothing can fail, so the old body is given up only now.
  MemBlockFree(body);
  body = fresh;
  bodySize = static_cast<std::uint32_t>(size);
  header = h;
  TakeNameFromBody();
  return 1;
}

namespace {

// Bytes from the file's position to its end; MAX_RECORD_SIZE-bounded reads
// stay possible when the stream cannot tell.
std::size_t RemainingBytes(std::FILE* file) {
  const long here = std::ftell(file);
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return MAX_RECORD_SIZE;
  const long end = std::ftell(file);
  // Goes back to where the caller stood, since the next read expects the body there.
  std::fseek(file, here, SEEK_SET);
  return end >= here ? static_cast<std::size_t>(end - here) : 0;
}

}  // namespace

// A nonzero first allows a file header in front; otherwise the file must stand at a record header.
// The old followers are dropped even if reading then fails. The answer tells only whether this
// first record was read, not whether the chain reached the end of the file.
int RecordBlob::ReadChain(std::FILE* file, int first) {
  if (file == nullptr) return 0;
  DeleteRest();
  std::uint8_t bytes[RECORD_HEADER_SIZE];
  if (first) {
    if (!ReadFirstHeader(file, bytes)) return 0;
  } else if (std::fread(bytes, 1, RECORD_HEADER_SIZE, file) != RECORD_HEADER_SIZE) {
    return 0;
  }
  // Measured after the first header has been read, so it covers that record's body and all that
  // follows.
  std::size_t remaining = RemainingBytes(file);
  if (!ReadOneFromFile(file, bytes, &remaining)) return 0;

  // The rest of the file, one record after the other: a loop, so that a file
  // of any number of records keeps the stack flat. The first record that
  // cannot be read ends the chain (it and all after it are dropped).
  RecordBlob* tail = this;
  while (remaining >= RECORD_HEADER_SIZE &&
         std::fread(bytes, 1, RECORD_HEADER_SIZE, file) == RECORD_HEADER_SIZE) {
    // ReadOneFromFile expects the count without the header. With 100 bytes left and a 32-byte
    // header, it is told 68.
    remaining -= RECORD_HEADER_SIZE;
    RecordBlob* blob = new (std::nothrow) RecordBlob(0);
    if (blob == nullptr) break;
    if (!blob->ReadOneFromFile(file, bytes, &remaining)) {
      delete blob;
      break;
    }
    // A record joins the chain only once it has been read completely.
    tail->next_ = blob;
    tail = blob;
  }
  return 1;
}

// The 1 means that the file could be opened. If its first record cannot be read, the record stays
// as empty as Clear left it.
int RecordBlob::LoadFile(const char* path) {
  Clear();
  if (path == nullptr) return 0;
  const std::string name = TranslatePath(path);
  std::FILE* file = name.empty() ? nullptr : std::fopen(name.c_str(), "rb");
  if (file == nullptr) return 0;
  ReadChain(file, 1);
  std::fclose(file);
  return 1;
}

// Replaces this record by the one at the start of the block and leaves the followers alone. The
// old body is freed only once the new one is complete.
int RecordBlob::ReadFromBlock(MemBlock block, int freeFlag) {
  int result = 0;
  {
    BlockLock lock(block);
    if (lock.data() != nullptr && lock.size() >= RECORD_HEADER_SIZE) {
      const ObjectRecordHeader h = DecodeHeader(lock.data());
      const HeaderCheck check = CheckHeader(h, lock.size());
      if (check == HeaderCheck::BadMagic) {
        ReportError(ERQ_RECORD_MAGIC_BLOCK, 0, 0);
      } else if (check == HeaderCheck::Ok) {
        const std::size_t size = h.size - RECORD_HEADER_SIZE;
        MemBlock fresh = 0;
        bool ok = true;
        if (size > 0) {
          fresh = CopyToBlock(lock.data() + RECORD_HEADER_SIZE, size);
          ok = fresh != 0;
          if (ok && (h.flags & RECORD_FLAG_SCRAMBLED)) {
            BlockLock copy(fresh);
            Scrambler().Unscramble(copy.data(), size);
          }
        }
        if (ok) {
          MemBlockFree(body);
          body = fresh;
          bodySize = static_cast<std::uint32_t>(size);
          header = h;
          TakeNameFromBody();
          result = 1;
        }
      }
    } else if (lock.data() != nullptr) {
      // A block too short for a header is reported like one with the wrong magic; a block that
      // cannot be locked gives 0 without a report.
      ReportError(ERQ_RECORD_MAGIC_BLOCK, 0, 0);
    }
  }
  // Unlike in SetBlock, the block is freed whatever the result. This has to wait until the lock
  // above has ended.
  if (freeFlag) MemBlockFree(block);
  return result;
}

// Goes on after a failed write or an unreadable body, so the later records are still offered to
// write; one failure is enough to make the answer 0.
int RecordBlob::WriteChainTo(const std::function<bool(const void*, std::size_t)>& write) {
  // Each record goes out through this buffer: the header, then the body
  // scrambled on the way in pieces of the buffer's size (the kept body stays
  // plain), so that an ordinary record is one write and allocates nothing.
  std::uint8_t buffer[8192];
  int result = 1;
  for (RecordBlob* blob = this; blob != nullptr; blob = blob->next_) {
    blob->header.size = blob->bodySize + static_cast<std::uint32_t>(RECORD_HEADER_SIZE);
    blob->header.flags = RECORD_FLAG_SCRAMBLED;
    EncodeHeader(blob->header, buffer);
    std::size_t used = RECORD_HEADER_SIZE;
    // An empty body locks block 0, which gives no data and does not count as a failure.
    BlockLock lock(blob->bodySize > 0 ? blob->body : 0);
    if (blob->bodySize > 0 && (lock.data() == nullptr || lock.size() < blob->bodySize)) {
      // A body that cannot be read: its header goes out, the chain fails.
      if (!write(buffer, used)) result = 0;
      result = 0;
      continue;
    }
    std::size_t done = 0;
    // The loop runs at least once, so a record with an empty body still gets its header written.
    do {
      // Only the first piece shares the buffer with the header. With a 32-byte header, a body of
      // 10000 bytes goes out as 8160 and then 1840.
      const std::size_t n = std::min<std::size_t>(blob->bodySize - done, sizeof buffer - used);
      // The last argument is how far into the body this piece starts. The readers unscramble a
      // body in one call, so the pieces must add up to one continuous run.
      if (n > 0) Scrambler().ScrambleCopy(lock.data() + done, buffer + used, n, done);
      done += n;
      used += n;
      if (!write(buffer, used)) result = 0;
      used = 0;
    } while (done < blob->bodySize);
  }
  return result;
}

int RecordBlob::WriteChain(std::FILE* file) {
  if (file == nullptr) return 0;
  return WriteChainTo([file](const void* bytes, std::size_t count) {
    return std::fwrite(bytes, 1, count, file) == count;
  });
}

// The chain takes ownership and later deletes blob, so it must come from new and must not belong
// to another chain. Followers that blob already has come along with it.
void RecordBlob::AppendToChain(RecordBlob* blob) {
  if (blob == nullptr || blob == this) return;
  RecordBlob* tail = this;
  while (tail->next_ != nullptr) tail = tail->next_;
  tail->next_ = blob;
}

std::size_t RecordBlob::ChainLength() const {
  std::size_t n = 0;
  for (const RecordBlob* blob = this; blob != nullptr; blob = blob->next_) ++n;
  return n;
}
