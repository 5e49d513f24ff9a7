#pragma once
// Workpage files, subset files and object copies in memory blocks.
//
// A workpage file is an optional 32-byte file header ("QUOLL NRT" at 0, a
// version character at 18) followed by object records up to the end of the
// file: the form-wide records 2000, 2001 and 7000 first, then every form
// object ordered by page and id. A subset file holds the records of the
// layout editor's selection, no file header, plain bodies (records of the
// default kind excepted: they are always stored scrambled). An object copy is
// a MemBlock (tags 0, 0) holding one whole record.
//
// Every reader is bounded by its input: a record's size must be at least 32
// and fit in the bytes that remain; a truncated or inconsistent record is
// refused with the reader's message, never read past. All functions run on
// the user-interface thread; each record is read or written through a codec
// of its own (records/record_io.h), so an object that reads or copies another
// record while it serialises cannot disturb the record it is in. Only the
// output file and the writers' record buffer are shared, and guarded.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "records/record_io.h"
#include "foundation/memblock.h"

class FormObjectC;
class FormRecordC;
class RecordBlob;

// ---- messages (shown with Panic kind 0, caption "QUOLL Panic") ---------------

// Appended to the file name when a workpage file cannot be opened.
inline constexpr char MSG_PAGE_NOT_FOUND[] = ": Seite wurde nicht gefunden !";
// Neither a record header nor a "QUOLL NRT" file header at the start.
inline constexpr char MSG_NOT_A_WORKPAGE[] = "Diese Datei ist kein QUOLL Arbeitsblatt";
// A later workpage record without "HBZO", or one that is cut off or inconsistent.
inline constexpr char MSG_WORKPAGE_CORRUPT[] = "Arbeitsblatt ist ungültig oder zerstört";
// Appended to the path when a subset file cannot be opened.
inline constexpr char MSG_SUBSET_NOT_FOUND[] = ": Schema wurde nicht gefunden !";
// A subset record without "HBZO", or one that is cut off or inconsistent.
inline constexpr char MSG_SUBSET_CORRUPT[] = "Schema ist ungültig oder zerstört";
// An object copy without "HBZO", or one whose size does not fit its block.
inline constexpr char MSG_OBJECT_CORRUPT[] = "Objekt ist ungültig oder zerstört";
// The output file cannot be created (the record layer's OpenOutputFile shows
// the same text).
inline constexpr char MSG_OUTPUT_OPEN_FAILED[] = "Ausgabedatei nicht zu öffnen";
// A save whose bytes could not all be written (disk full, I/O error, rename
// failed); the old file is left as it was. (Opening failures are reported by
// the record layer's OpenOutputFile: "Ausgabedatei nicht zu öffnen".)
inline constexpr char MSG_OUTPUT_WRITE_FAILED[] = "Ausgabedatei konnte nicht geschrieben werden";

// ---- file format ---------------------------------------------------------------

inline constexpr char WORKPAGE_FILE_MAGIC[] = "QUOLL NRT";        // 9 characters at offset 0
inline constexpr std::size_t WORKPAGE_FILE_HEADER_SIZE = 32;
inline constexpr std::size_t WORKPAGE_VERSION_OFFSET = 18;

// Pages the form writer stores (objects on other pages are not written).
inline constexpr int WORKPAGE_FIRST_PAGE = 0;
inline constexpr int WORKPAGE_LAST_PAGE = 4095;

// The layout editor's selection holds at most this many objects; InsertSubset
// creates no more objects than that (the records after the 500th object are
// left out, so every inserted object is selected).
inline constexpr int SUBSET_MAX_OBJECTS = 500;  // EDITOR_SELECTION_MAX of the kernel

// ---- paths -----------------------------------------------------------------------

// The one rule by which the form reader and the form writer name a form file:
// the name as given when it is longer than two characters and its second
// character is ':' or its first is '\', '/' or '.'; otherwise the forms
// folder followed by the name. The result is still written the Windows way:
// the reader and the record layer's OpenOutputFile both put it through the
// platform's path translation (TranslatePath). Writes at most capacity bytes
// (terminated); false when the result does not fit.
bool ResolveFormPath(const char* name, char* out, std::size_t capacity);

// ---- reading ---------------------------------------------------------------------

// Reads a workpage file into the kernel. add 0 (loading a form): each
// form-wide record (id 1000 and above) is handed to H_CMO with
// CM_RECORDLOADED (p1 = id, p2 = the const InputRecord* to read it from), and
// objects keep the page of their record; add 1 (CM_ADDPAGE): form-wide
// records are skipped and every object is created on the current page.
// A record with flag bit 0 sets the form setup's scramble setting to 1.
// Answers the continue flag: 1, or 0 when the file is missing
// (path + MSG_PAGE_NOT_FOUND), not a workpage (MSG_NOT_A_WORKPAGE), corrupt
// after its start (MSG_WORKPAGE_CORRUPT; objects created so far stay) or when
// H_CMO answered 0. A file that ends inside a record header ends the reading
// like the end of the file (answer 1).
int IcReviveWorkpage(const char* path, int add);

// The same over bytes already in memory (the decoder behind IcReviveWorkpage;
// the fuzz target and tests call it). The bytes are copied before the record
// bodies are unscrambled, so data is not changed.
int ReviveWorkpageBytes(const std::uint8_t* data, std::size_t size, int add);

// Reads a subset or workpage file (the path as given) and creates its objects
// on the current page; the new objects become the selection (count, ids and
// view rectangles). Form-wide records (ids 1000 and above) are skipped: they
// would otherwise turn into objects or overwrite the form's setup. At most
// SUBSET_MAX_OBJECTS objects are created. 1, or 0: path +
// MSG_SUBSET_NOT_FOUND, MSG_NOT_A_WORKPAGE, MSG_SUBSET_CORRUPT (objects
// inserted so far stay selected).
int InsertSubset(const char* path);
// The same over bytes in memory.
int InsertSubsetBytes(const std::uint8_t* data, std::size_t size);

// ---- writing (into the record layer's open output file) ------------------------

// Writes one form-wide record: kind = recordId, flags 1 and a scrambled body
// when the form setup's scramble setting is on. 1, or 0 when the record could
// not be built or written, or no output file is open (the save then fails
// as a whole).
int WriteFormRecord(std::uint32_t recordId, FormRecordC& record);

// Writes every form object on pages 0 to 4095, ordered by page and then id.
// Objects flagged OBJF_RAW (the default kind) write their kept record
// themselves (flags 1, scrambled). 1, or 0 when a record failed.
int WriteAllObjects();

// Writes the selected objects in selection order with flags 0 and plain
// bodies (OBJF_RAW objects write their kept record as above). 1, or 0.
int WriteSubset();

// Saves the kernel's form under name (resolved with ResolveFormPath): opens
// the output file, writes the records 2000 (form setup), 2001 (font list),
// 7000 (workflow), every object, and closes it. The bytes go to a temporary
// file in the same folder that replaces the old form only when every record
// was written. 1 on success; 0 when the file could not be opened (the record
// layer's message) or a record could not be written (MSG_OUTPUT_WRITE_FAILED);
// on 0 the old file is unchanged.
int SaveWorkpage(const char* name);

// Saves the selection as a subset file at path (as given), the same way:
// OpenOutputFile, WriteSubset, CloseOutputFile, replacing the old file only
// on success. 1, or 0 (old file unchanged).
int SaveSubset(const char* path);

// ---- object copies in memory ------------------------------------------------------

// A new MemBlock (tags 0, 0) holding the object's whole record: flags 1 and a
// scrambled body when the form setup's scramble setting is on. An OBJF_RAW
// object copies its kept record (flags 1, scrambled, as it writes it to a
// file). 0 when the block cannot be made.
MemBlock WriteObjectToBlock(FormObjectC* object);

// Re-reads an existing object's properties from a copy: the object's
// Init(id, record) reads them from the copy (unscrambled first when flag bit
// 0 is set) into the live object, which FormObjectC::Init's contract allows. The object keeps its page. 0 for block 0, or with
// MSG_OBJECT_CORRUPT when the magic is not "HBZO" or the size does not fit
// the block. freeFlag: the block is freed afterwards (also on failure).
int LoadObjectFromBlock(FormObjectC* object, int id, MemBlock block, int freeFlag);

// ---- kept records -----------------------------------------------------------------

// A blob's kept record staged as a plain record in a MemBlock, for an
// object's Init to read. Released by FreeStagedRecord or at its end.
class StagedRecord {
 public:
  StagedRecord() = default;
  ~StagedRecord();
  StagedRecord(const StagedRecord&) = delete;
  StagedRecord& operator=(const StagedRecord&) = delete;
  // The staged record (an empty InputRecord when none is staged).
  const InputRecord& Record() const;

 private:
  friend int StageRecordFromBlob(RecordBlob& blob, StagedRecord& staged);
  friend int FreeStagedRecord(StagedRecord& staged);
  MemBlock block_ = 0;
  std::optional<InputRecord> record_;
};

// Stages a blob's kept record (header and plain body) in staged, replacing
// what it held. 1, or 0 when the block cannot be made (nothing staged then).
int StageRecordFromBlob(RecordBlob& blob, StagedRecord& staged);
// Releases the staged record. Answers 0.
int FreeStagedRecord(StagedRecord& staged);

// Creates an object of kind on page from a kept record: stages the blob,
// CreateObject(kind, page, staged record) (whose Init reads it), releases the
// staged record and deletes the blob when deleteFlag is set (also when no
// object could be made). Answers the new id or -1. A blob that cannot be
// staged still gives an object, with its defaults.
int CreateObjectFromRecord(int kind, int page, RecordBlob* blob, int deleteFlag);
