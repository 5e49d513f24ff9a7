// The signed container: each procedure against the simulated card terminal
// or a key file in a temporary folder, with its questions, notes,
// confirmations and failures, and the keys it writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/bn.h>

#include <string>
#include <vector>

#include "tests/support/ct_sim/sim_fixture.h"
#include "tests/transmit/message_builder_fixture.h"
#include "tests/transmit/rsa_test_keys.h"
#include "transmit/sha1.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Directory name on the simulated card under which the Signtrust test places the certificate file,
// as SIGG/C000.
const char* const SIGG = "D27600006601";
// Scenario for the simulated terminal. This card holds no certificate, just the text CARD-0815,
// which the tests expect back as both CERTUID and CNAME. Tests append further scenario lines to
// it, so it must end with a line break.
const std::string UTIMACO_CARD = "card utimaco\npin 4711\ntext D2760000765554494D41434F/1300/3003 CARD-0815\n";

// DER object identifier under 2.5.4: the first two arcs share one byte, 2 * 40 + 5 = 85 = 0x55,
// followed by 4 and the attribute number. Attribute 3 is the common name, 4 the surname, 6 the
// country and 42 the given name.
CardBytes Oid(std::uint8_t attribute) { return Tlv(0x06, {0x55, 0x04, attribute}); }
// One name part as X.509 nests it: a SET holding a SEQUENCE of the identifier and a
// PrintableString (tag 0x13).
CardBytes Attribute(std::uint8_t attribute, const std::string& text) {
  return Tlv(0x31, Tlv(0x30, Cat({Oid(attribute), Tlv(0x13, TextBytes(text))})));
}
CardBytes Modulus() {
  // The first real byte is 0xC0, whose top bit is set, so a DER INTEGER needs the zero in front to
  // stay positive. That makes 129 bytes for a 1024-bit modulus. The 128 bytes after the zero all
  // differ, running from 0xC0 to 0xBF, so a wrong byte order or a shift by one shows up in a
  // comparison.
  CardBytes modulus{0x00};
  for (int i = 0; i < 128; ++i) modulus.push_back(static_cast<std::uint8_t>(0xC0 ^ i));
  return modulus;
}
// A certificate as the Signtrust card keeps it (number 0x012345).
CardBytes SigntrustCertificate() {
  // The common name, given name and surname come back separately in the confirmation text and as
  // CNAME, VNAME and NNAME, so each needs its own attribute here.
  const CardBytes subject = Cat({Attribute(6, "DE"), Attribute(3, "Erika Mustermann"), Attribute(42, "Erika"),
                                 Attribute(4, "Mustermann")});
  // The fields must stand in the order X.509 prescribes: version, serial number, algorithm,
  // issuer, validity, subject, public key. The serial number 01 23 45 is 0x012345 = 74565, the
  // decimal number the tests expect. The key's BIT STRING starts with 0x00 for no unused bits, and
  // then holds the modulus and the exponent 0x010001 = 65537.
  const CardBytes body = Tlv(
      0x30, Cat({Tlv(0xA0, Tlv(0x02, {0x02})), Tlv(0x02, {0x01, 0x23, 0x45}), Tlv(0x30, Tlv(0x06, {0x2A})),
                 Tlv(0x30, Attribute(3, "Signtrust CA")),
                 Tlv(0x30, Cat({Tlv(0x17, TextBytes("020101120000Z")), Tlv(0x17, TextBytes("050101120000Z"))})),
                 Tlv(0x30, subject),
                 Tlv(0x30, Cat({Tlv(0x30, Tlv(0x06, {0x2A})),
                                Tlv(0x03, Cat({{0x00}, Tlv(0x30, Cat({Tlv(0x02, Modulus()),
                                                                      Tlv(0x02, {0x01, 0x00, 0x01})}))}))}))}));
  return Tlv(0x30, Cat({body, Tlv(0x30, Tlv(0x06, {0x2A})), Tlv(0x03, {0x00, 0x55})}));
}
// The seal the simulated card gives for a digest.
std::string SimulatedSeal(const std::uint8_t* digest) {
  // The 20 digest bytes are repeated over 128 bytes, and each is XORed with its position, so byte
  // 20 is digest[0] ^ 20. The repeats therefore differ from one another and a shifted seal cannot
  // match. The pointer must lead to at least 20 bytes.
  std::string seal(128, '\0');
  for (std::size_t i = 0; i < seal.size(); ++i) seal[i] = static_cast<char>(digest[i % 20] ^ i);
  return seal;
}
// A string built from the range keeps zero bytes, so binary values can be compared with what the
// containers return.
std::string Bytes(const CardBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class MessageSignatureTest : public MessageBuilderTest {
 protected:
  // Gives the form its SYS_SHA1 field. FormBytes() counts on it, and so do all the comparisons of
  // digests and seals built on that.
  MessageSignatureTest() { AddSysSha1Object(); }
  // The container of a build that should succeed, melted.
  std::unique_ptr<MeltedContainer> Signed() {
    // The built block belongs to the caller, and 0 means that no container came about. It is freed
    // as soon as it is melted, so the tests read from the melted container alone. The nullptr lets
    // a test stop with ASSERT_NE before it looks up any key.
    const MemBlock block = Builder().BuildContainer();
    if (block == 0) return nullptr;
    auto melted = std::make_unique<MeltedContainer>(block);
    MemBlockFree(block);
    return melted;
  }
  // The form bytes and their digest, as the document double writes them.
  std::string FormBytes() const {
    // The form is worked out in two rounds. The first has an empty SYS_SHA1 field, and its digest
    // as text is put into that field for the second, whose bytes are the ones the container must
    // hold. The closing zero byte counts both times: the first round hashes 17 bytes, 16
    // characters and the zero.
    Sha1C first;
    const std::string one = std::string("FORM 1|SYS_SHA1=") + '\0';
    first.HashBytes(one.data(), one.size());
    char text[SHA1_TEXT_SIZE];
    first.GetDigestText(text, sizeof text, 0);
    return std::string("FORM 2|SYS_SHA1=") + text + '\0';
  }
  // Digest of the finished second form, not the one written inside it. This is the value the cards
  // and the key file have to seal.
  std::array<std::uint8_t, 20> FormDigest() const {
    Sha1C sha;
    const std::string form = FormBytes();
    sha.HashBytes(form.data(), form.size());
    std::array<std::uint8_t, 20> digest;
    sha.GetDigest(digest);
    return digest;
  }
  // Checks what the procedures have in common: the form is stored twice with the same bytes, its
  // digest once as text and once as 20 raw bytes, and CRYPT names the procedure passed to
  // SignWith(). What differs between procedures is left to SignatureKeys().
  void ExpectDocumentKeys(MeltedContainer& melted, const char* procedure) {
    EXPECT_EQ(melted.Text("HBZTEU.DOCUMENTS.DOCSIGMA"), "1");
    EXPECT_EQ(melted.Bytes("HBZTEU.DOCUMENTS.DOCUMENT1.DATA"), FormBytes());
    EXPECT_EQ(melted.Bytes("HBZTEU.UI.QUOLL.FORM1"), FormBytes());
    Sha1C sha;
    const std::string form = FormBytes();
    sha.HashBytes(form.data(), form.size());
    char text[SHA1_TEXT_SIZE];
    sha.GetDigestText(text, sizeof text, 0);
    EXPECT_EQ(melted.Text("HBZTEU.DOCUMENTS.DOCUMENT1.SHAASC"), text);
    const auto digest = FormDigest();
    EXPECT_EQ(melted.Bytes("HBZTEU.DOCUMENTS.DOCUMENT1.SHABIN"), std::string(digest.begin(), digest.end()));
    EXPECT_EQ(melted.Text("HBZTEU.DOCUMENTS.DOCUMENT1.SIGNATURE.CRYPT"), procedure);
  }
  // Names of the signature entries in the container's order, without prefix and value, so a test
  // can pin down both which keys exist and how they are ordered.
  std::vector<std::string> SignatureKeys(MeltedContainer& melted) {
    std::vector<std::string> keys;
    const std::string prefix = "HBZTEU.DOCUMENTS.DOCUMENT1.SIGNATURE.";
    for (const std::string& key : melted.Keys()) {
      // Cuts the name out between the prefix and the equals sign. An entry without one would be
      // kept to its end, because npos less the prefix length still lies far behind the string.
      if (key.rfind(prefix, 0) == 0) keys.push_back(key.substr(prefix.size(), key.find('=') - prefix.size()));
    }
    return keys;
  }
  // The tests ask this after success and after failure alike: a procedure must close the reader on
  // whichever way it ends.
  bool ReaderOpen() const { return icc_.IsOpen(); }
};

// ---- health-insurance card ------------------------------------------------

CardBytes KvkMemory() {
  // The card text uses the German 7-bit character set, where } stands for ü and | for ö. The tests
  // expect "Müller" and "Köln", so the conversion is checked along with the reading.
  const CardBytes record = Cat({Tlv(0x87, TextBytes("Dr.")), Tlv(0x85, TextBytes("M}ller")),
                                Tlv(0x88, TextBytes("01011970")), Tlv(0x89, TextBytes("Weg 1")),
                                Tlv(0x8B, TextBytes("50667")), Tlv(0x8C, TextBytes("K|ln"))});
  return Cat({{0xA2, 0x13, 0x10, 0x91}, Tlv(0x82, {0x01}), Tlv(0x60, record)});
}

// Shown() gives a message box as its title and its text joined by a bar, and the expected texts
// here are written in that form.
const char* const KVK_QUESTION =
    "Digitale Signatur|Haben Sie eine Krankenversicherungskarte und einen angeschlossenen Kartenleser ?";
const char* const KVK_INSERT = "Start der Signatur|Bitte legen Sie Ihre Krankenversicherungskarte in den Kartenleser ein";
// The answer to a "no" at the opening question. The health-insurance card, the signature card and
// the key file are all expected to show this same text.
const char* const DECLINED = "Digitale Signatur|Der Sendevorgang kann nicht durchgeführt werden.";

TEST_F(MessageSignatureTest, HealthInsuranceCardIdentifiesAfterTheConfirmation) {
  InstallCard("card kvk\nmemory " + Hex(KvkMemory()) + "\n");
  SignWith("KVKARTE1");
  // The answers are used up in the order of the boxes: yes to having a card, OK once it is
  // inserted, yes to the confirmation.
  Answer({IDYES, IDOK, IDYES});
  auto melted = Signed();
  ASSERT_NE(melted, nullptr);
  const std::string person = "Dr. Müller 01011970 Weg 1 50667 Köln";
  EXPECT_THAT(Shown(), ElementsAre(KVK_QUESTION, KVK_INSERT,
                                   "Bestätigungsanfrage|Zertifikatsnummer: unbekannt\n\nErstellt durch: KVK\n"
                                   "\nAusgestellt für: " + person +
                                       "\n\nDie Krankenversicherungskarte ist keine digitale Unterschrift im "
                                       "Sinne des Signaturgesetztes. Sie dient nur zur verbesserten "
                                       "Identifikation Ihrer Person.\n\nWollen Sie Ihre Identität damit "
                                       "bestätigen ?"));
  ExpectDocumentKeys(*melted, "KVKARTE1");
  // This card identifies a person but signs nothing, so there is no SEAL. The person line from the
  // confirmation is stored as OPT1 instead.
  EXPECT_THAT(SignatureKeys(*melted), ElementsAre("CRYPT", "OPT1"));
  EXPECT_EQ(melted->Text("HBZTEU.DOCUMENTS.DOCUMENT1.SIGNATURE.OPT1"), person);
  EXPECT_FALSE(ReaderOpen());
  // Depth 0 together with a count above zero shows that the wait cursor was used and that each use
  // was ended again.
  EXPECT_EQ(Boxes().WaitDepth(), 0);
  EXPECT_GT(Boxes().CountOf(UiCall::Kind::WaitCursor), 0u);
}

TEST_F(MessageSignatureTest, HealthInsuranceCardDeclinesAndFailures) {
  struct Case {
    const char* what;
    std::string scenario;  // "": no reader at all
    std::vector<int> answers;
    std::vector<std::string> shown;
  };
  const std::string kvk = "card kvk\nmemory " + Hex(KvkMemory()) + "\n";
  // An empty list of texts means that only the number of boxes is checked. The refused case uses
  // it, because the long confirmation text is already compared in the test above.
  const std::vector<Case> cases = {
      {"no card", kvk, {IDNO}, {KVK_QUESTION, DECLINED}},
      {"no reader", "", {IDYES, IDOK}, {KVK_QUESTION, KVK_INSERT, "Ein Problem|Der Kartenleser konnte nicht geöffnet werden"}},
      {"a card that is not one", "card utimaco\n", {IDYES, IDOK}, {KVK_QUESTION, KVK_INSERT, "Ein Problem|Signatur fehlgeschlagen"}},
      {"confirmation refused", kvk, {IDYES, IDOK, IDNO}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Takes away the reader library of the case before. Without this the case with no reader would
    // still find one and not fail where it should.
    std::filesystem::remove(folder().PathOf(ICC_READER_TABLE[0].library));
    if (!c.scenario.empty()) InstallCard(c.scenario);
    Boxes().Clear();
    // A fresh document starts its count of ends at zero, so the check for exactly one end below
    // applies to this case alone and not to the sum of all cases so far.
    document_ = SnapshotDocument{};
    SignWith("KVKARTE1");
    for (int answer : c.answers) Boxes().QueueAnswer(answer);
    EXPECT_EQ(Builder().BuildContainer(), 0u);
    if (!c.shown.empty()) EXPECT_EQ(Shown(), c.shown);
    if (c.shown.empty()) EXPECT_EQ(Shown().size(), 3u);
    EXPECT_FALSE(ReaderOpen());
    EXPECT_EQ(Boxes().WaitDepth(), 0);
    // The document must be ended once even when the build fails or the user declines.
    EXPECT_EQ(document_.ends, 1);
  }
}

// ---- signature cards -----------------------------------------------------------

TEST_F(MessageSignatureTest, UtimacoCardSignsWithoutConfirmation) {
  InstallCard(UTIMACO_CARD);
  SignWith("UTIMACO1");
  // One answer is enough: this procedure asks whether there is a card and then goes straight to
  // the PIN dialog, with neither a request to insert the card nor a confirmation.
  Answer({IDYES});
  pinUi_.QueuePin("4711");
  auto melted = Signed();
  ASSERT_NE(melted, nullptr);
  EXPECT_THAT(Shown(), ElementsAre("Digitale Signatur|Haben Sie eine Utimaco Chipkarte und einen "
                                   "angeschlossenen Kartenleser ?"));
  EXPECT_EQ(pinUi_.TimesShown(), 1);
  ExpectDocumentKeys(*melted, "UTIMACO1");
  EXPECT_THAT(SignatureKeys(*melted), ElementsAre("CRYPT", "CERTUID", "CNAME", "SEAL"));
  EXPECT_EQ(melted->Text("HBZTEU.DOCUMENTS.DOCUMENT1.SIGNATURE.CERTUID"), "CARD-0815");
  EXPECT_EQ(melted->Text("HBZTEU.DOCUMENTS.DOCUMENT1.SIGNATURE.CNAME"), "CARD-0815");
  // The certificate number is also expected at the data object, outside the signature entries.
  EXPECT_EQ(melted->Text("HBZTEU.DATA.OBJECT1.CERTUID"), "CARD-0815");
  EXPECT_EQ(melted->Bytes("HBZTEU.DOCUMENTS.DOCUMENT1.SIGNATURE.SEAL"), SimulatedSeal(FormDigest().data()));
  EXPECT_FALSE(ReaderOpen());
}

TEST_F(MessageSignatureTest, SignatureCardCancelsAndFailures) {
  const std::string question =
      "Digitale Signatur|Haben Sie eine Utimaco Chipkarte und einen angeschlossenen Kartenleser ?";
  struct Case {
    const char* what;
    std::string scenario;
    int answer;
    const char* pin;  // null: Abbrechen
    std::vector<std::string> shown;
  };
  // The first case never reaches the PIN dialog. The one without a reader does, since the PIN is
  // asked for before the reader is opened, and so it uses up its queued PIN. In the last case the
  // simulated card answers commands starting with 002A with status 6A80. That leaves no card error
  // to describe, and the message ends after its blank.
  const std::vector<Case> cases = {
      {"no card", UTIMACO_CARD, IDNO, "4711", {question, DECLINED}},
      {"PIN dialog cancelled: no message", UTIMACO_CARD, IDYES, nullptr, {question}},
      {"no reader", "", IDYES, "4711", {question, "Ein Problem|Der Kartenleser konnte nicht geöffnet werden"}},
      {"wrong PIN: the card's error text", UTIMACO_CARD, IDYES, "1111",
       {question, std::string("Ein Problem|Die Signatur ist fehlgeschlagen. ") + HbzIccC::ErrorText(ICC_WRONG_PIN)}},
      {"no card error state: the text alone", UTIMACO_CARD + "answer card 002A* 6A80\n", IDYES, "4711",
       {question, "Ein Problem|Die Signatur ist fehlgeschlagen. "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(folder().PathOf(ICC_READER_TABLE[0].library));
    if (!c.scenario.empty()) InstallCard(c.scenario);
    Boxes().Clear();
    SignWith("UTIMACO1");
    Boxes().QueueAnswer(c.answer);
    if (c.pin != nullptr) {
      pinUi_.QueuePin(c.pin);
    } else {
      // Cancelling the PIN dialog is the user's own choice, so the build fails without a further
      // message box.
      pinUi_.QueueCancel();
    }
    EXPECT_EQ(Builder().BuildContainer(), 0u);
    const std::vector<std::string> shown = Shown();
    EXPECT_EQ(shown, c.shown);
    EXPECT_FALSE(ReaderOpen());
    EXPECT_EQ(Boxes().WaitDepth(), 0);
    // A PIN left in the queue would be handed to the next case that opens the dialog. The case
    // with PIN 1111 would then get 4711 and sign instead of failing.
    if (c.answer == IDNO) pinUi_ = ScriptedCardPinUi{};  // the queued PIN was never asked for
  }
}

TEST_F(MessageSignatureTest, SigntrustCardConfirmsWritesTheCertificateAndThePublicKeyFile) {
  const CardBytes certificate = SigntrustCertificate();
  // File 2F02 holds the card number as tag 5A, length 04 and four bytes. The confirmation shows
  // those four in hexadecimal as 01020AFF, and ICCSN stores them raw.
  InstallCard(std::string("card signtrust\npin 123456\nfile MF/2F02 5A0401020AFF\nfile ") + SIGG + "/C000 " +
              Hex(certificate) + "\n");
  SignWith("SIGNTRUST1");
  // The first yes is for the opening question, the second for the confirmation that shows the
  // certificate's contents.
  Answer({IDYES, IDYES});
  pinUi_.QueuePin("123456");
  auto melted = Signed();
  ASSERT_NE(melted, nullptr);
  EXPECT_THAT(Shown(),
              ElementsAre("Digitale Signatur|Haben Sie eine Signtrust Signaturkarte und einen angeschlossenen "
                          "Kartenleser ?",
                          "Bestätigungsanfrage|Zertifikatsnummer: 74565\nKartennummer: 01020AFF\nAusgestellt "
                          "durch: DPAG Signtrust\nAusgestellt für: Erika Mustermann\nNachname: Mustermann\n"
                          "Vorname: Erika\n\nWollen Sie mit diesem Zertifikat unterschreiben ?"));
  ExpectDocumentKeys(*melted, "SIGNTRUST1");
  // Everything from CERTUID on is taken from the certificate. A card without one gets the first
  // three keys alone, as the Telesec test shows.
  EXPECT_THAT(SignatureKeys(*melted), ElementsAre("CRYPT", "SEAL", "ICCSN", "CERTUID", "X509PUBCERT", "CNAME",
                                                  "VNAME", "NNAME", "N", "E"));
  const std::string sig = "HBZTEU.DOCUMENTS.DOCUMENT1.SIGNATURE.";
  EXPECT_EQ(melted->Bytes((sig + "SEAL").c_str()), SimulatedSeal(FormDigest().data()));
  // No byte here is zero, so the plain literal is complete. The exponent below has a zero in its
  // middle and needs its length of 3 given, or the string would end after one byte.
  EXPECT_EQ(melted->Bytes((sig + "ICCSN").c_str()), std::string("\x01\x02\x0A\xFF"));
  EXPECT_EQ(melted->Text((sig + "CERTUID").c_str()), "74565");
  EXPECT_EQ(melted->Bytes((sig + "X509PUBCERT").c_str()), Bytes(certificate));
  EXPECT_EQ(melted->Bytes((sig + "N").c_str()), Bytes(Modulus()));  // as in the certificate
  EXPECT_EQ(melted->Bytes((sig + "E").c_str()), std::string("\x01\x00\x01", 3));

  // The public-key file: the modulus without its DER sign byte, reversed.
  ContainerC publicKey("t", "CONTAINER");
  // Building the container also leaves this file in the program folder, as a side effect of
  // signing with this card.
  ASSERT_EQ(publicKey.MeltFromFile(folder().PathOf("PubCert.hbzteu").c_str()), 1);
  MemBlock n = 0;
  ASSERT_EQ(publicKey.GetBlock("HBZTEU.CERTS.CERT1.N", &n), 1);
  const CardBytes modulus = Modulus();
  // The range stops one short of rend(), which leaves out the leading zero of the original. What
  // remains is 128 bytes from 0xBF down to 0xC0, while N in the signature keeps all 129 in their
  // own order.
  const CardBytes reversed(modulus.rbegin(), modulus.rend() - 1);
  EXPECT_EQ(BlockBytes(n), Bytes(reversed));
  MemBlockFree(n);
  EXPECT_FALSE(ReaderOpen());
}

TEST_F(MessageSignatureTest, TelesecCardConfirmsAndWritesNoPublicKeyFile) {
  // There is no certificate file on this card, so the confirmation shows number 0 and empty names,
  // although the card number is still read from 2F02.
  InstallCard(std::string("card telesec\npin 123456\nfile MF/2F02 5A0401020304\n"));
  SignWith("TELESEC1");
  Answer({IDYES, IDNO});  // the confirmation refused
  pinUi_.QueuePin("123456");
  // The PIN has been entered by now, yet refusing the confirmation still means that no container
  // is built.
  EXPECT_EQ(Builder().BuildContainer(), 0u);
  const std::vector<std::string> shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "Digitale Signatur|Haben Sie eine Telesec Signaturkarte und einen angeschlossenen Kartenleser ?");
  EXPECT_EQ(shown[1], "Bestätigungsanfrage|Zertifikatsnummer: 0\nKartennummer: 01020304\nAusgestellt durch: "
                      "TeleSec\nAusgestellt für: \nNachname: \nVorname: \n\nWollen Sie mit diesem Zertifikat "
                      "unterschreiben ?");

  // Forgets the boxes of the refused run. The second run on the same fixture needs its own answers
  // and a newly queued PIN.
  Boxes().Clear();
  Answer({IDYES, IDYES});
  pinUi_.QueuePin("123456");
  auto melted = Signed();
  ASSERT_NE(melted, nullptr);
  EXPECT_THAT(SignatureKeys(*melted), ElementsAre("CRYPT", "SEAL", "ICCSN"));  // no certificate on this card
  EXPECT_FALSE(std::filesystem::exists(folder().PathOf("PubCert.hbzteu")));
}

TEST(CardPublicKeyFile, OnlyALeadingZeroByteIsDropped) {
  TempProgramFolder folder;
  struct Case {
    CardBytes modulus;
    CardBytes stored;  // least significant byte first
  };
  // The first two cases differ in whether the leading byte is zero: 00 C1 05 is stored as 05 C1,
  // but 80 01 02 as 02 01 80 with its full length. A modulus of a single zero byte leaves nothing
  // to store.
  const std::vector<Case> cases = {
      {{0x00, 0xC1, 0x05}, {0x05, 0xC1}},
      {{0x80, 0x01, 0x02}, {0x02, 0x01, 0x80}},  // no sign byte: every byte counts
      {{0x00}, {}},
  };
  for (const Case& c : cases) {
    // All cases write to the same path, so each write must replace the file of the case before.
    const std::string path = folder.PathOf("PubCert.hbzteu");
    const std::uint8_t exponent[] = {0x01, 0x00, 0x01};
    ASSERT_EQ(WriteCardPublicKeyFile(path.c_str(), nullptr, c.modulus.data(), c.modulus.size(), exponent, 3), 1);
    ContainerC key("t", "CONTAINER");
    ASSERT_EQ(key.MeltFromFile(path.c_str()), 1);
    MemBlock n = 0;
    // The result is not asserted, because one case stores an empty N. The bytes compared below
    // decide.
    key.GetBlock("HBZTEU.CERTS.CERT1.N", &n);
    EXPECT_EQ(BlockBytes(n), Bytes(c.stored));
    MemBlockFree(n);
  }
}

// ---- key file ------------------------------------------------------------------

class KeyFileSignatureTest : public MessageSignatureTest {
 protected:
  static const TestKey& Key() {
    // Made once and shared by all tests of this class, since generating an RSA key takes time. Its
    // 1024 bits are the reason for the seal length of 128 bytes.
    static const TestKey key = MakeKey(1024, true);
    return key;
  }
  // A private key container with its certificate texts, written into the
  // key diskette's folder.
  void WriteKeyFile(const std::string& name) {
    // The number 815 inside the container is the one the confirmation shows. CERTUID comes from
    // the digits in the file name instead, so tests can tell the two apart. A failing ASSERT in
    // here leaves just this helper, and the calling test runs on.
    ContainerC container("t", "CONTAINER");
    ASSERT_EQ(container.Melt(KeyContainer(Key(), true, nullptr, "815"), 1), 1);
    container.SetString("CERT1.CREPROG", "HBZ KeyGen 2.1", CONTAINER_KIND_TEXT, "HBZTEU.CERTS");
    container.SetString("CERT1.OWNER", "Erika Mustermann", CONTAINER_KIND_TEXT, "HBZTEU.CERTS");
    std::filesystem::create_directories(folder().PathOf("a"));
    ASSERT_EQ(container.FreezeToFile(folder().PathOf("a/" + name).c_str()), 1);
  }
};

const char* const KEY_QUESTION = "Digitale Signatur|Sind Sie im Besitz einer gültigen HBZ Schlüsseldiskette ?";
const char* const KEY_INSERT = "QUOLL® K|Bitte legen Sie die Schlüsseldiskette ein";

TEST_F(KeyFileSignatureTest, KeyFileSealsTheDigestWithThePrivateKey) {
  // The name is in mixed case unlike the usual spelling, so finding it shows that case does not
  // matter. Its digits 0042 become the number 42, without the leading zeros.
  WriteKeyFile("hbzcertPRIVATE0042.HBZTEU");
  SignWith("HBZRSA1");
  Answer({IDYES, IDOK, IDYES});
  auto melted = Signed();
  ASSERT_NE(melted, nullptr);
  EXPECT_THAT(Shown(), ElementsAre(KEY_QUESTION, KEY_INSERT,
                                   "Bestätigungsanfrage|Zertifikatsnummer: 815\nErstellt durch: HBZ KeyGen 2.1\n"
                                   "Ausgestellt für: Erika Mustermann\n\nWollen Sie mit diesem Schlüssel "
                                   "unterschreiben ?"));
  ExpectDocumentKeys(*melted, "HBZRSA1");
  EXPECT_THAT(SignatureKeys(*melted), ElementsAre("CRYPT", "CERTUID", "SEAL"));
  EXPECT_EQ(melted->Text("HBZTEU.DOCUMENTS.DOCUMENT1.SIGNATURE.CERTUID"), "42");

  // seal^E mod N gives the digest bytes back (read as one number, least
  // significant byte first), checked with OpenSSL.
  const std::string seal = melted->Bytes("HBZTEU.DOCUMENTS.DOCUMENT1.SIGNATURE.SEAL");
  EXPECT_EQ(seal.size(), 128u);
  BnPtr s = FromLe(seal), m = NewBn();
  BN_CTX* ctx = BN_CTX_new();
  BN_mod_exp(m.get(), s.get(), Key().e.get(), Key().n.get(), ctx);
  BN_CTX_free(ctx);
  const auto digest = FormDigest();
  // The recovered number must equal the digest's number exactly, so nothing but the 20 digest
  // bytes, with no padding around them, goes into the seal.
  EXPECT_EQ(BN_cmp(m.get(), FromLe(std::string(digest.begin(), digest.end())).get()), 0);
  EXPECT_EQ(Boxes().WaitDepth(), 0);
}

TEST_F(KeyFileSignatureTest, KeyFileDeclinesAndFailures) {
  struct Case {
    const char* what;
    const char* file;     // written into the folder; null none
    const char* content;  // null: a real key
    std::vector<int> answers;
    std::vector<std::string> shown;
  };
  const std::string confirm = "Bestätigungsanfrage|Zertifikatsnummer: 815\nErstellt durch: HBZ KeyGen 2.1\n"
                              "Ausgestellt für: Erika Mustermann\n\nWollen Sie mit diesem Schlüssel unterschreiben ?";
  const std::string empty = "Bestätigungsanfrage|Zertifikatsnummer: \nErstellt durch: \nAusgestellt für: "
                            "\n\nWollen Sie mit diesem Schlüssel unterschreiben ?";
  // The last case fixes the order of steps: a file that holds no key still reaches the
  // confirmation, with empty fields, and the failure to read the key is reported only after the
  // yes. In the second case a file is there, but its name says Public and so it does not count.
  const std::vector<Case> cases = {
      {"no diskette", "HbzCertPrivate1.hbzteu", nullptr, {IDNO}, {KEY_QUESTION, DECLINED}},
      {"no key file", "HbzCertPublic1.hbzteu", nullptr, {IDYES, IDOK},
       {KEY_QUESTION, KEY_INSERT, "Ein Problem|Auf der Diskette wurde kein Zertifikat gefunden"}},
      {"confirmation refused", "HbzCertPrivate1.hbzteu", nullptr, {IDYES, IDOK, IDNO},
       {KEY_QUESTION, KEY_INSERT, confirm}},
      {"not a key", "HbzCertPrivate1.hbzteu", "garbage", {IDYES, IDOK, IDYES},
       {KEY_QUESTION, KEY_INSERT, empty, "Ein Problem|Der Schlüssel konnte nicht von der Diskette gelesen werden"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with an empty folder, or a key file from an earlier case could be picked up
    // instead.
    std::filesystem::remove_all(folder().PathOf("a"));
    std::filesystem::create_directories(folder().PathOf("a"));
    if (c.content == nullptr) {
      WriteKeyFile(c.file);
    } else {
      ASSERT_TRUE(folder().WriteFile(std::string("a/") + c.file, c.content));
    }
    Boxes().Clear();
    SignWith("HBZRSA1");
    for (int answer : c.answers) Boxes().QueueAnswer(answer);
    EXPECT_EQ(Builder().BuildContainer(), 0u);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(Boxes().WaitDepth(), 0);
  }
}

TEST_F(KeyFileSignatureTest, KeyFileNameAndNumber) {
  struct Case {
    std::vector<std::string> files;
    const char* chosen;  // "" none
    std::int32_t number;
  };
  // The eleven-digit number exceeds 2147483647 and is held at that limit instead of wrapping
  // round. Of two matching files the one whose name sorts first is taken, here 2 before 3. The
  // last case has a further ending, a prefix and a missing extension, none of which match.
  const std::vector<Case> cases = {
      {{"HbzCertPrivate0815.hbzteu"}, "HbzCertPrivate0815.hbzteu", 815},
      {{"HBZCERTPRIVATE7.HBZTEU"}, "HBZCERTPRIVATE7.HBZTEU", 7},
      {{"HbzCertPrivate+12.hbzteu"}, "HbzCertPrivate+12.hbzteu", 0},  // digits only, no sign
      {{"HbzCertPrivate 9.hbzteu"}, "HbzCertPrivate 9.hbzteu", 0},    // nor blanks
      {{"HbzCertPrivate99999999999.hbzteu"}, "HbzCertPrivate99999999999.hbzteu", INT32_MAX},
      {{"HbzCertPrivate3.hbzteu", "HbzCertPrivate2.hbzteu"}, "HbzCertPrivate2.hbzteu", 2},
      {{"HbzCertPrivate.hbzteu.bak", "xHbzCertPrivate1.hbzteu", "HbzCertPrivate"}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files[0]);
    std::filesystem::remove_all(folder().PathOf("k"));
    std::filesystem::create_directories(folder().PathOf("k"));
    // The content is no key at all: the choice rests on the file name alone.
    for (const std::string& file : c.files) ASSERT_TRUE(folder().WriteFile("k/" + file, "x"));
    const KeyFileChoice choice = FindKeyFile(folder().PathOf("k"));
    // With no match the path must be empty, not the bare folder name.
    EXPECT_EQ(choice.path, *c.chosen ? folder().PathOf(std::string("k/") + c.chosen) : std::string());
    EXPECT_EQ(choice.number, c.number);
  }
}

TEST_F(KeyFileSignatureTest, KeyDiskFolderComesFromTheSetting) {
  for (const std::string& setting : {std::string(), std::string("KEYDISK=schluessel\r\n")}) {
    SCOPED_TRACE(setting);
    RestartKernel(setting);
    kernel().highestId = -1;
    // An empty setting stands for the default folder "a". Both names are relative and are looked
    // up below the program folder.
    const std::string sub = setting.empty() ? "a" : "schluessel";
    std::filesystem::create_directories(folder().PathOf(sub));
    WriteKeyFile("HbzCertPrivate5.hbzteu");
    // WriteKeyFile() writes to "a", so the file is moved for the other setting. After that "a"
    // holds no key, and a builder that ignored the setting would find nothing.
    if (sub != "a") std::filesystem::rename(folder().PathOf("a/HbzCertPrivate5.hbzteu"),
                                            folder().PathOf(sub + "/HbzCertPrivate5.hbzteu"));
    MessageBuilderOptions options = Options();
    // A folder given in the options would leave the setting untested. Emptied, it makes the
    // builder take the folder from the kernel's settings, so the builder is made here, after the
    // restart.
    options.keyDiskFolder.clear();
    MessageBuilderC builder(document_, pinUi_, procedureUi_, options);
    SignWith("HBZRSA1");
    Boxes().Clear();
    Answer({IDYES, IDOK, IDYES});
    const MemBlock block = builder.BuildContainer();
    ASSERT_NE(block, 0u);
    MeltedContainer melted(block);
    MemBlockFree(block);
    EXPECT_EQ(melted.Text("HBZTEU.DOCUMENTS.DOCUMENT1.SIGNATURE.CERTUID"), "5");
    std::filesystem::remove_all(folder().PathOf(sub));
  }
}

}  // namespace
