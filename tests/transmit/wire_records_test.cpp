// The record protocol's records and the HTTP request and reply codecs, as
// bytes: layouts written out by hand, and the readers' bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "transmit/http_reply.h"
#include "transmit/http_request.h"
#include "transmit/tpip_records.h"

namespace {

// Checks the builders and parsers of both protocols on plain bytes, without server, thread or log.
// Expected records and requests are spelled out by hand instead of being produced by the code
// under test, so a shifted field or swapped byte order cannot cancel itself out. The parser tests
// feed fields without terminators, odd separators and lengths at the limits, and check where
// reading stops. Bytes turns a raw record into a string with an explicit length, so zero bytes
// take part in the comparison.
std::string Bytes(const unsigned char* p, std::size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

// The name field runs from 12 to 1547, followed by two 4-byte numbers at 1548 and 1552, which
// gives 1556 bytes in total.
TEST(WireTpipRecords, RequestRecordLayout) {
  const TpipRequest r = BuildTpipRequest("antrag", 0x01020304u, 10000);
  // Starting from zeros means that every byte not set below is required to be zero in the record,
  // including the rest of the name field.
  std::string expected(1556, '\0');
  expected.replace(0, 8, "HBZKTPV1");
  expected[8] = 1;
  expected.replace(12, 6, "antrag");
  // Lowest byte first: 0x01020304 becomes 04 03 02 01. In the same way 10000, which is 0x2710,
  // becomes 10 27 and two zero bytes.
  expected[1548] = 0x04, expected[1549] = 0x03, expected[1550] = 0x02, expected[1551] = 0x01;
  expected[1552] = static_cast<char>(10000 & 0xFF), expected[1553] = static_cast<char>(10000 >> 8);
  EXPECT_EQ(Bytes(r.data(), r.size()), expected);
}

// The field has 1536 bytes, so of the 2000 characters 1535 are kept and the last byte stays zero.
// Without it a reader would run on into the number behind the name.
TEST(WireTpipRecords, OverlongProcessNameKeepsItsTerminator) {
  const std::string process(2000, 'p');
  const TpipRequest r = BuildTpipRequest(process.c_str(), 0, 0);
  EXPECT_EQ(r[12 + 1534], 'p');
  EXPECT_EQ(r[12 + 1535], 0);  // the last byte of the field
}

// The builder takes ktsuid before par. Using different values for the three numbers makes a swap
// between builder and parser visible.
TEST(WireTpipRecords, CommitFields) {
  auto record = BuildTpipCommit("YES", "Danke", 7, 4711, 1700000000);
  TpipCommit c;
  ASSERT_TRUE(ParseTpipCommit(record.data(), record.size(), &c));
  EXPECT_TRUE(c.accepted);
  EXPECT_STREQ(c.text, "Danke");
  EXPECT_EQ(c.ktsuid, 7u);
  EXPECT_EQ(c.par, 4711u);
  EXPECT_EQ(c.ts, 1700000000u);
  // Wrong sizes are no commit.
  EXPECT_FALSE(ParseTpipCommit(record.data(), TPIP_COMMIT_SIZE - 1, &c));
}

// Acceptance needs exactly YES up to a zero byte or the field's end: other case, a trailing space
// or a further letter is a refusal. The parse itself still succeeds, since only the record's size
// decides that.
TEST(WireTpipRecords, StatusIsComparedWithinItsSixteenBytes) {
  struct Case {
    std::string status;  // the field's bytes (up to 16, zero-filled)
    bool accepted;
    std::string read;
  };
  const Case cases[] = {
      {"YES", true, "YES"},
      {"NO", false, "NO"},
      {"yes", false, "yes"},
      {"YESS", false, "YESS"},
      {"YES ", false, "YES "},
      {std::string("YES\0X", 5), true, "YES"},
      {"YESYESYESYESYESY", false, "YESYESYESYESYESY"},  // no terminator: read to the field's end
      {"", false, ""},
  };
  for (const Case& k : cases) {
    std::array<unsigned char, TPIP_COMMIT_SIZE> record{};
    std::memcpy(record.data(), k.status.data(), k.status.size());
    // A text right behind an unterminated status must not run into it.
    std::memcpy(record.data() + 16, "TEXT", 4);
    TpipCommit c;
    ASSERT_TRUE(ParseTpipCommit(record.data(), record.size(), &c));
    EXPECT_EQ(c.accepted, k.accepted) << k.status;
    EXPECT_EQ(std::string(c.status), k.read) << k.status;
  }
}

// The text field covers bytes 16 to 267. Of its 252 bytes 251 are returned, leaving room for a
// terminator, and the letters in the number fields must not be appended.
TEST(WireTpipRecords, UnterminatedTextStopsAtTheEndOfItsField) {
  std::array<unsigned char, TPIP_COMMIT_SIZE> record{};
  std::memcpy(record.data(), "NO", 2);
  std::memset(record.data() + 16, 'T', 252);            // no terminator in the text field
  std::memset(record.data() + 268, 0x41, 12);           // the numbers behind it are letters too
  TpipCommit c;
  ASSERT_TRUE(ParseTpipCommit(record.data(), record.size(), &c));
  EXPECT_EQ(std::string(c.text), std::string(251, 'T'));
}

TEST(WireHttpCodec, BodyOfThreeBytes) {
  const unsigned char carrier[] = {'A', 'B', 'C'};
  const std::string body = BuildHttpBody(carrier, 3);
  EXPECT_EQ(body, "CARRIERDATA=QUJD&CARRIERSIZE=3&CARRIERSHA1=3C01BDBB26F358BAB27F267924AA2C9A03FCFDB8");
  EXPECT_EQ(body.size(), 83u);
  // The alphabet's '+', '/' and '=' go out as they are, not URL-encoded.
  const unsigned char odd[] = {0xFB, 0xFF};
  EXPECT_EQ(BuildHttpBody(odd, 2).substr(0, 16), "CARRIERDATA=+/8=");
}

TEST(WireHttpCodec, RequestBytes) {
  EXPECT_EQ(BuildHttpRequest("kts.example", "antrag", "BODY"),
            "POST http://kts.example/antrag HTTP/1.1\r\nUser-Agent: KTMI_V1\r\nHost: kts.example\r\n"
            "Content-Length: 4\r\n\r\nBODY");
}

// Spaces, control characters and 0x7F are refused because they could alter the request's
// structure. An empty name passes here, so callers have to test for that separately.
TEST(WireHttpCodec, NamesThatMayGoIntoARequest) {
  struct Case {
    const char* name;
    bool sendable;
  };
  const Case cases[] = {
      {"kts.example", true},     {"antrag/2024?x=1", true}, {"\xC4nderung\xDF", true},  // bytes above 0x7F unchanged
      {"a b", false},            {"a\r\nX-Injected: 1", false}, {"a\tb", false},
      {"a\x7F", false},          {"\x01", false},           {"", true},  // emptiness is checked on its own
  };
  for (const Case& k : cases) EXPECT_EQ(HttpNameIsSendable(k.name), k.sendable) << k.name;
}

// The result is the index of the first content byte: 15 characters of status line plus 4 for the
// two line ends is 19. With the last line feed still to come the answer is npos, and a receiver
// has to read on.
TEST(WireHttpCodec, HeaderEnd) {
  EXPECT_EQ(HttpHeaderEnd("HTTP/1.1 200 OK\r\n\r\nX"), 19u);
  EXPECT_EQ(HttpHeaderEnd("HTTP/1.1 200 OK\r\n\r"), std::string_view::npos);
}

// The limit itself is allowed: 32768 is Found, 32769 is TooLarge. A number too big for 32 bits is
// reported as 0xFFFFFFFF instead of wrapping to a small, acceptable value.
TEST(WireHttpCodec, ContentLengthMustBeUnsignedDigits) {
  struct Case {
    const char* header;
    HttpLength result;
    std::uint32_t length;
  };
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 83\r\n", HttpLength::Found, 83},
      {"HTTP/1.1 200 OK\r\nContent-Length:83\r\n", HttpLength::Found, 83},
      {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n", HttpLength::Found, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 32768 \r\n", HttpLength::Found, 32768},
      {"HTTP/1.1 200 OK\r\nContent-Length: 32769\r\n", HttpLength::TooLarge, 32769},
      {"HTTP/1.1 200 OK\r\nContent-Length: 40000\r\n", HttpLength::TooLarge, 40000},
      {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n", HttpLength::TooLarge, 0xFFFFFFFFu},
      {"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n", HttpLength::Malformed, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: +5\r\n", HttpLength::Malformed, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n", HttpLength::Malformed, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: \r\n", HttpLength::Malformed, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 0x10\r\n", HttpLength::Malformed, 0},
      {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n", HttpLength::Missing, 0},
  };
  for (const Case& k : cases) {
    // Preset to 1, a value no row expects, so the zeros for Malformed and Missing prove that the
    // function writes the result in those cases too.
    std::uint32_t length = 1;
    EXPECT_EQ(HttpContentLength(k.header, 32768, &length), k.result) << k.header;
    EXPECT_EQ(length, k.length) << k.header;
  }
}

// Accepted looks at the COMMIT value alone: two keys with YES count as accepted here. Whether
// enough keys arrived is for the caller to check through keys; the HTTP worker ends the same
// content with KTMI_ERR_BAD_COMMIT.
TEST(WireHttpCodec, ReplyKeys) {
  struct Case {
    std::string content;
    int keys;
    bool accepted;
    std::string text;
    std::uint32_t par;
  };
  // One character after the colon is skipped whatever it is, so PAR:=42 gives 42. A COMMIT: at the
  // very end counts as a key with an empty value. The zero byte is added as a character of its own
  // so that it stays inside the string, and the keys behind it are not seen.
  const Case cases[] = {
      {"TEXT: Danke\r\nPAR: 12\r\nKTSUID: 7\r\nTS: 1700000000\r\nCOMMIT: YES\r\n", 5, true, "Danke", 12},
      {"PAR: 12\r\nKTSUID: 7\r\nTS: 1\r\nCOMMIT: YES\r\n", 4, true, "", 12},  // no TEXT: still four keys
      {"TEXT: Danke\r\nCOMMIT: YES\r\n", 2, true, "Danke", 0},
      {"TEXT: Nein\r\nPAR: 3\r\nKTSUID: 0\r\nTS: 0\r\nCOMMIT: NO\r\n", 5, false, "Nein", 3},
      {"TEXT: x\r\nPAR: 3\r\nKTSUID: 0\r\nTS: 0\r\nCOMMIT: YESS\r\n", 5, false, "x", 3},
      {"PAR:=42\rKTSUID:_1\rTS:-0\rCOMMIT:\tYES", 4, true, "", 42},  // any separator, the value to the end
      {"TEXT: a\r\nPAR: 1\r\nKTSUID: 1\r\nTS: 1\r\nCOMMIT:", 5, false, "a", 1},  // a key at the very end
      {std::string("TEXT: a") + '\0' + "PAR: 1\r\nKTSUID: 1\r\nTS: 1\r\nCOMMIT: YES", 1, false, "a", 0},  // the content ends at a zero byte
  };
  for (const Case& k : cases) {
    const KtmiReply r = ParseKtmiReply(k.content);
    EXPECT_EQ(r.keys, k.keys) << k.content;
    EXPECT_EQ(r.Accepted(), k.accepted) << k.content;
    EXPECT_EQ(std::string(r.text), k.text) << k.content;
    EXPECT_EQ(r.par, k.par) << k.content;
  }
}

// Of 400 characters 255 remain. A long value is shortened and is not treated as an error.
TEST(WireHttpCodec, ReplyValuesAreCutTo255) {
  const std::string content = "TEXT: " + std::string(400, 'L') + "\r\nCOMMIT: YES";
  const KtmiReply r = ParseKtmiReply(content);
  EXPECT_EQ(std::string(r.text), std::string(255, 'L'));
}

}  // namespace
