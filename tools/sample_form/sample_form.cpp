/*
 * Turns the table of rows into a form inside a running kernel and writes the form, its document
 * and the start settings to a folder. WriteSampleForm builds first, then gives the kernel the file
 * name, has it save, and writes the document last. Each row travels as a record: it is encoded, an
 * object is created from it, and for a registered kind the object is encoded again and compared
 * with what it was given. The kinds must therefore be registered beforehand, or that comparison is
 * skipped. Faults are passed up as text, an empty string meaning success, and the first one ends
 * the work.
 */
#include "tools/sample_form/sample_form.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "kernel/object_factory.h"
#include "records/record_io.h"

namespace sample_form {
namespace {

namespace fs = std::filesystem;

// The writer and the comparison both use these tags. Since properties are looked up by tag, a
// row's own properties must not reuse them.
constexpr std::uint16_t kTagRect = 1, kTagPane = 2, kTagName = 3, kTagType = 4, kTagFlags = 5;
// Size of the encoding buffers. A record that could not be encoded comes back with size 0, which
// the callers report as a fault.
constexpr std::size_t kRecordMax = 65536;

// The row's properties through the record writer: the five common ones,
// then the kind's own in the row's order.
void WriteRow(const ObjectRow& row, RecordCodec& codec) {
  // The codec is handed modifiable data, while the row is const, so it works on local copies.
  RecordRect rect = row.rect;
  std::uint32_t page = static_cast<std::uint32_t>(row.page), type = row.type, flags = row.flags;
  std::string name = row.name;
  codec.Rect(kTagRect, rect);
  codec.U4(kTagPane, page, 0);
  // The + 1 includes the terminating NUL in the stored string, here and for the row's own strings.
  codec.String(kTagName, name.data(), name.size() + 1, "");
  codec.U4(kTagType, type, 0);
  codec.U4(kTagFlags, flags, 0);
  for (const Property& property : row.properties) {
    switch (property.type) {
      case Property::Type::Number: {
        std::int32_t value = property.number;
        codec.S4(property.tag, value, 0);
        break;
      }
      case Property::Type::String: {
        std::string text = property.text;
        codec.String(property.tag, text.data(), text.size() + 1, "");
        break;
      }
      case Property::Type::Text: {
        // The handle belongs to this case: it is made for the one call and freed right after the
        // text has gone into the record.
        TextHandle handle = StrToGlob(property.text.c_str());
        codec.Text(property.tag, handle);
        GlobFreeCounted(handle);
        break;
      }
    }
  }
}

// Names the row in fault texts. The index counts from 0 as in the table, and snprintf cuts a very
// long name instead of overrunning the buffer.
std::string Describe(const ObjectRow& row, std::size_t index) {
  char text[160];
  std::snprintf(text, sizeof text, "row %zu (kind %d, page %d, name \"%s\")", index, row.kind, row.page,
                row.name.c_str());
  return text;
}

// A tag the given record does not hold leaves nothing to compare and passes; one that only the
// kept record lacks fails. The sizes are compared before the bytes, so memcmp does not read beyond
// the shorter value.
bool SameProperty(const InputRecord& given, const InputRecord& kept, std::uint16_t tag) {
  PropertyView a, b;
  if (!given.FindPropertyView(tag, &a)) return true;
  if (!kept.FindPropertyView(tag, &b)) return false;
  return a.type == b.type && a.valueSize == b.valueSize && std::memcmp(a.value, b.value, a.valueSize) == 0;
}

// Every property of the row's record must be in the object's own record,
// with the same type and value.
std::string CheckKept(const ObjectRow& row, std::size_t index, const std::vector<std::uint8_t>& given,
                      FormObjectC& object) {
  std::vector<std::uint8_t> kept(kRecordMax);
  // The object writes itself through the same encoder that made the given record, so the two can
  // be compared tag by tag.
  const std::uint32_t size = EncodeRecord(static_cast<std::uint32_t>(object.kind), 0,
                                          [&](RecordCodec& codec) { object.Serialize(codec); }, kept.data(),
                                          kept.size());
  if (size == 0) return Describe(row, index) + ": the kind wrote no record";
  const InputRecord givenRecord(given.data(), given.size()), keptRecord(kept.data(), size);
  // Only tags of the row are checked; what a kind stores beyond them is not a fault.
  std::vector<std::uint16_t> tags = {kTagRect, kTagPane, kTagName, kTagType, kTagFlags};
  for (const Property& property : row.properties) tags.push_back(property.tag);
  for (const std::uint16_t tag : tags) {
    if (!SameProperty(givenRecord, keptRecord, tag)) {
      return Describe(row, index) + ": the kind does not keep property " + std::to_string(tag) + " as given";
    }
  }
  return "";
}

// Decides in BuildSampleForm whether an object is put through CheckKept.
bool IsRegistered(int kind) {
  for (const int registered : RegisteredObjectKinds()) {
    if (registered == kind) return true;
  }
  return false;
}

std::string WriteTextFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the stream is tested only afterwards: a failed open, write or
  // flush all leave it in a failed state.
  out.close();
  return out ? "" : "cannot write " + path.string();
}

}  // namespace

std::vector<std::uint8_t> RecordOf(const ObjectRow& row) {
  std::vector<std::uint8_t> bytes(kRecordMax);
  const std::uint32_t size = EncodeRecord(static_cast<std::uint32_t>(row.kind), 0,
                                          [&](RecordCodec& codec) { WriteRow(row, codec); }, bytes.data(),
                                          bytes.size());
  // Cuts the buffer to the bytes written. Size 0 leaves an empty vector, which BuildSampleForm
  // takes as a record that does not fit.
  bytes.resize(size);
  return bytes;
}

std::string BuildSampleForm(QKernelC& kernel) {
  // Comes first, so that the setup, the fonts and the objects that follow go into the new form.
  if (SendCommand(H_CMO(), H_CMO(), CM_NEWPAGE, 0, 0, 0) != RC_DONE) return "a new form could not be made";

  // A reference into the kernel: the assignments change the running form directly. snprintf keeps
  // each text within its field and terminated.
  FORMSETUP& setup = kernel.formSetup;
  std::snprintf(setup.title, sizeof setup.title, "%s", kTitle);
  std::snprintf(setup.copyright, sizeof setup.copyright, "%s", "Musterformular, frei verwendbar");
  setup.bgred = kPaperRed;
  setup.bggreen = kPaperGreen;
  setup.bgblue = kPaperBlue;
  // Made by a designer version that scales line pens with the zoom, so the
  // printout's lines are as thick as on the screen.
  setup.creatorversion = kCreatorVersion;

  // Mailing and sending: to a local receiving server (tools/receiver) by
  // the record protocol, without signature or encryption.
  WORKFLOW& flow = kernel.workflow;
  flow.useemail = 1;
  std::snprintf(flow.emailaddr, sizeof flow.emailaddr, "%s", "antraege@example.org");
  std::snprintf(flow.emailrcvr, sizeof flow.emailrcvr, "%s", "Annahmestelle Musterleistung");
  std::snprintf(flow.emailhead, sizeof flow.emailhead, "%s", kTitle);
  std::snprintf(flow.emailtext, sizeof flow.emailtext, "%s", "Anbei mein Antrag auf Musterleistung.");
  flow.usetransponder = 1;
  std::snprintf(flow.ptransponder, sizeof flow.ptransponder, "%s", kTransponder);
  std::snprintf(flow.process, sizeof flow.process, "%s", kProcess);

  const std::span<const char* const> fonts = Fonts();
  // A font's number is its position in this list, and the rows refer to fonts by that number, so
  // the order of the list must match the table.
  kernel.fontList.count = static_cast<std::int32_t>(fonts.size());
  for (std::size_t i = 0; i < fonts.size(); ++i) kernel.fontList.SetDescription(static_cast<int>(i), fonts[i]);

  const std::vector<ObjectRow>& rows = Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ObjectRow& row = rows[i];
    const std::vector<std::uint8_t> record = RecordOf(row);
    if (record.empty()) return Describe(row, i) + ": the record does not fit";
    const InputRecord input(record.data(), record.size());
    // A negative id means that no object was made, so it is not used for a lookup; the lookup
    // itself may still give null, and both cases end in the same fault.
    const Word id = CreateObject(row.kind, row.page, input);
    FormObjectC* object = id >= 0 ? kernel.Object(id) : nullptr;
    if (object == nullptr) return Describe(row, i) + ": the object could not be made";
    // A kind without a class keeps the record as it is; a kind with one
    // must read every property of the row.
    if (IsRegistered(row.kind)) {
      if (std::string fault = CheckKept(row, i, record, *object); !fault.empty()) return fault;
    }
  }
  kernel.modified = 1;
  return "";
}

std::string WriteSampleForm(QKernelC& kernel, const std::string& folder) {
  if (std::string fault = BuildSampleForm(kernel); !fault.empty()) return fault;
  // Made absolute, so the place of the saved file does not depend on the current folder.
  const fs::path target = fs::absolute(fs::path(folder) / kFormFile);
  const std::string name = target.string();
  // The name needs a byte for its NUL, so a length equal to the field's size is already too long:
  // a field of 256 bytes would take 255 characters.
  if (name.size() >= sizeof kernel.formName) return "the path is too long: " + name;
  // The name goes in as a pointer inside a Word, so the string must stay alive during the command.
  // This has to precede CM_SAVEPAGE, which is sent without any name.
  if (SendCommand(H_CMO(), H_CMO(), CM_SETLPAGE, 0, reinterpret_cast<Word>(name.c_str()), 0) != RC_DONE) {
    return "the form name was refused: " + name;
  }
  if (SendCommand(H_CMO(), H_CMO(), CM_SAVEPAGE, 0, 0, 0) != RC_DONE) return "the form could not be saved: " + name;
  return WriteTextFile(fs::path(folder) / kDocumentFile, DocumentText());
}

std::string WriteStartSettings(const std::string& folder) {
  const fs::path path = fs::path(folder) / kSettingsFile;
  std::error_code error;
  // If the check itself fails, exists answers false; the write is then tried and reports the
  // failure.
  if (fs::exists(path, error)) return "";
  // The file is written in binary mode, so the line ends are spelled out as CR LF and come out the
  // same on every platform.
  return WriteTextFile(path, std::string("STARTFORM=") + kFormFile + "\r\nZOOMFACTOR=100\r\n");
}

}  // namespace sample_form
