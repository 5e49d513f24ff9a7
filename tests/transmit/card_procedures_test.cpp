// The signature procedures and the health-insurance card, as transcripts
// against the simulated terminal: the commands each procedure sends, what it
// takes from the answers, and how each kind of failure ends it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/user_interface.h"
#include "tests/support/ct_sim/sim_fixture.h"
#include "transmit/card_pin_dialog.h"
#include "transmit/icc.h"
#include "transmit/icc_commands.h"
#include "transmit/icc_reader_table.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Application identifiers in hex, as the SELECT commands carry them. The first has 12 bytes and
// the second 6, which is where the length bytes 0C and 06 in the expected commands come from.
const char* const SAFEGUARD = "D2760000765554494D41434F";
const char* const SIGG = "D27600006601";

// Twenty different bytes, A0 to B3, so that a shifted, cut or reordered digest shows in the
// command and in the seal.
std::array<std::uint8_t, ICC_DIGEST_SIZE> Digest() {
  std::array<std::uint8_t, ICC_DIGEST_SIZE> digest{};
  for (std::size_t i = 0; i < digest.size(); ++i) digest[i] = static_cast<std::uint8_t>(0xA0 + i);
  return digest;
}

// The seal the simulated card answers when the scenario names none.
CardBytes SimulatedSeal(const std::array<std::uint8_t, ICC_DIGEST_SIZE>& digest) {
  CardBytes seal(128);
  // The digest repeats every 20 bytes and the XOR with the index makes the repeats differ: byte 0
  // is A0, byte 20 is A0 ^ 14 = B4. This formula must stay in step with the simulator, as the
  // tests compare whole seals with it.
  for (std::size_t i = 0; i < seal.size(); ++i) seal[i] = static_cast<std::uint8_t>(digest[i % 20] ^ i);
  return seal;
}

// The bytes 55 04 n encode the object identifier 2.5.4.n of the X.520 name attributes: 3 is the
// common name, 4 the surname, 6 the country, 7 the locality, 9 the street, 10 the organisation, 17
// the postal code and 42 the given name.
CardBytes Oid(std::uint8_t attribute) { return Tlv(0x06, {0x55, 0x04, attribute}); }
CardBytes Attribute(std::uint8_t attribute, std::uint8_t stringTag, const std::string& text) {
  return Tlv(0x31, Tlv(0x30, Cat({Oid(attribute), Tlv(stringTag, TextBytes(text))})));
}

CardBytes Modulus() {
  // The first value byte is C0, whose top bit is set, so DER needs the leading zero to keep the
  // INTEGER positive. The zero is part of the expected value: 1 + 128 = 129 bytes.
  CardBytes modulus{0x00};
  for (int i = 0; i < 128; ++i) modulus.push_back(static_cast<std::uint8_t>(0xC0 ^ i));
  return modulus;
}

// A certificate body: version, number, algorithm, issuer, validity, subject, key.
CardBytes CertificateBody(std::uint8_t timeTag, const CardBytes& subject) {
  // The version field holds 2, which X.509 counts as version 3, and the number 01 23 45 must come
  // back as 0x012345. timeTag is 0x17 for UTCTime or 0x18 for GeneralizedTime. The key sits inside
  // a BIT STRING, so its first byte 00, the count of unused bits, has to be passed over before the
  // SEQUENCE with modulus and exponent.
  return Tlv(0x30,
             Cat({Tlv(0xA0, Tlv(0x02, {0x02})), Tlv(0x02, {0x01, 0x23, 0x45}),
                  Tlv(0x30, Tlv(0x06, {0x2A, 0x86, 0x48})),
                  Tlv(0x30, Attribute(3, 0x13, "Signtrust CA")),
                  Tlv(0x30, Cat({Tlv(timeTag, TextBytes("020101120000Z")),
                                 Tlv(timeTag, TextBytes("050101120000Z"))})),
                  Tlv(0x30, subject),
                  Tlv(0x30, Cat({Tlv(0x30, Tlv(0x06, {0x2A})),
                                 Tlv(0x03, Cat({{0x00},
                                                Tlv(0x30, Cat({Tlv(0x02, Modulus()),
                                                               Tlv(0x02, {0x01, 0x00, 0x01})}))}))}))}));
}

CardBytes SigntrustCertificate() {
  // Each attribute has its own SET here. The given name uses string tag 0x14 instead of 0x13, so
  // the decoder has to accept both.
  const CardBytes subject = Cat({Attribute(6, 0x13, "DE"), Attribute(3, 0x13, "Erika Mustermann"),
                                 Attribute(42, 0x14, "Erika"), Attribute(4, 0x13, "Mustermann"),
                                 Attribute(7, 0x13, "Bonn"), Attribute(9, 0x13, "Hauptstr. 1"),
                                 Attribute(17, 0x13, "53111")});
  return Tlv(0x30, Cat({CertificateBody(0x17, subject), Tlv(0x30, Tlv(0x06, {0x2A})),
                        Tlv(0x03, {0x00, 0x55})}));
}

CardBytes TelesecCertificate() {
  // Organisation and common name share one SET, so the decoder has to go on past the first
  // SEQUENCE in it to find the name.
  const CardBytes subject =
      Cat({Attribute(6, 0x13, "DE"),
           Tlv(0x31, Cat({Tlv(0x30, Cat({Oid(10), Tlv(0x14, TextBytes("Telekom"))})),
                          Tlv(0x30, Cat({Oid(3), Tlv(0x14, TextBytes("Max Muster"))}))}))});
  // The certificate body is wrapped in one more SEQUENCE than in the Signtrust form, and it
  // carries the other time tag. The decoder must find the same fields at this greater depth.
  return Tlv(0x30, Cat({Tlv(0x30, CertificateBody(0x18, subject)), Tlv(0x03, {0x00, 0x55})}));
}

// Runs the card procedures on one HbzIccC and keeps their output buffers between calls. A test may
// write a new scenario while the reader stays open; the next procedure then meets the new card.
class CardProcedureTest : public CardTerminalTest {
 protected:
  void Start(const std::string& scenario) {
    InstallReader(ICC_READER_TABLE[0].library);
    WriteScenario(scenario);
    ASSERT_EQ(icc_.Open(), 1);
  }
  // The PIN is set anew for each call because the procedure wipes it. The card-id buffer is filled
  // with x, so CardId() is right only if the procedure writes its own terminator; cardIdSize must
  // therefore not be 0 when CardId() is read afterwards.
  int Utimaco(const char* pin, std::size_t cardIdSize = 64, std::size_t sealSize = 512) {
    pin_.Set(pin);
    seal_.assign(sealSize, 0);
    cardId_.assign(cardIdSize, 'x');
    return icc_.SignUtimaco(pin_, digest_, seal_, &sealLength_, cardId_);
  }
  int Signtrust(const char* pin) {
    pin_.Set(pin);
    seal_.assign(512, 0);
    return icc_.SignSigntrust(pin_, digest_, seal_, &sealLength_);
  }
  // Takes the length the procedure reported and not the buffer size, so bytes beyond the seal stay
  // out of the comparison.
  CardBytes Seal() const { return CardBytes(seal_.begin(), seal_.begin() + sealLength_); }
  std::string CardId() const { return cardId_.data(); }
  std::string ErrorText() const {
    char text[128];
    icc_.GetErrorText(text, sizeof text);
    return text;
  }

  HbzIccC icc_;
  CardPin pin_;
  std::array<std::uint8_t, ICC_DIGEST_SIZE> digest_ = Digest();
  std::vector<std::uint8_t> seal_;
  // Starts at a value no test expects, so a procedure that fails has to set the length to 0
  // itself.
  std::uint32_t sealLength_ = 99;
  std::vector<char> cardId_;
};

// The path puts the card-id file 3003 into directory 1300 below the application, which is what the
// last three selections in UtimacoCommands walk through.
const std::string UTIMACO_CARD = std::string("card utimaco\npin 4711\ntext ") + SAFEGUARD +
                                 "/1300/3003 CARD-0815\n";

// The complete exchange, from activating the card to deactivating it. The length byte 14 stands
// for the 20 digest bytes, and FA asks for up to 250 bytes of answer. The application is selected
// a second time because directory 1300 lies below it and not below 1100, where the signing took
// place.
std::vector<std::string> UtimacoCommands(const std::string& pinBlock, const CardBytes& digest) {
  return {"2010010100",
          "0020000208" + pinBlock,
          "00A4040C0C" + std::string(SAFEGUARD),
          "00A4010C021100",
          "0022C1B806800110840181",
          "002A848014" + Hex(digest) + "FA",
          "00A4040C0C" + std::string(SAFEGUARD),
          "00A4010C021300",
          "00A4020C023003",
          "00B00000FA",
          "20140100"};
}

TEST_F(CardProcedureTest, UtimacoSignsTheDigestAndReadsTheCardId) {
  Start(UTIMACO_CARD);
  ASSERT_EQ(Utimaco("4711"), 1);
  const CardBytes digest(digest_.begin(), digest_.end());
  // The PIN block has a fixed eight bytes: the ASCII digits 34 37 31 31, then FF as filler.
  EXPECT_THAT(Commands(), ElementsAreArray(UtimacoCommands("34373131FFFFFFFF", digest)));
  EXPECT_EQ(Seal(), SimulatedSeal(digest_));
  EXPECT_EQ(CardId(), "CARD-0815");
  // Error state 0 alone does not mean success, since a terminal failure leaves it at 0 as well;
  // the return value decides.
  EXPECT_EQ(icc_.ErrorState(), 0u);
  EXPECT_TRUE(Logged("ATR Approved. ICC is TCOS 2.0 compatible."));
  EXPECT_TRUE(Logged("PSE Crypt returned 9000"));
  EXPECT_TRUE(Logged("Deactivate returned 9000"));
}

// The PIN reaches the card and nothing else: its holder and the command
// buffer are wiped after the VERIFY, and no log entry carries it.
TEST_F(CardProcedureTest, PinIsWipedAfterVerifyAndNeverLogged) {
  Start(UTIMACO_CARD);
  DCardPinC dialog;
  ScriptedCardPinUi ui;
  ui.QueuePin("4711");
  ASSERT_EQ(dialog.DoModal(ui), IDOK);
  ASSERT_STREQ(dialog.Pin().Data(), "4711");
  ASSERT_EQ(icc_.SignUtimaco(dialog.Pin(), digest_, std::span<std::uint8_t>(seal_.data(), 0),
                             &sealLength_, {}),
            0);  // no room for the seal: the operation ends after the VERIFY went through
  EXPECT_TRUE(dialog.Pin().Empty());
  EXPECT_EQ(std::string(dialog.Pin().Data(), CARD_PIN_MAX), std::string(CARD_PIN_MAX, '\0'));

  // The second half takes the other way out, a PIN the card refuses. The card wants 4711, so 4712
  // fails at the VERIFY and the command buffer can be looked at right after it.
  WriteScenario(UTIMACO_CARD + "tries 2\n");
  pin_.Set("4712");
  ASSERT_EQ(icc_.SignUtimaco(pin_, digest_, seal_, &sealLength_, {}), 0);
  EXPECT_TRUE(pin_.Empty());
  // The VERIFY was the last command; the buffer holds none of it.
  EXPECT_EQ(icc_.Command().size(), 13u);
  // The 13 bytes are the 5 header bytes and the 8 bytes of the PIN block. The size stays while the
  // content is zero.
  for (std::uint8_t b : icc_.Command()) EXPECT_EQ(b, 0);
  for (const std::string& entry : LogTexts()) {
    EXPECT_EQ(entry.find("4711"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("4712"), std::string::npos) << entry;
    // The PIN could also be logged as hex. 3437313 is the common start of 34373131 and 34373132,
    // so one search covers both PINs.
    EXPECT_EQ(entry.find("3437313"), std::string::npos) << entry;
  }
}

TEST_F(CardProcedureTest, WrongPinAndBlockedCardSetTheirErrorStates) {
  Start(UTIMACO_CARD + "tries 3\n");
  EXPECT_EQ(Utimaco("1234"), 0);
  // The last digit of 63Cx is the number of tries left: 3 tries less one wrong PIN gives 63C2.
  EXPECT_EQ(icc_.StatusWord(), 0x63C2u);
  EXPECT_EQ(icc_.ErrorState(), static_cast<std::uint32_t>(ICC_WRONG_PIN));
  EXPECT_EQ(ErrorText(), "Das Passwort (Geheimnis, PIN) ist falsch");
  EXPECT_EQ(Commands().size(), 2u);  // nothing after the VERIFY
  EXPECT_EQ(sealLength_, 0u);

  // With no tries left, even the right PIN ends in the blocked state and not in the wrong-PIN
  // state.
  WriteScenario(UTIMACO_CARD + "tries 0\n");
  EXPECT_EQ(Utimaco("4711"), 0);
  EXPECT_EQ(icc_.ErrorState(), static_cast<std::uint32_t>(ICC_PIN_BLOCKED));
  EXPECT_EQ(ErrorText(), "Fehlbedienungszähler ist abgelaufen (Karte gesperrt)");

  // The last try sits on the edge between the two states: the wrong PIN gives 63C0 and still
  // counts as a wrong PIN, and only the next VERIFY reports the card as blocked. The scenario is
  // not rewritten in between, because the simulated card has to remember its used-up counter.
  WriteScenario("card signtrust\npin 99\ntries 1\n");
  EXPECT_EQ(Signtrust("98"), 0);
  EXPECT_EQ(icc_.StatusWord(), 0x63C0u);
  EXPECT_EQ(icc_.ErrorState(), static_cast<std::uint32_t>(ICC_WRONG_PIN));
  EXPECT_EQ(Signtrust("99"), 0);  // the card is blocked now
  EXPECT_EQ(icc_.ErrorState(), static_cast<std::uint32_t>(ICC_PIN_BLOCKED));
}

// Each case gives a card to a procedure that cannot use it; the signtrust flag picks the
// procedure. The caller's text is the same for a wrong kind and a wrong ATR, so only the error
// state and the log tell them apart.
TEST_F(CardProcedureTest, WrongCardsAndWrongAtrsEndTheCardCheck) {
  struct Case {
    const char* scenario;
    bool signtrust;
    std::uint32_t state;
    const char* log;
    const char* text;
  } cases[] = {
      {"card kvk\nmemory A2131091\n", true, ICC_WRONG_KIND, "RC=9000. Card is Synchronous. Unuseable",
       "Die Karte ist falsch"},
      {"card utimaco\n", true, ICC_ATR_MISMATCH,
       "Card found but ATR does not match Signtrust (TCOS) ATR", "Die Karte ist falsch"},
      {"card signtrust\n", false, ICC_ATR_MISMATCH,
       "Card found but ATR does not match Utimaco (TCOS) ATR", "Die Karte ist falsch"},
      {"card utimaco\natr 3BBA1400813186\n", false, ICC_ATR_MISMATCH,  // too short to match
       "Card found but ATR does not match Utimaco (TCOS) ATR", "Die Karte ist falsch"},
      {"card none\n", false, ICC_NO_ATR, "Error on reading ATR",
       "Die Karte hatte keinen bekannten ATR"},
  };
  InstallReader(ICC_READER_TABLE[0].library);
  for (const Case& c : cases) {
    WriteScenario(c.scenario);
    // The log is emptied for each case, since two of them expect the same message and an entry
    // from the earlier one would satisfy the later check.
    StrixLoggerC::Instance().Clear();
    ASSERT_EQ(icc_.Open(), 1);
    EXPECT_EQ(c.signtrust ? Signtrust("123456") : Utimaco("123456"), 0) << c.scenario;
    EXPECT_EQ(icc_.ErrorState(), c.state) << c.scenario;
    EXPECT_TRUE(Logged(c.log)) << c.scenario;
    EXPECT_EQ(ErrorText(), c.text);
    // The PIN is wiped although no VERIFY was sent, so a caller has to ask for it again after a
    // wrong card.
    EXPECT_TRUE(pin_.Empty());
    icc_.Close();
  }
  // Each check ended with the activation.
  for (const std::string& command : Commands()) EXPECT_EQ(command, "2010010100");
}

// A terminal failure at any step ends the procedure there, with error
// state 0 (the caller shows its general text).
class UtimacoBreakTest : public CardProcedureTest, public ::testing::WithParamInterface<int> {};

// The failing command is itself recorded, so a fault at call 4 leaves four commands and nothing
// after them, not even the deactivation.
TEST_P(UtimacoBreakTest, ErrorInMidSequenceEndsTheProcedureAtThatStep) {
  const int call = GetParam();
  Start(UTIMACO_CARD + "fault call " + std::to_string(call) + " result -10\n");
  EXPECT_EQ(Utimaco("4711"), 0);
  EXPECT_EQ(icc_.ErrorState(), 0u);
  EXPECT_EQ(icc_.ErrorFlag(), 1u);
  // This holds for the last step too: at call 11 the seal and the card id have already been read,
  // yet a failed deactivation makes the procedure return 0 with a seal length of 0.
  EXPECT_EQ(sealLength_, 0u);
  EXPECT_EQ(Commands().size(), static_cast<std::size_t>(call));
  EXPECT_TRUE(Logged("produced an error"));
  EXPECT_TRUE(pin_.Empty());
}

// The upper bound is not included, so the calls are 1 to 11, one for each entry of
// UtimacoCommands. The range has to change together with that list.
INSTANTIATE_TEST_SUITE_P(EveryStep, UtimacoBreakTest, ::testing::Range(1, 12));

TEST_F(CardProcedureTest, SignTelesecStopsAtAFailedStepToo) {
  // Call 4 is the signing command, as the log entry below confirms; activation, selection and
  // VERIFY come before it.
  Start("card telesec\nfault call 4 result -10\n");
  pin_.Set("123456");
  seal_.assign(512, 0);
  EXPECT_EQ(icc_.SignTelesec(pin_, digest_, seal_, &sealLength_), 0);
  EXPECT_TRUE(Logged("PSE Sign produced an error"));
  EXPECT_EQ(Commands().size(), 4u);
}

// A seal counts only with status 0x9000 and at least one byte, and only
// when it fits the caller's buffer.
TEST_F(CardProcedureTest, RefusedOrEmptySealEndsTheSignature) {
  struct Case {
    // The last two bytes of an answer are its status and the bytes before them the seal. The cases
    // are a refusal without data, success without data, a refusal with data and a warning status
    // with data. The empty answer keeps the simulator's own seal of 128 bytes, which is too long
    // for a buffer of 64.
    const char* answer;
    std::size_t sealSize;
  } cases[] = {{"6982", 512}, {"9000", 512}, {"0102 6985", 512}, {"0102 6282", 512}, {"", 64}};
  InstallReader(ICC_READER_TABLE[0].library);
  for (const Case& c : cases) {
    // The star lets the rule match the signing command whatever digest follows; without a rule the
    // simulated card answers by itself.
    const std::string rule = *c.answer ? std::string("answer card 002A8480* ") + c.answer + "\n" : "";
    WriteScenario(UTIMACO_CARD + rule);
    StrixLoggerC::Instance().Clear();
    ASSERT_EQ(icc_.Open(), 1);
    EXPECT_EQ(Utimaco("4711", 64, c.sealSize), 0) << c.answer;
    EXPECT_EQ(sealLength_, 0u);
    EXPECT_TRUE(Logged("PSE Crypt gave")) << c.answer;
    icc_.Close();
  }
  // The lower limit from the other side: a single seal byte with status 9000 is accepted.
  WriteScenario(UTIMACO_CARD + "answer card 002A8480* 61 9000\n");
  ASSERT_EQ(icc_.Open(), 1);
  EXPECT_EQ(Utimaco("4711"), 1);
  EXPECT_EQ(Seal(), CardBytes{0x61});
}

// The card-id text is the file's bytes, never the status word after them;
// it ends at a zero byte and is cut to the caller's buffer.
TEST_F(CardProcedureTest, CardIdIsTakenFromTheDataBytesOnly) {
  Start(UTIMACO_CARD);
  ASSERT_EQ(Utimaco("4711"), 1);
  EXPECT_EQ(CardId(), "CARD-0815");  // the file has no zero byte; 0x90 must not follow
  // Five bytes of room hold four characters and the terminator, so the id is cut without failing
  // the signature.
  ASSERT_EQ(Utimaco("4711", 5), 1);
  EXPECT_EQ(CardId(), "CARD");

  // The file holds 41 42 00 43, that is AB, a zero byte and C, and the text must stop before the
  // C.
  WriteScenario(std::string("card utimaco\npin 4711\nfile ") + SAFEGUARD + "/1300/3003 41420043\n");
  ASSERT_EQ(Utimaco("4711"), 1);
  EXPECT_EQ(CardId(), "AB");

  // A missing card-id file does not cost the signature. The text must come back empty, with the x
  // filling of the helper replaced by a terminator.
  WriteScenario("card utimaco\npin 4711\n");  // no EF_CARDID: the answers carry no data
  ASSERT_EQ(Utimaco("4711"), 1);
  EXPECT_EQ(CardId(), "");
}

TEST_F(CardProcedureTest, SigntrustSignsReadsTheSerialNumberAndDecodesTheCertificate) {
  const CardBytes certificate = SigntrustCertificate();
  // File 2F02 holds tag 5A, length 04 and the four bytes of the serial number; the certificate is
  // file C000 below the application.
  Start(std::string("card signtrust\npin 123456\nfile MF/2F02 5A0401020304\nfile ") + SIGG +
        "/C000 " + Hex(certificate) + "\n");
  ASSERT_EQ(Signtrust("123456"), 1);
  const CardBytes digest(digest_.begin(), digest_.end());
  // The PIN goes out with its own length, 06, and without filler, unlike the fixed block of the
  // Utimaco card. After signing, 00A4000C leaves the application for the master file, where 2F02
  // lies, and so the application has to be selected again before the certificate.
  std::vector<std::string> expected = {"2010010100", "00A4040C06" + std::string(SIGG),
                                       "0020008106313233343536",
                                       "002A9E9A14" + Hex(digest) + "FA", "00A4000C",
                                       "00A4020C022F02", "00B00000FA",
                                       "00A4040C06" + std::string(SIGG), "00A4020402C000FF"};
  // The fixed list ends with the selection of the certificate file. The reads after it are not
  // spelled out, so the commands are cut to the length of the list; the size check comes first
  // because resize would otherwise fill up a list that is too short.
  std::vector<std::string> commands = Commands();
  ASSERT_GE(commands.size(), expected.size());
  commands.resize(expected.size());
  EXPECT_EQ(commands, expected);
  EXPECT_EQ(Commands().back().substr(0, 4), "00B0");  // the certificate read; no deactivation
  EXPECT_EQ(Seal(), SimulatedSeal(digest_));
  EXPECT_EQ(CardBytes(icc_.SerialNumber().begin(), icc_.SerialNumber().end()),
            (CardBytes{1, 2, 3, 4}));

  std::uint32_t size = 0;
  // The block must be locked to reach its bytes and unlocked with the same handle afterwards. The
  // comparison copies the bytes while the lock is held, and the pointer must not be used after it.
  const auto* bytes = static_cast<const std::uint8_t*>(MemBlockLock(icc_.Certificate(), 0, &size));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(CardBytes(bytes, bytes + size), certificate);
  MemBlockUnlock(icc_.Certificate(), 0);
  EXPECT_EQ(icc_.CertificateVersion(), 3u);
  EXPECT_EQ(icc_.CertificateNumber(), 0x012345u);
  EXPECT_STREQ(icc_.ValidFrom(), "020101120000Z");
  EXPECT_STREQ(icc_.ValidTo(), "050101120000Z");
  EXPECT_STREQ(icc_.CommonName(), "Erika Mustermann");
  EXPECT_STREQ(icc_.GivenName(), "Erika");
  EXPECT_STREQ(icc_.Surname(), "Mustermann");
  EXPECT_STREQ(icc_.Locality(), "Bonn");
  EXPECT_STREQ(icc_.Street(), "Hauptstr. 1");
  EXPECT_STREQ(icc_.PostalCode(), "53111");
  EXPECT_EQ(CardBytes(icc_.Modulus().begin(), icc_.Modulus().end()), Modulus());
  EXPECT_EQ(CardBytes(icc_.Exponent().begin(), icc_.Exponent().end()), (CardBytes{1, 0, 1}));
  // Only the Telesec procedure is expected to leave the certificate as a file; here it stays in
  // the memory block.
  EXPECT_FALSE(folder_.Exists("efcchds.crt"));
}

TEST_F(CardProcedureTest, SigntrustWithoutCertificateStillSigns) {
  // The file 2F02 holds tag 30 with length 0 and no tag 5A, and no certificate file is given. Both
  // extras may be absent: the result is still 1, with a full seal and empty fields.
  Start("card signtrust\npin 123456\nfile MF/2F02 3000\n");
  ASSERT_EQ(Signtrust("123456"), 1);
  EXPECT_TRUE(Logged("Could not read EF_C.CH.DS"));
  EXPECT_EQ(icc_.Certificate(), 0u);
  EXPECT_TRUE(icc_.SerialNumber().empty());
  EXPECT_STREQ(icc_.CommonName(), "");
  EXPECT_TRUE(icc_.Modulus().empty());
  EXPECT_EQ(Seal(), SimulatedSeal(digest_));
}

// The serial number must lie inside the answer and fit its 100 bytes.
TEST_F(CardProcedureTest, SerialNumberBeyondTheAnswerOrItsFieldIsRefused) {
  InstallReader(ICC_READER_TABLE[0].library);
  // The first record claims 16 bytes where two follow. In the second, 65 means 101 bytes, which
  // are all there but exceed the field by one. The signature succeeds in both cases and only the
  // serial number stays empty.
  for (const std::string& gdo : {std::string("5A10 0102"), "5A65" + Hex(CardBytes(101, 7))}) {
    WriteScenario("card signtrust\npin 123456\nfile MF/2F02 " + gdo + "\n");
    ASSERT_EQ(icc_.Open(), 1);
    EXPECT_EQ(Signtrust("123456"), 1) << gdo;
    EXPECT_TRUE(icc_.SerialNumber().empty()) << gdo;
    icc_.Close();
  }
  // 64 means exactly 100 bytes, the largest serial number that is accepted.
  WriteScenario("card signtrust\npin 123456\nfile MF/2F02 5A64" + Hex(CardBytes(100, 7)) + "\n");
  ASSERT_EQ(icc_.Open(), 1);
  EXPECT_EQ(Signtrust("123456"), 1);
  EXPECT_EQ(icc_.SerialNumber().size(), 100u);
}

TEST_F(CardProcedureTest, TelesecWritesItsCertificateAndTakesTheCommonName) {
  const CardBytes certificate = TelesecCertificate();
  Start(std::string("card telesec\npin 123456\nfile ") + SIGG + "/C000 " + Hex(certificate) + "\n");
  pin_.Set("123456");
  seal_.assign(512, 0);
  ASSERT_EQ(icc_.SignTelesec(pin_, digest_, seal_, &sealLength_), 1);
  // The file must hold the certificate byte for byte, including the outer SEQUENCE and the extra
  // one round the body.
  EXPECT_EQ(folder_.ReadFile("efcchds.crt"), std::string(certificate.begin(), certificate.end()));
  EXPECT_STREQ(icc_.CommonName(), "Max Muster");
  // The subject has no surname attribute, so the field stays empty and is not derived from the
  // common name.
  EXPECT_STREQ(icc_.Surname(), "");
  EXPECT_STREQ(icc_.ValidFrom(), "020101120000Z");
  EXPECT_EQ(icc_.CertificateNumber(), 0x012345u);
  // The leading zero byte of the INTEGER is kept: 129 bytes for a key of 1024 bits.
  EXPECT_EQ(icc_.Modulus().size(), 129u);
}

CardBytes KvkMemory(const CardBytes& record) {
  // The four header bytes stand at the start of the card's memory and are checked as its ATR. The
  // element with tag 82 comes before the record with tag 60, so the reader has to step over it to
  // find the record.
  return Cat({{0xA2, 0x13, 0x10, 0x91}, Tlv(0x82, {0x01}), Tlv(0x60, record)});
}

TEST_F(CardProcedureTest, HealthInsuranceCardGivesItsFieldsInOrder) {
  // The fields are stored in another order than they are shown, and the output must follow its
  // own: 87, 85, 88, 89, 8B, 8C. Field 80 does not appear in it. The card's text uses the German
  // 7-bit set, where | stands for ö, } for ü and ~ for ß.
  const CardBytes record = Cat({Tlv(0x80, TextBytes("AOK")), Tlv(0x8C, TextBytes("K|ln")),
                                Tlv(0x85, TextBytes("M}ller")), Tlv(0x87, TextBytes("Dr.")),
                                Tlv(0x89, TextBytes("Stra~e 1")), Tlv(0x8B, TextBytes("50667")),
                                Tlv(0x88, TextBytes("01011970"))});
  Start("card kvk\nmemory " + Hex(KvkMemory(record)) + "\n");
  char text[256];
  ASSERT_EQ(icc_.ReadKvk(text), 1);
  EXPECT_EQ(std::string(text), "Dr. Müller 01011970 Straße 1 50667 Köln");
  EXPECT_THAT(Commands(), ElementsAre("2010010100", "00B00000FA"));
  EXPECT_TRUE(Logged("ATR Approved. ICC is a KVK."));
  EXPECT_TRUE(Logged("Decoding ASN1 Dataset"));

  // A missing field adds neither text nor a blank, so 88, 89 and 8B leave no gap between B and C.
  const CardBytes without88 = Cat({Tlv(0x87, TextBytes("A")), Tlv(0x85, TextBytes("B")),
                                   Tlv(0x8C, TextBytes("C"))});
  WriteScenario("card kvk\nmemory " + Hex(KvkMemory(without88)) + "\n");
  ASSERT_EQ(icc_.ReadKvk(text), 1);
  EXPECT_EQ(std::string(text), "A B C");
  // A B C needs five characters and a terminator and just fits into six bytes. With four bytes the
  // text is cut to A B, and the result is still 1.
  char small[6];
  ASSERT_EQ(icc_.ReadKvk(small), 1);
  EXPECT_EQ(std::string(small), "A B C");
  char tiny[4];
  ASSERT_EQ(icc_.ReadKvk(tiny), 1);
  EXPECT_EQ(std::string(tiny), "A B");
}

TEST_F(CardProcedureTest, HealthInsuranceCardRefusesWrongCardsAndShortAnswers) {
  char text[64];
  Start("card signtrust\n");
  EXPECT_EQ(icc_.ReadKvk(text), 0);
  EXPECT_EQ(icc_.ErrorState(), static_cast<std::uint32_t>(ICC_WRONG_KIND));
  EXPECT_TRUE(Logged("RC=9000. Card is Asynchronous. Unuseable"));

  // The header differs from the right one in its last byte alone, 92 instead of 91, so all four
  // bytes have to be compared.
  WriteScenario("card kvk\nmemory A2131092 6000\n");
  EXPECT_EQ(icc_.ReadKvk(text), 0);
  EXPECT_EQ(icc_.ErrorState(), static_cast<std::uint32_t>(ICC_ATR_MISMATCH));
  EXPECT_TRUE(Logged("Card found but ATR does not match KVK ATR"));

  // Only three header bytes are there, and all of them match; a partial match must not count.
  WriteScenario("card kvk\nmemory A21310\n");
  EXPECT_EQ(icc_.ReadKvk(text), 0);
  EXPECT_EQ(icc_.ErrorState(), static_cast<std::uint32_t>(ICC_ATR_MISMATCH));

  // Fewer than the 4 header bytes and the status word: refused, not read.
  for (const char* answer : {"9000", "A2 9000", "A2131091", "A2 13 10 91 90"}) {
    // At least six bytes are needed, four of header and two of status. The longest answer here has
    // five, and A2131091 has the right header but no room left for a status word.
    WriteScenario(std::string("card kvk\nmemory A2131091\nanswer card 00B0* ") + answer + "\n");
    StrixLoggerC::Instance().Clear();
    EXPECT_EQ(icc_.ReadKvk(text), 0) << answer;
    // A short answer is not reported as a wrong card: the error state stays 0, unlike the
    // mismatches above.
    EXPECT_EQ(icc_.ErrorState(), 0u);
    EXPECT_TRUE(Logged("too short")) << answer;
  }
}

// A record or field that claims more than there is ends the walk: the fields
// before it count, the rest are not found.
TEST_F(CardProcedureTest, HealthInsuranceCardWithMalformedRecordKeepsWhatFits) {
  // The last field claims 0x40 = 64 bytes but only one follows, so tag 88 counts as not found,
  // while the two fields before it remain.
  const CardBytes record = Cat({Tlv(0x87, TextBytes("Dr.")), Tlv(0x85, TextBytes("Meier")),
                                {0x88, 0x40, 'x'}});
  // The length of the record is written by hand and is true: 5 + 7 + 3 = 15 bytes. Only the field
  // inside it claims too much.
  const CardBytes memory = Cat({{0xA2, 0x13, 0x10, 0x91}, {0x60, static_cast<std::uint8_t>(record.size())}, record});
  Start("card kvk\nmemory " + Hex(memory) + "\n");
  char text[64];
  ASSERT_EQ(icc_.ReadKvk(text), 1);
  // The blank at the end belongs to the name: a field that is found brings its blank with it,
  // except 8C, which closes the line and is missing here.
  EXPECT_EQ(std::string(text), "Dr. Meier ");

  WriteScenario("card kvk\nmemory A2131091 60FF 8703 44722E\n");  // the record claims 255 bytes
  // The record as a whole does not fit, so even its complete field 87 is not used. The call still
  // returns 1, with an empty text, so a caller that needs the data has to check the text as well.
  ASSERT_EQ(icc_.ReadKvk(text), 1);
  EXPECT_EQ(std::string(text), "");
}

}  // namespace
