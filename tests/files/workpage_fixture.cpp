/*
 * Sets up a kernel whose form can be filled, saved, read back and taken apart record by record.
 * The constructor registers a maker for FIELD objects, then starts a kernel with a handler that
 * reads form-wide records into it and notes their ids. AddField and AddRawObject create objects,
 * SaveForm turns the form into a file, LoadBytes goes the other way, and Records splits a file's
 * bytes without creating objects. The handler shares recordsLoaded and recordLoadedAnswer with the
 * fixture by reference. ClearObjects removes only objects, so form-wide values last until
 * FreshKernel.
 */
#include "tests/files/workpage_fixture.h"

#include <cstring>
#include <memory>

#include "records/record_io.h"
#include "files/workpage.h"
#include "files/xml_export.h"
#include "foundation/memblock.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/exports.h"
#include "kernel/handler.h"
#include "kernel/object_factory.h"

namespace {

// Reads the form-wide records the reader hands over, as the command handler
// does, and notes each id.
class RecordLoadedHandler : public SystemHandler {
 public:
  explicit RecordLoadedHandler(WorkpageTest& test, std::vector<Word>& seen, Word& answer)
      : seen_(seen), answer_(answer) {}
  Word Receive(Word, Word cmd, Word p1, Word p2, Word) override {
    if (cmd == CM_TICK) {
      DrainQueue();
      return RC_DONE;
    }
    if (cmd != CM_RECORDLOADED) return RC_UNKNOWN;
    // The id is noted before the answer is given, so a record that stops the reading still appears
    // in the list.
    seen_.push_back(p1);
    RecordCodec codec =
        RecordCodec::Read(p2 != 0 ? *reinterpret_cast<const InputRecord*>(p2) : RecordCodec::NoRecord());
    switch (p1) {
      case RECORD_ID_FORMSETUP: g_kernel->formSetup.Serialize(codec); break;
      case RECORD_ID_FONTCLASS: g_kernel->fontList.Serialize(codec); break;
      case RECORD_ID_WORKFLOW: g_kernel->workflow.Serialize(codec); break;
      // Other ids are noted but read into nothing, and recordLoadedAnswer has no effect on them.
      default: return RC_DONE;
    }
    return answer_;
  }

 private:
  // Both refer to members of the fixture, so a test may set recordLoadedAnswer after FreshKernel
  // and the next record already gets the new answer.
  std::vector<Word>& seen_;
  Word& answer_;
};

}  // namespace

// ---- the test field kind ------------------------------------------------------

Word TestFieldC::Receive(Word, Word cmd, Word, Word, Word) {
  if (cmd == CM_GETDATA) return static_cast<Word>(StrToGlob(value));
  if (cmd == CM_GETKIND) return kind;
  return RC_UNKNOWN;
}

std::span<const PropertyDesc<TestFieldC>> TestFieldC::PropertyTable() {
  using P = Prop<TestFieldC>;
  using C = ObjectProps<TestFieldC>;
  static constexpr PropertyDesc<TestFieldC> kTable[] = {
      C::PageRect(),
      P::S4<&TestFieldC::page>(TAG_OBJECT_PANE, 0).Attr(),
      C::Name(),
      P::S4<&TestFieldC::type>(TAG_OBJECT_TYPE, 0),
      C::Flags(OBJF_PRINT | OBJF_ENABLED),
      P::String<&TestFieldC::value>(102).Attr(),
  };
  // A tag used twice stops the build here. The table is static, so the returned span stays valid
  // after the call.
  static_assert(TagsAreUnique(kTable));
  return kTable;
}

void TestFieldC::Init(Word, const InputRecord& record) {
  ReadProperties(record);
  // The record has no view rectangle. It is derived from the page rectangle and so must be set
  // after ReadProperties.
  viewRect = pageRect;
}

// ---- fixture ----------------------------------------------------------------------

WorkpageTest::WorkpageTest() {
  RegisterObjectKind(FIELD, []() -> FormObjectC* { return new TestFieldC; });
  FreshKernel();
}

// The registration isn't tied to one kernel, as FreshKernel doesn't repeat it. It is withdrawn
// here so that later tests don't get TestFieldC for FIELD.
WorkpageTest::~WorkpageTest() { RegisterObjectKind(FIELD, nullptr); }

void WorkpageTest::FreshKernel() {
  RestartKernel("");
  // The handler has to be installed again after each restart. A test that calls RestartKernel
  // directly runs without it.
  kernel().InstallHandler(SLOT_CMO, std::make_unique<RecordLoadedHandler>(*this, recordsLoaded,
                                                                          recordLoadedAnswer));
  recordsLoaded.clear();
}

void WorkpageTest::ClearObjects() {
  // highestId is itself a valid id, hence <=. Empty slots are fine, since deleting a null pointer
  // does nothing.
  for (int id = 0; id <= kernel().highestId; ++id) {
    delete kernel().objects[id];
    kernel().objects[id] = nullptr;
  }
  kernel().highestId = 0;
  // The selection would otherwise still count objects that are gone.
  kernel().selection.count = 0;
}

std::string PlainRecord(std::uint32_t kind, const char* name, int page, RecordRect rect) {
  RecordBlob blob(kind);
  blob.SetString(3, name);
  blob.SetU4(2, static_cast<std::uint32_t>(page));
  blob.SetRect(1, rect.left, rect.top, rect.right, rect.bottom);
  // TotalSize covers header and body, so the string is exactly one record. The body is written
  // unscrambled.
  std::string bytes(blob.TotalSize(), '\0');
  blob.EncodeTo(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
  return bytes;
}

Word WorkpageTest::AddRawObject(std::uint32_t kind, int page, const char* name, RecordRect rect) {
  // The blob isn't deleted here because the new object keeps it as its record. The kind must have
  // no registered maker, so FIELD doesn't fit.
  auto* blob = new RecordBlob(kind);
  blob->SetString(3, name);
  blob->SetU4(2, static_cast<std::uint32_t>(page));
  blob->SetRect(1, rect.left, rect.top, rect.right, rect.bottom);
  // The NUL inside shows up code that treats the block as text: that would stop after "Daten",
  // while the block is 14 bytes long with the final NUL.
  const char data[] = "Daten\0mit NUL";
  const MemBlock block = MemBlockAlloc(sizeof data, 0, 0);
  std::memcpy(MemBlockLock(block, 0), data, sizeof data);
  MemBlockUnlock(block, 0);
  blob->SetBlock(6, block, 1);
  return CreateObjectFromRecord(static_cast<int>(kind), page, blob, 1);
}

Word WorkpageTest::AddField(int page, const char* name, RecordRect rect, const char* value) {
  const Word id = CreateObject(FIELD, page);
  auto* field = dynamic_cast<TestFieldC*>(kernel().Object(id));
  // The cast gives null both for a missing object and for one of another class, so -1 covers
  // either.
  if (!field) return -1;
  std::snprintf(field->name, sizeof field->name, "%s", name);
  field->pageRect = {rect.left, rect.top, rect.right, rect.bottom};
  field->viewRect = field->pageRect;
  std::snprintf(field->value, sizeof field->value, "%s", value);
  return id;
}

void WorkpageTest::FillFormWideRecords() {
  FORMSETUP& setup = kernel().formSetup;
  std::snprintf(setup.title, sizeof setup.title, "%s", "Antrag auf Förderung");
  std::snprintf(setup.copyright, sizeof setup.copyright, "%s", "© Müller & Söhne");
  setup.fresh = 1;
  setup.bgred = 200;
  setup.bggreen = 201;
  setup.bgblue = 202;
  setup.lmargin = 5;
  setup.rmargin = 6;
  setup.tmargin = 7;
  setup.bmargin = 8;
  setup.landscape = 1;
  setup.hguide1 = 100;
  setup.vguide4 = 400;
  setup.snap = 20;
  setup.copyxofs = 3;
  setup.copyyofs = 4;
  setup.xmlexport = 1;
  setup.autospglobalin = 1;
  setup.invertedtext[0] = 0x12;

  WORKFLOW& flow = kernel().workflow;
  flow.useemail = 1;
  flow.flag6 = 7;
  flow.mustsign = 1;
  std::snprintf(flow.emailaddr, sizeof flow.emailaddr, "%s", "amt@example.com");
  std::snprintf(flow.emailhead, sizeof flow.emailhead, "%s", "Antrag");
  std::snprintf(flow.emailtext, sizeof flow.emailtext, "%s", "Zeile 1\r\nZeile 2");
  std::snprintf(flow.ptransponder, sizeof flow.ptransponder, "%s", "server.example.com");
  std::snprintf(flow.process, sizeof flow.process, "%s", "Prozess");
  std::snprintf(flow.customfield[19], sizeof flow.customfield[19], "%s", "frei 20");
  // The zero bytes make sure that the certificate is kept by its length of five and not as a
  // string.
  const char cert[] = {1, 0, 2, 0, 3};
  flow.encryptioncert = MemBlockAlloc(sizeof cert, 0, 0);
  std::memcpy(MemBlockLock(flow.encryptioncert, 0), cert, sizeof cert);
  MemBlockUnlock(flow.encryptioncert, 0);

  FONTCLASS& fonts = kernel().fontList;
  fonts.count = 2;
  fonts.SetDescription(0, "'Arial',0,0,255,20,0,0,0,400,0,0,0");
  fonts.SetDescription(1, "'Times New Roman',10,20,30,-16,0,0,0,700,1,0,0");
}

std::string WorkpageTest::SaveForm(const std::string& name) {
  // EXPECT is used because ASSERT can't leave a function that returns a value. After a failed save
  // the caller still gets whatever the file holds.
  EXPECT_EQ(SaveWorkpage(name.c_str()), 1) << name;
  return folder().ReadFile(name);
}

int WorkpageTest::LoadBytes(const std::string& name, const std::string& bytes, int add) {
  EXPECT_TRUE(folder().WriteFile(name, bytes));
  return IcReviveWorkpage(name.c_str(), add);
}

std::vector<SavedRecord> WorkpageTest::Records(const std::string& bytes) {
  std::vector<SavedRecord> records;
  std::size_t pos = 0;
  while (bytes.size() - pos >= RECORD_HEADER_SIZE) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(bytes.data()) + pos;
    const ObjectRecordHeader header = DecodeHeader(at);
    // The check gets the number of bytes left, so an accepted record lies wholly inside the file
    // and pos can't run past its end. A bad record ends the list silently; callers notice it only
    // by the number of records.
    if (CheckHeader(header, bytes.size() - pos) != HeaderCheck::Ok) break;
    records.push_back({header.kind, header.size, header.count, header.flags, bytes.substr(pos, header.size)});
    pos += header.size;
  }
  return records;
}

std::vector<FormObjectC*> WorkpageTest::Objects() {
  std::vector<FormObjectC*> objects;
  // Free ids are skipped, so a position in the result need not be the object's id. The pointers
  // are valid until ClearObjects or FreshKernel.
  for (int id = 0; id <= kernel().highestId; ++id)
    if (FormObjectC* object = kernel().Object(id)) objects.push_back(object);
  return objects;
}
