// The send dialog's logic driven as its window would drive it: the texts
// it opens with, a start that builds (with fake building steps) and sends
// to the test receiving server, the timer ticks that walk through the four
// protocols, the receipt written into the form, the follow-up address, the
// refusals and failures, and cancelling while a worker runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/exports.h"
#include "records/workflow.h"
#include "tests/support/kernel_fixture.h"
#include "tests/support/probes.h"
#include "tests/support/test_server/test_server.h"
#include "tests/transmit/wire_support.h"
#include "transmit/container.h"
#include "transmit/send_dialog.h"
#include "transmit/sha1.h"

namespace {

using std::chrono::steady_clock;

// The window as a recorder.
class RecordingSendUi : public SendDialogUi {
 public:
  void SetText(int control, const char* text) override {
    texts[control] = text;
    if (control == SEND_CTL_STATUS) statusLines.emplace_back(text);
  }
  void SetProgressRange(int lo, int hi) override { low = lo, high = hi; }
  void SetProgressPos(int position) override { pos = position; }
  void EnableStart(bool enabled) override { startEnabled = enabled; }
  void StartTimer(int milliseconds) override { timerMs = milliseconds; }
  void StopTimer() override { timerMs = 0; }
  void EndDialog(int result) override { ended.push_back(result); }

  std::map<int, std::string> texts;
  std::vector<std::string> statusLines;
  int low = -1, high = -1, pos = -1;
  bool startEnabled = false;
  int timerMs = 0;
  std::vector<int> ended;
};

// Building steps that make a small real carrier around fixed container bytes.
class FakeSteps : public SendSteps {
 public:
  MemBlock BuildContainer() override {
    ++containerCalls;
    return failContainer ? 0 : BlockOf(containerBytes);
  }
  MemBlock EncryptContainer(MemBlock plain, SendEncryptionFacts& facts) override {
    ++encryptCalls;
    std::string bytes = BlockBytes(plain);
    MemBlockFree(plain);
    if (failEncrypt) return 0;
    std::snprintf(facts.procedure, sizeof facts.procedure, "HBZRSA1");
    std::snprintf(facts.keyIdText, sizeof facts.keyIdText, "42");
    std::snprintf(facts.plainSizeText, sizeof facts.plainSizeText, "%zu", bytes.size());
    for (char& c : bytes) c = static_cast<char>(c ^ 0x5A);
    return BlockOf(bytes);
  }
  MemBlock BuildCarrier(MemBlock container, const char* hop, const char* sha1Text,
                        const SendEncryptionFacts& facts) override {
    ++carrierCalls;
    if (duringCarrier) duringCarrier();
    seenHop = hop;
    seenSha1 = sha1Text;
    seenFacts = facts;
    seenCargo = BlockBytes(container);
    if (failCarrier) {
      MemBlockFree(container);
      return 0;
    }
    ContainerC carrier("quoll-test", "CARRIER");
    carrier.SetBlock("HBZTEU.CARGO.OBJECT1.OBJECT", container, CONTAINER_KIND_CONTAINER);
    carrier.SetString("HBZTEU.CARGO.OBJECT1.SHAASC", sha1Text);
    if (facts.procedure[0] != '\0') carrier.SetString("HBZTEU.CARGO.OBJECT1.CRYPT", facts.procedure);
    MemBlockFree(container);
    const MemBlock frozen = carrier.Freeze();
    sentCarrier = BlockBytes(frozen);
    return frozen;
  }

  std::string containerBytes = std::string("HBZTEU container of the form ") + std::string(500, 'x');
  bool failContainer = false, failEncrypt = false, failCarrier = false;
  int containerCalls = 0, encryptCalls = 0, carrierCalls = 0;
  std::string seenHop, seenSha1, seenCargo, sentCarrier;
  SendEncryptionFacts seenFacts;
  std::function<void()> duringCarrier;  // what the user does while a step asks
};

// Sets (or, with no value, unsets) an environment value for one test.
class EnvValue {
 public:
  EnvValue(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvValue() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string Sha1TextOf(const std::string& bytes) {
  Sha1C sha;
  sha.HashBytes(bytes.data(), bytes.size());
  char text[SHA1_TEXT_SIZE];
  sha.GetDigestText(text, sizeof text, 0);
  return text;
}

// The dialog's log lines with their levels, oldest first.
std::vector<std::pair<std::string, std::uint32_t>> DialogLog() {
  std::vector<std::pair<std::string, std::uint32_t>> lines;
  StrixLoggerC& logger = StrixLoggerC::Instance();
  const std::string prefix = "[DNrtPutC.DNrtPutC] ";
  for (int i = 0; i < logger.Count(); ++i) {
    const StrixLoggerC::Entry entry = logger.EntryAt(i);
    const std::string text = entry.text;
    if (text.compare(0, prefix.size(), prefix) == 0) lines.emplace_back(text.substr(prefix.size()), entry.level);
  }
  return lines;
}

class SendDialogTest : public KernelFixture {
 protected:
  SendDialogTest()
      : proxy_("http_proxy", std::nullopt), allProxy_("all_proxy", std::nullopt),
        allProxyUpper_("ALL_PROXY", std::nullopt), noProxy_("no_proxy", std::nullopt),
        noProxyUpper_("NO_PROXY", std::nullopt) {
    StrixLoggerC::Instance().Clear();
  }

  // A kernel whose record protocol port is tpipPort, with the receipt
  // objects, the send stamp and a recording command handler.
  void Prepare(int tpipPort, const std::string& moreSettings = "") {
    RestartKernel("TPIPPORT=" + std::to_string(tpipPort) + "\r\n" + moreSettings);
    auto handler = std::make_unique<RecordingHandler>(RC_DONE);
    cmo_ = handler.get();
    cmo_->reply = [this](const SeenCommand& c) {
      if (c.cmd == CM_EXEC_SKRIPT && c.p2 != 0) events_.push_back(reinterpret_cast<const char*>(c.p2));
      return RC_DONE;
    };
    kernel().InstallHandler(SLOT_CMO, std::move(handler));
    const char* names[] = {"__TPA1", "__TPA2", "__TPA3", "SYS_SHA1"};
    for (int i = 0; i < 4; ++i) {
      auto* object = new RecordingObject;
      std::strncpy(object->name, names[i], OBJECT_NAME_SIZE - 1);
      const std::string name = names[i];
      object->reply = [this, name](const SeenCommand& c) {
        if (c.cmd == CM_SETDATA && c.p1 == 0 && c.p2 != 0) {
          objectTexts_[name].push_back(reinterpret_cast<const char*>(c.p2));
        }
        if (c.cmd == CM_GLOBVARREPLACE) ++globReplaces_;
        return RC_DONE;
      };
      kernel().objects[i] = object;
      if (i > kernel().highestId) kernel().highestId = i;
    }
    WORKFLOW& workflow = kernel().workflow;
    std::snprintf(workflow.ptransponder, sizeof workflow.ptransponder, "127.0.0.1");
    std::snprintf(workflow.process, sizeof workflow.process, "antrag");
    std::snprintf(workflow.emailhead, sizeof workflow.emailhead, "Antrag auf Förderung");
    std::snprintf(workflow.encryptionproc, sizeof workflow.encryptionproc, "HBZRSA1");
    workflow.usetransponder = 1;
  }

  SendDialogOptions Options(int httpPort) {
    SendDialogOptions options;
    options.sender.pacer = &pacer_;
    options.sender.joinLimitMs = 3000;
    options.httpPort = httpPort;
    options.noteFormSent = [this] { events_.push_back("noteFormSent"); };
    return options;
  }

  std::unique_ptr<DNrtPutC> MakeDialog(int httpPort) {
    auto dialog = std::make_unique<DNrtPutC>(ui_, steps_, kernel().workflow, Options(httpPort));
    dialog->OnInitDialog();
    return dialog;
  }

  // Ticks as the window's timer would, without its second: before each tick
  // the running worker has ended. Answers the number of ticks.
  static int TickToTheEnd(DNrtPutC& dialog, int maxTicks = 50) {
    int ticks = 0;
    while (dialog.Sender() != nullptr && ticks < maxTicks) {
      WaitUntil([&] { return dialog.Sender()->Countdown() == KTMI_COUNTDOWN_ENDED; }, 15000);
      dialog.OnSendTimer();
      ++ticks;
    }
    return ticks;
  }

  std::string Variable(const char* name) {
    const Word handle = SendCommand(0, H_RMO(), CM_GETVAR, reinterpret_cast<Word>(name), 0, 0);
    char text[256] = {};
    if (handle != 0 && handle != RC_UNKNOWN) GlobToStr(text, static_cast<GlobalHandle>(handle), 0, sizeof text);
    return text;
  }

  std::vector<UiCall> Boxes() { return platform().ui.MessageBoxes(); }

  EnvValue proxy_, allProxy_, allProxyUpper_, noProxy_, noProxyUpper_;
  InstantPacer pacer_;
  RecordingSendUi ui_;
  FakeSteps steps_;
  RecordingHandler* cmo_ = nullptr;
  std::map<std::string, std::vector<std::string>> objectTexts_;
  std::vector<std::string> events_;
  int globReplaces_ = 0;
};

TEST(SendProxyValue, HostAndPortOfTheUsersProxy) {
  using Source = SendProxy::Source;
  struct Case {
    const char* value;
    Source source;
    const char* host;
    int port;
    const char* shown;
  };
  const Case cases[] = {
      {nullptr, Source::NoValue, "", 0, ""},
      {"", Source::NoValue, "", 0, ""},
      {"   ", Source::NoValue, "", 0, ""},
      {"proxy.example:3128", Source::Found, "proxy.example", 3128, "proxy.example:3128"},
      {"http://proxy.example:3128/", Source::Found, "proxy.example", 3128, "http://proxy.example:3128/"},
      {" HTTP://Proxy-1.example:8080 ", Source::Found, "Proxy-1.example", 8080, "HTTP://Proxy-1.example:8080"},
      // A user name and password are neither kept nor shown in the log.
      {"http://anna:geheim@proxy.example:3128/", Source::Found, "proxy.example", 3128, "http://proxy.example:3128/"},
      {"proxy.example", Source::Found, "proxy.example", 0, "proxy.example"},
      {"10.0.0.1:3128:9", Source::Found, "10.0.0.1", 3128, "10.0.0.1:3128:9"},
      {"https://proxy.example:443", Source::Unreadable, "", 0, ""},
      {"socks5://proxy.example:1080", Source::Unreadable, "", 0, ""},
      {"proxy.example:abc", Source::Unreadable, "", 0, ""},
      {"proxy.example:70000", Source::Unreadable, "", 0, ""},
      {"proxy.example:", Source::Unreadable, "", 0, ""},
      {":3128", Source::Unreadable, "", 0, ""},
      {"http://", Source::Unreadable, "", 0, ""},
      {"pro xy:3128", Source::Unreadable, "", 0, ""},
      {"proxy\r\n.example:3128", Source::Unreadable, "", 0, ""},
  };
  for (const Case& c : cases) {
    const SendProxy proxy = ParseProxyValue(c.value);
    const char* label = c.value == nullptr ? "(null)" : c.value;
    EXPECT_EQ(proxy.source, c.source) << label;
    EXPECT_EQ(proxy.host, c.host) << label;
    EXPECT_EQ(proxy.port, c.port) << label;
    if (c.source == Source::Found) {
      EXPECT_EQ(proxy.shown, c.shown) << label;
    }
    EXPECT_EQ(proxy.shown.find("geheim"), std::string::npos) << label;
  }
}

TEST_F(SendDialogTest, OpeningFillsTheTextsFromTheWorkflow) {
  Prepare(1);
  struct Case {
    std::uint32_t usesignature, mustsign;
    const char* procedure;
    const char* line;
    const char* hint;
  };
  const Case cases[] = {
      {0, 1, "KVKARTE1", "wird nicht verwendet", ""},
      {1, 1, "KVKARTE1", "KVKARTE1 (obligat)", "Sie benötigen dafür Ihre Krankenversicherungskarte"},
      {1, 0, "UTIMACO1", "UTIMACO1 (optional)", "Sie benötigen dafür eine Utimaco Signaturkarte"},
      {1, 1, "SIGNTRUST1", "SIGNTRUST1 (obligat)", "Sie benötigen dafür eine Signtrust Signaturkarte"},
      {1, 0, "HBZRSA1", "HBZRSA1 (optional)", "Sie benötigen dafür ein HBZ Zertifikat z.B. auf Diskette"},
      {1, 1, "TELESEC1", "TELESEC1 (obligat)", "Sie benötigen dafür eine Telesec Signaturkarte"},
      {1, 0, "NAV", "NAV (optional)", ""},
  };
  for (const Case& c : cases) {
    WORKFLOW& workflow = kernel().workflow;
    workflow.usesignature = c.usesignature;
    workflow.mustsign = c.mustsign;
    std::snprintf(workflow.signatureproc, sizeof workflow.signatureproc, "%s", c.procedure);
    RecordingSendUi ui;
    DNrtPutC dialog(ui, steps_, workflow);
    EXPECT_EQ(dialog.OnInitDialog(), 1);
    EXPECT_EQ(ui.texts[SEND_CTL_SIGNATURE], c.line) << c.procedure;
    EXPECT_EQ(ui.texts[SEND_CTL_CARD_HINT], c.hint) << c.procedure;
    EXPECT_EQ(ui.texts[SEND_CTL_TRANSPONDER], "127.0.0.1");
    EXPECT_EQ(ui.texts[SEND_CTL_DESCRIPTION], "Antrag auf Förderung");
    EXPECT_EQ(ui.texts[SEND_CTL_PROCESS], "antrag");
    EXPECT_EQ(ui.texts[SEND_CTL_ENCRYPTION], "HBZRSA1");  // shown whether or not it is used
    EXPECT_EQ(ui.texts[SEND_CTL_STATUS], "Warten auf Übertragungsbefehl");
    EXPECT_TRUE(ui.startEnabled);
  }
  EXPECT_EQ(steps_.containerCalls, 0);
}

// The whole way by the record protocol: carrier to the server, receipt into
// the form, the sent flags, the script event, the dialog ends with OK.
TEST_F(SendDialogTest, RecordProtocolSendWritesTheReceiptAndEnds) {
  TestReceivingServer tpip(WireProtocol::Tpip);
  TestReceivingServer http(WireProtocol::Http);
  Prepare(tpip.Port());
  auto dialog = MakeDialog(http.Port());

  dialog->OnStartSend();
  EXPECT_FALSE(ui_.startEnabled);
  EXPECT_EQ(ui_.timerMs, 1000);
  EXPECT_EQ(ui_.low, 0);
  EXPECT_EQ(ui_.high, 30);
  EXPECT_EQ(platform().ui.WaitDepth(), 1);
  EXPECT_EQ(dialog->Protocol(), PROTOCOL_TPIP);
  EXPECT_EQ(steps_.seenHop, "Container eject To Transponder");
  EXPECT_EQ(steps_.seenSha1, Sha1TextOf(steps_.containerBytes));
  EXPECT_EQ(steps_.seenSha1.size(), 44u);
  EXPECT_EQ(steps_.seenCargo, steps_.containerBytes);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dialog->Carrier().data), dialog->Carrier().size),
            steps_.sentCarrier);

  EXPECT_EQ(TickToTheEnd(*dialog), 1);
  const ServerExchange exchange = tpip.WaitForExchanges(1).at(0);
  EXPECT_TRUE(exchange.problems.empty()) << exchange.problems.front();
  EXPECT_EQ(exchange.carrier, steps_.sentCarrier);
  EXPECT_EQ(exchange.process, "antrag");
  EXPECT_EQ(http.Connections(), 0u);

  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text,
            "Der Vorgang wurde erfolgreich übertragen.\r\nRückmeldung:\r\nVielen Dank für Ihre Sendung\r\n"
            "Transaktionsnummer: 7/4711 (Bitte für Rückfragen notieren)");
  EXPECT_EQ(Boxes()[0].caption, "QUOLL® K");
  EXPECT_EQ(Variable("SYS_TAN"), "7/4711");
  EXPECT_EQ(Variable("SYS_KTS_TS"), "15012024_1030");  // the manual clock's now
  EXPECT_EQ(objectTexts_["__TPA1"],
            std::vector<std::string>{"Elektronisch übertragen zu 127.0.0.1:antrag, 14.11.2023 22:13 (Serverzeit)"});
  EXPECT_EQ(objectTexts_["__TPA2"], std::vector<std::string>{"Vielen Dank für Ihre Sendung"});
  EXPECT_EQ(objectTexts_["__TPA3"],
            std::vector<std::string>{"Transaktionsnummer: 7/4711 (ggf. als Beleg drucken)"});
  EXPECT_TRUE(objectTexts_["SYS_SHA1"].empty());
  EXPECT_EQ(globReplaces_, 4);  // the broadcast reached every object
  EXPECT_EQ(events_, (std::vector<std::string>{"noteFormSent", "SysOnFormHasBeenSent"}));
  EXPECT_EQ(ui_.ended, std::vector<int>{IDOK});
  EXPECT_EQ(ui_.timerMs, 0);
  EXPECT_EQ(ui_.pos, 30);
  EXPECT_EQ(platform().ui.WaitDepth(), 0);
  EXPECT_EQ(dialog->Sender(), nullptr);
  EXPECT_EQ(ui_.statusLines[0], "Warten auf Übertragungsbefehl");
  EXPECT_EQ(ui_.statusLines[1], "Erzeugung eines Nachricht (Container)");
  EXPECT_EQ(ui_.statusLines[2], "Erzeugung eines Sendeumschlags (Carrier)");
  EXPECT_EQ(ui_.statusLines[3], "Absenden des Carriers");
  EXPECT_EQ(ui_.statusLines.back(), "Die Übertragung wurde erfolgreich abgeschlossen");
  const auto log = DialogLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].first, "Try to talk to KTS/KTW using PROTOCOL_TPIP");
  EXPECT_EQ(log[0].second, 1u);

  // Ended: a late start or tick does nothing.
  dialog->OnStartSend();
  dialog->OnSendTimer();
  EXPECT_EQ(steps_.containerCalls, 1);
}

// KTMIDEBUG=yes: the worker writes its dumps, into the folder the sender's
// options name.
TEST_F(SendDialogTest, TheDebugSettingReachesTheWorker) {
  const std::pair<const char*, bool> cases[] = {{"KTMIDEBUG=no\r\n", false}, {"KTMIDEBUG=yes\r\n", true}};
  for (const auto& [setting, dumped] : cases) {
    TestReceivingServer tpip(WireProtocol::Tpip);
    Prepare(tpip.Port(), setting);
    const std::string dumps = folder().PathOf(dumped ? "dumps-yes" : "dumps-no");
    std::filesystem::create_directories(dumps);
    SendDialogOptions options = Options(ClosedPort());
    options.sender.dumpFolder = dumps;
    RecordingSendUi ui;
    DNrtPutC dialog(ui, steps_, kernel().workflow, options);
    dialog.OnInitDialog();
    dialog.OnStartSend();
    TickToTheEnd(dialog);
    ASSERT_EQ(ui.ended, std::vector<int>{IDOK}) << setting;
    EXPECT_EQ(std::filesystem::exists(dumps + "/ktmi_tpipcommit1.log"), dumped) << setting;
  }
}

// Numbers are unsigned 32-bit and printed so; KTSUID 0 gives the TAN of PAR
// alone; a reply without server time shows the present.
TEST_F(SendDialogTest, ReceiptTextsOfTheServersNumbers) {
  struct Case {
    std::uint32_t ktsuid, par, ts;
    const char* tan;
    const char* message;
    const char* when;
    const char* tpa3;
  };
  const Case cases[] = {
      {0, 4711, 1700000000, "4711", "Transaktionsnummer: 4711 (Bitte für Rückfragen notieren)", "14.11.2023 22:13",
       "Transaktionsnummer: 0/4711 (ggf. als Beleg drucken)"},
      {3000000000u, 4000000000u, 0, "3000000000/4000000000",
       "Transaktionsnummer: 3000000000/4000000000 (Bitte für Rückfragen notieren)", "15.01.2024 10:30",
       "Transaktionsnummer: 3000000000/4000000000 (ggf. als Beleg drucken)"},
      {7, 2147483648u, 4294967295u, "7/2147483648", "Transaktionsnummer: 7/2147483648 (Bitte für Rückfragen notieren)",
       "07.02.2106 06:28", "Transaktionsnummer: 7/2147483648 (ggf. als Beleg drucken)"},
  };
  for (const Case& c : cases) {
    ServerScript script;
    script.ktsuid = c.ktsuid;
    script.par = c.par;
    script.ts = c.ts;
    TestReceivingServer tpip(WireProtocol::Tpip, script);
    objectTexts_.clear();
    events_.clear();
    Prepare(tpip.Port());
    platform().ui.Clear();
    RecordingSendUi ui;
    DNrtPutC dialog(ui, steps_, kernel().workflow, Options(ClosedPort()));
    dialog.OnInitDialog();
    dialog.OnStartSend();
    TickToTheEnd(dialog);
    ASSERT_EQ(ui.ended, std::vector<int>{IDOK}) << c.tan;
    EXPECT_EQ(Variable("SYS_TAN"), c.tan);
    const std::string message = Boxes().at(0).text;
    EXPECT_EQ(message.substr(message.rfind("\r\n") + 2), c.message);
    EXPECT_EQ(objectTexts_["__TPA1"].at(0),
              std::string("Elektronisch übertragen zu 127.0.0.1:antrag, ") + c.when + " (Serverzeit)");
    EXPECT_EQ(objectTexts_["__TPA3"].at(0), c.tpa3);
  }
}

// The server refuses the request (first commit) or the container (second):
// no HTTP protocol is tried, the stamp is emptied, the dialog stays open
// and a new start builds everything again.
TEST_F(SendDialogTest, RefusalAtEitherCommitEndsWithoutHttp) {
  for (ServerFault fault : {ServerFault::RefuseRequest, ServerFault::RefuseContainer}) {
    ServerScript script;
    script.fault = fault;
    TestReceivingServer tpip(WireProtocol::Tpip, script);
    TestReceivingServer http(WireProtocol::Http);
    objectTexts_.clear();
    Prepare(tpip.Port());
    StrixLoggerC::Instance().Clear();
    platform().ui.Clear();
    RecordingSendUi ui;
    FakeSteps steps;
    DNrtPutC dialog(ui, steps, kernel().workflow, Options(http.Port()));
    dialog.OnInitDialog();
    for (int round = 1; round <= 2; ++round) {
      dialog.OnStartSend();
      EXPECT_EQ(TickToTheEnd(dialog), 1);
      EXPECT_EQ(dialog.Sender(), nullptr);
      EXPECT_TRUE(ui.startEnabled);
      EXPECT_TRUE(ui.ended.empty());
      EXPECT_EQ(ui.timerMs, 0);
      EXPECT_EQ(ui.pos, 30);
      EXPECT_EQ(platform().ui.WaitDepth(), 0);
      ASSERT_EQ(Boxes().size(), static_cast<std::size_t>(round));
      EXPECT_EQ(Boxes().back().text, "Der Vorgang wurde nicht übertragen.\r\nRückmeldung:\r\nProzess unbekannt");
      EXPECT_EQ(Boxes().back().caption, "QUOLL® K");
    }
    EXPECT_EQ(steps.containerCalls, 2);
    EXPECT_EQ(tpip.WaitForExchanges(2).size(), 2u);
    EXPECT_EQ(http.Connections(), 0u);
    EXPECT_EQ(objectTexts_["SYS_SHA1"], (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(objectTexts_["__TPA1"].empty());
    EXPECT_EQ(Variable("SYS_TAN"), "");
    const auto log = DialogLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1].first, "KTMI_STATUS_FINISHEDBAD. General communication failure.");
    EXPECT_EQ(log[1].second, 2u);
  }
}

// Each protocol fails in its own way; the dialog moves on at every abort,
// looks up the proxy before the third, and gives up with the last error.
TEST_F(SendDialogTest, EveryProtocolAbortsInTurn) {
  ServerScript garbage;
  garbage.fault = ServerFault::Garbage;
  TestReceivingServer tpip(WireProtocol::Tpip, garbage);
  ServerScript noLength;
  noLength.fault = ServerFault::RawReply;
  noLength.rawReply = "HTTP/1.1 200 OK\r\n\r\nCOMMIT: YES\r\n";
  TestReceivingServer direct(WireProtocol::Http, noLength);
  ServerScript fewKeys;
  fewKeys.fault = ServerFault::RawReply;
  fewKeys.rawReply = "HTTP/1.1 200 OK\r\nContent-Length: 13\r\nConnection: close\r\n\r\nCOMMIT: YES\r\n";
  TestReceivingServer proxy(WireProtocol::Http, fewKeys);
  const std::string proxyValue = "http://127.0.0.1:" + std::to_string(proxy.Port()) + "/";
  EnvValue environment("http_proxy", proxyValue);
  Prepare(tpip.Port());
  auto dialog = MakeDialog(direct.Port());

  dialog->OnStartSend();
  EXPECT_EQ(TickToTheEnd(*dialog), 4);
  EXPECT_EQ(tpip.WaitForExchanges(1).size(), 1u);
  EXPECT_EQ(direct.WaitForExchanges(1).size(), 1u);
  // The third protocol and the Internet library both go by the proxy.
  EXPECT_EQ(proxy.WaitForExchanges(2).size(), 2u);

  const auto log = DialogLog();
  const std::vector<std::pair<std::string, std::uint32_t>> expected = {
      {"Try to talk to KTS/KTW using PROTOCOL_TPIP", 1},
      {"KTMI_STATUS_ABORT 1. Try to talk to KTS/KTW using PROTOCOL_HTTPPOST_OHNE_PROXY", 1},
      {"Found a Proxy Server entry:" + proxyValue, 1},
      {"KTMI_STATUS_ABORT 2. Try to talk to KTS/KTW using PROTOCOL_HTTPPOST_MIT_PROXY", 1},
      {"KTMI_STATUS_ABORT 3. Try to talk to KTS/KTW using PROTOCOL_MS_HTTPPOST", 1},
      {"KTMI_STATUS_ABORT 4. COMMUNICATION FAILURE. No suitable PROTOCOL found to talk to KTS/KTW.", 2},
  };
  EXPECT_EQ(log, expected);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text,
            "Der Vorgang konnte wegen eines Fehlers nicht übertragen werden.\r\n"
            "Commit entsprach nicht dem erwarteten Datenformat");
  EXPECT_EQ(Boxes()[0].caption, "QUOLL® K");
  EXPECT_TRUE(Contains(ui_.statusLines, "Die Übertragung wurde abgebrochen"));
  EXPECT_EQ(dialog->Sender(), nullptr);
  EXPECT_TRUE(ui_.startEnabled);
  EXPECT_TRUE(ui_.ended.empty());
  EXPECT_EQ(ui_.timerMs, 0);
  EXPECT_EQ(platform().ui.WaitDepth(), 0);
  EXPECT_TRUE(objectTexts_["SYS_SHA1"].empty());  // the stamp of the build stays
  EXPECT_TRUE(events_.empty());
}

// No proxy value, or one that is no http proxy: the third protocol goes
// straight to the transponder again, as do the second and the fourth.
TEST_F(SendDialogTest, WithoutAUsableProxyTheThirdProtocolGoesDirect) {
  const std::pair<std::optional<std::string>, const char*> cases[] = {
      {std::nullopt, "Could not read registry settings. Assuming NO proxy"},
      {"https://proxy.example:3128", "Could not read registry Internet settings. Assuming NO proxy"},
  };
  for (const auto& [value, line] : cases) {
    ServerScript noLength;
    noLength.fault = ServerFault::RawReply;
    noLength.rawReply = "HTTP/1.1 200 OK\r\n\r\nCOMMIT: YES\r\n";
    TestReceivingServer direct(WireProtocol::Http, noLength);
    EnvValue environment("http_proxy", value);
    Prepare(ClosedPort());
    StrixLoggerC::Instance().Clear();
    RecordingSendUi ui;
    // The Internet library would take the environment's proxy too; here it
    // is led to the same server, so that all three HTTP attempts are seen.
    SendDialogOptions options = Options(direct.Port());
    options.sender.internetProxy = "http://127.0.0.1:" + std::to_string(direct.Port());
    DNrtPutC dialog(ui, steps_, kernel().workflow, options);
    dialog.OnInitDialog();
    dialog.OnStartSend();
    EXPECT_EQ(TickToTheEnd(dialog), 4);
    EXPECT_EQ(direct.WaitForExchanges(3).size(), 3u) << line;
    const auto log = DialogLog();
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[2].first, line);
  }
}

// Silent servers: the sender counts the ticks and times each protocol out;
// no second passes between ticks and no pause really sleeps.
TEST_F(SendDialogTest, SilentServersTimeOutByTicks) {
  ServerScript silence;
  silence.fault = ServerFault::Silence;
  TestReceivingServer tpip(WireProtocol::Tpip, silence);
  TestReceivingServer http(WireProtocol::Http, silence);
  Prepare(tpip.Port());
  auto dialog = MakeDialog(http.Port());
  const auto start = steady_clock::now();
  dialog->OnStartSend();
  int ticks = 0;
  int ticksOfTheFirst = 0;
  while (dialog->Sender() != nullptr && ticks < 2000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    dialog->OnSendTimer();
    ++ticks;
    if (ticksOfTheFirst == 0 && dialog->Protocol() != PROTOCOL_TPIP) ticksOfTheFirst = ticks;
  }
  EXPECT_EQ(dialog->Sender(), nullptr);
  EXPECT_GT(ticksOfTheFirst, KTMI_COUNTDOWN_START);
  EXPECT_GT(ticks, 4 * KTMI_COUNTDOWN_START);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text,
            "Der Vorgang konnte wegen eines Fehlers nicht übertragen werden.\r\n"
            "Die maximale Verbindungswartezeit ist erfolglos abgelaufen.");
  EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_GE(tpip.Connections(), 1u);
}

// The building steps fail: one message each, nothing is sent, the dialog
// stays ready for a new start.
TEST_F(SendDialogTest, FailedBuildingStepsShowTheirMessage) {
  struct Case {
    bool container, encrypt, carrier;
    const char* message;
    int carrierCalls;
  };
  const Case cases[] = {
      {true, false, false, "Es konnte kein Container erzeugt werden. Die Übertragung wurde abgebrochen.", 0},
      {false, true, false, "Verschlüsselung fehlgeschlagen", 0},
      {false, false, true, "Erzeugung des Carriers fehlgeschlagen", 1},
  };
  TestReceivingServer tpip(WireProtocol::Tpip);
  Prepare(tpip.Port());
  kernel().workflow.useencryption = 1;
  kernel().workflow.encryptioncert = BlockOf("key container");
  for (const Case& c : cases) {
    platform().ui.Clear();
    RecordingSendUi ui;
    FakeSteps steps;
    steps.failContainer = c.container;
    steps.failEncrypt = c.encrypt;
    steps.failCarrier = c.carrier;
    DNrtPutC dialog(ui, steps, kernel().workflow, Options(ClosedPort()));
    dialog.OnInitDialog();
    dialog.OnStartSend();
    ASSERT_EQ(Boxes().size(), 1u) << c.message;
    EXPECT_EQ(Boxes()[0].text, c.message);
    EXPECT_EQ(Boxes()[0].caption, "Übertragungsfehler");
    EXPECT_EQ(steps.carrierCalls, c.carrierCalls);
    EXPECT_FALSE(dialog.Busy());
    EXPECT_TRUE(ui.startEnabled);
    EXPECT_EQ(ui.timerMs, 0);
    EXPECT_EQ(platform().ui.WaitDepth(), 0);
    EXPECT_TRUE(ui.ended.empty());
  }
  EXPECT_EQ(tpip.Connections(), 0u);
}

// The window closed while a building step had a question up: the build
// finishes, but nothing is sent.
TEST_F(SendDialogTest, ClosingWhileBuildingSendsNothing) {
  TestReceivingServer tpip(WireProtocol::Tpip);
  Prepare(tpip.Port());
  auto dialog = MakeDialog(ClosedPort());
  steps_.duringCarrier = [&] { dialog->OnCancel(); };
  dialog->OnStartSend();
  EXPECT_EQ(ui_.ended, std::vector<int>{IDCANCEL});
  EXPECT_FALSE(dialog->Busy());
  EXPECT_EQ(ui_.timerMs, 0);
  EXPECT_EQ(platform().ui.WaitDepth(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(tpip.Connections(), 0u);
}

// Encryption runs only when the form asks for it and holds a key; asked for
// without a key, the container goes plainly and the log says so.
TEST_F(SendDialogTest, EncryptionOnlyWithTheReceiversKey) {
  TestReceivingServer tpip(WireProtocol::Tpip);
  Prepare(tpip.Port());
  struct Case {
    std::uint32_t use;
    bool key;
    int encryptCalls;
    const char* procedure;
    bool logged;
  };
  const Case cases[] = {
      {0, true, 0, "", false},
      {1, true, 1, "HBZRSA1", false},
      {1, false, 0, "", true},
  };
  for (const Case& c : cases) {
    StrixLoggerC::Instance().Clear();
    WORKFLOW& workflow = kernel().workflow;
    workflow.useencryption = c.use;
    if (workflow.encryptioncert != 0) MemBlockFree(workflow.encryptioncert);
    workflow.encryptioncert = c.key ? BlockOf("key container") : 0;
    RecordingSendUi ui;
    FakeSteps steps;
    DNrtPutC dialog(ui, steps, workflow, Options(ClosedPort()));
    dialog.OnInitDialog();
    dialog.OnStartSend();
    EXPECT_EQ(steps.encryptCalls, c.encryptCalls);
    EXPECT_STREQ(steps.seenFacts.procedure, c.procedure);
    EXPECT_STREQ(dialog.Facts().procedure, c.procedure);
    // The fingerprint is always that of the plain container.
    EXPECT_EQ(steps.seenSha1, Sha1TextOf(steps.containerBytes));
    if (c.encryptCalls == 1) {
      EXPECT_STREQ(steps.seenFacts.keyIdText, "42");
      EXPECT_EQ(steps.seenFacts.plainSizeText, std::to_string(steps.containerBytes.size()));
      EXPECT_NE(steps.seenCargo, steps.containerBytes);
    } else {
      EXPECT_EQ(steps.seenCargo, steps.containerBytes);
    }
    const auto log = DialogLog();
    const std::pair<std::string, std::uint32_t> plain = {
        "Encryption is asked for, but the form holds no receiver key: the container is sent unencrypted", 2};
    EXPECT_EQ(std::find(log.begin(), log.end(), plain) != log.end(), c.logged);
    TickToTheEnd(dialog);
    EXPECT_EQ(ui.ended, std::vector<int>{IDOK});
  }
}

// The follow-up address: numbers filled in, asked for when the form says
// so, opened only as http or https through the desktop's opener.
TEST_F(SendDialogTest, FollowUpAddressOpensThroughTheDesktop) {
  struct Case {
    const char* url;
    std::uint32_t ask;
    int answer;  // to the question
    std::uint32_t par;
    const char* opened;  // null: nothing opened
  };
  const Case cases[] = {
      {"https://kts.example/ok?tan=@TAN@&again=@TAN@&uid=@KTSUID@", 0, 0, 12,
       "https://kts.example/ok?tan=12&again=12&uid=7"},
      {"http://kts.example/@TAN@", 1, IDYES, 4000000000u, "http://kts.example/4000000000"},
      {"http://kts.example/@TAN@", 1, IDNO, 12, nullptr},
      {"file:///etc/passwd", 0, 0, 12, nullptr},
      {"javascript:alert(@TAN@)", 0, 0, 12, nullptr},
  };
  for (const Case& c : cases) {
    ServerScript script;
    script.par = c.par;
    TestReceivingServer tpip(WireProtocol::Tpip, script);
    events_.clear();
    Prepare(tpip.Port());
    StrixLoggerC::Instance().Clear();
    WORKFLOW& workflow = kernel().workflow;
    std::snprintf(workflow.followupurl, sizeof workflow.followupurl, "%s", c.url);
    workflow.followupask = c.ask;
    platform().ui.Clear();
    platform().desktop.Clear();
    platform().ui.QueueAnswer(IDOK);  // the success message
    if (c.ask != 0) platform().ui.QueueAnswer(c.answer);
    RecordingSendUi ui;
    DNrtPutC dialog(ui, steps_, workflow, Options(ClosedPort()));
    dialog.OnInitDialog();
    dialog.OnStartSend();
    TickToTheEnd(dialog);

    const auto calls = platform().desktop.Calls();
    if (c.opened != nullptr) {
      ASSERT_EQ(calls.size(), 1u) << c.url;
      EXPECT_EQ(calls[0].kind, DesktopCall::Kind::Url);
      EXPECT_EQ(calls[0].target, c.opened);
    } else {
      EXPECT_TRUE(calls.empty()) << c.url;
    }
    const auto boxes = Boxes();
    if (c.ask != 0) {
      ASSERT_GE(boxes.size(), 2u);
      EXPECT_EQ(boxes[1].text, SEND_FOLLOWUP_QUESTION);
      EXPECT_EQ(boxes[1].caption, "Verbindung ins Web");
      EXPECT_EQ(boxes[1].style & MB_TYPEMASK, MB_YESNO);
    }
    const bool refused = std::string(c.url).rfind("http", 0) != 0;
    if (refused) {
      ASSERT_EQ(boxes.size(), 2u);  // the opener's refusal
      EXPECT_EQ(boxes[1].caption, OPEN_WEB_CAPTION);
      const auto log = DialogLog();
      ASSERT_FALSE(log.empty());
      EXPECT_EQ(log.back().first.rfind("Follow-up address not opened:", 0), 0u) << log.back().first;
      EXPECT_EQ(log.back().second, 2u);
    }
    // Whatever happened to the address, the send is complete.
    EXPECT_EQ(events_, (std::vector<std::string>{"noteFormSent", "SysOnFormHasBeenSent"})) << c.url;
    EXPECT_EQ(ui.ended, std::vector<int>{IDOK});
  }
}

// While a transmission runs the start is disabled and refused; cancelling
// stops and joins the worker at once and closes the dialog.
TEST_F(SendDialogTest, StartIsRefusedWhileRunningAndCancelJoinsTheWorker) {
  ServerScript silence;
  silence.fault = ServerFault::Silence;
  TestReceivingServer tpip(WireProtocol::Tpip, silence);
  Prepare(tpip.Port());
  auto dialog = MakeDialog(ClosedPort());
  dialog->OnStartSend();
  ASSERT_TRUE(WaitUntil([&] { return dialog->Sender()->State() == KTMI_STATUS_TPIP_REQUESTCOMMIT; }));
  EXPECT_FALSE(ui_.startEnabled);
  dialog->OnStartSend();
  EXPECT_EQ(steps_.containerCalls, 1);
  EXPECT_EQ(DialogLog().back().first, "Start refused: a transmission is already being built or sent");

  const auto start = steady_clock::now();
  dialog->OnCancel();
  EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(dialog->Sender(), nullptr);
  EXPECT_EQ(ui_.ended, std::vector<int>{IDCANCEL});
  EXPECT_EQ(ui_.timerMs, 0);
  EXPECT_EQ(platform().ui.WaitDepth(), 0);
  EXPECT_EQ(DialogLog().back().first, "Transmission cancelled by the user");
  EXPECT_TRUE(tpip.WaitForExchanges(1).at(0).clientClosed);
  EXPECT_TRUE(events_.empty());
}

TEST_F(SendDialogTest, DestroyingTheDialogStopsARunningWorker) {
  ServerScript silence;
  silence.fault = ServerFault::Silence;
  TestReceivingServer tpip(WireProtocol::Tpip, silence);
  Prepare(tpip.Port());
  auto dialog = MakeDialog(ClosedPort());
  dialog->OnStartSend();
  ASSERT_TRUE(WaitUntil([&] { return dialog->Sender()->State() == KTMI_STATUS_TPIP_REQUESTCOMMIT; }));
  const auto start = steady_clock::now();
  dialog.reset();
  EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(tpip.WaitForExchanges(1).at(0).clientClosed);
  EXPECT_EQ(platform().ui.WaitDepth(), 0);
}

// A cancel after the server has accepted the form keeps the receipt: the
// form arrived and must not look unsent.
TEST_F(SendDialogTest, CancelAfterTheServerAcceptedCountsAsSent) {
  TestReceivingServer tpip(WireProtocol::Tpip);
  Prepare(tpip.Port());
  auto dialog = MakeDialog(ClosedPort());
  dialog->OnStartSend();
  ASSERT_TRUE(WaitUntil([&] { return dialog->Sender()->Countdown() == KTMI_COUNTDOWN_ENDED; }));
  dialog->OnCancel();
  EXPECT_EQ(ui_.ended, std::vector<int>{IDOK});
  EXPECT_EQ(Variable("SYS_TAN"), "7/4711");
  EXPECT_EQ(events_, (std::vector<std::string>{"noteFormSent", "SysOnFormHasBeenSent"}));
}

}  // namespace
