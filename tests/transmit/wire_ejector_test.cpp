// The sender as the send dialog drives it: start, poll, results after the
// join; time-outs with a pacer that does not sleep; cancelling; every
// protocol failing in turn; the thread controller's bounded join.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "tests/support/test_server/test_server.h"
#include "tests/transmit/wire_support.h"
#include "transmit/hbz_thread_controller.h"
#include "transmit/ktmi_ejector.h"
#include "transmit/ktmi_workers.h"

namespace {

using std::chrono::steady_clock;

class WireEjector : public ::testing::Test {
 protected:
  void SetUp() override {
    // The logger outlives the single test. Without this, launch and join lines of an earlier test
    // would be counted in EveryProtocolFailsInTurn, and controller[0] could belong to another
    // sender.
    StrixLoggerC::Instance().Clear();
    FillBuffer(carrier_, FrozenCarrier());
  }
  KtmiEjectorOptions Options() {
    KtmiEjectorOptions options;
    // The options carry a pointer, so the pacer must outlive the sender. It does: senders are
    // locals of the test body and are destroyed before the fixture's members.
    options.pacer = &pacer_;
    return options;
  }
  InstantPacer pacer_;
  TransferBufferC carrier_;
};

// Pins the exact wording shown to the user, byte for byte. State 0 has no text of its own and gets
// the same one as 300; errors 15 and 16 likewise share one text.
TEST(WireTexts, StatusAndErrorTexts) {
  const std::pair<std::int32_t, const char*> states[] = {
      {1, "Das KTMI System wird gestartet"},
      {2, "Das KTMI System wird initialisiert"},
      {100, "Der Transponder wird über TPIP angerufen"},
      {101, "Die Anfrage wird übertragen"},
      {102, "Die Antwort auf die Anfrage wird erwartet"},
      {103, "Die Daten werden übertragen"},
      {104, "Die Bestätigung wird erwartet"},
      {200, "Der Transponder wird über HTTP angerufen"},
      {201, "Die Daten werden übertragen"},
      {202, "Die Bestätigung wird erwartet"},
      {300, "Unbekannter oder unerwarteter Protokollzustand"},
      {1000, "Die Übertragung wurde abgebrochen"},
      {2000, "Die Übertragung wurde erfolgreich abgeschlossen"},
      {3000, "Die Übertragung konnte nicht durchgeführt werden"},
      {0, "Unbekannter oder unerwarteter Protokollzustand"},
  };
  // The number is streamed into the message because a failed text comparison alone would not tell
  // which row it was.
  for (const auto& [state, text] : states) EXPECT_STREQ(KtmiGetStatusText(state), text) << state;
  const std::pair<std::int32_t, const char*> errors[] = {
      {0, "Kein Fehler vorhanden"},
      {1, "Die maximale Verbindungswartezeit ist erfolglos abgelaufen."},
      {2, "Kein Primärtransponder angegeben"},
      {3, "Kein Prozessname angegeben"},
      {4, "Transpondername nicht als Internet-Adresse auflösbar."},
      {5, "TCP/IP Socket konnt nicht angelegt werden"},
      {6, "Es konnte keine Verbindung zum Transponder aufgebaut werden"},
      {7, "TCP/IP Verbindung konnte nicht hergestellt werden"},
      {8, "Fehler beim Versenden der Daten"},
      {9, "Fehler beim Empfangen der Daten"},
      {10, "Der Transponder hat den Request abgelehnt"},
      {11, "Der Transponder hat den Datencontainer abgelehnt"},
      {12, "Commit entsprach nicht dem erwarteten Datenformat"},
      {13, "HTTP Header enthielt keine Längenangabe für den Inhalt"},
      {14, "HTTP Inhalt zu lang"},
      {15, "Unbekannter oder nicht verzeichneter Fehler"},
      {16, "Unbekannter oder nicht verzeichneter Fehler"},
  };
  for (const auto& [error, text] : errors) EXPECT_STREQ(KtmiGetErrorText(error), text) << error;
}

// One successful run from start to log. PollUntilEnded waits for the countdown to show the end and
// then polls once; after that poll the worker is no longer held and its results can be read.
TEST_F(WireEjector, SendsAndReadsTheResultsAfterTheJoin) {
  TestReceivingServer server(WireProtocol::Tpip);
  KtmiEjectorC sender(Options());
  ASSERT_EQ(sender.StartTpip(carrier_, "127.0.0.1", server.Port(), "antrag", 0), 1);
  // The caller's buffer may change once the start has returned.
  const std::string sent(reinterpret_cast<const char*>(carrier_.data), carrier_.size);
  // Zeroed while the worker may still be sending. The comparison of the server's carrier with sent
  // further down therefore shows that the data comes from a copy made during the start.
  std::memset(carrier_.data, 0, carrier_.size);
  EXPECT_EQ(PollUntilEnded(sender), KTMI_STATUS_FINISHEDOK);
  EXPECT_FALSE(sender.WorkerHeld());
  EXPECT_STREQ(sender.GetStatusText(), "Die Übertragung wurde erfolgreich abgeschlossen");
  EXPECT_STREQ(sender.GetErrorText(), "Kein Fehler vorhanden");
  EXPECT_STREQ(sender.CommitText(), "Vielen Dank für Ihre Sendung");
  // The server runs without a script here, so these three numbers come from its default reply.
  EXPECT_EQ(sender.Par(), 4711u);
  EXPECT_EQ(sender.Ktsuid(), 7u);
  EXPECT_EQ(sender.Ts(), 1700000000u);
  EXPECT_EQ(server.WaitForExchanges(1).at(0).carrier, sent);
  const auto controller = LogLinesOf("HbzThreadControllerC");
  // Guards the four index accesses below. More lines are allowed, but the first four must be
  // launch, launch completed, terminate, terminate completed, in that order.
  ASSERT_GE(controller.size(), 4u);
  EXPECT_EQ(controller[0], "Launching Thread");
  // The thread id differs from run to run, so rfind with position 0 is used as a test for the
  // beginning of the line.
  EXPECT_EQ(controller[1].rfind("Launch completed successful. ThreadId:", 0), 0u);
  EXPECT_EQ(controller[2].rfind("Terminating Thread. ThreadId:", 0), 0u);
  EXPECT_EQ(controller[3].rfind("Termination completed successful. ThreadId:", 0), 0u);
}

// None of these workers gets as far as a reply, so the text stored by the start is still there at
// the end. Using one sender three times also shows that a later start replaces the text of the run
// before it.
TEST_F(WireEjector, StartPlaceholdersStandWhenTheWorkerSetsNoText) {
  KtmiEjectorC sender(Options());
  sender.StartTpip(carrier_, "", 1, "antrag", 0);
  EXPECT_EQ(PollUntilEnded(sender), KTMI_STATUS_ABORT);
  EXPECT_STREQ(sender.CommitText(), "StartTpip: No Message");
  sender.StartHttpPost(carrier_, "", 80, "antrag", "", 0, 0);
  EXPECT_EQ(PollUntilEnded(sender), KTMI_STATUS_ABORT);
  EXPECT_STREQ(sender.CommitText(), "StartHttpPost: No Message");
  sender.StartMsHttpPost(carrier_, "", 80, "antrag", 0);
  EXPECT_EQ(PollUntilEnded(sender), KTMI_STATUS_ABORT);
  EXPECT_STREQ(sender.CommitText(), "StartMsHttpPost: No Message");
  EXPECT_EQ(sender.Error(), KTMI_ERR_NO_TRANSPONDER);
}

// A server that takes the request and says nothing: the 30 polls of the
// first commit pass, the next one is the timeout; no real second passes.
TEST_F(WireEjector, SilentServerTimesOutAfterThirtyPolls) {
  ServerScript script;
  script.fault = ServerFault::Silence;
  TestReceivingServer server(WireProtocol::Tpip, script);
  KtmiEjectorC sender(Options());
  const auto start = steady_clock::now();
  sender.StartTpip(carrier_, "127.0.0.1", server.Port(), "antrag", 0);
  // Both conditions matter. The polls below count down from KTMI_COUNTDOWN_FIRST_COMMIT, and a
  // poll made before the worker has set that value would shift the count. State and Countdown are
  // read here instead of Poll, since polling itself lowers the countdown.
  ASSERT_TRUE(WaitUntil([&] {
    return sender.State() == KTMI_STATUS_TPIP_REQUESTCOMMIT && sender.Countdown() == KTMI_COUNTDOWN_FIRST_COMMIT;
  }));
  // Polls 1 to 30 bring the countdown from 30 to 0 and leave the state alone; the 31st finds 0 and
  // aborts. An off-by-one in Poll shows up either here or in the two checks after the loop.
  for (int i = 0; i < 30; ++i) ASSERT_EQ(sender.Poll(), KTMI_STATUS_TPIP_REQUESTCOMMIT) << i;
  EXPECT_EQ(sender.Countdown(), 0);
  EXPECT_EQ(sender.Poll(), KTMI_STATUS_ABORT);
  EXPECT_EQ(sender.Error(), KTMI_ERR_TIMEOUT);
  EXPECT_STREQ(sender.GetErrorText(), "Die maximale Verbindungswartezeit ist erfolglos abgelaufen.");
  EXPECT_FALSE(sender.WorkerHeld());
  EXPECT_EQ(pacer_.pauses.load(), 1);  // after cancelling the open socket
  // Together with the single pause above this means one request for 1000 ms. InstantPacer adds it
  // up without waiting, which is why the real time stays below the limit checked next.
  EXPECT_EQ(pacer_.pausedMs.load(), 1000);
  EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(sender.Poll(), KTMI_STATUS_ABORT);  // and so it stays
}

// The library path takes its proxy from the options, not from the start call. Pointing it at the
// local server lets the test use a transponder name that is never contacted directly.
TEST_F(WireEjector, SilentProxyTimesOutTheInternetLibraryPath) {
  ServerScript script;
  script.fault = ServerFault::Silence;
  TestReceivingServer proxy(WireProtocol::Http, script);
  KtmiEjectorOptions options = Options();
  options.internetProxy = "http://127.0.0.1:" + std::to_string(proxy.Port());
  KtmiEjectorC sender(options);
  sender.StartMsHttpPost(carrier_, "kts.example", 80, "antrag", 0);
  // Wait until the proxy has the whole request; the worker then waits for the reply.
  ASSERT_TRUE(WaitUntil([&] { return proxy.Connections() == 1 && sender.Countdown() == KTMI_COUNTDOWN_STEP; }));
  // The condition above proves a connection and a loaded countdown, not that the request has gone
  // out. This short real wait gives the worker time to reach the receive before the fast polls use
  // the countdown up.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Counts the polls that did not abort; the aborting one is left out. The limit of 200 keeps the
  // loop finite if the time-out never comes.
  int polls = 0;
  while (sender.Poll() != KTMI_STATUS_ABORT && polls < 200) ++polls;
  // A lower bound, so that a countdown reloaded by the worker during the loop does not fail the
  // test.
  EXPECT_GE(polls, KTMI_COUNTDOWN_STEP);
  EXPECT_EQ(sender.Error(), KTMI_ERR_TIMEOUT);
  EXPECT_FALSE(sender.WorkerHeld());
  EXPECT_EQ(pacer_.pauses.load(), 1);  // after cancelling the library's handle
}

// The server never answers, so a quick end can only come from the sender breaking off the worker's
// wait. The first block does it through Cancel, the second by leaving the scope.
TEST_F(WireEjector, CancelAndDestructionEndARunningWorkerAtOnce) {
  ServerScript script;
  script.fault = ServerFault::Silence;
  TestReceivingServer server(WireProtocol::Tpip, script);
  {
    KtmiEjectorC sender(Options());
    sender.StartTpip(carrier_, "127.0.0.1", server.Port(), "antrag", 0);
    // The worker has to be waiting for the commit before it is cancelled. Stopped at an earlier
    // step, it would not necessarily end with KTMI_ERR_RECEIVE.
    ASSERT_TRUE(WaitUntil([&] { return sender.State() == KTMI_STATUS_TPIP_REQUESTCOMMIT; }));
    const auto start = steady_clock::now();
    sender.Cancel();
    EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(sender.State(), KTMI_STATUS_ABORT);
    // Cancelling is reported as a failed receive, not as KTMI_ERR_TIMEOUT, so the error alone does
    // not tell a cancel from a broken connection.
    EXPECT_EQ(sender.Error(), KTMI_ERR_RECEIVE);
    EXPECT_FALSE(sender.WorkerHeld());
  }
  // Taken before the sender exists, so the limit of three seconds covers connecting and waiting as
  // well as the destructor.
  const auto start = steady_clock::now();
  {
    KtmiEjectorC sender(Options());
    sender.StartTpip(carrier_, "127.0.0.1", server.Port(), "antrag", 0);
    ASSERT_TRUE(WaitUntil([&] { return sender.State() == KTMI_STATUS_TPIP_REQUESTCOMMIT; }));
  }  // the destructor stops and joins the worker
  EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(3));
}

// The silent server cannot deliver a result, so FINISHEDOK and the par value must come from the
// second run. A first worker still writing its results would disturb them.
TEST_F(WireEjector, ASecondStartStopsTheFirstWorker) {
  ServerScript script;
  script.fault = ServerFault::Silence;
  TestReceivingServer silent(WireProtocol::Tpip, script);
  TestReceivingServer good(WireProtocol::Tpip);
  KtmiEjectorC sender(Options());
  sender.StartTpip(carrier_, "127.0.0.1", silent.Port(), "antrag", 0);
  ASSERT_TRUE(WaitUntil([&] { return sender.State() == KTMI_STATUS_TPIP_REQUESTCOMMIT; }));
  sender.StartTpip(carrier_, "127.0.0.1", good.Port(), "antrag", 0);
  EXPECT_EQ(PollUntilEnded(sender), KTMI_STATUS_FINISHEDOK);
  EXPECT_EQ(sender.Par(), 4711u);
}

// The send dialog's order of protocols, each failing in its own way; the
// dialog moves on at every KTMI_STATUS_ABORT.
TEST_F(WireEjector, EveryProtocolFailsInTurn) {
  ServerScript garbage;
  garbage.fault = ServerFault::Garbage;
  TestReceivingServer tpip(WireProtocol::Tpip, garbage);
  ServerScript noLength;
  noLength.fault = ServerFault::RawReply;
  // The content says YES, but without a Content-Length the worker gives up before reading it; the
  // error expected below is about the header, not the commit.
  noLength.rawReply = "HTTP/1.1 200 OK\r\n\r\nCOMMIT: YES\r\n";
  TestReceivingServer direct(WireProtocol::Http, noLength);
  ServerScript closing;
  closing.fault = ServerFault::CloseAtByte;
  closing.closeAtByte = 10;
  TestReceivingServer proxy(WireProtocol::Http, closing);
  ServerScript fewKeys;
  fewKeys.fault = ServerFault::RawReply;
  // The length is right: "COMMIT: YES" has 11 characters and the line end 2, which makes 13. The
  // reply fails because it holds a single key, so the error is KTMI_ERR_BAD_COMMIT.
  fewKeys.rawReply = "HTTP/1.1 200 OK\r\nContent-Length: 13\r\nConnection: close\r\n\r\nCOMMIT: YES\r\n";
  TestReceivingServer library(WireProtocol::Http, fewKeys);

  KtmiEjectorOptions options = Options();
  options.internetProxy = "http://127.0.0.1:" + std::to_string(library.Port());
  // One sender serves the four runs, as in a dialog that falls back from one protocol to the next.
  // Each abort must leave it ready for another start, and the error must be that of the latest
  // run.
  KtmiEjectorC sender(options);
  sender.StartTpip(carrier_, "127.0.0.1", tpip.Port(), "antrag", 0);
  EXPECT_EQ(PollUntilEnded(sender), KTMI_STATUS_ABORT);
  EXPECT_EQ(sender.Error(), KTMI_ERR_RECEIVE);
  sender.StartHttpPost(carrier_, "127.0.0.1", direct.Port(), "antrag", "", 0, 0);
  EXPECT_EQ(PollUntilEnded(sender), KTMI_STATUS_ABORT);
  EXPECT_EQ(sender.Error(), KTMI_ERR_NO_CONTENT_LENGTH);
  sender.StartHttpPost(carrier_, "kts.example", 80, "antrag", "127.0.0.1", proxy.Port(), 0);
  EXPECT_EQ(PollUntilEnded(sender), KTMI_STATUS_ABORT);
  EXPECT_EQ(sender.Error(), KTMI_ERR_RECEIVE);
  sender.StartMsHttpPost(carrier_, "kts.example", 80, "antrag", 0);
  EXPECT_EQ(PollUntilEnded(sender), KTMI_STATUS_ABORT);
  EXPECT_EQ(sender.Error(), KTMI_ERR_BAD_COMMIT);
  EXPECT_STREQ(sender.GetErrorText(), "Commit entsprach nicht dem erwarteten Datenformat");

  // Contains compares whole lines, so these strings must match the workers' log texts letter for
  // letter, spelling included.
  EXPECT_TRUE(Contains(LogLinesOf(KTMI_TPIP_THREAD), "TPIP Recieve Request Commit failed"));
  const auto http = LogLinesOf(KTMI_HTTP_THREAD);
  EXPECT_TRUE(Contains(http, "Could not find Content-Length Parameter in HTTP Header"));
  EXPECT_TRUE(Contains(http, "HTTPP Connecting to KTS: 127.0.0.1:" + std::to_string(proxy.Port())));
  EXPECT_TRUE(Contains(http, "Socket Error in Recieving Data"));
  EXPECT_TRUE(Contains(LogLinesOf(KTMI_MSHTTP_THREAD), "Commit did not hold the expected reply lines"));
  // One launch and one join per protocol.
  int launches = 0, joins = 0;
  for (const auto& line : LogLinesOf("HbzThreadControllerC")) {
    // A comparison yields 0 or 1 and is added directly. The launch line is matched whole; the join
    // line is matched by its beginning, because a thread id follows.
    launches += line == "Launching Thread";
    joins += line.rfind("Termination completed successful.", 0) == 0;
  }
  EXPECT_EQ(launches, 4);
  EXPECT_EQ(joins, 4);
}

// A join with a limit must return even though the thread is still running, and the controller must
// be usable again afterwards.
TEST(WireThreadController, JoinIsBounded) {
  StrixLoggerC::Instance().Clear();
  // The thread left behind owns what it uses.
  auto release = std::make_shared<std::atomic<bool>>(false);
  HbzThreadControllerC controller;
  ASSERT_EQ(controller.Launch([release] {
              // At most 500 rounds of 10 ms, about five seconds, so the thread ends even if
              // release is never set. That is far longer than the 50 ms granted below. The shared
              // pointer is captured by value, which keeps the flag alive after the test has
              // returned.
              for (int i = 0; i < 500 && !release->load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }, "Sleeper"), 1);
  EXPECT_EQ(controller.Terminate(50), 0);
  // The controller lets go of the thread it gave up on; the second launch relies on that. ThreadId
  // still returns the old id, which the log check needs.
  EXPECT_FALSE(controller.Holding());
  EXPECT_TRUE(Contains(LogLinesOf("HbzThreadControllerC"),
                       "Thread did not end in time and is left running. ThreadId: " +
                           std::to_string(controller.ThreadId())));
  release->store(true);
  // The one left behind ends by itself; a new launch joins without a limit.
  std::atomic<bool> ran{false};
  ASSERT_EQ(controller.Launch([&ran] { ran.store(true); }, "Quick"), 1);
  // Capturing ran by reference is allowed only because this join has no limit: the thread is
  // finished before ran goes out of scope. With a limit, the flag would have to be shared like
  // release.
  EXPECT_EQ(controller.Terminate(), 1);
  EXPECT_TRUE(ran.load());
}

}  // namespace
