// The Internet-library worker (libcurl) against the test receiving server,
// which stands in as the proxy of the system's settings or as the
// transponder itself.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/temp_program_folder.h"
#include "tests/support/test_server/test_server.h"
#include "tests/transmit/wire_support.h"
#include "transmit/ktmi_workers.h"

namespace {

// Each test fills a shared block, runs the worker function directly on the test's own thread and
// reads the outcome from the block once the call has returned. The log is one instance for the
// process, so it is cleared first; otherwise lines of an earlier test could satisfy the log
// checks.
class WireCurl : public ::testing::Test {
 protected:
  void SetUp() override { StrixLoggerC::Instance().Clear(); }

  // A block aimed at kts.example through the server as the proxy.
  void ThroughProxy(KtmiSharedBlock& block, const TestReceivingServer& proxy, const std::string& carrier) {
    // The name need not resolve: with a proxy set, libcurl connects to the proxy and passes the
    // host name on inside the request.
    AimBlock(block, "kts.example", 80, "antrag", carrier);
    block.internetProxy = "http://127.0.0.1:" + std::to_string(proxy.Port());
  }
};

// The length is passed apart from the content so that a case can announce more than it sends, such
// as 100 for the 10 bytes of "TEXT: kurz".
std::string Reply(const std::string& content, std::size_t length) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n" + content;
}

TEST_F(WireCurl, SendsThroughTheProxy) {
  TestReceivingServer proxy(WireProtocol::Http);
  const std::string carrier = FrozenCarrier(3000);
  KtmiSharedBlock block;
  ThroughProxy(block, proxy, carrier);
  KtmiMsHttpPostEjectorThread(block);
  EXPECT_EQ(block.state.load(), KTMI_STATUS_FINISHEDOK);
  EXPECT_EQ(block.error.load(), KTMI_ERR_NONE);
  EXPECT_EQ(block.par, 4711u);
  EXPECT_EQ(block.ktsuid, 7u);
  EXPECT_EQ(block.ts, 1700000000u);
  EXPECT_STREQ(block.commitText, "Vielen Dank für Ihre Sendung");
  // The worker must have cleared this flag by the time it returns.
  EXPECT_FALSE(block.internetOpen.load());

  // at(0) throws if no exchange was recorded, which fails the test instead of reading past the
  // end.
  const ServerExchange x = proxy.WaitForExchanges(1).at(0);
  EXPECT_TRUE(x.problems.empty()) << x.problems.front();
  // A proxy is given the absolute address; port 80 is the default for http and does not appear.
  EXPECT_EQ(x.requestLine, "POST http://kts.example/antrag HTTP/1.1");
  // The line breaks on both sides make this match a whole header line, not a part of another one.
  EXPECT_NE(x.requestHead.find("\r\nUser-Agent: KTMI_V1\r\n"), std::string::npos);
  EXPECT_NE(x.requestHead.find("\r\nHost: kts.example\r\n"), std::string::npos);
  // libcurl can add "Expect: 100-continue" to larger POSTs by itself, so its absence has to be
  // checked.
  EXPECT_EQ(x.requestHead.find("Expect:"), std::string::npos);
  EXPECT_EQ(x.carrier, carrier);
  EXPECT_TRUE(x.carrierMelted);
  const auto lines = LogLinesOf(KTMI_MSHTTP_THREAD);
  EXPECT_TRUE(Contains(lines, "Container was confirmed with 'YES' and par: 4711"));
  EXPECT_EQ(lines.back(), "MS HTTP POST Send Thread finished successful");
}

TEST_F(WireCurl, DirectToTheTransponderOnItsPort) {
  TestReceivingServer server(WireProtocol::Http);
  KtmiSharedBlock block;
  // No proxy is set here, so the request line carries the bare path instead of the absolute
  // address.
  AimBlock(block, "127.0.0.1", server.Port(), "antrag", "abc");
  KtmiMsHttpPostEjectorThread(block);
  EXPECT_EQ(block.state.load(), KTMI_STATUS_FINISHEDOK);
  EXPECT_EQ(server.WaitForExchanges(1).at(0).requestLine, "POST /antrag HTTP/1.1");
}

// Separates three outcomes: COMMIT: YES ends as FINISHEDOK, COMMIT: NO as FINISHEDBAD with the
// text still delivered, and a reply that cannot be used as ABORT. A YES without PAR, KTSUID and TS
// also aborts, with BAD_COMMIT, while broken transport gives READFILE.
TEST_F(WireCurl, Replies) {
  struct Case {
    const char* name;
    std::string reply;
    std::int32_t state;
    std::int32_t error;
    std::string text;
  };
  const std::string keys = "TEXT: Danke\r\nPAR: 12\r\nKTSUID: 7\r\nTS: 1\r\nCOMMIT: YES\r\n";
  // Keys behind 20000 bytes: the content is read to its end, not one piece.
  const std::string late = std::string(20000, '.') + "\r" + keys;
  // More than the buffer holds: read until it is full, the rest is not content.
  const std::string huge = keys + std::string(60000, '.');
  // Without Content-Length the content ends when the server closes the connection. With it, an
  // early close is an error: 10 of 100 announced bytes give READFILE.
  const Case cases[] = {
      {"accepted", Reply(keys, keys.size()), KTMI_STATUS_FINISHEDOK, KTMI_ERR_NONE, "Danke"},
      {"keys late in the content", Reply(late, late.size()), KTMI_STATUS_FINISHEDOK, KTMI_ERR_NONE, "Danke"},
      {"content beyond the buffer", Reply(huge, huge.size()), KTMI_STATUS_FINISHEDOK, KTMI_ERR_NONE, "Danke"},
      {"no Content-Length is fine here", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + keys,
       KTMI_STATUS_FINISHEDOK, KTMI_ERR_NONE, "Danke"},
      {"refused", Reply("TEXT: Nein\r\nPAR: 1\r\nKTSUID: 1\r\nTS: 1\r\nCOMMIT: NO\r\n", 48), KTMI_STATUS_FINISHEDBAD,
       KTMI_ERR_CONTAINER_REJECTED, "Nein"},
      {"too few keys", Reply("TEXT: x\r\nCOMMIT: YES\r\n", 22), KTMI_STATUS_ABORT, KTMI_ERR_BAD_COMMIT, ""},
      {"closed before the whole content", Reply("TEXT: kurz", 100), KTMI_STATUS_ABORT, KTMI_ERR_READFILE, ""},
      {"garbage", "\x01\x02 not a reply\r\n\r\n", KTMI_STATUS_ABORT, KTMI_ERR_READFILE, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ServerScript script;
    // The server sends rawReply as the answer, so even text that is not HTTP reaches the worker.
    script.fault = ServerFault::RawReply;
    script.rawReply = k.reply;
    TestReceivingServer proxy(WireProtocol::Http, script);
    KtmiSharedBlock block;
    ThroughProxy(block, proxy, "abc");
    KtmiMsHttpPostEjectorThread(block);
    EXPECT_EQ(block.state.load(), k.state);
    EXPECT_EQ(block.error.load(), k.error);
    // An aborted exchange has no confirmed text, so commitText is compared for the other two
    // states only.
    if (k.state != KTMI_STATUS_ABORT) {
      EXPECT_EQ(std::string(block.commitText), k.text);
    }
  }
}

TEST_F(WireCurl, RefusedNamesAndNoProxy) {
  TestReceivingServer proxy(WireProtocol::Http);
  KtmiSharedBlock bad;
  ThroughProxy(bad, proxy, "abc");
  // Must follow ThroughProxy, which sets a valid name first. Placed in the request line, the blank
  // and line break would end it early and add a header of their own, so the worker has to refuse
  // the name before it connects; hence zero connections.
  KtmiCopyName(bad.process, sizeof bad.process, "antrag HTTP/1.1\r\nX-Injected: 1");
  KtmiMsHttpPostEjectorThread(bad);
  EXPECT_EQ(bad.state.load(), KTMI_STATUS_ABORT);
  EXPECT_EQ(bad.error.load(), KTMI_ERR_NO_PROCESS);
  EXPECT_EQ(proxy.Connections(), 0u);

  KtmiSharedBlock nowhere;
  // A port where nothing listens makes the connection itself fail, which is reported as CONNECT
  // and not as a read error.
  AimBlock(nowhere, "127.0.0.1", ClosedPort(), "antrag", "abc");
  KtmiMsHttpPostEjectorThread(nowhere);
  EXPECT_EQ(nowhere.state.load(), KTMI_STATUS_ABORT);
  EXPECT_EQ(nowhere.error.load(), KTMI_ERR_CONNECT);
}

// With debugFlag set, the worker writes the reply's header and content to separate files in
// dumpFolder, as hex bytes parted by blanks.
TEST_F(WireCurl, DebugFlagDumpsHeaderAndContent) {
  TempProgramFolder folder;
  TestReceivingServer proxy(WireProtocol::Http);
  KtmiSharedBlock block;
  ThroughProxy(block, proxy, "abc");
  block.dumpFolder = folder.Path();
  block.debugFlag = 1;
  KtmiMsHttpPostEjectorThread(block);
  ASSERT_EQ(block.state.load(), KTMI_STATUS_FINISHEDOK);
  // rfind with position 0 tests for a prefix; an empty file gives npos and fails.
  EXPECT_EQ(folder.ReadFile("ktmi_mshttpcommithdr.log").rfind("48 54 54 50 ", 0), 0u);   // "HTTP"
  EXPECT_EQ(folder.ReadFile("ktmi_mshttpcommitfile.log").rfind("54 45 58 54 ", 0), 0u);  // "TEXT"
}

}  // namespace
