// The plain HTTP worker against the test receiving server: the request
// bytes, directly and through a proxy, the replies it accepts and refuses,
// and the header and Content-Length it insists on.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/temp_program_folder.h"
#include "tests/support/test_server/test_server.h"
#include "tests/transmit/wire_support.h"
#include "transmit/http_request.h"
#include "transmit/ktmi_workers.h"

namespace {

// Runs KtmiHttpPostEjectorThread directly on the test's own thread, with no ejector, launch or
// polling around it. AimBlock fills a KtmiSharedBlock as input, the worker talks to a test server,
// and when the call returns the same block holds state, error and commit text. Since nobody polls,
// the countdown cannot end a wait here; the worker must stop by itself on what it receives. What
// the server recorded and the worker's log lines serve as further evidence.
class WireHttp : public ::testing::Test {
 protected:
  void SetUp() override { StrixLoggerC::Instance().Clear(); }
};

// The length is computed from the content, so a reply built here is consistent. Cases that need a
// missing or wrong length write their header by hand.
std::string Reply(const std::string& content) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(content.size()) + "\r\n\r\n" + content;
}

// An array, not a pointer, so that sizeof kAccepted - 1 gives the content length without the
// terminator in the case with many header lines.
const char kAccepted[] = "TEXT: Danke\r\nPAR: 12\r\nKTSUID: 7\r\nTS: 1700000000\r\nCOMMIT: YES\r\n";

// Fixes the request down to the byte. The body has 83 bytes: 16 for CARRIERDATA=QUJD, 14 for
// &CARRIERSIZE=3, 13 for &CARRIERSHA1= and 40 hex digits. Neither the request line nor the Host
// header shows the port that was connected to.
TEST_F(WireHttp, DirectRequestBytes) {
  TestReceivingServer server(WireProtocol::Http);
  const unsigned char abc[] = {'A', 'B', 'C'};
  KtmiSharedBlock block;
  // abc has no terminating zero, so the length 3 must be given when the string is built.
  AimBlock(block, "127.0.0.1", server.Port(), "antrag", std::string(reinterpret_cast<const char*>(abc), 3));
  KtmiHttpPostEjectorThread(block);
  EXPECT_EQ(block.state.load(), KTMI_STATUS_FINISHEDOK);
  EXPECT_EQ(block.par, 4711u);
  EXPECT_STREQ(block.commitText, "Vielen Dank für Ihre Sendung");
  const ServerExchange x = server.WaitForExchanges(1).at(0);
  // The streamed part is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(x.problems.empty()) << x.problems.front();
  EXPECT_EQ(x.received,
            "POST http://127.0.0.1/antrag HTTP/1.1\r\nUser-Agent: KTMI_V1\r\nHost: 127.0.0.1\r\n"
            "Content-Length: 83\r\n\r\n"
            "CARRIERDATA=QUJD&CARRIERSIZE=3&CARRIERSHA1=3C01BDBB26F358BAB27F267924AA2C9A03FCFDB8");
  const auto lines = LogLinesOf(KTMI_HTTP_THREAD);
  EXPECT_TRUE(Contains(lines, "Container was confirmed with 'YES' and par: 4711"));
  EXPECT_EQ(lines.back(), "HTTP POST Send Thread finished successful");
}

TEST_F(WireHttp, ThroughAProxyTheRequestLineStillNamesTheTransponder) {
  TestReceivingServer proxy(WireProtocol::Http);
  const std::string carrier = FrozenCarrier(20000);
  KtmiSharedBlock block;
  AimBlock(block, "kts.example", 80, "antrag", carrier);
  // With a proxy host set, the connection goes to proxyHost and proxyPort. The block's own host
  // and port 80 are not connected to; the host appears in the request text alone.
  KtmiCopyName(block.proxyHost, sizeof block.proxyHost, "127.0.0.1");
  block.proxyPort = proxy.Port();
  KtmiHttpPostEjectorThread(block);
  EXPECT_EQ(block.state.load(), KTMI_STATUS_FINISHEDOK);
  const ServerExchange x = proxy.WaitForExchanges(1).at(0);
  EXPECT_TRUE(x.problems.empty()) << x.problems.front();
  // The expected length comes from the same builder the worker's body is measured against, so this
  // test covers framing and routing. The body's encoding is pinned with literal bytes in the codec
  // tests.
  const std::string body = BuildHttpBody(reinterpret_cast<const unsigned char*>(carrier.data()), carrier.size());
  EXPECT_EQ(x.requestHead, "POST http://kts.example/antrag HTTP/1.1\r\nUser-Agent: KTMI_V1\r\nHost: kts.example\r\n"
                           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n");
  EXPECT_EQ(x.carrier, carrier);
  EXPECT_TRUE(x.carrierMelted);
  EXPECT_TRUE(Contains(LogLinesOf(KTMI_HTTP_THREAD), "HTTPP Connecting to KTS: 127.0.0.1:" + std::to_string(proxy.Port())));
}

// Host and process are copied into the request line and header. A space would split the request
// line and a CR LF would begin a header of its own, so such names must end the run before a
// connection is opened.
TEST_F(WireHttp, NamesThatWouldChangeTheRequestAreNotSent) {
  struct Case {
    const char* host;
    const char* process;
    const char* proxy;
    std::int32_t error;
  };
  // The expected error tells which of the two names was refused. In "an\x7Ftrag" the hex escape
  // ends at the t, which is no hex digit, so the name contains the single byte 0x7F.
  const Case cases[] = {
      {"127.0.0.1", "antrag HTTP/1.0\r\nX-Injected: 1", "", KTMI_ERR_NO_PROCESS},
      {"127.0.0.1\r\nX-Injected: 1", "antrag", "", KTMI_ERR_NO_TRANSPONDER},
      {"kts example", "antrag", "127.0.0.1", KTMI_ERR_NO_TRANSPONDER},
      {"kts.example", "an\x7Ftrag", "127.0.0.1", KTMI_ERR_NO_PROCESS},
      {"", "antrag", "127.0.0.1", KTMI_ERR_NO_TRANSPONDER},  // a proxy does not stand in for the transponder
  };
  TestReceivingServer server(WireProtocol::Http);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.host);
    KtmiSharedBlock block;
    AimBlock(block, k.host, server.Port(), k.process, "abc");
    KtmiCopyName(block.proxyHost, sizeof block.proxyHost, k.proxy);
    // Direct and proxy port both lead to the same listening server, so a request that slipped out
    // by either route would be counted in Connections below.
    block.proxyPort = server.Port();
    KtmiHttpPostEjectorThread(block);
    EXPECT_EQ(block.state.load(), KTMI_STATUS_ABORT);
    EXPECT_EQ(block.error.load(), k.error);
  }
  EXPECT_EQ(server.Connections(), 0u);
}

// Three outcomes are kept apart: an accepted commit, a complete reply that says NO, which ends as
// FINISHEDBAD with its text kept, and a reply that cannot be used, which aborts.
TEST_F(WireHttp, Replies) {
  struct Case {
    const char* name;
    std::string reply;
    std::int32_t state;
    std::int32_t error;
    std::string text;
  };
  std::string big = "TEXT: gross\r\nPAR: 5\r\nKTSUID: 6\r\nTS: 7\r\nCOMMIT: YES\r\n";
  // Pads the content to the largest accepted size. The dots follow the line end of COMMIT: YES, so
  // they change no value; one byte more would be too long.
  big.resize(32768, '.');
  // Some rows sit on a limit. 18446744073709551617 is 2^64 + 1 and would wrap to 1 in 64-bit
  // arithmetic, yet it must count as too long. A length such as 60abc is refused as a whole
  // instead of being read as 60.
  const Case cases[] = {
      {"accepted", Reply(kAccepted), KTMI_STATUS_FINISHEDOK, KTMI_ERR_NONE, "Danke"},
      {"four keys without TEXT", Reply("PAR: 12\r\nKTSUID: 7\r\nTS: 1\r\nCOMMIT: YES\r\n"), KTMI_STATUS_FINISHEDOK,
       KTMI_ERR_NONE, ""},
      {"only TEXT and COMMIT", Reply("TEXT: Danke\r\nCOMMIT: YES\r\n"), KTMI_STATUS_ABORT, KTMI_ERR_BAD_COMMIT, ""},
      {"refused", Reply("TEXT: Nein\r\nPAR: 12\r\nKTSUID: 7\r\nTS: 1\r\nCOMMIT: NO\r\n"), KTMI_STATUS_FINISHEDBAD,
       KTMI_ERR_CONTAINER_REJECTED, "Nein"},
      {"content of exactly 32768 bytes", Reply(big), KTMI_STATUS_FINISHEDOK, KTMI_ERR_NONE, "gross"},
      {"bytes beyond the length are not content", Reply(kAccepted) + "TEXT: later", KTMI_STATUS_FINISHEDOK,
       KTMI_ERR_NONE, "Danke"},
      {"header in many lines", "HTTP/1.1 200 OK\r\nServer: x\r\nContent-Type: text/plain\r\nContent-Length: " +
       std::to_string(sizeof kAccepted - 1) + "\r\n\r\n" + kAccepted, KTMI_STATUS_FINISHEDOK, KTMI_ERR_NONE, "Danke"},
      {"no Content-Length", "HTTP/1.1 200 OK\r\n\r\n" + std::string(kAccepted), KTMI_STATUS_ABORT,
       KTMI_ERR_NO_CONTENT_LENGTH, ""},
      {"negative Content-Length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n" + std::string(kAccepted),
       KTMI_STATUS_ABORT, KTMI_ERR_NO_CONTENT_LENGTH, ""},
      {"Content-Length with letters", "HTTP/1.1 200 OK\r\nContent-Length: 60abc\r\n\r\n" + std::string(kAccepted),
       KTMI_STATUS_ABORT, KTMI_ERR_NO_CONTENT_LENGTH, ""},
      {"Content-Length 40000", "HTTP/1.1 200 OK\r\nContent-Length: 40000\r\n\r\n" + std::string(kAccepted),
       KTMI_STATUS_ABORT, KTMI_ERR_CONTENT_TOO_LONG, ""},
      {"Content-Length beyond 32 bits", "HTTP/1.1 200 OK\r\nContent-Length: 18446744073709551617\r\n\r\n",
       KTMI_STATUS_ABORT, KTMI_ERR_CONTENT_TOO_LONG, ""},
      {"garbage", "\x01\x02 not a reply at all", KTMI_STATUS_ABORT, KTMI_ERR_RECEIVE, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ServerScript script;
    script.fault = ServerFault::RawReply;
    script.rawReply = k.reply;
    TestReceivingServer server(WireProtocol::Http, script);
    KtmiSharedBlock block;
    AimBlock(block, "127.0.0.1", server.Port(), "antrag", "abc");
    KtmiHttpPostEjectorThread(block);
    EXPECT_EQ(block.state.load(), k.state);
    EXPECT_EQ(block.error.load(), k.error);
    // After an abort the commit text is not part of the result, so the text column of those rows
    // is not compared.
    if (k.state != KTMI_STATUS_ABORT) {
      EXPECT_EQ(std::string(block.commitText), k.text);
    }
  }
}

// A server that closes early is a receive error at once, not a wait for the
// countdown; a header that never ends stops at the full buffer.
TEST_F(WireHttp, EarlyCloseAndEndlessHeader) {
  struct Case {
    const char* name;
    std::string reply;
    // Keeps the connection open after the reply. For the endless header this rules out a close as
    // the reason for stopping, leaving the full buffer.
    bool holdOpen;
    const char* line;
  };
  // The rows share KTMI_ERR_RECEIVE, so the log line is what separates a closed connection from a
  // header that does not fit. In the second row 100 bytes are announced and 10 arrive.
  const Case cases[] = {
      {"closed inside the header", "HTTP/1.1 200 OK\r\nContent-Len", false, "Socket Error in Recieving Data"},
      {"closed before the whole content", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nTEXT: kurz", false,
       "Socket Error in Recieving Data"},
      {"closed without a reply", "", false, "Socket Error in Recieving Data"},
      {"header longer than the buffer", "HTTP/1.1 200 OK\r\nX-Fill: " + std::string(40000, 'f'), true,
       "HTTP Header does not fit the receive buffer"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Emptied per case as well, since a line left by the previous row would otherwise satisfy
    // Contains for this one.
    StrixLoggerC::Instance().Clear();
    ServerScript script;
    script.fault = ServerFault::RawReply;
    script.rawReply = k.reply;
    script.holdOpen = k.holdOpen;
    TestReceivingServer server(WireProtocol::Http, script);
    KtmiSharedBlock block;
    AimBlock(block, "127.0.0.1", server.Port(), "antrag", "abc");
    const auto start = std::chrono::steady_clock::now();
    KtmiHttpPostEjectorThread(block);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(block.state.load(), KTMI_STATUS_ABORT);
    EXPECT_EQ(block.error.load(), KTMI_ERR_RECEIVE);
    EXPECT_TRUE(Contains(LogLinesOf(KTMI_HTTP_THREAD), k.line));
  }
}

TEST_F(WireHttp, DebugFlagDumpsRequestAndReply) {
  TempProgramFolder folder;
  TestReceivingServer server(WireProtocol::Http);
  KtmiSharedBlock block;
  AimBlock(block, "127.0.0.1", server.Port(), "antrag", "abc");
  // The folder and the flag have to be in the block before the worker is called, as it reads its
  // settings from there. The reply's dump begins with TEXT, so it holds the content without the
  // HTTP header.
  block.dumpFolder = folder.Path();
  block.debugFlag = 1;
  KtmiHttpPostEjectorThread(block);
  ASSERT_EQ(block.state.load(), KTMI_STATUS_FINISHEDOK);
  EXPECT_EQ(folder.ReadFile("ktmi_httppsenddata.log").rfind("50 4F 53 54 ", 0), 0u);  // "POST"
  EXPECT_EQ(folder.ReadFile("ktmi_httpcommit.log").rfind("54 45 58 54 ", 0), 0u);     // "TEXT"
}

}  // namespace
