// Workpage files written and read back: byte identity, record order, the
// form-wide records, scrambling and adding a file to a form.
#include <cstring>

#include "foundation/byte_order.h"
#include "records/record_io.h"
#include "records/scrambler.h"
#include "files/workpage.h"
#include "kernel/default_object.h"
#include "tests/files/workpage_fixture.h"
#include "tests/support/memblock_bytes.h"

namespace {

class WorkpageRoundTrip : public WorkpageTest {};

std::vector<std::string> Names(const std::vector<SavedRecord>& records) {
  std::vector<std::string> names;
  for (const SavedRecord& r : records) {
    // Form-wide records have no object name, so their kind stands in for it, such as "2000".
    if (r.kind >= RECORD_ID_FORMWIDE) {
      names.push_back(std::to_string(r.kind));
      continue;
    }
    RecordBlob blob;
    // This is enough for a plain record. For a scrambled one the blob is filled a second time
    // below, before its name is used.
    blob.AssignRecord(reinterpret_cast<const std::uint8_t*>(r.bytes.data()), r.bytes.size());
    if (r.flags & RECORD_FLAG_SCRAMBLED) {
      // A file record with flag bit 0 is read back through a block copy,
      // which unscrambles it.
      const MemBlock block = MemBlockAlloc(static_cast<std::uint32_t>(r.bytes.size()), 0, 0);
      std::memcpy(MemBlockLock(block, 0), r.bytes.data(), r.bytes.size());
      MemBlockUnlock(block, 0);
      blob.ReadFromBlock(block, 1);
    }
    names.push_back(blob.name);
  }
  return names;
}

TEST_F(WorkpageRoundTrip, FormWithEveryFormWideRecordAndUnknownKindsIsWrittenBackByteIdentical) {
  FillFormWideRecords();
  // Without this the files would differ: reading a scrambled default-kind record turns scrambling
  // on, so the second save would scramble records that the first had left plain.
  kernel().formSetup.scramble = 1;
  AddField(0, "Name", {10, 20, 110, 40}, "Müller & Söhne");
  AddRawObject(21, 0, "Unbekannt21", {1, 2, 3, 4});
  AddField(1, "Ort", {10, 60, 110, 80}, "Köln");
  AddRawObject(99, 0, "Unbekannt99", {5, 6, 7, 8});
  const std::string first = SaveForm("form.quo");

  // The new kernel has none of the values set above, so what is checked below must come from the
  // file.
  FreshKernel();
  ASSERT_EQ(IcReviveWorkpage("form.quo", 0), 1);
  EXPECT_EQ(recordsLoaded, (std::vector<Word>{2000, 2001, 7000}));
  EXPECT_TRUE(PanicTexts().empty());
  EXPECT_STREQ(kernel().formSetup.title, "Antrag auf Förderung");
  EXPECT_EQ(kernel().formSetup.snap, 20u);
  EXPECT_EQ(kernel().formSetup.vguide4, 400u);
  EXPECT_STREQ(kernel().workflow.customfield[19], "frei 20");
  // The length is given because the text holds NUL bytes, at which a plain literal would end.
  EXPECT_EQ(BlockBytes(kernel().workflow.encryptioncert), std::string("\1\0\2\0\3", 5));
  EXPECT_EQ(kernel().fontList.count, 2);
  EXPECT_STREQ(kernel().fontList.Description(1), "'Times New Roman',10,20,30,-16,0,0,0,700,1,0,0");

  const std::vector<FormObjectC*> objects = Objects();
  // The file is ordered by page and then id, and loading gives out ids in file order. "Ort" was
  // added third but lies on page 1, so it moves behind kind 99 to index 3.
  ASSERT_EQ(objects.size(), 4u);
  EXPECT_STREQ(dynamic_cast<TestFieldC&>(*objects[0]).value, "Müller & Söhne");
  EXPECT_EQ(objects[1]->kind, 21);
  EXPECT_EQ(objects[1]->flags, OBJF_RAW);
  EXPECT_EQ(objects[2]->kind, 99);
  EXPECT_EQ(objects[3]->page, 1);

  EXPECT_TRUE(SaveForm("again.quo") == first);
}

TEST_F(WorkpageRoundTrip, FileHeaderIsOptional) {
  // Scrambling is on from the start because the kind 23 record would switch it on when read, and
  // the files compared below would then differ in their flags.
  kernel().formSetup.scramble = 1;
  AddField(0, "Feld", {1, 1, 50, 20}, "x");
  AddRawObject(23, 0, "Roh", {0, 0, 5, 5});
  const std::string plain = SaveForm("plain.quo");
  // The file header is filled with blanks except for the mark at its start and the version letter.
  std::string header(WORKPAGE_FILE_HEADER_SIZE, ' ');
  std::memcpy(header.data(), "QUOLL NRT", 9);
  header[WORKPAGE_VERSION_OFFSET] = 'C';

  for (const std::string& bytes : {plain, header + plain}) {
    FreshKernel();
    ASSERT_EQ(LoadBytes("in.quo", bytes), 1);
    ASSERT_EQ(Objects().size(), 2u);
    EXPECT_STREQ(Objects()[0]->name, "Feld");
    EXPECT_EQ(Objects()[1]->kind, 23);
    // The output equals the plain file in both rounds, so a file header that was read isn't
    // written back.
    EXPECT_TRUE(SaveForm("out.quo") == plain);
  }
}

TEST_F(WorkpageRoundTrip, FormWideRecordsPrecedeObjectsOrderedByPageThenId) {
  AddField(2, "p2-a", {}, "");
  AddField(0, "p0-a", {}, "");
  AddField(1, "p1-a", {}, "");
  AddField(0, "p0-b", {}, "");
  // Objects on a page after WORKPAGE_LAST_PAGE are left out of the file without failing the save.
  // Six fields are added, but only five names appear after the three form-wide records.
  AddField(WORKPAGE_LAST_PAGE + 1, "beyond", {}, "");
  AddField(WORKPAGE_LAST_PAGE, "last", {}, "");
  const std::vector<SavedRecord> records = Records(SaveForm("order.quo"));
  // p0-a has id 1 and p0-b id 3, so they come first, in that order. p2-a has the lowest id but
  // follows p1-a because the page counts before the id.
  EXPECT_EQ(Names(records), (std::vector<std::string>{"2000", "2001", "7000", "p0-a", "p0-b", "p1-a",
                                                      "p2-a", "last"}));
}

TEST_F(WorkpageRoundTrip, UnscrambledFormTurnsScrambledOnceItHoldsDefaultKindRecords) {
  kernel().formSetup.scramble = 0;
  AddField(0, "Feld", {1, 2, 3, 4}, "Wert");
  AddRawObject(25, 0, "Roh", {1, 2, 3, 4});
  const std::vector<SavedRecord> plain = Records(SaveForm("a.quo"));
  // Three form-wide records, the field and the raw object, which comes last because it has the
  // higher id.
  ASSERT_EQ(plain.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(plain[i].flags, 0u) << i;
  EXPECT_EQ(plain[4].flags, RECORD_FLAG_SCRAMBLED);  // the default kind always

  FreshKernel();
  ASSERT_EQ(IcReviveWorkpage("a.quo", 0), 1);
  EXPECT_EQ(kernel().formSetup.scramble, 1u);  // taken from the scrambled record
  const std::string second = SaveForm("b.quo");
  // The setting taken over on reading now applies to the form-wide records and the field too, not
  // only to the default kind.
  for (const SavedRecord& r : Records(second)) EXPECT_EQ(r.flags, RECORD_FLAG_SCRAMBLED) << r.kind;

  FreshKernel();
  ASSERT_EQ(IcReviveWorkpage("b.quo", 0), 1);
  ASSERT_EQ(Objects().size(), 2u);
  EXPECT_STREQ(dynamic_cast<TestFieldC&>(*Objects()[0]).value, "Wert");
  // The change happens once: a form that was read fully scrambled is written back byte for byte.
  EXPECT_TRUE(SaveForm("c.quo") == second);
}

TEST_F(WorkpageRoundTrip, FontListRecordOfASavedNewFormHoldsTheDefaultList) {
  // The first line ends in blanks and an empty line follows it. The checks below expect the blanks
  // to be cut off and the empty line not to count as a font.
  ASSERT_TRUE(folder().WriteFile("Quoll.fo", "'Arial',0,0,0,20,0,0,0,400,0,0,0  \r\n\r\n"
                                             "'Courier New',255,0,0,-12,0,0,0,700,0,1,0\r\n"));
  kernel().fontList.LoadFile("Quoll.fo");
  const std::vector<SavedRecord> records = Records(SaveForm("neu.quo"));
  ASSERT_GE(records.size(), 2u);
  // The font list is the second form-wide record, after the form setup.
  const SavedRecord& fonts = records[1];
  EXPECT_EQ(fonts.kind, RECORD_ID_FONTCLASS);
  // One property holds the number of fonts and each font adds one more, so two fonts give three.
  // The font with index i has tag i + 2.
  EXPECT_EQ(fonts.count, 3u);
  const InputRecord input(reinterpret_cast<const std::uint8_t*>(fonts.bytes.data()), fonts.bytes.size());
  ASSERT_TRUE(input.HasRecord());
  PropertyView count, first, second;
  ASSERT_TRUE(input.FindPropertyView(1, &count));
  EXPECT_EQ(count.type, PROP_S4);
  EXPECT_EQ(LoadRecordS32(count.value), 2);
  ASSERT_TRUE(input.FindPropertyView(2, &first));
  ASSERT_TRUE(input.FindPropertyView(3, &second));
  // The text is built from dataSize and must equal the literal, so the stored size doesn't include
  // a closing NUL.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.data), first.dataSize),
            "'Arial',0,0,0,20,0,0,0,400,0,0,0");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(second.data), second.dataSize),
            "'Courier New',255,0,0,-12,0,0,0,700,0,1,0");
  // The property bytes: tag 1, type S4, the count; then each description.
  const std::string body = fonts.bytes.substr(RECORD_HEADER_SIZE);
  // The tag takes two bytes and the count four, both with the low byte first: 01 00 is the tag, 03
  // the type and 02 00 00 00 the count.
  EXPECT_EQ(body.substr(0, 7), std::string("\1\0\3\2\0\0\0", 7));
}

TEST_F(WorkpageRoundTrip, AddingAFileSkipsFormWideRecordsAndUsesTheCurrentPage) {
  std::snprintf(kernel().formSetup.title, sizeof kernel().formSetup.title, "%s", "Fremd");
  AddField(0, "a", {}, "");
  AddField(3, "b", {}, "");
  AddRawObject(22, 0, "c", {});
  SaveForm("add.quo");

  FreshKernel();
  std::snprintf(kernel().formSetup.title, sizeof kernel().formSetup.title, "%s", "Eigenes");
  AddField(0, "schon da", {}, "");
  // The current page must be set before loading, since it replaces the pages stored in the file.
  kernel().currentPage = 2;
  ASSERT_EQ(IcReviveWorkpage("add.quo", 1), 1);
  EXPECT_TRUE(recordsLoaded.empty());
  EXPECT_STREQ(kernel().formSetup.title, "Eigenes");
  const std::vector<FormObjectC*> objects = Objects();
  // One object was there and three are added. The old one has the lowest id and stays on page 0,
  // while those stored with pages 0, 0 and 3 all land on page 2.
  ASSERT_EQ(objects.size(), 4u);
  EXPECT_EQ(objects[0]->page, 0);
  for (std::size_t i = 1; i < objects.size(); ++i) EXPECT_EQ(objects[i]->page, 2) << i;
}

TEST_F(WorkpageRoundTrip, CommandHandlerAnsweringZeroStopsTheReading) {
  AddField(0, "a", {}, "");
  SaveForm("stop.quo");
  FreshKernel();
  // The handler refers to this member, so it takes effect although the handler is already
  // installed.
  recordLoadedAnswer = 0;
  EXPECT_EQ(IcReviveWorkpage("stop.quo", 0), 0);
  // Reading ends at the first record, before any object. The load fails without a message, unlike
  // that of a corrupt file.
  EXPECT_EQ(recordsLoaded, (std::vector<Word>{2000}));
  EXPECT_TRUE(Objects().empty());
  EXPECT_TRUE(PanicTexts().empty());
}

TEST_F(WorkpageRoundTrip, RecordsOfKindsNotYetBuiltAreWrittenBackUnchanged) {
  const std::string record = PlainRecord(21, "Alt", 0, {1, 2, 3, 4});
  ASSERT_EQ(LoadBytes("raw.quo", record), 1);
  ASSERT_EQ(Objects().size(), 1u);
  const std::vector<SavedRecord> saved = Records(SaveForm("raw2.quo"));
  // The file read held a single record. Saving puts the three form-wide records in front, so it
  // comes back at index 3.
  ASSERT_EQ(saved.size(), 4u);
  const SavedRecord& back = saved[3];
  EXPECT_EQ(back.kind, 21u);
  EXPECT_EQ(back.flags, RECORD_FLAG_SCRAMBLED);
  // Same header but the flags, same body once unscrambled.
  std::string body = back.bytes.substr(RECORD_HEADER_SIZE);
  Scrambler().Unscramble(reinterpret_cast<std::uint8_t*>(body.data()), body.size());
  EXPECT_EQ(body, record.substr(RECORD_HEADER_SIZE));
  // Only the first 24 of the 32 header bytes are compared, which leaves out the flags: the record
  // was read plain and is written scrambled.
  EXPECT_EQ(back.bytes.substr(0, 24), record.substr(0, 24));
}

}  // namespace

namespace {

class WorkpageTrace : public WorkpageTest {};

// The messages of the trace lines in ctlog.asc, in order.
std::vector<std::string> TraceMessages(const std::string& log) {
  std::vector<std::string> messages;
  const std::string start = "Msg:'";
  for (std::size_t at = log.find(start); at != std::string::npos; at = log.find(start, at + 1)) {
    const std::size_t from = at + start.size();
    // A message ends at the next quote. If there is none, find gives npos, the length becomes huge
    // and substr takes the rest of the log.
    messages.push_back(log.substr(from, log.find('\'', from) - from));
  }
  return messages;
}

TEST_F(WorkpageTrace, ReaderWritesItsTracePointsWhileTraceIsOn) {
  ASSERT_TRUE(folder().WriteFile("one.quo", PlainRecord(21, "x", 0, {})));
  // This restart installs no command handler. The file can do without one because it holds only an
  // object record and nothing form-wide.
  RestartKernel("TRACE=1\r\n");
  ASSERT_EQ(IcReviveWorkpage("one.quo", 0), 1);
  const std::vector<std::string> expected = {
      "IcReviveWorkpage 1",  "IcReviveWorkpage 2",   "IcReviveWorkpage 3",  "IcReviveWorkpage 4",
      "IcReviveWorkpage 6",  "IcReviveWorkpage 7",   "IcReviveWorkpage 8",  "IcReviveWorkpage 9",
      "IcReviveWorkpage 10", "IcReviveWorkpage 10a", "IcReviveWorkpage Header ID = 21",
      "IcReviveWorkpage 11", "IcReviveWorkpage 12",  "IcReviveWorkpage 13", "IcReviveWorkpage 14"};
  EXPECT_EQ(TraceMessages(folder().ReadFile("ctlog.asc")), expected);
  EXPECT_NE(folder().ReadFile("ctlog.asc").find("FILE:'INCARNAT'"), std::string::npos);

  RestartKernel("TRACE=0\r\n");
  // The log of the first half is deleted after the restart and before the load, so a log found
  // below could only come from a load with trace off.
  std::remove("ctlog.asc");
  ASSERT_EQ(IcReviveWorkpage("one.quo", 0), 1);
  EXPECT_FALSE(folder().Exists("ctlog.asc"));
}

}  // namespace
