#pragma once
// Property encoders and the current-record state shared by every Serialize.
//
// One record operation at a time (user-interface thread): a writer measures
// the owner's properties (SER_MEASURE), encodes the header and writes them
// (SER_WRITE) into a buffer it owns; a reader makes a plain (unscrambled)
// record the current input record and lets the owner read (SER_READ), each
// absent tag giving the default the owner passes. Every read is bounded by
// the input record: a property that runs past its record, a header whose
// size is below 32 or beyond the buffer, an unknown type, a text longer than
// its field are refused or cut, never read past. Every write is bounded by
// the buffer given to BeginRecordWrite.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "records/record_format.h"
#include "records/record_handles.h"

// ---- current-record state -------------------------------------------------

// Starts a measure pass: record size := 32, property count := 0.
void BeginMeasure();
// Size (header included) and property count added up since BeginMeasure.
std::uint32_t MeasuredSize();
std::uint32_t MeasuredCount();
// Measure pass of properties copied whole (the default kind's kept body):
// adds bytes to the record size and count to the property count.
void MeasureRawProperties(std::uint32_t bytes, std::uint32_t count);

// Starts a write pass at buffer (capacity bytes): the cursor is its start.
void BeginRecordWrite(std::uint8_t* buffer, std::size_t capacity);
// Appends raw bytes at the cursor (the header); false when they do not fit.
bool WriteRecordBytes(const void* bytes, std::size_t count);
// Bytes written since BeginRecordWrite; false from WriteOk when an encoder
// found no room (the measured size did not match the written properties).
std::size_t WrittenSize();
bool WriteOk();
// Ends the write pass: cursor := none.
void EndRecordWrite();

// Makes the record at bytes the current input record (the bytes must stay
// valid until EndRecordRead). The body must be plain.
// Refused (false, nothing current) when length is below 32, the magic is not
// "HBZO", the size is below 32 or beyond length. Only the header's size
// bytes are ever read; a count that runs past them ends the property walk.
bool BeginRecordRead(const std::uint8_t* bytes, std::size_t length);
// Cursor := none.
void EndRecordRead();
// The current input record's header (zeroed when there is none).
ObjectRecordHeader CurrentInputHeader();
// True while an input record is current.
bool HasInputRecord();

// ---- whole-record helpers used by the writers and readers -------------------

// The owner's Serialize as the helpers call it: mode in, result ignored.
using SerializeFn = std::function<void(int mode)>;

// Measures the owner's properties: answers the record size, count in *count.
std::uint32_t MeasureRecord(const SerializeFn& serialize, std::uint32_t* count);

// Builds a whole record into buffer (at least the measured size): header with
// kind, measured size and count and the flags; the properties in the order of
// the owner's calls; the body scrambled when flags has RECORD_FLAG_SCRAMBLED.
// Answers the record size, or 0 when the buffer is too small or the write
// pass did not produce the measured size. Cursor := none afterwards.
std::uint32_t EncodeRecord(std::uint32_t kind, std::uint32_t flags, const SerializeFn& serialize,
                           std::uint8_t* buffer, std::size_t capacity);

// Unscrambles a record's body in place when its header's flag bit 0 is set
// (the header itself is kept). False when the header is not a valid record
// of at most length bytes.
bool UnscrambleRecordInPlace(std::uint8_t* bytes, std::size_t length);

// Reads one plain record: BeginRecordRead, serialize(SER_READ), EndRecordRead.
// False (serialize not called) when the record is refused.
bool DecodeRecord(const std::uint8_t* bytes, std::size_t length, const SerializeFn& serialize);

// ---- property encoders (mode, tag, field, ...) ------------------------------
// Write appends {tag, type, value} at the cursor; read takes the first
// property of that tag and the type the encoder expects (a property of the
// tag with another type counts as absent); measure adds the size and 1.

void SerializeU2(int mode, std::uint16_t tag, std::uint16_t* field, std::uint16_t defaultValue);
void SerializeU4(int mode, std::uint16_t tag, std::uint32_t* field, std::uint32_t defaultValue);
void SerializeS4(int mode, std::uint16_t tag, std::int32_t* field, std::int32_t defaultValue);
// Stored left, right, top, bottom; absent leaves the field unchanged.
void SerializeRect(int mode, std::uint16_t tag, RecordRect* field);

// A global text handle as PROP_BLOB: length = text length + 1 with its NUL
// (0 without a handle). Read first frees the handle the variable holds, then:
// length above 0 gives a new handle with the stored text (ending at the first
// NUL; a terminator is added when the stored bytes lack one); length 0 (what
// "no handle" writes) and absent give handle 0.
void SerializeText(int mode, std::uint16_t tag, TextHandle* handle);

// A MemBlock's data bytes as PROP_BLOB (0 without a block). Read frees the
// block the variable holds; length above 0 a new block (tags 0, 0) with the
// bytes; length 0 or absent: 0.
void SerializeBlock(int mode, std::uint16_t tag, MemBlock* block);

// A NUL-terminated text as PROP_S1 (length and characters, no terminator).
// field holds capacity bytes; write stores at most 65535 characters; read
// stores at most capacity - 1 characters and a terminator (a longer stored
// text is cut); absent: a copy of defaultText (cut the same way).
void SerializeString(int mode, std::uint16_t tag, char* field, std::size_t capacity,
                     const char* defaultText);
template <std::size_t N>
void SerializeString(int mode, std::uint16_t tag, char (&field)[N], const char* defaultText) {
  SerializeString(mode, tag, field, N, defaultText);
}

// Exactly n bytes (NULs included) as PROP_S1. buffer holds n + 1 bytes: read
// copies at most n stored bytes and a terminator after them; absent: the n
// default bytes when given, else the buffer is left as it is.
void SerializeBytes(int mode, std::uint16_t tag, std::uint8_t* buffer, std::size_t n,
                    const std::uint8_t* defaultBytes);

// ---- lookup -------------------------------------------------------------------

// Address of the first property of the current input record with this tag
// (its tag field), or nullptr. Walks over header.count properties, stepping
// by type; a property of an unknown type, or one running past the record's
// size, ends the walk (nothing behind it is found).
const std::uint8_t* FindProperty(std::uint16_t tag);

// The property found with its bounds checked: type and the value bytes.
struct PropertyView {
  std::uint8_t type = 0;
  const std::uint8_t* value = nullptr;  // first byte after tag and type
  std::size_t valueSize = 0;            // bytes of the value (length prefix included)
  const std::uint8_t* data = nullptr;   // PROP_S1 / PROP_BLOB: the payload
  std::size_t dataSize = 0;             // PROP_S1 / PROP_BLOB: the stored length
};
// Finds the tag in the current input record; false when absent.
bool FindPropertyView(std::uint16_t tag, PropertyView* out);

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

class RecordBlob;
// The read operation of the default kind: copies the current input record's
// header into the blob, empties its name and next link, and copies the body
// into a new MemBlock. 1, or 0 with no current input record or on allocation
// failure.
int ReadRawRecord(RecordBlob& blob);
