// The message container, its encryption and the carrier: key order and
// values, the data walk over the form's objects, the two snapshots, the
// signature question and the refused procedures, the drop files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/file_helpers.h"
#include "tests/support/test_server/test_server.h"
#include "tests/transmit/message_builder_fixture.h"
#include "tests/transmit/rsa_test_keys.h"
#include "transmit/rsa.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Each test fills the workflow record and the kernel's recording objects, lets the builder freeze
// a container or carrier, and then melts the block or compares its bytes. Blocks move along a
// chain: BuildContainer returns one, EncryptContainer takes it over and returns the cipher block,
// and BuildCarrier takes the last one, so the tests free just the final result.
// SendEncryptionFacts links the last two steps; left as constructed, it stands for a plain
// carrier. The fixture makes its builder on first use and keeps it, so a test that restarts the
// kernel resets builder_ before it builds again.
constexpr char kInstance[] = "KWP-BR-RK2-B930-1807030927";

// "%08X %08X %08X %08X %08X" of OpenSSL's digest of the bytes.
std::string Sha1Text(const std::string& bytes) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  std::string text;
  for (int word = 0; word < 5; ++word) {
    char part[10];
    // The 20 digest bytes are read as five groups of four. The longest part is a space, eight hex
    // digits and the terminator, which fills the ten bytes exactly; the whole text has 5 * 8 + 4 =
    // 44 characters.
    std::snprintf(part, sizeof part, "%s%02X%02X%02X%02X", word ? " " : "", digest[4 * word],
                  digest[4 * word + 1], digest[4 * word + 2], digest[4 * word + 3]);
    text += part;
  }
  return text;
}

// The document double writes its text without a terminator, yet the form's bytes and the
// fingerprint are expected to include one. "FORM 1|SYS_SHA1=" has 16 characters, so 17 bytes are
// hashed. The zero is added as a counted string because appending the literal "\0" would add
// nothing.
std::string WithZero(const std::string& text) { return text + std::string(1, '\0'); }

using MessageContainerTest = MessageBuilderTest;

TEST_F(MessageContainerTest, PlainFormGivesTheContainerByteForByte) {
  // The array counts from 0 and the keys from 1: index 0 becomes FIELD1 and index 19 becomes
  // FIELD20.
  std::snprintf(Workflow().customfield[0], 256, "eins");
  std::snprintf(Workflow().customfield[19], 256, "zwanzig");
  AddObject(FIELD, "Name", "Erika");
  AddObject(BUTTON, "Senden", "nie");  // a kind without data
  AddObject(CHECKBOX, "Zustimmung", "1");
  AddObject(TEXT, "Titel", nullptr);  // answers no data: an empty text
  // Added last, so it has the highest id and its key comes after Titel in the data section.
  AddSysSha1Object();

  const std::string built = BuildContainerBytes();
  ASSERT_FALSE(built.empty());

  // The first snapshot is taken with "SYS_SHA1" emptied, the second one
  // carries the first one's fingerprint, and its bytes are the form.
  const std::string first = WithZero("FORM 1|SYS_SHA1=");
  const std::string form = WithZero("FORM 2|SYS_SHA1=" + Sha1Text(first));
  // Two texts only: the emptying before the first save and the fingerprint after it. The second
  // snapshot's own fingerprint is not written back into the form.
  EXPECT_THAT(sysSha1Texts_, ElementsAre("", Sha1Text(first)));
  EXPECT_EQ(document_.ends, 1);
  // Both saves go to one file, named after the start stamp in the program folder. The builder has
  // to read the first snapshot before the second replaces it, and remove the file at the end.
  EXPECT_THAT(document_.paths, ElementsAre(folder().PathOf("6602c3a5.quoll"), folder().PathOf("6602c3a5.quoll")));
  EXPECT_FALSE(std::filesystem::exists(folder().PathOf("6602c3a5.quoll")));
  EXPECT_TRUE(Shown().empty());

  // The expected container gets the same creator and type and is made under the fixture's fixed
  // clock. Its keys are set in the order required of the builder, because the frozen bytes are
  // compared as a whole.
  ContainerC expected(kInstance, "CONTAINER");
  for (int i = 1; i <= 20; ++i) {
    const std::string key = "HBZTEU.KTWFI.CUSTOM.FIELD" + std::to_string(i);
    // The 18 fields without text are still written, as empty strings, so a container has all
    // twenty keys.
    expected.SetString(key.c_str(), i == 1 ? "eins" : i == 20 ? "zwanzig" : "");
  }
  expected.SetString("HBZTEU.DATA.Name", "Erika");
  expected.SetString("HBZTEU.DATA.Zustimmung", "1");
  expected.SetString("HBZTEU.DATA.Titel", "");
  // Empty although the form ends up with a fingerprint: the data walk has to read this field
  // before the first snapshot's fingerprint is set into it. A later walk would put the 44
  // characters here.
  expected.SetString("HBZTEU.DATA.SYS_SHA1", "");
  expected.SetString("HBZTEU.UI.QUOLL.FORMSIGMA", "1");
  const MemBlock formBlock = BlockOf(form);
  expected.SetBlock("HBZTEU.UI.QUOLL.FORM1", formBlock, CONTAINER_KIND_FILE);
  MemBlockFree(formBlock);
  const MemBlock frozen = expected.Freeze();
  EXPECT_EQ(built, BlockBytes(frozen));
  MemBlockFree(frozen);

  const MemBlock block = BlockOf(built);
  MeltedContainer melted(block);
  MemBlockFree(block);
  // The clock stands at 14 March 2026, 09:26:53; the stamp is day, month, year, then hour and
  // minute, without the seconds.
  EXPECT_EQ(melted.Text("HBZTEU.INFO.CRETIME"), "14032026_0926");
  EXPECT_EQ(melted.Text("HBZTEU.INFO.CREPROC"), kInstance);
  EXPECT_FALSE(melted.Has("HBZTEU.DOCUMENTS.DOCSIGMA"));
}

TEST_F(MessageContainerTest, DataWalkSkipsUnderscoresAndNestsDottedNames) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> objects;
    std::vector<std::string> dataKeys;  // the keys below HBZTEU.DATA, in order
  };
  // In the third case "_A.C" is dropped for its leading underscore, while A.B and A.D.E hang below
  // one node A. In the first case an empty name, an underscore name and two kinds without data
  // leave nothing to write.
  const std::vector<Case> cases = {
      {"no named input objects: no data section",
       {{FIELD, ""}, {FIELD, "_intern"}, {BUTTON, "Knopf"}, {LINE, "Linie"}},
       {}},
      {"every kind with data, in id order",
       {{MLFIELD, "M"}, {TEXT, "T"}, {COMBOFIELD, "C"}, {ALTTEXT, "A"}, {CHECKBOX, "X"}, {FIELD, "F"}},
       {"M", "T", "C", "A", "X", "F"}},
      {"a dotted name makes nodes, the same stem shares them",
       {{FIELD, "A.B"}, {FIELD, "_A.C"}, {FIELD, "A.D.E"}, {FIELD, "Z"}},
       {"A.B", "A.D.E", "Z"}},
      {"a name the container cannot take as a key is left out, the walk goes on",
       {{FIELD, std::string(70, 'n')}, {FIELD, "Y"}},
       {"Y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fresh kernel drops the previous case's objects. AddObject increments highestId before
    // using it, so -1 gives the first object id 0, and the ids follow the order of the case's
    // list.
    RestartKernel("");
    kernel().highestId = -1;
    for (const auto& [kind, name] : c.objects) AddObject(kind, name, "wert");
    builder_.reset();
    const MemBlock block = Builder().BuildContainer();
    ASSERT_NE(block, 0u);
    MeltedContainer melted(block);
    MemBlockFree(block);
    std::vector<std::string> data;
    for (const std::string& key : melted.Keys()) {
      // Cuts the prefix of 12 characters and the two of "=kind", which holds for kinds of one
      // digit. "HBZTEU.DATA.A.B=1" has 17 characters, so 17 - 14 = 3 are kept from position 12:
      // "A.B".
      if (key.rfind("HBZTEU.DATA.", 0) == 0) data.push_back(key.substr(12, key.size() - 14));
    }
    EXPECT_EQ(data, c.dataKeys);
    EXPECT_EQ(melted.Container().Root() != nullptr, true);
    // Keys() lists only nodes with a kind or a value, so an empty DATA node would escape it. The
    // children of the root are therefore searched by name.
    bool hasDataNode = false;
    for (const ContainerNodeC* n = melted.Container().Root()->firstChild; n; n = n->nextSibling) {
      hasDataNode = hasDataNode || std::string(n->name) == "DATA";
    }
    EXPECT_EQ(hasDataNode, !c.dataKeys.empty());
    if (!c.dataKeys.empty()) EXPECT_EQ(melted.Text(("HBZTEU.DATA." + c.dataKeys[0]).c_str()), "wert");
  }
}

TEST_F(MessageContainerTest, VetoedSnapshotEndsTheBuildQuietlyAndRestoresTheDocument) {
  for (int vetoAt : {1, 2}) {
    SCOPED_TRACE(vetoAt);
    RestartKernel("");
    kernel().highestId = -1;
    AddSysSha1Object();
    SignWith("HBZRSA1");  // never reached
    // Sets the save and end counters and the stored fingerprint back to their start, so that the
    // exact counts below belong to this round alone.
    document_ = SnapshotDocument{};
    document_.vetoAt = vetoAt;
    sysSha1Texts_.clear();
    Boxes().Clear();
    builder_.reset();
    EXPECT_EQ(Builder().BuildContainer(), 0u);
    // The double counts a save before it vetoes it. With vetoAt 1 the count of 1 therefore shows
    // that no second save was tried.
    EXPECT_EQ(document_.saves, vetoAt);
    // EndSnapshots is due once per build, after a veto as well as after success.
    EXPECT_EQ(document_.ends, 1);
    EXPECT_TRUE(Shown().empty());  // the send dialog says that no container came out
    // With vetoAt 2 the first save did write the file, so a build that is broken off has to remove
    // it too.
    EXPECT_FALSE(std::filesystem::exists(folder().PathOf("6602c3a5.quoll")));
    // The form keeps the fingerprint that the first snapshot left.
    if (vetoAt == 2) {
      EXPECT_THAT(sysSha1Texts_, ElementsAre("", Sha1Text(WithZero("FORM 1|SYS_SHA1="))));
    } else {
      EXPECT_THAT(sysSha1Texts_, ElementsAre(""));
    }
  }
}

TEST_F(MessageContainerTest, OptionalSignatureDeclinedGivesAContainerWithoutDocuments) {
  // With mustsign 0 the user is asked first; a signature that is required skips the question, as
  // the refusal tests show.
  SignWith("HBZRSA1", 0);
  // Queued before the build, because the message box takes its scripted answer while
  // BuildContainer is still running.
  Answer({IDNO});
  const MemBlock block = Builder().BuildContainer();
  ASSERT_NE(block, 0u);
  EXPECT_THAT(Shown(), ElementsAre("Digitale Signatur|Wollen Sie das Dokument digital unterschreiben ?"));
  // The mask leaves only the button set, so icon or default button bits in the style do not
  // matter.
  EXPECT_EQ(Boxes().MessageBoxes()[0].style & MB_TYPEMASK, MB_YESNO);
  MeltedContainer melted(block);
  MemBlockFree(block);
  for (const std::string& key : melted.Keys()) EXPECT_EQ(key.find("DOCUMENTS"), std::string::npos) << key;
  EXPECT_TRUE(melted.Has("HBZTEU.UI.QUOLL.FORM1"));
}

TEST_F(MessageContainerTest, ProceduresThisProgramCannotRunAreRefused) {
  const std::string refusal = "Ein Problem|Die Signaturmethode kann mit diesem Produkt nicht durchgeführt werden";
  for (const char* id : {"PINTAN1", "PASSWORD1", "RSA2", ""}) {
    SCOPED_TRACE(id);
    Boxes().Clear();
    // mustsign is 1 by default here, so no yes/no question comes first and the refusal is the only
    // box.
    SignWith(id);
    // Assigned in place: the builder from the first round still refers to this object, so it sees
    // the cleared counters without being made anew.
    document_ = SnapshotDocument{};
    EXPECT_EQ(Builder().BuildContainer(), 0u);
    EXPECT_THAT(Shown(), ElementsAre(refusal));
    EXPECT_EQ(document_.ends, 1);
  }

  // A group code opens the choice; "PIN / TAN Verfahren" is offered but refused.
  Boxes().Clear();
  SignWith("NAV");
  procedureUi_.QueueSelectText("PIN / TAN Verfahren");
  procedureUi_.QueueOk();
  EXPECT_EQ(Builder().BuildContainer(), 0u);
  // Shows that the choice was really opened; the refusal alone would look the same for an unknown
  // procedure.
  EXPECT_FALSE(procedureUi_.Shown().empty());
  EXPECT_THAT(Shown(), ElementsAre(refusal));

  // Closing the choice keeps the group code, which is no procedure either.
  Boxes().Clear();
  procedureUi_.QueueCancel();
  EXPECT_EQ(Builder().BuildContainer(), 0u);
  EXPECT_THAT(Shown(), ElementsAre(refusal));
}

TEST_F(MessageContainerTest, DropFilesOnlyWhenTheSettingsAskForThem) {
  Workflow().useencryption = 0;
  SendEncryptionFacts facts;
  MemBlock container = Builder().BuildContainer();
  MemBlock carrier = Builder().BuildCarrier(container, "Container eject To Transponder", "X", facts);
  ASSERT_NE(carrier, 0u);
  MemBlockFree(carrier);
  EXPECT_FALSE(std::filesystem::exists(folder().PathOf("container.hbzteu")));
  EXPECT_FALSE(std::filesystem::exists(folder().PathOf("carrier.hbzteu")));

  // Two spellings of yes are used, one per setting, and both must switch the drop file on.
  RestartKernel("DROPCONTAINER=ja\r\nDROPCARRIER=yes\r\n");
  builder_.reset();
  container = Builder().BuildContainer();
  // The bytes are copied now because the next call takes the block over.
  const std::string containerBytes = BlockBytes(container);
  carrier = Builder().BuildCarrier(container, "Container eject To Transponder", "X", facts);
  ASSERT_NE(carrier, 0u);
  EXPECT_EQ(folder().ReadFile("container.hbzteu"), containerBytes);
  EXPECT_EQ(folder().ReadFile("carrier.hbzteu"), BlockBytes(carrier));
  MemBlockFree(carrier);
}

// ---- encryption and carrier ---------------------------------------------

class MessageCarrierTest : public MessageBuilderTest {
 protected:
  // Making an RSA key is slow, so the function's static keeps one for the tests of this class.
  static const TestKey& Key() {
    static const TestKey key = MakeKey(1024, false);
    return key;
  }
  // Cuts the "=kind" ending and keeps the tree's order, so the result can be compared with
  // ExpectedCarrierKeys. The carrier block still belongs to the caller.
  std::vector<std::string> CarrierKeys(MemBlock carrier) {
    MeltedContainer melted(carrier);
    std::vector<std::string> keys;
    for (const std::string& key : melted.Keys()) keys.push_back(key.substr(0, key.find('=')));
    return keys;
  }
};

TEST_F(MessageCarrierTest, PlainCarrierHoldsEveryKeyInOrder) {
  std::snprintf(Workflow().ptransponder, 64, "kts.example");
  std::snprintf(Workflow().stransponder, 64, "kts2.example");
  std::snprintf(Workflow().process, 256, "antrag");
  // Index 10 is FIELD11, the first custom field that also appears in the carrier; index 9 is
  // FIELD10 and marks the other side of that border.
  std::snprintf(Workflow().customfield[10], 256, "elf");
  std::snprintf(Workflow().customfield[9], 256, "zehn");  // stays inside the container
  const std::string plain = "plain container";
  SendEncryptionFacts facts;
  // Neither text is checked by the builder: the bytes are no real container and "AAAA BBBB" is no
  // digest, and both must arrive unchanged.
  const MemBlock carrier =
      Builder().BuildCarrier(BlockOf(plain), "Container eject To Transponder", "AAAA BBBB", facts);
  ASSERT_NE(carrier, 0u);
  EXPECT_EQ(CarrierKeys(carrier), ExpectedCarrierKeys(false));
  MeltedContainer melted(carrier);
  MemBlockFree(carrier);
  EXPECT_EQ(melted.Text("HBZTEU.INFO.TYPE"), "CARRIER");
  EXPECT_EQ(melted.Text("HBZTEU.CARGO.OBJECT1.KTWFI.CUSTOM.FIELD11"), "elf");
  EXPECT_EQ(melted.Bytes("HBZTEU.CARGO.OBJECT1.OBJECT"), plain);
  EXPECT_EQ(melted.Text("HBZTEU.CARGO.OBJECT1.SHAASC"), "AAAA BBBB");
  // Used when no INSTITUTE setting is given; the next test supplies one.
  EXPECT_EQ(melted.Text("HBZTEU.ROUTING.HOP1.INSTITUTE"), "[unknownn institution or private]");
  EXPECT_EQ(melted.Text("HBZTEU.ROUTING.HOP1.PROCESSOR"), kInstance);
  EXPECT_EQ(melted.Text("HBZTEU.ROUTING.HOP1.COMPUTERNAME"), "testhost");
  EXPECT_EQ(melted.Text("HBZTEU.ROUTING.HOP1.TS"), "14032026_0926");
  EXPECT_EQ(melted.Text("HBZTEU.ROUTING.HOP1.DESC"), "Container eject To Transponder");
  EXPECT_EQ(melted.Text("HBZTEU.CARGO.SOURCE.PROCESSOR"), kInstance);
  EXPECT_EQ(melted.Text("HBZTEU.CARGO.DESTINATION.PROCESSOR"), "Quoll Transponder");
  EXPECT_EQ(melted.Text("HBZTEU.CARGO.DESTINATION.TRANSPORT"), "TPIP");
  EXPECT_EQ(melted.Text("HBZTEU.CARGO.DESTINATION.ADR"), "kts.example");
  EXPECT_EQ(melted.Text("HBZTEU.CARGO.DESTINATION.ALTADR"), "kts2.example");
  EXPECT_EQ(melted.Text("HBZTEU.CARGO.DESTINATION.PROCESS"), "antrag");
}

TEST_F(MessageCarrierTest, InstituteSettingAndALongComputerName) {
  RestartKernel("INSTITUTE=Amt für Formulare\r\n");
  MessageBuilderOptions options = Options();
  // The computer name is cut to 100 characters, so of these 150 the last 50 are lost. A separate
  // builder is needed because the fixture's own takes its options from Options().
  options.computerName = std::string(150, 'h');
  MessageBuilderC builder(document_, pinUi_, procedureUi_, options);
  const MemBlock carrier = builder.BuildCarrier(BlockOf("x"), "d", "s", SendEncryptionFacts{});
  MeltedContainer melted(carrier);
  MemBlockFree(carrier);
  EXPECT_EQ(melted.Text("HBZTEU.ROUTING.HOP1.INSTITUTE"), "Amt für Formulare");
  EXPECT_EQ(melted.Text("HBZTEU.ROUTING.HOP1.COMPUTERNAME"), std::string(100, 'h'));
}

TEST_F(MessageCarrierTest, ThousandBytesUnderA1024BitKeyGiveEightCipherBlocks) {
  Workflow().useencryption = 1;
  Workflow().encryptioncert = KeyContainer(Key(), false, nullptr, "4711");
  std::string plain(1000, '\0');
  // The factor 7 is odd, so the bytes repeat only after 256 positions and two neighbouring
  // 128-byte blocks differ. Blocks that were swapped or encrypted twice would show up in the
  // comparison.
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(i * 7 + 3);

  SendEncryptionFacts facts;
  const MemBlock encrypted = Builder().EncryptContainer(BlockOf(plain), facts);
  ASSERT_NE(encrypted, 0u);
  // A 1024-bit key gives cipher blocks of 128 bytes. Seven blocks could hold at most 896 bytes, so
  // 1000 need an eighth, and 8 * 128 = 1024.
  EXPECT_EQ(MemBlockSize(encrypted), 1024u);
  EXPECT_STREQ(facts.procedure, "HBZRSA1");
  EXPECT_STREQ(facts.keyIdText, "4711");
  // The cipher size no longer tells the true length, so the plain size travels along as text and
  // ends up in REALSIZE.
  EXPECT_STREQ(facts.plainSizeText, "1000");
  EXPECT_NE(Workflow().encryptioncert, 0u);  // the form keeps its key

  // The receiver's private key with the same flag undoes it.
  RsaEngineC receiver;
  ASSERT_EQ(receiver.LoadPrivateKey(KeyContainer(Key(), true), 1, 1), 1);
  const MemBlock decrypted = receiver.PrivateBlock(encrypted, 0);
  // The decrypted block may be longer than the plain text, as the last cipher block is filled up;
  // only the first 1000 bytes count.
  EXPECT_EQ(BlockBytes(decrypted).substr(0, 1000), plain);
  MemBlockFree(decrypted);

  // The digest belongs to the plain bytes, not to the cipher block, so a receiver can compare it
  // after decrypting.
  const MemBlock carrier = Builder().BuildCarrier(encrypted, "Container eject To Transponder",
                                                  Sha1Text(plain).c_str(), facts);
  ASSERT_NE(carrier, 0u);
  EXPECT_EQ(CarrierKeys(carrier), ExpectedCarrierKeys(true));
  MeltedContainer melted(carrier);
  MemBlockFree(carrier);
  EXPECT_EQ(melted.Bytes("HBZTEU.CARGO.OBJECT1.OBJECT").size(), 1024u);
  EXPECT_EQ(melted.Text("HBZTEU.CARGO.OBJECT1.CRYPT"), "HBZRSA1");
  EXPECT_EQ(melted.Text("HBZTEU.CARGO.OBJECT1.CERTUID"), "4711");
  EXPECT_EQ(melted.Text("HBZTEU.CARGO.OBJECT1.REALSIZE"), "1000");
  EXPECT_TRUE(Shown().empty());
}

TEST_F(MessageCarrierTest, EncryptionWithoutAUsableKeyFailsWithItsMessage) {
  for (bool withKey : {false, true}) {
    SCOPED_TRACE(withKey);
    Boxes().Clear();
    // Starts from no key at all; the second round then puts in a block that exists but does not
    // melt into a key, and both must end in the same message.
    MemBlockFreeAndClear(Workflow().encryptioncert);
    if (withKey) Workflow().encryptioncert = BlockOf("not a key container");
    // Read after the key block is made and just before the call. The check asks for at least one
    // more, since the builder may also free blocks of its own.
    const std::uint32_t freedBefore = MemBlockFreeCount();
    SendEncryptionFacts facts;
    EXPECT_EQ(Builder().EncryptContainer(BlockOf("plain"), facts), 0u);
    EXPECT_GE(MemBlockFreeCount(), freedBefore + 1);  // the plain block was taken over
    EXPECT_STREQ(facts.procedure, "");
    EXPECT_THAT(Shown(), ElementsAre("Ein ernstes Problem|Verschlüsselung fehlgeschlagen"));
  }
}

}  // namespace
