#pragma once
// The record codec: one object per record operation, handed to every
// Serialize, and the output file of the workpage and subset writers.
//
// A writer measures the owner's properties with a measuring codec, encodes
// the header and lets the owner write them with a writing codec over a buffer
// it owns; a reader wraps a plain (unscrambled) record in an InputRecord and
// lets the owner read through a reading codec, each absent tag giving the
// default the owner passes. Nothing of a record operation is process-wide, so
// an owner that reads or copies another record while it serialises (a kind
// that looks at other objects, a copy made during a load) works on codecs of
// its own and cannot disturb the record it was handed.
//
// Every read is bounded by its input record: a property that runs past its
// record, a header whose size is below 32 or beyond the buffer, an unknown
// type, a text longer than its field are refused or cut, never read past.
// Every write is bounded by the buffer the writing codec was made over.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "records/record_format.h"
#include "records/record_handles.h"

class RecordBlob;

// A property found in an input record, with its bounds checked.
struct PropertyView {
  std::uint8_t type = 0;
  const std::uint8_t* value = nullptr;  // first byte after tag and type
  std::size_t valueSize = 0;            // bytes of the value (length prefix included)
  const std::uint8_t* data = nullptr;   // PROP_S1 / PROP_BLOB: the payload
  std::size_t dataSize = 0;             // PROP_S1 / PROP_BLOB: the stored length
};

// ---- one input record ----------------------------------------------------------

// A plain record in memory (header and unscrambled body) that owners read
// from. It does not own the bytes: they must stay valid and unchanged while
// the InputRecord and every codec reading it are in use. A default-made one
// holds no record: every tag is absent.
class InputRecord {
 public:
  InputRecord() = default;
  // Takes the record at bytes. Refused (HasRecord() false) when length is
  // below 32, the magic is not "HBZO", the size is below 32 or beyond length.
  // Only the header's size bytes are ever read; a count that runs past them
  // ends the property walk.
  InputRecord(const std::uint8_t* bytes, std::size_t length);
  InputRecord(const InputRecord&) = delete;
  InputRecord& operator=(const InputRecord&) = delete;

  bool HasRecord() const { return bytes_ != nullptr; }
  // The header (zeroed, magic and size 0, when there is no record).
  const ObjectRecordHeader& Header() const { return header_; }
  // The record's bytes (header and body), header.size of them; null without one.
  const std::uint8_t* Bytes() const { return bytes_; }

  // Address of the first property with this tag (its tag field), or nullptr.
  // Walks over header.count properties, stepping by type; a property of an
  // unknown type, or one running past the record's size, ends the walk
  // (nothing behind it is found).
  const std::uint8_t* FindProperty(std::uint16_t tag) const;
  // The first property with this tag, its bounds checked; false when absent.
  bool FindPropertyView(std::uint16_t tag, PropertyView* out) const;

  // Set by a file reader on each record of a form of the old format (form
  // setup version 0) while it reads that file, so that owners convert what
  // that format stores differently. Never set on copies, subset records of
  // new files or records made in memory.
  void MarkOldFormat() { oldFormat_ = true; }
  bool OldFormat() const { return oldFormat_; }

 private:
  // The properties sorted by tag (within a tag in stored order, so the
  // first of a tag is found), built at the first lookup by one walk over the
  // body: reading n tags costs one walk, not n. A record of more properties
  // than the index holds is walked at each lookup instead.
  struct IndexEntry {
    std::uint16_t tag;
    std::uint32_t offset;  // from the start of the record
  };
  static constexpr std::uint32_t kIndexSize = 128;
  static constexpr std::uint32_t kUnindexed = 0xFFFFFFFF;
  void BuildIndex() const;

  const std::uint8_t* bytes_ = nullptr;
  ObjectRecordHeader header_ = EmptyHeader();
  bool oldFormat_ = false;
  mutable bool indexed_ = false;
  mutable std::uint32_t indexSize_ = 0;
  mutable IndexEntry index_[kIndexSize];

  static ObjectRecordHeader EmptyHeader();
};

// ---- the codec -------------------------------------------------------------------

// One pass over one record's properties: measure, write or read (the mode
// inside). Owners' Serialize operations take it and call its encoders in
// the order of their properties; the same order in every mode.
class RecordCodec {
 public:
  // SER_MEASURE: the record size starts at 32, the property count at 0.
  static RecordCodec Measure() { return RecordCodec(SER_MEASURE, nullptr, 0, nullptr, nullptr); }
  // SER_WRITE into buffer (capacity bytes): the cursor is its start.
  static RecordCodec Write(std::uint8_t* buffer, std::size_t capacity);
  // SER_WRITE of an object that writes its kept record to the output stream
  // itself (OBJF_RAW); the encoders have no buffer and fail.
  static RecordCodec WriteToStream(std::FILE* stream);
  // SER_READ from record (which must outlive the codec).
  static RecordCodec Read(const InputRecord& record);
  // A record with no properties: every tag read gives its default.
  static const InputRecord& NoRecord();

  RecordCodec(const RecordCodec&) = delete;
  RecordCodec& operator=(const RecordCodec&) = delete;

  int Mode() const { return mode_; }
  bool Measuring() const { return mode_ == SER_MEASURE; }
  bool Writing() const { return mode_ == SER_WRITE; }
  bool Reading() const { return mode_ == SER_READ; }

  // SER_READ: the record being read (NoRecord() in the other modes).
  const InputRecord& Input() const { return *input_; }
  // WriteToStream: the output stream; else nullptr.
  std::FILE* Stream() const { return stream_; }

  // SER_MEASURE: size (header included, held at UINT32_MAX) and count so far.
  std::uint32_t MeasuredSize() const;
  std::uint32_t MeasuredCount() const { return measuredCount_; }
  // Measure pass of properties copied whole (the default kind's kept body).
  void MeasureRaw(std::uint32_t bytes, std::uint32_t count);

  // SER_WRITE: appends raw bytes at the cursor (the header, a kept body);
  // false (and the pass marked failed) when they do not fit.
  bool WriteBytes(const void* bytes, std::size_t count);
  // Bytes written so far; false from WriteOk once an encoder found no room.
  std::size_t WrittenSize() const;
  bool WriteOk() const { return writeOk_; }

  // ---- property encoders (tag, field, ...) ----
  // Write appends {tag, type, value}; read takes the first property of that
  // tag and the type the encoder expects (a property of the tag with another
  // type counts as absent); measure adds the size and 1 to the count.

  void U2(std::uint16_t tag, std::uint16_t& field, std::uint16_t defaultValue) {
    if (mode_ == SER_WRITE) {
      if (std::uint8_t* v = BeginProperty(tag, PROP_U2, 2)) StoreU16Le(v, field);
    } else if (mode_ == SER_MEASURE) {
      AddMeasured(5);
    } else if (mode_ == SER_READ) {
      ReadU2(tag, field, defaultValue);
    }
  }
  void U4(std::uint16_t tag, std::uint32_t& field, std::uint32_t defaultValue) {
    if (mode_ == SER_WRITE) {
      if (std::uint8_t* v = BeginProperty(tag, PROP_U4, 4)) StoreU32Le(v, field);
    } else if (mode_ == SER_MEASURE) {
      AddMeasured(7);
    } else if (mode_ == SER_READ) {
      ReadU4(tag, field, defaultValue);
    }
  }
  void S4(std::uint16_t tag, std::int32_t& field, std::int32_t defaultValue) {
    if (mode_ == SER_WRITE) {
      if (std::uint8_t* v = BeginProperty(tag, PROP_S4, 4)) StoreRecordS32(v, field);
    } else if (mode_ == SER_MEASURE) {
      AddMeasured(7);
    } else if (mode_ == SER_READ) {
      ReadS4(tag, field, defaultValue);
    }
  }
  // Stored left, right, top, bottom; absent leaves the field unchanged.
  void Rect(std::uint16_t tag, RecordRect& field);

  // A global text handle as PROP_BLOB: length = text length + 1 with its NUL
  // (0 without a handle). Read first frees the handle the variable holds,
  // then: length above 0 gives a new handle with the stored text (ending at
  // the first NUL; a terminator is added when the stored bytes lack one);
  // length 0 (what "no handle" writes) and absent give handle 0.
  void Text(std::uint16_t tag, TextHandle& handle);

  // A MemBlock's data bytes as PROP_BLOB (0 without a block). Read frees the
  // block the variable holds; length above 0 a new block (tags 0, 0) with
  // the bytes; length 0 or absent: 0.
  void Block(std::uint16_t tag, MemBlock& block);

  // A NUL-terminated text as PROP_S1 (length and characters, no terminator).
  // field holds capacity bytes; write stores at most 65535 characters; read
  // stores at most capacity - 1 characters and a terminator (a longer stored
  // text is cut); absent: a copy of defaultText (cut the same way).
  void String(std::uint16_t tag, char* field, std::size_t capacity, const char* defaultText);
  template <std::size_t N>
  void String(std::uint16_t tag, char (&field)[N], const char* defaultText) {
    String(tag, field, N, defaultText);
  }

  // Exactly n bytes (NULs included) as PROP_S1. buffer holds n + 1 bytes:
  // read copies at most n stored bytes and a terminator after them; absent:
  // the n default bytes when given, else the buffer is left as it is.
  void Bytes(std::uint16_t tag, std::uint8_t* buffer, std::size_t n, const std::uint8_t* defaultBytes);

 private:
  RecordCodec(int mode, std::uint8_t* buffer, std::size_t capacity, std::FILE* stream, const InputRecord* input);

  // Room for n bytes at the write cursor; null (and the pass marked failed)
  // when there is none.
  std::uint8_t* Reserve(std::size_t n) {
    if (writeCursor_ == nullptr || static_cast<std::size_t>(writeEnd_ - writeCursor_) < n) {
      writeOk_ = false;
      return nullptr;
    }
    std::uint8_t* p = writeCursor_;
    writeCursor_ += n;
    return p;
  }
  // Writes the tag and type of a property and answers where its value goes.
  std::uint8_t* BeginProperty(std::uint16_t tag, std::uint8_t type, std::size_t valueSize) {
    std::uint8_t* p = Reserve(PROP_PREFIX_SIZE + valueSize);
    if (p == nullptr) return nullptr;
    StoreU16Le(p, tag);
    p[2] = type;
    return p + PROP_PREFIX_SIZE;
  }
  void AddMeasured(std::uint64_t propertySize) {
    measuredSize_ += propertySize;
    ++measuredCount_;
  }
  // The read halves of the fixed-size encoders.
  void ReadU2(std::uint16_t tag, std::uint16_t& field, std::uint16_t defaultValue) const;
  void ReadU4(std::uint16_t tag, std::uint32_t& field, std::uint32_t defaultValue) const;
  void ReadS4(std::uint16_t tag, std::int32_t& field, std::int32_t defaultValue) const;
  bool FindTyped(std::uint16_t tag, std::uint8_t type, PropertyView* view) const;

  int mode_;
  // SER_MEASURE: 64-bit so that no sum of lengths can wrap.
  std::uint64_t measuredSize_ = RECORD_HEADER_SIZE;
  std::uint32_t measuredCount_ = 0;
  // SER_WRITE
  std::uint8_t* writeStart_ = nullptr;
  std::uint8_t* writeCursor_ = nullptr;
  std::uint8_t* writeEnd_ = nullptr;
  bool writeOk_ = true;
  std::FILE* stream_ = nullptr;
  // SER_READ
  const InputRecord* input_;
};

// ---- whole-record helpers used by the writers and readers -------------------

// The owner's Serialize as the helpers call it: the codec in, result ignored.
using SerializeFn = std::function<void(RecordCodec& codec)>;

// Measures the owner's properties: answers the record size, count in *count.
std::uint32_t MeasureRecord(const SerializeFn& serialize, std::uint32_t* count);

// Builds a whole record into buffer (at least the measured size): header with
// kind, measured size and count and the flags; the properties in the order of
// the owner's calls; the body scrambled when flags has RECORD_FLAG_SCRAMBLED.
// Answers the record size, or 0 when the buffer is too small or the write
// pass did not produce the measured size.
std::uint32_t EncodeRecord(std::uint32_t kind, std::uint32_t flags, const SerializeFn& serialize,
                           std::uint8_t* buffer, std::size_t capacity);

// Unscrambles a record's body in place when its header's flag bit 0 is set
// (the header itself is kept). False when the header is not a valid record
// of at most length bytes.
bool UnscrambleRecordInPlace(std::uint8_t* bytes, std::size_t length);

// Reads one plain record: serialize with a reading codec over it. False
// (serialize not called) when the record is refused.
bool DecodeRecord(const std::uint8_t* bytes, std::size_t length, const SerializeFn& serialize);

// ---- output file --------------------------------------------------------------

// Opens the output file for a workpage or subset. A non-empty path is used as
// given; an empty path means formName, as it stands when it is longer than
// two characters with ':' second, else with ".\" in front. The name goes
// through the platform's path translation. The bytes go to a temporary file
// in the same folder that CloseOutputFile renames over the target only when
// every write succeeded. Failure: Panic("Ausgabedatei nicht zu öffnen", 0), 0.
int OpenOutputFile(const char* path, const char* formName = "");
// True while an output file is open.
bool HasOutputFile();
// Appends bytes to the output file; false (and the file marked failed) when
// the write fails or no file is open.
bool WriteOutputBytes(const void* bytes, std::size_t count);
// The open output stream (for RecordBlob::WriteChain), or nullptr.
std::FILE* OutputFileStream();
// Closes the output file and forgets it: 1 when every write succeeded and the
// file replaced the target, else 0 (the old file is left as it was).
int CloseOutputFile();
// Closes and removes the temporary file without touching the target.
void AbortOutputFile();

// The read operation of the default kind: copies the input record's header
// into the blob, empties its name and next link, and copies the body into a
// new MemBlock. 1, or 0 without a record (blob untouched) or on allocation
// failure.
int ReadRawRecord(const InputRecord& record, RecordBlob& blob);

// ---- the state that stays process-wide --------------------------------------
// The output file above and the writers' record buffer are the only state a
// record operation shares; a writer holds a guard while it builds a record
// in them. A record operation that starts another one meanwhile (a Serialize
// that saves a form, opens or closes the output file) is an error of ours:
// debug builds stop at it, release builds refuse the inner operation (the
// guard is not acquired, OpenOutputFile answers 0, CloseOutputFile 0 and
// AbortOutputFile does nothing), so the outer one fails cleanly.
class SharedRecordStateGuard {
 public:
  SharedRecordStateGuard();   // asserts that no other guard is alive
  ~SharedRecordStateGuard();
  SharedRecordStateGuard(const SharedRecordStateGuard&) = delete;
  SharedRecordStateGuard& operator=(const SharedRecordStateGuard&) = delete;
  // False when another guard was alive: the caller must not touch the state.
  bool Acquired() const { return acquired_; }
  // True while a guard is alive.
  static bool Active();

 private:
  bool acquired_;
};
