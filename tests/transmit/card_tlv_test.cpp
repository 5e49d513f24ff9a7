// The card object's support operations and the certificate decoding, fed
// well-formed, truncated and lying bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/ct_sim/sim_fixture.h"
#include "transmit/icc.h"

namespace {

TEST(CardBytesTest, HexReverseAndBigEndian) {
  const std::uint8_t bytes[] = {0x00, 0x1F, 0xA0, 0xFF};
  // Four bytes need eight digits and the terminator. BytesToHex writes the terminator even for a
  // length of 0.
  char hex[9];
  HbzIccC::BytesToHex(hex, bytes, 4);
  EXPECT_STREQ(hex, "001FA0FF");
  HbzIccC::BytesToHex(hex, bytes, 0);
  EXPECT_STREQ(hex, "");
  std::uint8_t reversed[4];
  HbzIccC::ReverseBytes(reversed, bytes, 4);
  EXPECT_EQ(CardBytes(reversed, reversed + 4), (CardBytes{0xFF, 0xA0, 0x1F, 0x00}));
  EXPECT_EQ(HbzIccC::BigEndianToInt(bytes + 1, 3), 0x1FA0FFu);
  EXPECT_EQ(HbzIccC::BigEndianToInt(bytes, 0), 0u);
  const std::uint8_t five[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
  // The result has 32 bits. With five bytes the leading 0x12 is shifted out and the last four
  // remain.
  EXPECT_EQ(HbzIccC::BigEndianToInt(five, 5), 0x3456789Au);
}

TEST(CardBytesTest, GermanLettersOfTheHealthInsuranceCard) {
  char text[] = "[\\]{|}~@ az";
  HbzIccC::ConvertGermanText(text);
  EXPECT_STREQ(text, "ÄÖÜäöüß_ az");
}

// One search and its result. The index counts from 0 and only among elements with the wanted tag.
// The offset is that of the value, not of the tag, and length is ignored when nothing is to be
// found.
struct TlvCase {
  const char* name;
  CardBytes buffer;
  std::uint8_t tag;
  int index;
  int offset;  // of the value found, -1 for none
  std::uint32_t length;
};

class FindTlvTest : public ::testing::TestWithParam<TlvCase> {};

TEST_P(FindTlvTest, FindsOnlyElementsThatFitTheBuffer) {
  const TlvCase& c = GetParam();
  // The odd start value shows whether FindTlv really wrote the length, even where the expected
  // length is 0.
  std::uint32_t length = 12345;
  const std::uint8_t* found = HbzIccC::FindTlv(c.buffer.data(), c.tag, &length, c.index,
                                               static_cast<std::uint32_t>(c.buffer.size()));
  if (c.offset < 0) {
    EXPECT_EQ(found, nullptr);
    return;
  }
  ASSERT_NE(found, nullptr);
  // The result points into the caller's buffer, so it is valid no longer than that buffer.
  EXPECT_EQ(found - c.buffer.data(), c.offset);
  EXPECT_EQ(length, c.length);
}

// In "second" the first element fills bytes 0 to 2, so the next tag is at 3 and its value at 5. In
// "lie_hides_later" the first element claims nine bytes where three are left; the search ends
// there and does not look for the 30 behind it. The length FFFFFFFF would wrap a 32-bit end
// offset, so it must be compared with the bytes left. Five length bytes are refused even though
// they only spell 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindTlvTest,
    ::testing::Values(
        TlvCase{"first", {0x30, 0x01, 0xAA, 0x30, 0x02, 0xBB, 0xCC}, 0x30, 0, 2, 1},
        TlvCase{"second", {0x30, 0x01, 0xAA, 0x30, 0x02, 0xBB, 0xCC}, 0x30, 1, 5, 2},
        TlvCase{"third_missing", {0x30, 0x01, 0xAA, 0x30, 0x02, 0xBB, 0xCC}, 0x30, 2, -1, 0},
        TlvCase{"other_tags_skipped", {0x02, 0x01, 0x05, 0x04, 0x00, 0x02, 0x01, 0x07}, 0x02, 1, 7, 1},
        TlvCase{"empty_value", {0x05, 0x00}, 0x05, 0, 2, 0},
        TlvCase{"long_form_81", Cat({{0x04, 0x81, 0x80}, CardBytes(0x80, 1)}), 0x04, 0, 3, 0x80},
        TlvCase{"long_form_82", Cat({{0x04, 0x82, 0x01, 0x00}, CardBytes(0x100, 1)}), 0x04, 0, 4, 0x100},
        TlvCase{"value_past_end", {0x30, 0x05, 0xAA}, 0x30, 0, -1, 0},
        TlvCase{"lie_hides_later", {0x02, 0x09, 0x01, 0x30, 0x00}, 0x30, 0, -1, 0},
        TlvCase{"long_length_past_end", {0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, 0x30, 0, -1, 0},
        TlvCase{"length_bytes_cut_off", {0x30, 0x82, 0x01}, 0x30, 0, -1, 0},
        TlvCase{"indefinite_length", {0x30, 0x80, 0x00, 0x00}, 0x30, 0, -1, 0},
        TlvCase{"five_length_bytes", {0x30, 0x85, 0, 0, 0, 0, 1, 0xAA}, 0x30, 0, -1, 0},
        TlvCase{"lone_tag", {0x30}, 0x30, 0, -1, 0},
        TlvCase{"negative_index", {0x30, 0x00}, 0x30, -1, -1, 0}),
    [](const ::testing::TestParamInfo<TlvCase>& info) { return std::string(info.param.name); });

TEST(FindTlvTest, NullBufferFindsNothing) {
  std::uint32_t length = 0;
  // The size of 100 is a false promise here; the null pointer has to be noticed before any byte is
  // read.
  EXPECT_EQ(HbzIccC::FindTlv(nullptr, 0x30, &length, 0, 100), nullptr);
}

TEST(FindInRecordTest, FindsTheFieldOfTheFirstRecordAndCutsIt) {
  const CardBytes buffer = Cat({Tlv(0x82, {0x01}), Tlv(0x60, Cat({Tlv(0x80, TextBytes("AOK")),
                                                                  Tlv(0x85, TextBytes("Meier"))})),
                                Tlv(0x60, Tlv(0x87, TextBytes("later")))});
  const auto size = static_cast<std::uint32_t>(buffer.size());
  char text[16];
  ASSERT_EQ(HbzIccC::FindInRecord(text, sizeof text, buffer.data(), size, 0x60, 0x85), 1);
  EXPECT_STREQ(text, "Meier");
  // A capacity of 4 leaves room for three letters and the terminator. A cut text still counts as
  // found.
  ASSERT_EQ(HbzIccC::FindInRecord(text, 4, buffer.data(), size, 0x60, 0x85), 1);
  EXPECT_STREQ(text, "Mei");
  // Tag 0x87 exists only in the second 0x60 record. The search stays within the first record of
  // the wanted tag, and a failure empties the text left from the call before.
  EXPECT_EQ(HbzIccC::FindInRecord(text, sizeof text, buffer.data(), size, 0x60, 0x87), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(HbzIccC::FindInRecord(text, sizeof text, buffer.data(), size, 0x61, 0x80), 0);
}

TEST(FindInRecordTest, LongLengthBytesAreFollowedByOneLengthByte) {
  const CardBytes field(0x90, 'a');
  // The record's length byte 0x81 is followed by its one-byte length.
  const CardBytes record = Cat({Tlv(0x80, TextBytes("xyz")), {0x85, 0x81, 0x90}, field,
                                Tlv(0x87, TextBytes("end"))});
  // The record has 5 + 147 + 5 = 157 bytes, more than the 127 of a short length but still within
  // the one byte behind 0x81.
  const CardBytes buffer = Cat({{0x60, 0x81, static_cast<std::uint8_t>(record.size())}, record});
  const auto size = static_cast<std::uint32_t>(buffer.size());
  char text[256];
  // The walk passes over 0x85 with its one-byte length.
  ASSERT_EQ(HbzIccC::FindInRecord(text, sizeof text, buffer.data(), size, 0x60, 0x87), 1);
  EXPECT_STREQ(text, "end");
  // The field's own length is its length byte (0x81), its value right after it.
  ASSERT_EQ(HbzIccC::FindInRecord(text, sizeof text, buffer.data(), size, 0x60, 0x85), 1);
  // Taken as a number, 0x81 is 129: the byte 0x90 and then 128 of the 144 letters.
  EXPECT_EQ(std::string(text), "\x90" + std::string(0x80, 'a'));
}

TEST(FindInRecordTest, RecordsAndFieldsThatDoNotFitAreNotRead) {
  const CardBytes cases[] = {
      {0x60, 0x05, 0x85, 0x01, 'a'},           // record past the end
      {0x60, 0x03, 0x85, 0x05, 'a'},           // field past the record
      {0x60, 0x81},                            // length byte cut off
      {0x60, 0x02, 0x85},                      // record past the end, field without length
      {0x60},
  };
  for (const CardBytes& buffer : cases) {
    // The text is filled beforehand to show that a refused search empties it rather than leaving
    // it alone.
    char text[16] = "unchanged";
    EXPECT_EQ(HbzIccC::FindInRecord(text, sizeof text, buffer.data(),
                                    static_cast<std::uint32_t>(buffer.size()), 0x60, 0x85),
              0)
        << Hex(buffer);
    EXPECT_STREQ(text, "");
  }
}

// Builds one attribute of an X.509 name: a set holding a sequence of object identifier and
// printable string. The bytes 55 04 stand for 2.5.4, and id completes it, for instance 3 for the
// common name and 4 for the surname.
CardBytes Attr(std::uint8_t id, const CardBytes& value) {
  return Tlv(0x31, Tlv(0x30, Cat({Tlv(0x06, {0x55, 0x04, id}), Tlv(0x13, value)})));
}

// Builds the nested elements from the inside out, since each length depends on what it encloses.
// The body follows the X.509 order: version, serial number 7, algorithm, issuer, validity,
// subject, key. The algorithm and the issuer are empty, and no signature follows the body. The
// zero before the key is the bit string's count of unused bits.
CardBytes Certificate(const CardBytes& subject, const CardBytes& modulus, const CardBytes& exponent) {
  const CardBytes key = Tlv(0x30, Cat({Tlv(0x02, modulus), Tlv(0x02, exponent)}));
  const CardBytes body =
      Tlv(0x30, Cat({Tlv(0xA0, Tlv(0x02, {0x02})), Tlv(0x02, {0x07}), Tlv(0x30, {}), Tlv(0x30, {}),
                     Tlv(0x30, Cat({Tlv(0x17, TextBytes("020101120000Z")),
                                    Tlv(0x17, TextBytes("0201011200001234567890Z"))})),
                     Tlv(0x30, subject), Tlv(0x30, Cat({Tlv(0x30, {}), Tlv(0x03, Cat({{0}, key}))}))}));
  return Tlv(0x30, body);
}

// Values longer than their fields: texts are cut, the key's numbers refused.
TEST(CardCertificateTest, LongValuesAreCutOrRefused) {
  HbzIccC icc;
  const CardBytes cert = Certificate(Cat({Attr(3, CardBytes(300, 'n')), Attr(4, TextBytes("Kurz"))}),
                                     CardBytes(257, 0xC1), CardBytes(53, 0x01));
  icc.DecodeCertificate(cert.data(), static_cast<std::uint32_t>(cert.size()), false);
  EXPECT_EQ(std::string(icc.CommonName()), std::string(255, 'n'));
  EXPECT_STREQ(icc.Surname(), "Kurz");
  // The end date in the certificate is 23 characters long; 19 of them fit.
  EXPECT_EQ(std::strlen(icc.ValidTo()), 19u);
  // The modulus is one byte over its limit of 256 and the exponent one over 52. A shortened number
  // would be a different key, so both are left empty, while the serial number is still read.
  EXPECT_TRUE(icc.Modulus().empty());
  EXPECT_TRUE(icc.Exponent().empty());
  EXPECT_EQ(icc.CertificateNumber(), 7u);

  // Exactly at both limits the numbers are taken whole.
  const CardBytes fits = Certificate(Attr(3, TextBytes("A")), CardBytes(256, 0xC1), CardBytes(52, 1));
  HbzIccC other;
  other.DecodeCertificate(fits.data(), static_cast<std::uint32_t>(fits.size()), false);
  EXPECT_EQ(other.Modulus().size(), 256u);
  EXPECT_EQ(other.Exponent().size(), 52u);
}

// Every cut of a certificate and every flipped length byte decodes without
// reading outside the bytes given (the sanitizer build checks the reads).
TEST(CardCertificateTest, TruncatedAndCorruptedCertificatesStayInsideTheirBytes) {
  const CardBytes cert = Certificate(Cat({Attr(3, TextBytes("Erika")), Attr(42, TextBytes("E"))}),
                                     CardBytes(129, 0xC1), {1, 0, 1});
  for (std::size_t n = 0; n <= cert.size(); ++n) {
    HbzIccC icc;
    // The copy holds exactly n bytes, so a read past the cut leaves the allocation and the
    // sanitizer can see it. For n = 0 the pointer may even be null.
    const CardBytes cut(cert.begin(), cert.begin() + n);
    icc.DecodeCertificate(cut.data(), static_cast<std::uint32_t>(n), false);
    icc.DecodeCertificate(cut.data(), static_cast<std::uint32_t>(n), true);
    if (n < cert.size()) {
      EXPECT_STREQ(icc.CommonName(), "") << n;  // the outer element no longer fits
    }
  }
  for (std::size_t i = 0; i < cert.size(); ++i) {
    // Each position in turn gets five values: an empty length, the longest short form, long forms
    // with one and four length bytes, and 0xFF. Most positions are not lengths, so tags and
    // contents are damaged as well.
    for (std::uint8_t value : {0x00, 0x7F, 0x81, 0x84, 0xFF}) {
      CardBytes corrupt = cert;
      corrupt[i] = value;
      HbzIccC icc;
      icc.DecodeCertificate(corrupt.data(), static_cast<std::uint32_t>(corrupt.size()), false);
      // A damaged certificate may still decode to something, so the size limit is all that can be
      // expected here.
      EXPECT_LE(icc.Modulus().size(), ICC_MODULUS_MAX);
    }
  }
}

}  // namespace
