// The runtime functions that measure, move and copy form objects, from the
// open form or from a form file. Positions and sizes are millimetres for the
// script and 0.2 mm units in the form. A HIDDENDATA object is a frame:
// moving or copying it in mode 0 moves or copies the objects of its page
// that lie wholly inside it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "files/workpage.h"
#include "foundation/file_helpers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_helpers.h"
#include "kernel/kernel.h"
#include "kernel/object_properties.h"
#include "platform/paths.h"
#include "records/record_blob.h"
#include "script/runtime/runtime_functions.h"
#include "script/runtime/runtime_provider.h"
#include "script/runtime/runtime_support.h"
#include "script/script_reporter.h"

namespace {

constexpr int kFrameKind = HIDDENDATA;
// Objects of this kind are passed over in both membership scans of the open form and in the scan
// of a form file, so a frame neither moves nor copies them.
constexpr int kNeverMember = 19;
constexpr std::uint16_t kTagVarImp = 130;
// Longest text FixVarImp reads or writes back, without the terminator; its buffer is one character
// larger.
constexpr std::size_t kVarImpMax = 16383;

// The four measuring messages take the same arguments in the same order: file, object and the two
// numbers the script passed in. ObjectRect relies on this, since it traces whichever pair of
// messages its caller hands it.
constexpr char kFileMissingDimension[] =
    "Fehler: Die Datei konnte nicht gefunden werden. Aufruf der Laufzeitfunktion ObjectGetDimension('%s','%s','%f','%f')";
constexpr char kFileMissingPosition[] =
    "Fehler: Die Datei konnte nicht gefunden werden. Aufruf der Laufzeitfunktion ObjectGetPosition('%s','%s','%f','%f')";
constexpr char kRecordMissingDimension[] =
    "Fehler: Das Formularobjekt konnte nicht gefunden werden. Aufruf der Laufzeitfunktion "
    "ObjectGetDimension('%s','%s','%f','%f')";
constexpr char kRecordMissingPosition[] =
    "Fehler: Das Formularobjekt konnte nicht gefunden werden. Aufruf der Laufzeitfunktion "
    "ObjectGetPosition('%s','%s','%f','%f')";
constexpr char kMoveMissing[] =
    "Fehler: Das zu verschiebende Objekt konnte nicht gefunden werden. Laufzeitfunktion: "
    "ObjectSetPosition('%s','%d','%f','%f')";
// Both copy messages take file, object, number, page, x and y, so one lambda in RtObjectCopy can
// serve them. The mode is not part of the line; adding it to one format means changing the other
// and the lambda.
constexpr char kCopyMissing[] =
    "Fehler: Das zu kopierende Objekt konnte nicht gefunden werden. Laufzeitfunktion: "
    "ObjectCopy('%s','%s','%d','%d','%f','%f')";
constexpr char kCopyFileMissing[] =
    "Fehler: Die Datei konnte nicht gefunden werden. Laufzeitfunktion: ObjectCopy('%s','%s','%d','%d','%f','%f')";

// Gives the call's kernel only while it is still the global one. The pointers are compared before
// anything is dereferenced, so a call that outlives its kernel gets null instead of a stale
// pointer.
QKernelC* KernelOf(RuntimeContext& call) {
  return call.kernel != nullptr && g_kernel == call.kernel ? call.kernel : nullptr;
}

// A form file a script names: confined to the program folder tree; a name
// that is not, or a file that is not there, counts as missing.
bool FormFile(const char* file, std::string* path) {
  return TranslateConfinedPath(file, path) == PathCheck::Ok && FileExists(path->c_str()) != 0;
}

// The record's whole name (tag 3), not the blob's shortened copy.
std::string RecordName(const RecordBlob& record) {
  char name[COPY_MEMBER_NAME_SIZE];
  record.GetString(TAG_OBJECT_NAME, name, sizeof name);
  return name;
}

// The first record of the chain whose whole name is name.
RecordBlob* FindRecord(RecordBlob& chain, const char* name) {
  // The search starts with the chain's own head, and with duplicate names the earliest record
  // wins. A record smaller than a header is passed over without its name being read. The pointer
  // returned belongs to the chain and must not outlive it.
  for (RecordBlob* r = &chain; r != nullptr; r = r->Next()) {
    if (r->header.size >= RECORD_HEADER_SIZE && RecordName(*r) == name) return r;
  }
  return nullptr;
}

// All four corners must pass, so an object that straddles an edge is not a member: with a frame
// from 0 to 100, one from 90 to 110 fails on its right corners.
bool Inside(const Rect32& frame, const Rect32& r) {
  return PtInRectIncl(&frame, r.left, r.top) && PtInRectIncl(&frame, r.right, r.top) &&
         PtInRectIncl(&frame, r.left, r.bottom) && PtInRectIncl(&frame, r.right, r.bottom);
}

std::int32_t RecordPage(const RecordBlob& record) {
  std::uint32_t page = 0;
  record.GetU4(TAG_OBJECT_PANE, &page);
  return static_cast<std::int32_t>(page);
}

// Measures the object of a form or of a file; false when nothing was found
// (after its level-3 line for a file).
bool ObjectRect(RuntimeContext& call, const char* file, const char* object, Rect32* rect, const char* fileMissing,
                const char* recordMissing, double a, double b) {
  // An empty file name selects the open form. Failures on this path return without a line of their
  // own, because the callers still write their normal trace when the file name is empty.
  if (file[0] == '\0') {
    QKernelC* kernel = KernelOf(call);
    if (kernel == nullptr) return false;
    // Only a form object has a page rectangle; an agent's answer is none.
    const FormObjectC* found = FormObjectAt(*kernel, FindObjectByName(object));
    if (found == nullptr) return false;
    *rect = found->pageRect;
    return true;
  }
  std::string path;
  if (!FormFile(file, &path)) {
    TraceRuntimeCall(3, call.reporter, fileMissing, file, object, a, b);
    return false;
  }
  // The chain lives only in this function, so the rectangle is copied out to the caller and no
  // record pointer leaves it.
  RecordBlob chain;
  chain.LoadFile(path.c_str());
  const RecordBlob* record = FindRecord(chain, object);
  RecordRect r{};
  // A record that exists but has no rectangle is reported in the same way as a record that was not
  // found. The numbers a and b serve only the trace line.
  if (record == nullptr || record->GetRect(TAG_OBJECT_RECT, &r) == 0) {
    TraceRuntimeCall(3, call.reporter, recordMissing, file, object, a, b);
    return false;
  }
  *rect = r;
  return true;
}

// Rewrites the @* references of the record's varimp text to the copy's own
// named values: "@*" becomes "@_SYS_<number>_" once per reference (the '@'
// closing a replaced reference starts none). The result is cut at 16,383
// characters.
void FixVarImp(RecordBlob& record, std::int32_t number) {
  // The buffer starts as zeros, so the length taken below has an end to find even if the record
  // supplies no text.
  std::string text(kVarImpMax + 1, '\0');
  record.GetString(kTagVarImp, text.data(), text.size());
  text.resize(std::strlen(text.c_str()));
  const std::string prefix = "@_SYS_" + std::to_string(number) + "_";
  std::string out;
  // Tells an opening '@' from a closing one. With number 7, "@*a@*b@" becomes "@_SYS_7_a@*b@": the
  // second '@' closes the first reference, so the '*' after it is ordinary text. "@*a@@*b@" has
  // two references and becomes "@_SYS_7_a@@_SYS_7_b@".
  bool armed = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '@') {
      out.push_back(text[i]);
    } else if (armed && i + 1 < text.size() && text[i + 1] == '*') {
      out += prefix;
      ++i;
      armed = false;
    } else {
      out.push_back('@');
      armed = true;
    }
  }
  // Replacing lengthens the text, for number 7 by six characters a reference, so a text that
  // fitted when it was read can exceed the limit here.
  if (out.size() > kVarImpMax) out.resize(kVarImpMax);
  record.SetString(kTagVarImp, out.c_str());
}

// Where a copy goes and what it is called. The position is already in form units, five to the
// millimetre, and the number goes into both the copy's name and its rewritten references.
struct CopyTarget {
  std::int32_t number;
  std::int32_t page;
  float x, y;
};

// Creates one copy from record (owned when deleteRecord), placed at (x, y)
// or, with a reference rectangle, offset as the member lies in it.
void CopyMember(RuntimeContext& call, RecordBlob* record, bool deleteRecord, const char* name, int kind,
                std::int32_t sourcePage, const CopyTarget& to, const Rect32* reference) {
  RecordRect r{};
  record->GetRect(TAG_OBJECT_RECT, &r);
  // The size is taken before the rectangle is overwritten. Absolute differences give a positive
  // width and height even when the stored edges are reversed, and the copy is written with its
  // edges in order.
  const std::int32_t width = std::abs(r.right - r.left), height = std::abs(r.top - r.bottom);
  std::int32_t left, top;
  if (reference == nullptr) {
    left = static_cast<std::int32_t>(std::trunc(to.x));
    top = static_cast<std::int32_t>(std::trunc(to.y));
  } else {
    // Keeps the member's distance from the frame's corner. With the frame's left at 100, a member
    // at 130 and a target of 40 mm, which is 200 units, the copy lands at 130 + (200 - 100) = 230,
    // still 30 units in. The fraction is cut toward zero.
    left = static_cast<std::int32_t>(std::trunc(r.left + (to.x - static_cast<float>(reference->left))));
    top = static_cast<std::int32_t>(std::trunc(r.top + (to.y - static_cast<float>(reference->top))));
  }
  // The record itself is changed, not a duplicate. For a file this alters the loaded chain, so
  // anything the caller needs from the record has to be read beforehand.
  record->SetRect(TAG_OBJECT_RECT, left, top, left + width, top + height);
  FixVarImp(*record, to.number);
  // With number 3, "Total" becomes "_SYS_3_Total", the form FixVarImp gives to a reference
  // "@*Total@", so copies made under one number refer to each other. An unnamed object stays
  // unnamed.
  if (name[0] != '\0') {
    const std::string copyName = "_SYS_" + std::to_string(to.number) + "_" + name;
    record->SetString(TAG_OBJECT_NAME, copyName.c_str());
  }
  // With deleteRecord set the record is handed over here, so nothing below may touch it. The
  // kernel is checked again before the new object is looked up through it.
  const int id = CreateObjectFromRecord(kind, 0, record, deleteRecord ? 1 : 0);
  if (id < 0 || KernelOf(call) == nullptr) return;
  if (call.reporter != nullptr) {
    char line[128];
    std::snprintf(line, sizeof line, "Es wurde ein neues Objekt erzeugt und auf dem Index # %d hinterlegt", id);
    call.reporter->Report(SCRIPT_REPORT_DEBUG, line, 1, nullptr);
  }
  // Page -1 keeps the page of what was copied.
  if (FormObjectC* object = call.kernel->Object(id)) object->page = to.page == -1 ? sourcePage : to.page;
}

// A member of the open form: its record read back from the block.
void CopyFromBlock(RuntimeContext& call, MemBlock block, const char* name, int kind, std::int32_t sourcePage,
                   const CopyTarget& to, const Rect32* reference) {
  // A zero block means there is nothing to read back. If the read fails the record is deleted
  // here; after a successful read CopyMember passes it on, and this function must not delete it.
  if (block == 0) return;
  auto* record = new RecordBlob;
  if (record->ReadFromBlock(block, 1) == 0) {
    delete record;
    return;
  }
  CopyMember(call, record, true, name, kind, sourcePage, to, reference);
}

// Appends without checking for room: both scans test copyCount against COPY_MEMBERS_MAX before
// each round and add at most one entry in it. An entry carries a block for the open form or a
// record for a file, and the other stays empty.
void ListMember(RuntimeFunctionProvider& provider, MemBlock block, RecordBlob* record, const char* name, int kind) {
  CopyMemberRec& member = provider.copyMembers[provider.copyCount++];
  member.block = block;
  member.record = record;
  std::snprintf(member.name, sizeof member.name, "%s", name);
  member.kind = static_cast<std::uint32_t>(kind);
}

}  // namespace

std::uint32_t RtObjectGetDimension(RuntimeContext& call, TextArg& file, TextArg& object, OutDouble& width,
                                   OutDouble& height) {
  Rect32 r{};
  const bool found = ObjectRect(call, file.Get(), object.Get(), &r, kFileMissingDimension, kRecordMissingDimension,
                                width.value, height.value);
  if (found) {
    // Five form units make a millimetre, so edges at 100 and 310 give 42.0. When nothing was found
    // both outputs keep the values the script passed in.
    width.value = std::abs(r.right - r.left) / 5.0;
    height.value = std::abs(r.top - r.bottom) / 5.0;
  }
  // A failed file lookup has already written its level-3 line in ObjectRect, so the level-1 line
  // is left out then. A missing object of the open form gets only this line.
  if (found || file.Get()[0] == '\0') {
    TraceRuntimeCall(1, call.reporter, "%sObjectGetDimension('%s','%s','%f','%f')", RT_CALL, file.Get(), object.Get(),
                     width.value, height.value);
  }
  return 0;
}

std::uint32_t RtObjectGetPosition(RuntimeContext& call, TextArg& file, TextArg& object, OutDouble& x, OutDouble& y) {
  Rect32 r{};
  const bool found =
      ObjectRect(call, file.Get(), object.Get(), &r, kFileMissingPosition, kRecordMissingPosition, x.value, y.value);
  // Left and top are converted as they are stored, without ordering the edges: a left edge of 52
  // units gives 10.4 mm.
  if (found) {
    x.value = r.left / 5.0;
    y.value = r.top / 5.0;
  }
  if (found || file.Get()[0] == '\0') {
    TraceRuntimeCall(1, call.reporter, "%sObjectGetPosition('%s','%s','%f','%f')", RT_CALL, file.Get(), object.Get(),
                     x.value, y.value);
  }
  return 0;
}

std::uint32_t RtObjectSetPosition(RuntimeContext& call, TextArg& object, NumArg& mode, NumArg& page, DoubleArg& x,
                                  DoubleArg& y) {
  QKernelC* kernel = KernelOf(call);
  const Word id = kernel != nullptr ? FindObjectByName(object.Get()) : ID_NONE;
  FormObjectC* target = kernel != nullptr ? FormObjectAt(*kernel, id) : nullptr;
  if (target == nullptr) {
    TraceRuntimeCall(3, call.reporter, kMoveMissing, object.Get(), page.value, x.value, y.value);
    return 0;
  }
  if (target->kind != kFrameKind) {
    if (page.value != -1) target->page = page.value;
    // The offset is cut to whole units and then taken from all four edges, so the size cannot
    // change. From a left edge of 100 to x = 30 mm, dx is 100 - 150 = -50 and the edge ends at
    // 150.
    const auto dx = static_cast<std::int32_t>(std::trunc(target->pageRect.left - 5.0 * x.value));
    const auto dy = static_cast<std::int32_t>(std::trunc(target->pageRect.top - 5.0 * y.value));
    Rect32 moved = target->pageRect;
    moved.left -= dx;
    moved.right -= dx;
    moved.top -= dy;
    moved.bottom -= dy;
    SendCommand(id, id, CM_SETPOS, 0, reinterpret_cast<Word>(&moved), 0);
  } else if (mode.value == 0) {
    // Frame rectangle and page are copied before the loop. The frame is not excluded from its own
    // scan, so it can be moved or given a new page halfway through, and later members must still
    // be measured against where it stood.
    const Rect32 frame = target->pageRect;
    const std::int32_t framePage = target->page;
    for (Word member = 0; member <= kernel->maxObjects; ++member) {
      FormObjectC* o = kernel->Object(member);
      if (o == nullptr || o->page != framePage || o->kind == kNeverMember || !Inside(frame, o->pageRect)) continue;
      // The page changes before the move command is sent, so the object is already on its new page
      // when it handles CM_SETPOS. A page of -1 leaves it where it is.
      if (page.value != -1) o->page = page.value;
      Rect32 moved;
      moved.left = static_cast<std::int32_t>(std::trunc(o->pageRect.left + 5.0 * x.value - frame.left));
      moved.top = static_cast<std::int32_t>(std::trunc(o->pageRect.top + 5.0 * y.value - frame.top));
      moved.right = moved.left + std::abs(o->pageRect.right - o->pageRect.left);
      moved.bottom = moved.top + std::abs(o->pageRect.top - o->pageRect.bottom);
      SendCommand(member, member, CM_SETPOS, 0, reinterpret_cast<Word>(&moved), 0);
    }
  }
  // Also reached for a frame in a mode other than 0, in which case nothing was moved.
  TraceRuntimeCall(1, call.reporter, "%sObjectSetPosition('%s','%d','%f','%f')", RT_CALL, object.Get(), page.value,
                   x.value, y.value);
  return 0;
}

std::uint32_t RtObjectCopy(RuntimeContext& call, TextArg& file, TextArg& object, NumArg& mode, NumArg& number,
                           NumArg& page, DoubleArg& x, DoubleArg& y) {
  QKernelC* kernel = KernelOf(call);
  RuntimeFunctionProvider& provider = call.provider;
  // Converted once to form units, so both the open form and the file branch work with the same
  // target.
  const CopyTarget to{number.value, page.value, static_cast<float>(5.0 * x.value), static_cast<float>(5.0 * y.value)};
  const auto missing = [&](const char* line) {
    TraceRuntimeCall(3, call.reporter, line, file.Get(), object.Get(), number.value, page.value, x.value, y.value);
    return 0u;
  };
  if (kernel == nullptr) return missing(kCopyMissing);

  if (file.Get()[0] == '\0') {
    FormObjectC* source = FormObjectAt(*kernel, FindObjectByName(object.Get()));
    if (source == nullptr) return missing(kCopyMissing);
    if (source->kind != kFrameKind) {
      const std::string name = source->name;
      CopyFromBlock(call, WriteObjectToBlock(source), name.c_str(), source->kind, source->page, to, nullptr);
    } else {
      const Rect32 frame = source->pageRect;
      const std::int32_t framePage = source->page;
      // The member list belongs to the provider and is shared by both branches. It is filled
      // completely before the first copy is made: new objects enter the same table, and one placed
      // inside the frame could otherwise be picked up as a member.
      provider.copyCount = 0;
      if (mode.value == 0) {
        for (Word id = 0; id <= Word{kernel->maxObjects} - 1001 && provider.copyCount < std::int32_t{COPY_MEMBERS_MAX};
             ++id) {
          FormObjectC* o = kernel->Object(id);
          // The frame is left out by pointer, so only its contents are copied. Each member is
          // written to a block during the scan, before any copy exists.
          if (o == nullptr || o == source || o->page != framePage || o->kind == kNeverMember ||
              !Inside(frame, o->pageRect)) {
            continue;
          }
          ListMember(provider, WriteObjectToBlock(o), nullptr, o->name, o->kind);
        }
      }
      for (std::int32_t i = 0; i < provider.copyCount; ++i) {
        CopyMemberRec& member = provider.copyMembers[i];
        // The entry gives up its block before the copy starts, so the shared list does not keep a
        // handle that has been passed on.
        const MemBlock block = member.block;
        member.block = 0;
        CopyFromBlock(call, block, member.name, static_cast<int>(member.kind), framePage, to, &frame);
      }
      provider.copyCount = 0;
    }
  } else {
    std::string path;
    if (!FormFile(file.Get(), &path)) return missing(kCopyFileMissing);
    // The chain owns its records for the whole branch. Copies are therefore made with deleteRecord
    // false, and record pointers in the provider's list are valid only until this scope ends.
    RecordBlob chain;
    chain.LoadFile(path.c_str());
    RecordBlob* source = FindRecord(chain, object.Get());
    if (source == nullptr) return missing(kCopyMissing);
    if (source->header.kind != static_cast<std::uint32_t>(kFrameKind)) {
      const std::string name = RecordName(*source);
      CopyMember(call, source, false, name.c_str(), static_cast<int>(source->header.kind), RecordPage(*source), to,
                 nullptr);
    } else {
      RecordRect frame{};
      source->GetRect(TAG_OBJECT_RECT, &frame);
      const std::int32_t framePage = RecordPage(*source);
      provider.copyCount = 0;
      // Members are chosen while the records still hold their original rectangles and names,
      // because CopyMember overwrites both. A record without a rectangle is no member.
      if (mode.value == 0) {
        for (RecordBlob* r = &chain; r != nullptr && provider.copyCount < std::int32_t{COPY_MEMBERS_MAX}; r = r->Next()) {
          RecordRect rect{};
          if (r == source || r->header.kind == kNeverMember || RecordPage(*r) != framePage ||
              r->GetRect(TAG_OBJECT_RECT, &rect) == 0 || !Inside(frame, rect)) {
            continue;
          }
          ListMember(provider, 0, r, RecordName(*r).c_str(), static_cast<int>(r->header.kind));
        }
      }
      for (std::int32_t i = 0; i < provider.copyCount; ++i) {
        CopyMemberRec& member = provider.copyMembers[i];
        CopyMember(call, member.record, false, member.name, static_cast<int>(member.kind), framePage, to, &frame);
        // Cleared so that the provider's list does not point into the chain after it is gone.
        member.record = nullptr;
      }
      provider.copyCount = 0;
    }
  }
  TraceRuntimeCall(1, call.reporter, "%sObjectCopy('%s','%s','%d','%d','%f','%f')", RT_CALL, file.Get(), object.Get(),
                   number.value, page.value, x.value, y.value);
  return 0;
}
