// The record protocol worker against the test receiving server: the bytes
// on the wire, the refusals at either commit, and every way the server can
// fail.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "platform/clock.h"
#include "tests/support/temp_program_folder.h"
#include "tests/support/test_server/test_server.h"
#include "tests/transmit/wire_support.h"
#include "transmit/ktmi_workers.h"

namespace {

// Keeps the tests apart. Emptying the log before each test means a log assertion can only match
// lines of its own run, and the fixed time makes the time field of the request predictable.
class WireTpip : public ::testing::Test {
 protected:
  void SetUp() override {
    StrixLoggerC::Instance().Clear();
    // SetClock hands back the clock it replaces. TearDown must install that one again, because
    // clock_ is a member and is destroyed with the fixture, while the global clock setting
    // outlives it.
    previous_ = SetClock(&clock_);
    clock_.Set(0x65432100);
  }
  void TearDown() override { SetClock(previous_); }

  ManualClock clock_;
  Clock* previous_ = nullptr;
};

// The worker is called as a plain function on the test's own thread, so its result stands in the
// block as soon as the call returns. The server works alongside it, so its view is fetched with
// WaitForExchanges.
TEST_F(WireTpip, SendsTheRecordsByteForByte) {
  TestReceivingServer server(WireProtocol::Tpip);
  const std::string carrier = FrozenCarrier();
  KtmiSharedBlock block;
  AimBlock(block, "127.0.0.1", server.Port(), "antrag", carrier);
  KtmiTpipEjectorThread(block);

  EXPECT_EQ(block.state.load(), KTMI_STATUS_FINISHEDOK);
  EXPECT_EQ(block.error.load(), KTMI_ERR_NONE);
  EXPECT_EQ(block.countdown.load(), KTMI_COUNTDOWN_ENDED);
  EXPECT_EQ(block.socket.load(), -1);
  EXPECT_STREQ(block.commitText, "Vielen Dank für Ihre Sendung");
  // No script is given here, so these three numbers are the ones the test server answers with by
  // default.
  EXPECT_EQ(block.par, 4711u);
  EXPECT_EQ(block.ktsuid, 7u);
  EXPECT_EQ(block.ts, 1700000000u);

  const auto exchanges = server.WaitForExchanges(1);
  ASSERT_EQ(exchanges.size(), 1u);
  const ServerExchange& x = exchanges[0];
  // The text after << is evaluated only when the expectation fails, that is when problems has an
  // entry, so front() is never called on an empty list.
  EXPECT_TRUE(x.problems.empty()) << x.problems.front();
  // The expected request starts as 1556 zero bytes, and whatever is not set below must arrive as
  // zero. Every replace puts in as many bytes as it takes out, so the later offsets stay right and
  // the size field at 1552 ends exactly at 1556.
  std::string request(1556, '\0');
  request.replace(0, 8, "HBZKTPV1");
  request[8] = 1;
  request.replace(12, 6, "antrag");
  // The fixture's time 0x65432100 with its lowest byte first is 00 21 43 65. The explicit length 4
  // is needed because the first byte is zero and would otherwise end the string at once.
  request.replace(1548, 4, std::string("\x00\x21\x43\x65", 4));  // the client's time
  const std::uint32_t size = static_cast<std::uint32_t>(carrier.size());
  // The size also goes out lowest byte first: a carrier of 10000 bytes (0x2710) would give 10 27
  // 00 00.
  for (int i = 0; i < 4; ++i) request[1552 + i] = static_cast<char>(size >> (8 * i));
  EXPECT_EQ(x.received, request + carrier);  // nothing else, in this order
  EXPECT_TRUE(x.carrierMelted);
  EXPECT_EQ(x.carrierType, "CARRIER");
  EXPECT_TRUE(x.clientClosed);

  const auto lines = LogLinesOf(KTMI_TPIP_THREAD);
  EXPECT_TRUE(Contains(lines, "TPIP Connecting to KTS: 127.0.0.1:" + std::to_string(server.Port())));
  EXPECT_TRUE(Contains(lines, "FillReciever got a full Buffer: 280"));
  EXPECT_TRUE(Contains(lines, "KTS Commit text Vielen Dank für Ihre Sendung"));
  EXPECT_EQ(lines.back(), "TPIP Send Thread finished successful");
}

// 10000 bytes make two full pieces and a rest: 4096 + 4096 + 1808. The sizes are taken from the
// worker's log, since the receiving side of a stream cannot tell how the sender cut it.
TEST_F(WireTpip, CarrierGoesOutInPiecesOf4096) {
  TestReceivingServer server(WireProtocol::Tpip);
  const std::string carrier = PatternBytes(10000);
  KtmiSharedBlock block;
  AimBlock(block, "127.0.0.1", server.Port(), "antrag", carrier);
  KtmiTpipEjectorThread(block);
  ASSERT_EQ(block.state.load(), KTMI_STATUS_FINISHEDOK);
  std::vector<std::string> pieces;
  for (const auto& line : LogLinesOf(KTMI_TPIP_THREAD)) {
    // rfind with position 0 can only match at the start of the line, so this is a prefix test.
    if (line.rfind("Bytes given to Send:", 0) == 0) pieces.push_back(line);
  }
  EXPECT_EQ(pieces, (std::vector<std::string>{"Bytes given to Send: 4096", "Bytes given to Send: 4096",
                                              "Bytes given to Send: 1808"}));
  EXPECT_EQ(server.WaitForExchanges(1).at(0).carrier, carrier);
}

// A refusal is a regular answer of the server, so the worker ends with FINISHEDBAD and the
// server's text in the block, not with ABORT as it does for a broken exchange.
TEST_F(WireTpip, RefusalAtTheFirstCommitSendsNoCarrier) {
  ServerScript script;
  script.fault = ServerFault::RefuseRequest;
  TestReceivingServer server(WireProtocol::Tpip, script);
  KtmiSharedBlock block;
  AimBlock(block, "127.0.0.1", server.Port(), "antrag", PatternBytes(5000));
  KtmiTpipEjectorThread(block);
  EXPECT_EQ(block.state.load(), KTMI_STATUS_FINISHEDBAD);
  EXPECT_EQ(block.error.load(), KTMI_ERR_REQUEST_REJECTED);
  EXPECT_STREQ(block.commitText, "Prozess unbekannt");
  // x is a copy of the entry, so it stays valid after the returned list is gone.
  const ServerExchange x = server.WaitForExchanges(1).at(0);
  EXPECT_TRUE(x.problems.empty()) << x.problems.front();  // the server checks that nothing followed
  // 1556 bytes are the request record alone; none of the 5000 carrier bytes may have been sent.
  EXPECT_EQ(x.received.size(), 1556u);
  EXPECT_TRUE(Contains(LogLinesOf(KTMI_TPIP_THREAD), "Request was rejected by remote KTS"));
}

// Here the carrier has arrived whole and was readable before the server said no. The block must
// still hold the numbers of that final commit, next to the error and the refusal text.
TEST_F(WireTpip, RefusalAtTheFinalCommitKeepsTheNumbers) {
  ServerScript script;
  script.fault = ServerFault::RefuseContainer;
  // A value other than the default 4711 shows that the number in the block was taken from this
  // very answer.
  script.par = 99;
  TestReceivingServer server(WireProtocol::Tpip, script);
  KtmiSharedBlock block;
  AimBlock(block, "127.0.0.1", server.Port(), "antrag", FrozenCarrier());
  KtmiTpipEjectorThread(block);
  EXPECT_EQ(block.state.load(), KTMI_STATUS_FINISHEDBAD);
  EXPECT_EQ(block.error.load(), KTMI_ERR_CONTAINER_REJECTED);
  EXPECT_STREQ(block.commitText, "Prozess unbekannt");
  EXPECT_EQ(block.par, 99u);
  EXPECT_EQ(block.ktsuid, 7u);
  EXPECT_TRUE(server.WaitForExchanges(1).at(0).carrierMelted);
  EXPECT_TRUE(Contains(LogLinesOf(KTMI_TPIP_THREAD), "KTS Response was not YES in Commit"));
}

TEST_F(WireTpip, CommitTextIsReadToTheEndOfItsField) {
  ServerScript script;
  script.finalText = std::string(300, 'T');  // fills the 252-byte field without a terminator
  // None of the four bytes of this number is zero, so a text read that ran on into it would not
  // stop there.
  script.ktsuid = 0x41414141;
  TestReceivingServer server(WireProtocol::Tpip, script);
  KtmiSharedBlock block;
  AimBlock(block, "127.0.0.1", server.Port(), "antrag", "x");
  KtmiTpipEjectorThread(block);
  ASSERT_EQ(block.state.load(), KTMI_STATUS_FINISHEDOK);
  // 251 characters are the 252 bytes of the field less one for the terminator, which the block's
  // text needs although the field on the wire had none.
  EXPECT_EQ(std::string(block.commitText), std::string(251, 'T'));
}

// Every way the server fails ends this protocol with KTMI_STATUS_ABORT, at
// once and with the error and log line of the step.
TEST_F(WireTpip, ServerFaultsAbort) {
  // closeAt counts received bytes and matters only for CloseAtByte; the other faults leave it 0. A
  // null line means that the log is not checked for that case.
  struct Case {
    const char* name;
    ServerFault fault;
    std::size_t closeAt;
    // A set, because a closed connection may be noticed by the send or by the receive, depending
    // on timing.
    std::set<std::int32_t> errors;
    const char* line;
  };
  // The request takes the first 1556 bytes, so 1556 + 3000 falls inside the 20000 byte carrier.
  // 1556 + 20000 is the end of the whole send: nothing is left to send there, and only the receive
  // can fail.
  const Case cases[] = {
      {"over-long first commit", ServerFault::LongCommit, 0, {KTMI_ERR_RECEIVE}, "FillReciever got more data than expected"},
      {"garbage instead of a commit", ServerFault::Garbage, 0, {KTMI_ERR_RECEIVE}, "TPIP Recieve Request Commit failed"},
      {"close at once", ServerFault::CloseAtByte, 0, {KTMI_ERR_RECEIVE, KTMI_ERR_SEND}, nullptr},
      {"close inside the request", ServerFault::CloseAtByte, 100, {KTMI_ERR_RECEIVE, KTMI_ERR_SEND}, nullptr},
      {"close inside the carrier", ServerFault::CloseAtByte, 1556 + 3000, {KTMI_ERR_RECEIVE, KTMI_ERR_SEND}, nullptr},
      {"close before the final commit", ServerFault::CloseAtByte, 1556 + 20000, {KTMI_ERR_RECEIVE}, "Recieve Commit failed"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The fixture clears the log once per test, not once per case. Without this a line left by an
    // earlier case could satisfy the check of a later one.
    StrixLoggerC::Instance().Clear();
    ServerScript script;
    script.fault = k.fault;
    script.closeAtByte = k.closeAt;
    TestReceivingServer server(WireProtocol::Tpip, script);
    KtmiSharedBlock block;
    AimBlock(block, "127.0.0.1", server.Port(), "antrag", PatternBytes(20000));
    const auto start = std::chrono::steady_clock::now();
    KtmiTpipEjectorThread(block);
    // The limit catches a worker that sits waiting on a dead connection. It is measured with the
    // standard steady clock because the fixture's clock is set by hand.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(block.state.load(), KTMI_STATUS_ABORT);
    EXPECT_EQ(k.errors.count(block.error.load()), 1u) << block.error.load();
    EXPECT_EQ(block.countdown.load(), KTMI_COUNTDOWN_ENDED);
    EXPECT_EQ(block.socket.load(), -1);
    if (k.line != nullptr) {
      EXPECT_TRUE(Contains(LogLinesOf(KTMI_TPIP_THREAD), k.line));
    }
  }
}

// Each row spoils one thing only: the host, the process name, the name lookup or the port. No
// server is started, and a missing process name must be reported as such and not as a failed
// connection.
TEST_F(WireTpip, FailuresBeforeTheServer) {
  struct Case {
    const char* host;
    int port;
    const char* process;
    std::int32_t error;
    const char* line;
  };
  const int closed = ClosedPort();
  const Case cases[] = {
      {"", 1, "antrag", KTMI_ERR_NO_TRANSPONDER, "interkom contains no valid Transponder URL:"},
      {"127.0.0.1", 1, "", KTMI_ERR_NO_PROCESS, "Process Definition contains no valid Process name:"},
      {"no-such-host.invalid", 1, "antrag", KTMI_ERR_RESOLVE, "Could not resolve host from name: no-such-host.invalid"},
      {"127.0.0.1", closed, "antrag", KTMI_ERR_CONNECT, "Could not connect to KTS Host: 127.0.0.1"},
  };
  for (const Case& k : cases) {
    // The expected log line doubles as the name of the case.
    SCOPED_TRACE(k.line);
    StrixLoggerC::Instance().Clear();
    KtmiSharedBlock block;
    AimBlock(block, k.host, k.port, k.process, "x");
    KtmiTpipEjectorThread(block);
    EXPECT_EQ(block.state.load(), KTMI_STATUS_ABORT);
    EXPECT_EQ(block.error.load(), k.error);
    EXPECT_TRUE(Contains(LogLinesOf(KTMI_TPIP_THREAD), k.line));
  }
}

// Adding 3 * 65536 leaves the low 16 bits alone: port 50000 becomes 246608, which is 50000 again
// once cut to 16 bits. The log must show the reduced number.
TEST_F(WireTpip, PortUsesItsLow16BitsAndNamesResolve) {
  TestReceivingServer server(WireProtocol::Tpip);
  KtmiSharedBlock block;
  AimBlock(block, "localhost", server.Port() + 65536 * 3, "antrag", "x");
  KtmiTpipEjectorThread(block);
  EXPECT_EQ(block.state.load(), KTMI_STATUS_FINISHEDOK);
  EXPECT_TRUE(Contains(LogLinesOf(KTMI_TPIP_THREAD), "TPIP Connecting to KTS: localhost:" + std::to_string(server.Port())));
}

TEST_F(WireTpip, DebugFlagDumpsBothCommits) {
  TempProgramFolder folder;
  TestReceivingServer server(WireProtocol::Tpip);
  KtmiSharedBlock block;
  AimBlock(block, "127.0.0.1", server.Port(), "antrag", "x");
  block.dumpFolder = folder.Path();
  KtmiTpipEjectorThread(block);
  ASSERT_EQ(block.state.load(), KTMI_STATUS_FINISHEDOK);
  const std::string first = folder.ReadFile("ktmi_tpipcommit1.log");
  EXPECT_EQ(first.size(), 0u) << "off unless the debug flag is set";

  // The second run gets a block of its own, so no state or result of the first run is carried into
  // it. The server stays the same and takes both sends.
  KtmiSharedBlock again;
  AimBlock(again, "127.0.0.1", server.Port(), "antrag", "x");
  again.dumpFolder = folder.Path();
  again.debugFlag = 1;
  KtmiTpipEjectorThread(again);
  const std::string dump1 = folder.ReadFile("ktmi_tpipcommit1.log");
  const std::string dump2 = folder.ReadFile("ktmi_tpipcommit2.log");
  EXPECT_EQ(dump1.rfind("59 45 53 00 ", 0), 0u);  // "YES" and its terminator
  // With 16 bytes to a line, 280 bytes fill 17 lines and leave 8 bytes for the last. The product
  // only comes out if that half line is padded to the full 70 characters.
  EXPECT_EQ(dump1.size(), 18u * 70);  // 280 bytes: 18 lines of 70 characters
  EXPECT_NE(dump2.find("Vielen Dank"), std::string::npos);
}

}  // namespace
