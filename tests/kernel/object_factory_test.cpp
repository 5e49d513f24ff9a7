// The object factory and the default kind.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "records/record_blob.h"
#include "records/record_io.h"
#include "records/scrambler.h"
#include "foundation/memblock.h"
#include "kernel/default_object.h"
#include "kernel/object_factory.h"
#include "tests/kernel/kernel_test_helpers.h"

namespace {

// Tests how the factory fills the object table and what becomes of records whose kind has no
// registered maker. Tests that need a kind register a maker for it, and CreateObject then picks
// the slot, makes the object and sets its base fields. Without a maker the default kind steps in:
// it keeps the record as read, answers data commands from it and writes it back. The helpers below
// build such a record, create an object from it and read its data again, so most of these tests
// are round trips compared byte by byte.
class ObjectFactoryTest : public KernelBusFixture {
 protected:
  // Registrations do not belong to the kernel and survive a restart, so they are withdrawn here to
  // keep later tests from finding a maker for these kinds.
  ~ObjectFactoryTest() override {
    RegisterObjectKind(TEXT, nullptr);
    RegisterObjectKind(LINE, nullptr);
  }
};

// A kind whose Init reads its page from "the record": page 7.
class PagedObject : public RecordingObject {
 public:
  // Keeps the id it is called with, so a test can see that the slot is already chosen when Init
  // runs.
  void Init(Word id, const InputRecord&) override {
    initId = id;
    page = 7;
  }
  // Starts at -1 because 0 would look like a valid id if Init were never called.
  Word initId = -1;
};

TEST_F(ObjectFactoryTest, TheNextObjectTakesTheFirstFreeSlot) {
  RegisterObjectKind(TEXT, [] { return static_cast<FormObjectC*>(new RecordingObject); });
  for (int i = 0; i < 4; ++i) ASSERT_EQ(CreateObject(TEXT, 0), i);
  delete kernel().objects[2];
  kernel().objects[2] = nullptr;
  // Filling the gap at 2 leaves highestId at 3; only the next object, which goes behind the last
  // one, raises it to 4.
  EXPECT_EQ(CreateObject(TEXT, 0), 2);
  EXPECT_EQ(kernel().highestId, 3);
  EXPECT_EQ(CreateObject(TEXT, 0), 4);
  EXPECT_EQ(kernel().highestId, 4);
}

TEST_F(ObjectFactoryTest, TheFactorySetsTheBaseFieldsAndTheCallersPageWins) {
  kernel().viewWnd = &view();
  RegisterObjectKind(LINE, [] { return static_cast<FormObjectC*>(new PagedObject); });
  // Init sets page 7, so the 3 can only win if the factory assigns the caller's page afterwards. A
  // page of -1 means that the caller has no wish, and the 7 remains.
  const Word id = CreateObject(LINE, 3);
  auto* object = static_cast<PagedObject*>(kernel().Object(id));
  EXPECT_EQ(object->initId, id);
  EXPECT_EQ(object->kind, LINE);
  EXPECT_EQ(object->page, 3);
  EXPECT_EQ(object->viewWnd, &view());
  const Word kept = CreateObject(LINE, -1);
  EXPECT_EQ(kernel().Object(kept)->page, 7);  // the page Init set
}

TEST_F(ObjectFactoryTest, AFullTableShowsMaximaleObjektanzahlErreicht) {
  RestartKernel("MAXOBJECTS=10000\r\n");
  RegisterObjectKind(TEXT, [] { return static_cast<FormObjectC*>(new RecordingObject); });
  // Form objects take the ids 0 .. M-1001.
  for (Word id = 0; id <= 10000 - 1001; ++id) ASSERT_EQ(CreateObject(TEXT, 0), id);
  EXPECT_TRUE(PanicTexts().empty());
  // Ids 0 to 8999 are taken. The next one would be 9000, that is M - 1000, which is outside the
  // range for form objects, so the factory gives up although that slot is empty.
  EXPECT_EQ(CreateObject(TEXT, 0), -1);
  EXPECT_EQ(PanicTexts(), std::vector<std::string>{"Maximale Objektanzahl erreicht"});
  EXPECT_EQ(kernel().Object(10000 - 1000), nullptr);
}

TEST_F(ObjectFactoryTest, RunningOutOfMemoryShowsTheSecondPanicAndLeavesTheSlotEmpty) {
  // A maker can fail in two ways, by returning null or by throwing bad_alloc. Both must end in the
  // same message and the answer -1, with no slot taken.
  RegisterObjectKind(TEXT, [] { return static_cast<FormObjectC*>(nullptr); });
  RegisterObjectKind(LINE, []() -> FormObjectC* { throw std::bad_alloc(); });
  EXPECT_EQ(CreateObject(TEXT, 0), -1);
  EXPECT_EQ(CreateObject(LINE, 0), -1);
  EXPECT_EQ(PanicTexts(),
            (std::vector<std::string>{"Objekt konte nicht angelegt werden. Speicher voll !",
                                      "Objekt konte nicht angelegt werden. Speicher voll !"}));
  EXPECT_EQ(kernel().Object(0), nullptr);
  EXPECT_EQ(kernel().highestId, 0);
}

// A plain record of `kind` with a name (tag 3), a page (tag 2) and a data
// block (tag 6), built with the record layer.
std::vector<std::uint8_t> BuildRecord(std::uint32_t kind, const char* data) {
  RecordBlob blob(kind);
  blob.SetString(3, "Unbekannt");
  blob.SetU4(2, 4);
  // The length leaves out the terminator, so "abc" becomes a block of 3 bytes.
  MemBlock block = MemBlockAlloc(static_cast<std::uint32_t>(std::strlen(data)), 0, 0);
  std::memcpy(MemBlockLock(block, 0), data, std::strlen(data));
  MemBlockUnlock(block, 0);
  blob.SetBlock(6, block, 1);
  std::vector<std::uint8_t> bytes(blob.TotalSize());
  blob.EncodeTo(bytes.data(), bytes.size());
  return bytes;
}

// The object made from the record in `bytes`.
Word CreateWhileReading(const std::vector<std::uint8_t>& bytes, int kind, int page) {
  const InputRecord record(bytes.data(), bytes.size());
  EXPECT_TRUE(record.HasRecord());
  return CreateObject(kind, page, record);
}

// Serialize of an object writing its kept record to a stream.
Word WriteTo(FormObjectC* object, std::FILE* file) {
  RecordCodec codec = RecordCodec::WriteToStream(file);
  return object->Serialize(codec);
}

// Reads an object's data through CM_GETDATA, where the answer 0 means that it has none. The text
// is built from the block's size, as the bytes carry no terminator, and is copied out before the
// unlock.
std::string DataOf(Word id) {
  const Word answer = SendCommand(0, id, CM_GETDATA, 0, 0, 0);
  if (answer == 0) return "<none>";
  MemBlock block = static_cast<MemBlock>(answer);
  std::uint32_t size = 0;
  const char* data = static_cast<const char*>(MemBlockLock(block, 0, &size));
  std::string text(data, size);
  MemBlockUnlock(block, 1);
  return text;
}

TEST_F(ObjectFactoryTest, AnUnknownKindKeepsItsRecordAndAnswersLikeTheDefaultKind) {
  const auto bytes = BuildRecord(21, "abc");
  const Word id = CreateWhileReading(bytes, 21, -1);
  // The cast relies on kind 21 having no registered maker, which makes the factory fall back to
  // AnyObjectC.
  auto* object = static_cast<AnyObjectC*>(kernel().Object(id));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->kind, 21);
  EXPECT_EQ(object->flags, OBJF_RAW);
  EXPECT_STREQ(object->name, "");  // never found by name
  // The record holds page 4 under tag 2 and the caller passed -1, yet the page is 0: the default
  // kind does not take its page from the record.
  EXPECT_EQ(object->page, 0);
  EXPECT_EQ(object->Record().header.kind, 21u);
  // The three properties are the name, the page and the data block that BuildRecord stored.
  EXPECT_EQ(object->Record().header.count, 3u);

  EXPECT_EQ(DataOf(id), "abc");
  EXPECT_EQ(SendCommand(0, id, CM_GETKIND, 0, 0, 0), 21);
  EXPECT_EQ(SendCommand(0, id, CM_CANFOCUS, 0, 0, 0), 0);
  EXPECT_EQ(SendCommand(0, id, CM_SETFLAGS, 0x1010, 0, 0), 0);
  EXPECT_EQ(SendCommand(0, id, CM_GETFLAGS, 0, 0, 0), 0x1010);
  EXPECT_EQ(SendCommand(0, id, CM_PAINT, 1, 0, 0), RC_DONE);

  const Word other = CreateWhileReading(BuildRecord(99, "x"), 99, 5);
  EXPECT_EQ(SendCommand(0, other, CM_GETKIND, 0, 0, 0), 99);
  EXPECT_EQ(kernel().Object(other)->page, 5);  // the page passed in
}

TEST_F(ObjectFactoryTest, SetDataReplacesTheDataPropertyWithAMemoryBlock) {
  const Word id = CreateWhileReading(BuildRecord(21, "abc"), 21, 0);
  // The new data is one byte longer than the old, so a size left over from "abc" would show up in
  // DataOf.
  MemBlock block = MemBlockAlloc(4, 0, 0);
  std::memcpy(MemBlockLock(block, 0), "wxyz", 4);
  MemBlockUnlock(block, 0);
  EXPECT_EQ(SendCommand(0, id, CM_SETDATA, block, 0, 0), 1);
  EXPECT_FALSE(GmIsValid(block, HandleKind::MemBlock));  // taken over and freed
  EXPECT_EQ(DataOf(id), "wxyz");
}

TEST_F(ObjectFactoryTest, SetDataWithSomethingThatIsNoMemoryBlockAnswers0AndKeepsTheRecord) {
  const Word id = CreateWhileReading(BuildRecord(21, "abc"), 21, 0);
  GlobalHandle text = GmAlloc(HandleKind::Text, 4);
  MemBlock freed = MemBlockAlloc(2, 0, 0);
  MemBlockFree(freed);
  // Covers zero, a plain number, a live handle of another kind, a block already freed, a negative
  // value and one wider than 32 bits. The last has only zeros in its low 32 bits, so it must not
  // be taken for a handle by its lower half.
  const Word notBlocks[] = {0, 12345, static_cast<Word>(text), static_cast<Word>(freed), -7,
                            Word{1} << 40};
  for (Word p1 : notBlocks) {
    EXPECT_EQ(SendCommand(0, id, CM_SETDATA, p1, reinterpret_cast<Word>("t"), 0), 0) << p1;
  }
  EXPECT_EQ(DataOf(id), "abc");
  EXPECT_TRUE(GmIsValid(text, HandleKind::Text));  // not ours to free
  GmFree(text, HandleKind::Text);
}

TEST_F(ObjectFactoryTest, ADefaultKindMadeOutsideAReadKeepsAnEmptyRecordOfItsKind) {
  // A record read earlier must not leak into an object made afterwards.
  CreateWhileReading(BuildRecord(21, "abc"), 21, 0);
  // No record is passed, so the object gets a header with its own kind 23 and no properties, and
  // nothing of the kind 21 record made just before.
  const Word id = CreateObject(23, 1);
  auto* object = static_cast<AnyObjectC*>(kernel().Object(id));
  EXPECT_EQ(object->Record().header.kind, 23u);
  EXPECT_EQ(object->Record().header.count, 0u);
  EXPECT_EQ(object->Record().bodySize, 0u);
  EXPECT_EQ(DataOf(id), "<none>");
  EXPECT_EQ(object->page, 1);
}

// Everything written to a temporary stream.
std::vector<std::uint8_t> StreamBytes(std::FILE* file) {
  std::vector<std::uint8_t> bytes;
  // The stream was just written and stands at its end. C also requires a repositioning call
  // between writing and reading the same stream.
  std::rewind(file);
  // The variable c stays an int so that a byte of 255 is not mistaken for EOF.
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) bytes.push_back(static_cast<std::uint8_t>(c));
  return bytes;
}

TEST_F(ObjectFactoryTest, TheDefaultKindWritesItsRecordBackByteForByteWithFlags1AndAScrambledBody) {
  const auto bytes = BuildRecord(21, "abc");
  const Word id = CreateWhileReading(bytes, 21, 0);
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(WriteTo(kernel().Object(id), file), 1);
  const std::vector<std::uint8_t> written = StreamBytes(file);
  std::fclose(file);

  // The header as read, with flags 1; the body scrambled; nothing else.
  std::vector<std::uint8_t> expected = bytes;
  ObjectRecordHeader header = DecodeHeader(expected.data());
  header.flags = RECORD_FLAG_SCRAMBLED;
  EncodeHeader(header, expected.data());
  // The header is left out of the scrambling, since a reader needs its plain flags to know that
  // the body is scrambled.
  Scrambler().Scramble(expected.data() + RECORD_HEADER_SIZE, expected.size() - RECORD_HEADER_SIZE);
  EXPECT_EQ(written, expected);
  // Compares the bytes from 32 on with the plain input. Without this check a scrambler that
  // changed nothing would pass the comparison above.
  EXPECT_NE(std::vector<std::uint8_t>(written.begin() + 32, written.end()),
            std::vector<std::uint8_t>(bytes.begin() + 32, bytes.end()));

  // The kept body stays plain, so a second save gives the same bytes.
  std::FILE* again = std::tmpfile();
  ASSERT_NE(again, nullptr);
  WriteTo(kernel().Object(id), again);
  EXPECT_EQ(StreamBytes(again), expected);
  std::fclose(again);
}

TEST_F(ObjectFactoryTest, ADefaultKindWhoseRecordCannotBeWrittenAnswers0) {
  const Word id = CreateWhileReading(BuildRecord(21, "abc"), 21, 0);
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  // dup gives the second stream a descriptor of its own, so each fclose below closes a different
  // one.
  std::FILE* readOnly = fdopen(dup(fileno(file)), "rb");  // fwrite fails on it
  ASSERT_NE(readOnly, nullptr);
  EXPECT_EQ(WriteTo(kernel().Object(id), readOnly), 0);
  std::fclose(readOnly);
  std::fclose(file);
}

TEST_F(ObjectFactoryTest, ADefaultKindWrittenAsAnOrdinaryRecordKeepsItsPropertiesWhole) {
  // A copy in memory, or an object whose OBJF_RAW a script cleared, is
  // written through the ordinary record writer: the kept properties must be
  // its body, and nothing may go elsewhere.
  const auto bytes = BuildRecord(21, "abc");
  const Word id = CreateWhileReading(bytes, 21, 0);
  SendCommand(0, id, CM_SETFLAGS, 0, 0, 0);
  FormObjectC* object = kernel().Object(id);
  const SerializeFn serialize = [object](RecordCodec& codec) { object->Serialize(codec); };
  std::vector<std::uint8_t> record(bytes.size());
  // The buffer is exactly as large as the source record, so the matching length and bytes together
  // show that no property was lost or added.
  ASSERT_EQ(EncodeRecord(21, 0, serialize, record.data(), record.size()), bytes.size());
  EXPECT_EQ(record, bytes);

  // An object without properties is a record of its header alone.
  const Word empty = CreateObject(22, 0);
  FormObjectC* bare = kernel().Object(empty);
  // The buffer has room for the header only, which is enough because kind 22 was made without a
  // record and has no body to write.
  std::vector<std::uint8_t> small(RECORD_HEADER_SIZE);
  EXPECT_EQ(EncodeRecord(22, 0, [bare](RecordCodec& codec) { bare->Serialize(codec); }, small.data(),
                         small.size()),
            RECORD_HEADER_SIZE);
}

}  // namespace
