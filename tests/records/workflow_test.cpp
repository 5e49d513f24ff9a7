// The workflow record: every field round-trips in the stored order, the
// certificate block is replaced or freed, and a new form keeps mustsign.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "records/record_io.h"
#include "records/workflow.h"
#include "foundation/memblock.h"
#include "tests/records/form_record_support.h"
#include "tests/records/records_fixture.h"
#include "tests/support/memblock_bytes.h"

using namespace records_fixture;

namespace {

// Uses the same record id that the hand-built records below pass to RecordBuilder, so written and
// hand-built records reach Read in the same form.
std::vector<std::uint8_t> Write(WORKFLOW& workflow) { return WriteFormRecord(RECORD_ID_WORKFLOW, workflow); }

// Gives the fields values other than zero and the empty string, so a field that gets lost in a
// round trip, or outlives a reset, shows up. The texts differ from one another, which exposes two
// swapped text fields; flags that are all 1 cannot show a swap. The certificate handle is assigned
// without freeing an earlier one, so w must not hold a block yet: the tests pass a newly declared
// form.
void Fill(WORKFLOW& w) {
  w.useemail = 1, w.flag6 = 6, w.usetransponder = 1, w.followupask = 1;
  w.usesignature = 1, w.mustsign = 1, w.useencryption = 1;
  std::strcpy(w.emailaddr, "antrag@example.org");
  std::strcpy(w.emailrcvr, "Antragsstelle");
  std::strcpy(w.emailhead, "Antrag über Förderung");
  std::strcpy(w.emailtext, "Zeile 1\r\nZeile 2");
  std::strcpy(w.treeplace, "Anträge/Förderung");
  std::strcpy(w.ptransponder, "primary.example.org:4711");
  std::strcpy(w.stransponder, "secondary.example.org");
  std::strcpy(w.followupurl, "https://example.org/danke");
  std::strcpy(w.process, "FOERDERUNG");
  std::strcpy(w.text201, "Signaturzeile");
  std::strcpy(w.text202, "t202");
  std::strcpy(w.signatureproc, "Signtrust");
  std::strcpy(w.encryptionproc, "RSA");
  for (int i = 0; i < WORKFLOW_CUSTOM_FIELDS; ++i) std::snprintf(w.customfield[i], 256, "frei %d", i + 1);
  // The explicit length is needed because the third byte is zero; without it the string would end
  // after 0x30 0x82. Four escaped bytes and three letters make 7.
  w.encryptioncert = BlockOf(std::string("\x30\x82\x00\x01key", 7));
}

}  // namespace

class WorkflowTest : public RecordsTest {};

TEST_F(WorkflowTest, EveryFieldRoundTripsInTheStoredOrder) {
  WORKFLOW in;
  Fill(in);
  const std::vector<std::uint8_t> record = Write(in);
  ASSERT_FALSE(record.empty());
  // The stored order is not ascending: 6 follows 1, 300 comes before 100, and 402 before 401.
  // These 21 tags and the 20 custom field tags, 600 for customfield[0] up to 619 for
  // customfield[19], make 41 entries.
  std::vector<std::uint16_t> order = {1, 6, 2, 3, 4, 5, 300, 100, 101, 102, 105, 106, 200, 201, 202, 400, 402, 401, 500, 501, 503};
  for (std::uint16_t t = 600; t < 620; ++t) order.push_back(t);
  EXPECT_EQ(TagsOf(record), order);

  WORKFLOW out;
  ASSERT_TRUE(Read(out, record));
  EXPECT_EQ(out.useemail, 1u);
  EXPECT_EQ(out.flag6, 6u);
  EXPECT_EQ(out.usetransponder, 1u);
  EXPECT_EQ(out.followupask, 1u);
  EXPECT_EQ(out.usesignature, 1u);
  EXPECT_EQ(out.mustsign, 1u);
  EXPECT_EQ(out.useencryption, 1u);
  // Of the custom fields the first and the last are compared, which would show a loop that starts
  // or ends one off.
  for (auto [a, b] : std::vector<std::pair<const char*, const char*>>{
           {out.emailaddr, in.emailaddr}, {out.emailrcvr, in.emailrcvr}, {out.emailhead, in.emailhead},
           {out.emailtext, in.emailtext}, {out.treeplace, in.treeplace}, {out.ptransponder, in.ptransponder},
           {out.stransponder, in.stransponder}, {out.followupurl, in.followupurl}, {out.process, in.process},
           {out.text201, in.text201}, {out.text202, in.text202}, {out.signatureproc, in.signatureproc},
           {out.encryptionproc, in.encryptionproc}, {out.customfield[0], in.customfield[0]},
           {out.customfield[19], in.customfield[19]}}) {
    EXPECT_STREQ(a, b);
  }
  EXPECT_EQ(BlockBytes(out.encryptioncert), std::string("\x30\x82\x00\x01key", 7));
}

TEST_F(WorkflowTest, ARecordWithoutACertificateFreesTheOneOfThePreviousForm) {
  WORKFLOW workflow;
  Fill(workflow);
  // Read sets the member to 0, so the handle is kept here to ask for the block's size afterwards.
  const MemBlock old = workflow.encryptioncert;
  // The record holds the single number with tag 1, so Read itself has to reset the other fields
  // that Fill has set.
  ASSERT_TRUE(Read(workflow, RecordBuilder(RECORD_ID_WORKFLOW).U4(1, 1).Bytes()));
  EXPECT_EQ(workflow.encryptioncert, 0u);
  EXPECT_EQ(MemBlockSize(old), 0u) << "freed";
  EXPECT_EQ(workflow.useemail, 1u);
  EXPECT_STREQ(workflow.emailaddr, "") << "missing texts read empty";
  EXPECT_EQ(workflow.mustsign, 0u) << "missing numbers read 0";
}

// Fill sets both usesignature and mustsign to 1; after the reset the first must be 0 and the
// second still 1. The certificate block has to be freed here too, not just forgotten.
TEST_F(WorkflowTest, ANewFormKeepsMustsignAndNothingElse) {
  WORKFLOW workflow;
  Fill(workflow);
  const MemBlock old = workflow.encryptioncert;
  workflow.SetDefaults();
  EXPECT_EQ(workflow.mustsign, 1u);
  EXPECT_EQ(workflow.usesignature, 0u);
  EXPECT_EQ(workflow.flag6, 0u);
  EXPECT_STREQ(workflow.process, "");
  EXPECT_STREQ(workflow.customfield[7], "");
  EXPECT_EQ(workflow.encryptioncert, 0u);
  EXPECT_EQ(MemBlockSize(old), 0u);
}

// The cut leaves room for the terminating zero: 300 bytes for the 256-byte customfield[19] become
// 255, 1000 for emailaddr become 63 and 5000 for emailtext become 1023.
TEST_F(WorkflowTest, StoredTextsLongerThanTheirFieldsAreCut) {
  WORKFLOW workflow;
  ASSERT_TRUE(Read(workflow, RecordBuilder(RECORD_ID_WORKFLOW)
                                 .S1(2, std::string(1000, 'a'))
                                 .S1(5, std::string(5000, 'b'))
                                 .S1(619, std::string(300, 'c'))
                                 .Bytes()));
  EXPECT_EQ(std::strlen(workflow.emailaddr), 63u);
  EXPECT_EQ(std::strlen(workflow.emailtext), 1023u);
  EXPECT_EQ(std::strlen(workflow.customfield[19]), 255u);
}

// Fill has set these too, yet they must not appear: flag6, followupask, mustsign, followupurl,
// text201, text202, the certificate and the custom fields.
TEST_F(WorkflowTest, TheExportLeavesOutTheFieldsWithoutAnXmlName) {
  WORKFLOW workflow;
  Fill(workflow);
  ChildRecorder sink;
  ASSERT_EQ(workflow.XmlExchange(0, sink), 1);
  std::vector<std::string> names;
  for (const auto& child : sink.children) names.push_back(child.first);
  const std::vector<std::string> expected = {"useemail",     "emailaddr",     "emailrcvr",     "emailhead",
                                             "emailtext",    "treeplace",     "usetransponder", "ptransponder",
                                             "stransponder", "process",       "useencryption", "usesignature",
                                             "signatureproc", "encryptionproc"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(sink.children[0].second, "1");
  EXPECT_EQ(sink.children[3].second, "Antrag über Förderung");
}
