// Objects and their records: Init on a live object (object copies), kinds
// that make or copy other objects while they load, and the state that a
// record operation still shares, guarded.
#include <cstring>
#include <string>

#include "records/record_blob.h"
#include "files/workpage.h"
#include "kernel/default_object.h"
#include "kernel/object_factory.h"
#include "kernel/object_properties.h"
#include "platform/global_memory.h"
#include "tests/files/workpage_fixture.h"
#include "tests/support/memblock_bytes.h"

namespace {

constexpr std::uint16_t TAG_DATA = 6;
constexpr std::uint16_t TAG_COPIES = 120;
constexpr std::uint16_t TAG_LATE = 121;

// A kind that holds a text handle (tag 6) and derives its view rectangle
// from its page rectangle: what a second Init must replace and derive anew.
class HandleKindC : public TableObjectC<HandleKindC> {
 public:
  ~HandleKindC() override {
    if (data) GmFree(data, HandleKind::Text);
  }
  void Init(Word, const InputRecord& record) override {
    ++inits;
    ReadProperties(record);  // frees the handle an earlier Init read
    viewRect = {pageRect.left * 2, pageRect.top * 2, pageRect.right * 2, pageRect.bottom * 2};
  }
  static std::span<const PropertyDesc<HandleKindC>> PropertyTable() {
    using C = ObjectProps<HandleKindC>;
    static constexpr PropertyDesc<HandleKindC> kTable[] = {
        C::PageRect(), C::Pane(), C::Name(), C::Type(), C::Flags(),
        Prop<HandleKindC>::Text<&HandleKindC::data>(TAG_DATA).Attr(),
    };
    return kTable;
  }
  TextHandle data = 0;
  int inits = 0;
};

// A kind that, in the middle of reading its record, copies the first
// object of the form (a copy in a memory block read back into a new
// object) and makes an object from a kept record, then reads the rest of
// its own record: the nested record operations must leave its record alone.
class CopyingKindC : public TableObjectC<CopyingKindC> {
 public:
  void Init(Word, const InputRecord& record) override { ReadProperties(record); }
  void CopyOthers(RecordCodec& codec) {
    if (!codec.Reading() || !copies) return;
    FormObjectC* first = g_kernel->Object(0);
    if (!first) return;
    auto* blob = new RecordBlob;
    if (blob->ReadFromBlock(WriteObjectToBlock(first), 1) == 1) {
      madeFromBlob = CreateObjectFromRecord(first->kind, first->page, blob, 1);
    } else {
      delete blob;
    }
    const Word other = CreateObject(first->kind, first->page);
    if (FormObjectC* made = g_kernel->Object(other))
      reread = LoadObjectFromBlock(made, static_cast<int>(other), WriteObjectToBlock(first), 1);
  }
  static std::span<const PropertyDesc<CopyingKindC>> PropertyTable() {
    using P = Prop<CopyingKindC>;
    using C = ObjectProps<CopyingKindC>;
    static constexpr PropertyDesc<CopyingKindC> kTable[] = {
        C::PageRect(), C::Pane(),
        P::U4<&CopyingKindC::copies>(TAG_COPIES, 0),
        P::Hook<&CopyingKindC::CopyOthers>(),
        C::Name(), C::Type(), C::Flags(),
        P::String<&CopyingKindC::late>(TAG_LATE, "absent"),
    };
    return kTable;
  }
  std::uint32_t copies = 0;
  char late[32] = {};
  int madeFromBlob = -1;
  int reread = 0;
};

// A kind whose Serialize saves a form while it is being written.
class SavingKindC : public FormObjectC {
 public:
  Word Serialize(RecordCodec& codec) override {
    if (codec.Writing()) innerSave = SaveWorkpage("inner.quo");
    return 1;
  }
  int innerSave = -1;
};

class ObjectCodec : public WorkpageTest {
 protected:
  ObjectCodec() {
    RegisterObjectKind(TEXT, [] { return static_cast<FormObjectC*>(new HandleKindC); });
    RegisterObjectKind(LINE, [] { return static_cast<FormObjectC*>(new CopyingKindC); });
    RegisterObjectKind(RECTANGLE, [] { return static_cast<FormObjectC*>(new SavingKindC); });
  }
  ~ObjectCodec() override {
    ClearObjects();
    for (int kind : {TEXT, LINE, RECTANGLE}) RegisterObjectKind(kind, nullptr);
  }
};

RecordBlob* HandleRecord(const char* name, const char* data, RecordRect rect) {
  auto* blob = new RecordBlob(TEXT);
  blob->SetString(TAG_OBJECT_NAME, name);
  blob->SetRect(TAG_OBJECT_RECT, rect.left, rect.top, rect.right, rect.bottom);
  blob->SetU4(TAG_OBJECT_FLAGS, 0x41);
  // The text with its terminator, as a PROP_BLOB text property stores it.
  const auto size = static_cast<std::uint32_t>(std::strlen(data) + 1);
  const MemBlock block = MemBlockAlloc(size, 0, 0);
  std::memcpy(MemBlockLock(block, 0), data, size);
  MemBlockUnlock(block, 0);
  blob->SetBlock(TAG_DATA, block, 1);
  return blob;
}

std::string TextOf(TextHandle h) {
  const char* p = static_cast<const char*>(GmLock(h, HandleKind::Text));
  std::string text = p ? p : "";
  GmUnlock(h, HandleKind::Text);
  return text;
}

// Init may run again on a live object (LoadObjectFromBlock): it must leave
// the object as a fresh one from the same record, with nothing of the old
// state left behind and nothing leaked.
TEST_F(ObjectCodec, InitOnALiveObjectLeavesItAsAFreshOneFromTheSameRecord) {
  const int id = CreateObjectFromRecord(TEXT, 1, HandleRecord("Original", "alt", {1, 2, 3, 4}), 1);
  auto& live = dynamic_cast<HandleKindC&>(*kernel().Object(id));
  const MemBlock copy = WriteObjectToBlock(&live);
  ASSERT_NE(copy, 0u);

  // The object lives on: a new text, a moved rectangle, another name.
  const TextHandle old = live.data;
  std::strcpy(live.name, "Umbenannt");
  live.pageRect = {50, 60, 70, 80};
  live.viewRect = {};
  const std::uint64_t liveHandles = GmLiveCount();

  ASSERT_EQ(LoadObjectFromBlock(&live, id, copy, 0), 1);
  EXPECT_EQ(live.inits, 2);
  EXPECT_FALSE(GmIsValid(old, HandleKind::Text)) << "the text of the first Init is freed";
  EXPECT_EQ(GmLiveCount(), liveHandles) << "one text replaced by one: nothing leaked";
  EXPECT_EQ(TextOf(live.data), "alt");
  EXPECT_STREQ(live.name, "Original");
  EXPECT_EQ(live.page, 1) << "the object keeps its page";

  // The same as a fresh object made from the copy.
  auto* blob = new RecordBlob;
  ASSERT_EQ(blob->ReadFromBlock(copy, 1), 1);
  const int freshId = CreateObjectFromRecord(TEXT, 1, blob, 1);
  const auto& fresh = dynamic_cast<HandleKindC&>(*kernel().Object(freshId));
  EXPECT_STREQ(live.name, fresh.name);
  EXPECT_EQ(TextOf(live.data), TextOf(fresh.data));
  EXPECT_EQ(live.flags, fresh.flags);
  for (const auto& [a, b] : {std::pair{live.pageRect, fresh.pageRect}, std::pair{live.viewRect, fresh.viewRect}}) {
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(a.right, b.right);
    EXPECT_EQ(a.bottom, b.bottom);
  }
  EXPECT_EQ(live.viewRect.right, 6) << "the view rectangle derived anew";
}

TEST_F(ObjectCodec, AgainAndAgainInitOnTheDefaultKindKeepsOneRecordAndLeaksNoBlock) {
  const Word id = AddRawObject(21, 2, "Roh", {1, 2, 3, 4});
  FormObjectC& raw = *kernel().Object(id);
  const MemBlock copy = WriteObjectToBlock(&raw);
  const std::uint32_t allocated = MemBlockAllocCount() - MemBlockFreeCount();
  for (int round = 0; round < 3; ++round) ASSERT_EQ(LoadObjectFromBlock(&raw, static_cast<int>(id), copy, 0), 1);
  EXPECT_EQ(MemBlockAllocCount() - MemBlockFreeCount(), allocated) << "each Init frees the kept record it replaces";
  EXPECT_EQ(dynamic_cast<const AnyObjectC&>(raw).Record().header.kind, 21u);
  MemBlockFree(copy);
}

// Under a process-wide current record, the copy's own record operations
// (the staged record of CreateObjectFromRecord, the copy read back) ended
// the record the loading object was still reading: its later properties
// took their defaults. With a codec per call they cannot.
TEST_F(ObjectCodec, AKindThatCopiesOtherObjectsWhileItLoadsReadsItsWholeRecord) {
  RecordBlob first(TEXT);
  first.SetString(TAG_OBJECT_NAME, "Vorlage");
  RecordBlob copier(LINE);
  copier.SetU4(TAG_OBJECT_PANE, 0);
  copier.SetU4(TAG_COPIES, 1);
  copier.SetString(TAG_OBJECT_NAME, "Kopierer");
  copier.SetU4(TAG_OBJECT_FLAGS, 0x40);
  copier.SetString(TAG_LATE, "gelesen");
  std::string form;
  for (RecordBlob* blob : {&first, &copier}) {
    std::string bytes(blob->TotalSize(), '\0');
    blob->EncodeTo(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
    form += bytes;
  }
  ASSERT_EQ(LoadBytes("kopien.quo", form), 1);

  CopyingKindC* loaded = nullptr;
  for (FormObjectC* object : Objects())
    if (auto* c = dynamic_cast<CopyingKindC*>(object)) loaded = c;
  ASSERT_NE(loaded, nullptr);
  EXPECT_STREQ(loaded->name, "Kopierer");
  EXPECT_EQ(loaded->flags, 0x40u);
  EXPECT_STREQ(loaded->late, "gelesen");
  ASSERT_GE(loaded->madeFromBlob, 0);
  EXPECT_STREQ(kernel().Object(loaded->madeFromBlob)->name, "Vorlage");
  EXPECT_EQ(loaded->reread, 1);
  EXPECT_EQ(Objects().size(), 4u) << "the template, its two copies and the copier";
}

// The output file and the writers' record buffer are still shared: a
// Serialize that saves a form while it is written stops a debug build and
// is refused in a release build, where the outer save fails cleanly.
TEST_F(ObjectCodec, ASaveStartedFromInsideASerializeIsRefused) {
  const Word id = CreateObject(RECTANGLE, 0);
  ASSERT_GE(id, 0);
  EXPECT_DEBUG_DEATH(SaveWorkpage("outer.quo"), "record operation");
#ifdef NDEBUG
  const auto& saving = dynamic_cast<const SavingKindC&>(*kernel().Object(id));
  EXPECT_EQ(saving.innerSave, 0) << "the inner save is refused";
  EXPECT_FALSE(folder().Exists("inner.quo"));
#endif
}

}  // namespace
