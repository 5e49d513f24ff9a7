/*
 * Turns an object's fields into record bytes and back through one serialize function, run in
 * measure, write or read mode. EncodeRecord measures first, puts that size and count into the
 * header, then runs the function again to write and compares the totals. DecodeRecord checks the
 * header through InputRecord and lets the codec's field methods look properties up by tag, so
 * their stored order need not match the reading order. ReadRawRecord copies a whole record into a
 * RecordBlob instead. The one output file is kept apart from this, but refuses to open, close or
 * abort while a SharedRecordStateGuard is held.
 */
#include "records/record_io.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "records/record_blob.h"
#include "records/scrambler.h"
#include "foundation/byte_order.h"
#include "foundation/error_report.h"
#include "foundation/replace_file.h"
#include "platform/paths.h"

namespace {

// Text length of a global text handle: up to its first NUL within the block.
// False for no handle or a handle the table refuses.
bool LockText(TextHandle handle, const char** text, std::size_t* length) {
  // After true the block stays locked and the caller must call GmUnlock; after false there is
  // nothing to unlock.
  if (handle == 0) return false;
  void* p = GmLock(handle, HandleKind::Text);
  if (p == nullptr) return false;
  const std::size_t size = GmSize(handle, HandleKind::Text);
  *text = static_cast<const char*>(p);
  *length = strnlen(*text, size);
  return true;
}

// The stored length of a PROP_S1 text: up to its terminator (within the
// field's capacity), at most 65535.
std::size_t StringLength(const char* field, std::size_t capacity) {
  return std::min<std::size_t>(strnlen(field, capacity), std::numeric_limits<std::uint16_t>::max());
}

// Cuts to capacity - 1 characters and always terminates: 10 characters into a field of 8 keep 7,
// with the NUL at index 7. memmove lets the source overlap the field, as when a field's present
// text is passed as its own default.
void CopyCut(char* field, std::size_t capacity, const char* source, std::size_t length) {
  if (capacity == 0) return;
  const std::size_t n = std::min(length, capacity - 1);
  if (n > 0) std::memmove(field, source, n);
  field[n] = '\0';
}

}  // namespace

// ---- input record -------------------------------------------------------------

ObjectRecordHeader InputRecord::EmptyHeader() {
  // The default header would carry a valid magic and size 32; both are zeroed so that an empty
  // record cannot pass CheckHeader.
  ObjectRecordHeader header;
  std::memset(header.magic, 0, sizeof header.magic);
  header.size = 0;
  return header;
}

// Keeps a pointer to the caller's bytes, not a copy, so they must outlive this object. Refused
// input leaves the members at their initial values. The scramble flag is not looked at: the
// property walk needs a body that is already plain.
InputRecord::InputRecord(const std::uint8_t* bytes, std::size_t length) {
  if (bytes == nullptr || length < RECORD_HEADER_SIZE) return;
  const ObjectRecordHeader header = DecodeHeader(bytes);
  if (CheckHeader(header, length) != HeaderCheck::Ok) return;
  bytes_ = bytes;
  header_ = header;
}

// Runs once, on the first lookup. Properties before a malformed one stay findable, those after it
// do not.
void InputRecord::BuildIndex() const {
  indexed_ = true;
  const std::uint8_t* const end = bytes_ + header_.size;
  const std::uint8_t* p = bytes_ + RECORD_HEADER_SIZE;
  for (std::uint32_t i = 0; i < header_.count; ++i) {
    const std::size_t size = PropertySize(p, end);
    // An unknown type or a property running past the record ends the walk.
    if (size == 0) break;
    if (indexSize_ == kIndexSize) {
      // More properties than the index holds: looked up by walking instead.
      indexSize_ = kUnindexed;
      return;
    }
    // Offsets count from the record start, so the first property is at 32; if it is a PROP_U2 of 5
    // bytes, the next is at 37.
    index_[indexSize_++] = IndexEntry{LoadU16Le(p), static_cast<std::uint32_t>(p - bytes_)};
    p += size;
  }
  // By tag, and within a tag in stored order, so the first of a tag is found:
  // an insertion sort, stable, allocation-free and linear for the mostly
  // ascending tags of a record.
  for (std::uint32_t i = 1; i < indexSize_; ++i) {
    const IndexEntry entry = index_[i];
    std::uint32_t j = i;
    // Tags 3, 7, 5 become 3, 5, 7 by moving 7 up one place. The comparison must stay strict: with
    // >= equal tags would swap, and a lookup would find a later duplicate.
    for (; j > 0 && index_[j - 1].tag > entry.tag; --j) index_[j] = index_[j - 1];
    index_[j] = entry;
  }
}

const std::uint8_t* InputRecord::FindProperty(std::uint16_t tag) const {
  if (bytes_ == nullptr) return nullptr;
  if (!indexed_) BuildIndex();
  if (indexSize_ != kUnindexed) {
    const IndexEntry* begin = index_;
    const IndexEntry* end = begin + indexSize_;
    // lower_bound stops at the first entry whose tag is not smaller, which for duplicates is the
    // one stored first, the same answer the walk below gives.
    const IndexEntry* at = std::lower_bound(begin, end, tag,
                                            [](const IndexEntry& e, std::uint16_t t) { return e.tag < t; });
    return at != end && at->tag == tag ? bytes_ + at->offset : nullptr;
  }
  const std::uint8_t* const end = bytes_ + header_.size;
  const std::uint8_t* p = bytes_ + RECORD_HEADER_SIZE;
  for (std::uint32_t i = 0; i < header_.count; ++i) {
    const std::size_t size = PropertySize(p, end);
    if (size == 0) return nullptr;
    if (LoadU16Le(p) == tag) return p;
    p += size;
  }
  return nullptr;
}

// Leaves *out untouched when the tag is absent. The pointers in the view lead into the record's
// bytes and last only as long as those do.
bool InputRecord::FindPropertyView(std::uint16_t tag, PropertyView* out) const {
  const std::uint8_t* p = FindProperty(tag);
  if (p == nullptr) return false;
  const std::size_t size = PropertySize(p, bytes_ + header_.size);  // non-zero: the walk checked it
  PropertyView view;
  view.type = p[2];
  view.value = p + PROP_PREFIX_SIZE;
  view.valueSize = size - PROP_PREFIX_SIZE;
  // Only types with a stored length get data and dataSize. A text of 4 characters takes 9 bytes in
  // all: valueSize is 6 with its length field, dataSize is 4.
  if (view.type == PROP_S1) {
    view.data = view.value + 2;
    view.dataSize = LoadU16Le(view.value);
  } else if (view.type == PROP_BLOB) {
    view.data = view.value + 4;
    view.dataSize = LoadU32Le(view.value);
  }
  *out = view;
  return true;
}

// ---- codec ------------------------------------------------------------------------

RecordCodec::RecordCodec(int mode, std::uint8_t* buffer, std::size_t capacity, std::FILE* stream,
                         const InputRecord* input)
    : mode_(mode),
      writeStart_(buffer),
      writeCursor_(buffer),
      writeEnd_(buffer == nullptr ? nullptr : buffer + capacity),
      // A writing codec without a buffer has nowhere to write.
      writeOk_(mode != SER_WRITE || buffer != nullptr),
      stream_(stream),
      input_(input != nullptr ? input : &NoRecord()) {}

RecordCodec RecordCodec::Write(std::uint8_t* buffer, std::size_t capacity) {
  return RecordCodec(SER_WRITE, buffer, capacity, nullptr, nullptr);
}

// Without a buffer the constructor starts writeOk_ as false; this codec carries the stream alone.
RecordCodec RecordCodec::WriteToStream(std::FILE* stream) {
  return RecordCodec(SER_WRITE, nullptr, 0, stream, nullptr);
}

// The codec keeps a pointer to the record, which must therefore outlive it.
RecordCodec RecordCodec::Read(const InputRecord& record) {
  return RecordCodec(SER_READ, nullptr, 0, nullptr, &record);
}

// Takes the place of a null input, so FindTyped can use input_ without testing it.
const InputRecord& RecordCodec::NoRecord() {
  static InputRecord none;
  return none;
}

// Stops at the largest 32-bit value instead of wrapping, so an enormous total is refused by
// EncodeRecord's MAX_RECORD_SIZE test rather than passing as a small one.
std::uint32_t RecordCodec::MeasuredSize() const {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(measuredSize_, std::numeric_limits<std::uint32_t>::max()));
}

// Bytes a serialize function writes through WriteBytes must be measured here in equal number, or
// EncodeRecord finds differing sizes and answers 0.
void RecordCodec::MeasureRaw(std::uint32_t bytes, std::uint32_t count) {
  measuredSize_ += bytes;
  measuredCount_ += count;
}

bool RecordCodec::WriteBytes(const void* bytes, std::size_t count) {
  std::uint8_t* p = Reserve(count);
  if (p == nullptr) return false;
  if (count > 0) std::memcpy(p, bytes, count);
  return true;
}

std::size_t RecordCodec::WrittenSize() const {
  return writeStart_ == nullptr ? 0 : static_cast<std::size_t>(writeCursor_ - writeStart_);
}

// The input record's property of this tag, when it has that type.
bool RecordCodec::FindTyped(std::uint16_t tag, std::uint8_t type, PropertyView* view) const {
  // A tag stored with another type counts as absent, and a later duplicate of the right type is
  // not tried. The view may already be filled when this answers false, so use it only after true.
  return input_->FindPropertyView(tag, view) && view->type == type;
}

// ---- whole-record helpers ---------------------------------------------------

std::uint32_t MeasureRecord(const SerializeFn& serialize, std::uint32_t* count) {
  RecordCodec codec = RecordCodec::Measure();
  serialize(codec);
  if (count != nullptr) *count = codec.MeasuredCount();
  return codec.MeasuredSize();
}

// The serialize function runs twice and must produce the same properties both times. The size
// includes the header: a single PROP_U4 gives 32 + 7 = 39 with count 1.
std::uint32_t EncodeRecord(std::uint32_t kind, std::uint32_t flags, const SerializeFn& serialize,
                           std::uint8_t* buffer, std::size_t capacity) {
  std::uint32_t count = 0;
  const std::uint32_t size = MeasureRecord(serialize, &count);
  if (buffer == nullptr || capacity < size || size > MAX_RECORD_SIZE) return 0;

  ObjectRecordHeader header;
  header.kind = kind;
  header.size = size;
  header.count = count;
  header.flags = flags;
  std::uint8_t bytes[RECORD_HEADER_SIZE];
  EncodeHeader(header, bytes);

  // The codec gets the measured size, not the full capacity, so a second run that produces more
  // than the first cannot spill past the record.
  RecordCodec codec = RecordCodec::Write(buffer, size);
  codec.WriteBytes(bytes, sizeof bytes);
  serialize(codec);
  // Also catches a second run that wrote less than measured. The buffer may hold a partial record
  // after this 0.
  if (!codec.WriteOk() || codec.WrittenSize() != size) return 0;
  // Scrambling comes last because it works on the finished body; the header stays readable.
  if (flags & RECORD_FLAG_SCRAMBLED) Scrambler().Scramble(buffer + RECORD_HEADER_SIZE, size - RECORD_HEADER_SIZE);
  return size;
}

bool UnscrambleRecordInPlace(std::uint8_t* bytes, std::size_t length) {
  if (bytes == nullptr || length < RECORD_HEADER_SIZE) return false;
  const ObjectRecordHeader header = DecodeHeader(bytes);
  if (CheckHeader(header, length) != HeaderCheck::Ok) return false;
  // The flag stays set in the stored header, so a second call on the same bytes would unscramble a
  // plain body again. Call this once per record, before DecodeRecord.
  if (header.flags & RECORD_FLAG_SCRAMBLED)
    Scrambler().Unscramble(bytes + RECORD_HEADER_SIZE, header.size - RECORD_HEADER_SIZE);
  return true;
}

// True means the header was accepted, not that every property was found; absent ones are left to
// the defaults of the field methods.
bool DecodeRecord(const std::uint8_t* bytes, std::size_t length, const SerializeFn& serialize) {
  const InputRecord record(bytes, length);
  if (!record.HasRecord()) return false;
  RecordCodec codec = RecordCodec::Read(record);
  serialize(codec);
  return true;
}

// ---- encoders -------------------------------------------------------------------

void RecordCodec::ReadU2(std::uint16_t tag, std::uint16_t& field, std::uint16_t defaultValue) const {
  PropertyView view;
  field = FindTyped(tag, PROP_U2, &view) ? LoadU16Le(view.value) : defaultValue;
}

void RecordCodec::ReadU4(std::uint16_t tag, std::uint32_t& field, std::uint32_t defaultValue) const {
  PropertyView view;
  field = FindTyped(tag, PROP_U4, &view) ? LoadU32Le(view.value) : defaultValue;
}

void RecordCodec::ReadS4(std::uint16_t tag, std::int32_t& field, std::int32_t defaultValue) const {
  PropertyView view;
  field = FindTyped(tag, PROP_S4, &view) ? LoadRecordS32(view.value) : defaultValue;
}

// Stored order differs from memory order: left 10, top 20, right 110, bottom 70 is written as 10,
// 110, 20, 70. When the property is absent, reading keeps the field as it is, unlike the number
// readers, which set a default.
void RecordCodec::Rect(std::uint16_t tag, RecordRect& field) {
  if (mode_ == SER_MEASURE) {
    AddMeasured(19);
  } else if (mode_ == SER_WRITE) {
    if (std::uint8_t* v = BeginProperty(tag, PROP_RECT, 16)) {
      StoreRecordS32(v, field.left);
      StoreRecordS32(v + 4, field.right);
      StoreRecordS32(v + 8, field.top);
      StoreRecordS32(v + 12, field.bottom);
    }
  } else if (mode_ == SER_READ) {
    PropertyView view;
    if (FindTyped(tag, PROP_RECT, &view)) {
      field.left = LoadRecordS32(view.value);
      field.right = LoadRecordS32(view.value + 4);
      field.top = LoadRecordS32(view.value + 8);
      field.bottom = LoadRecordS32(view.value + 12);
    }
  }
}

// The terminator is stored too: "abc" takes 4 text bytes and 11 in all. No handle stores length 0
// and reads back as 0, while an empty text stores one byte and reads back as a handle, so the two
// stay distinct.
void RecordCodec::Text(std::uint16_t tag, TextHandle& handle) {
  if (mode_ == SER_MEASURE || mode_ == SER_WRITE) {
    const char* text = nullptr;
    std::size_t length = 0;
    const bool has = LockText(handle, &text, &length);
    // A text that does not fit a u32 length cannot be stored; write none.
    const bool fits = has && length < std::numeric_limits<std::uint32_t>::max();
    const std::size_t stored = fits ? length + 1 : 0;
    if (mode_ == SER_MEASURE) {
      AddMeasured(7 + static_cast<std::uint64_t>(stored));
    } else if (std::uint8_t* v = BeginProperty(tag, PROP_BLOB, 4 + stored)) {
      StoreU32Le(v, static_cast<std::uint32_t>(stored));
      if (stored > 0) {
        std::memcpy(v + 4, text, length);
        v[4 + length] = 0;
      }
    }
    if (has) GmUnlock(handle, HandleKind::Text);
  } else if (mode_ == SER_READ) {
    // The old text goes before the lookup, so an absent property leaves no text. The handle must
    // therefore be valid or 0 on entry, even for reading.
    if (handle != 0) GmFree(handle, HandleKind::Text);
    handle = 0;
    PropertyView view;
    if (!FindTyped(tag, PROP_BLOB, &view) || view.dataSize == 0) return;
    const char* stored = reinterpret_cast<const char*>(view.data);
    const std::size_t length = strnlen(stored, view.dataSize);
    // The text ends at its first NUL; one is added when the bytes lack it.
    const TextHandle h = GmAlloc(HandleKind::Text, length + 1);
    if (h == 0) return;
    if (char* p = static_cast<char*>(GmLock(h, HandleKind::Text))) {
      std::memcpy(p, stored, length);
      p[length] = '\0';
      GmUnlock(h, HandleKind::Text);
    }
    handle = h;
  }
}

// Measuring and writing both take the size from the lock, so they agree as long as the block is
// not changed between them. A block of 10 bytes takes 17; no block takes 7 with length 0, and
// length 0 reads back as no block.
void RecordCodec::Block(std::uint16_t tag, MemBlock& block) {
  if (mode_ == SER_MEASURE || mode_ == SER_WRITE) {
    std::uint32_t size = 0;
    const std::uint8_t* data =
        block != 0 ? static_cast<const std::uint8_t*>(MemBlockLock(block, MB_LOCK_PLAIN, &size)) : nullptr;
    // A block that cannot be locked is stored as empty, so the size must not keep a value without
    // data behind it.
    if (data == nullptr) size = 0;
    if (mode_ == SER_MEASURE) {
      AddMeasured(7 + static_cast<std::uint64_t>(size));
    } else if (std::uint8_t* v = BeginProperty(tag, PROP_BLOB, 4 + static_cast<std::size_t>(size))) {
      StoreU32Le(v, size);
      if (size > 0) std::memcpy(v + 4, data, size);
    }
    if (data != nullptr) MemBlockUnlock(block, 0);
  } else if (mode_ == SER_READ) {
    MemBlockFreeAndClear(block);
    PropertyView view;
    if (!FindTyped(tag, PROP_BLOB, &view) || view.dataSize == 0) return;
    const MemBlock b = MemBlockAlloc(static_cast<std::uint32_t>(view.dataSize), MB_TAG_COPY1, MB_TAG_COPY2);
    if (b == 0) return;
    if (void* p = MemBlockLock(b, MB_LOCK_PLAIN)) {
      std::memcpy(p, view.data, view.dataSize);
      MemBlockUnlock(b, 0);
    }
    block = b;
  }
}

// The length is stored without a terminator, so "Anna" takes 9 bytes. Reading sets the default, or
// an empty text, when the tag is absent or of another type; both stored and default text are cut
// to the field.
void RecordCodec::String(std::uint16_t tag, char* field, std::size_t capacity, const char* defaultText) {
  if (mode_ == SER_MEASURE) {
    AddMeasured(5 + StringLength(field, capacity));
  } else if (mode_ == SER_WRITE) {
    const std::size_t length = StringLength(field, capacity);
    if (std::uint8_t* v = BeginProperty(tag, PROP_S1, 2 + length)) {
      StoreU16Le(v, static_cast<std::uint16_t>(length));
      if (length > 0) std::memcpy(v + 2, field, length);
    }
  } else if (mode_ == SER_READ) {
    PropertyView view;
    if (FindTyped(tag, PROP_S1, &view)) {
      CopyCut(field, capacity, reinterpret_cast<const char*>(view.data), view.dataSize);
    } else {
      const char* text = defaultText != nullptr ? defaultText : "";
      CopyCut(field, capacity, text, std::strlen(text));
    }
  }
}

// Stores exactly n bytes, embedded NULs included, in a PROP_S1 property. Reading puts a NUL behind
// the data, so the buffer needs n + 1 bytes. With neither a stored value nor a default it is left
// untouched.
void RecordCodec::Bytes(std::uint16_t tag, std::uint8_t* buffer, std::size_t n, const std::uint8_t* defaultBytes) {
  n = std::min<std::size_t>(n, std::numeric_limits<std::uint16_t>::max());
  if (mode_ == SER_MEASURE) {
    AddMeasured(5 + n);
  } else if (mode_ == SER_WRITE) {
    if (std::uint8_t* v = BeginProperty(tag, PROP_S1, 2 + n)) {
      StoreU16Le(v, static_cast<std::uint16_t>(n));
      if (n > 0) std::memcpy(v + 2, buffer, n);
    }
  } else if (mode_ == SER_READ) {
    PropertyView view;
    if (FindTyped(tag, PROP_S1, &view)) {
      // With n = 16 and 10 stored bytes, 10 are copied, index 10 becomes 0 and the bytes behind it
      // keep their old content.
      const std::size_t count = std::min(view.dataSize, n);
      if (count > 0) std::memcpy(buffer, view.data, count);
      buffer[count] = 0;
    } else if (defaultBytes != nullptr) {
      if (n > 0) std::memcpy(buffer, defaultBytes, n);
      buffer[n] = 0;
    }
  }
}

// ---- shared state guard --------------------------------------------------------

namespace {
bool g_sharedStateInUse = false;
}  // namespace

// With asserts off a nested guard carries on, but with acquired_ false.
SharedRecordStateGuard::SharedRecordStateGuard() : acquired_(!g_sharedStateInUse) {
  assert(acquired_ && "a record operation started another one that shares its state");
  g_sharedStateInUse = true;
}

SharedRecordStateGuard::~SharedRecordStateGuard() {
  // Only the guard that took the flag clears it; otherwise an inner guard's end would release the
  // state while the outer operation still runs.
  if (acquired_) g_sharedStateInUse = false;
}

bool SharedRecordStateGuard::Active() { return g_sharedStateInUse; }

// ---- output file --------------------------------------------------------------

namespace {

// The open workpage or subset file: written to a temporary file that
// replaces the target only when every write succeeded.
ReplaceFile g_output;

}  // namespace

// A non-empty path wins over the form name. A form name with a drive, such as "C:\a.x", is used as
// it is; "a.x" becomes ".\a.x" in the current directory.
int OpenOutputFile(const char* path, const char* formName) {
  std::string name;
  if (path != nullptr && path[0] != '\0') {
    name = path;
  } else {
    const char* form = formName != nullptr ? formName : "";
    if (std::strlen(form) > 2 && form[1] == ':') {
      name = form;
    } else {
      name = std::string(".\\") + form;
    }
  }
  if (SharedRecordStateGuard::Active()) {
    assert(!"the output file opened during a record operation");
    return 0;
  }
  if (!g_output.Open(TranslatePath(name))) {
    Panic("Ausgabedatei nicht zu öffnen", 0);
    return 0;
  }
  return 1;
}

bool HasOutputFile() { return g_output.IsOpen(); }

bool WriteOutputBytes(const void* bytes, std::size_t count) { return g_output.Write(bytes, count); }

std::FILE* OutputFileStream() { return g_output.Stream(); }

// A refused call leaves the file open, so it can be closed once the guard is gone. 0 also stands
// for a failed commit.
int CloseOutputFile() {
  if (SharedRecordStateGuard::Active()) {
    assert(!"the output file closed during a record operation");
    return 0;
  }
  return g_output.Commit() ? 1 : 0;
}

void AbortOutputFile() {
  if (SharedRecordStateGuard::Active()) {
    assert(!"the output file dropped during a record operation");
    return;
  }
  g_output.Abort();
}

// Copies the body as stored, without unscrambling, while a blob's body is meant to be plain, so
// the record must be plain already. The blob owns the new block afterwards.
int ReadRawRecord(const InputRecord& record, RecordBlob& blob) {
  if (!record.HasRecord()) return 0;
  // The InputRecord checked the header against the record's bytes.
  const ObjectRecordHeader& header = record.Header();
  // Cannot wrap, since the accepted size is at least 32; a size of exactly 32 leaves the blob
  // without a body block.
  const std::uint32_t size = header.size - static_cast<std::uint32_t>(RECORD_HEADER_SIZE);
  MemBlock body = 0;
  if (size > 0) {
    body = MemBlockAlloc(size, MB_TAG_COPY1, MB_TAG_COPY2);
    if (body == 0) return 0;
    void* data = MemBlockLock(body, MB_LOCK_PLAIN);
    if (data == nullptr) {
      MemBlockFree(body);
      return 0;
    }
    std::memcpy(data, record.Bytes() + RECORD_HEADER_SIZE, size);
    MemBlockUnlock(body, 0);
  }
  // Clearing waits until nothing can fail any more, so a 0 leaves the blob unchanged. It also
  // deletes the rest of the blob's chain and resets the header, which is why the header is set
  // after it.
  blob.Clear();
  blob.header = header;
  blob.bodySize = size;
  blob.body = body;
  return 1;
}
