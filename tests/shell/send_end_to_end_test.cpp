// Sending a form end to end: the main window's "Direkt übertragen" with the
// real message builder over the document's snapshots, the send dialog's
// window run modally, and the test receiving server, which checks the
// carrier's keys and melts the container inside it (decrypting it with the
// receiver's private key). Afterwards the receipt is read back from the form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_frames.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "kernel/object_factory.h"
#include "objects/field.h"
#include "objects/object_kinds.h"
#include "platform/headless_platform.h"
#include "records/record_io.h"
#include "script/runtime/script_host.h"
#include "shell/command_ids.h"
#include "shell/document.h"
#include "shell/main_frame.h"
#include "shell/send_host.h"
#include "shell/send_window.h"
#include "shell/start_settings.h"
#include "shell/ui_flags.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/memblock_bytes.h"
#include "tests/support/temp_program_folder.h"
#include "tests/support/test_server/test_server.h"
#include "tests/transmit/rsa_test_keys.h"
#include "tools/sample_form/sample_form.h"
#include "transmit/card_pin_dialog.h"
#include "transmit/card_procedure_dialog.h"
#include "transmit/container.h"

namespace {

const TestKey& ReceiverKey() {
  static const TestKey key = MakeKey(1024, false);
  return key;
}

class SendEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ShellTestApp();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder_.Path()));
    g_uiFlags = UiFlags{};
    RegisterFramesPicture();
    RegisterObjectKinds();
    InstallScriptHost();
    ASSERT_TRUE(OpenFrame(folder_, Settings(1), platform_, frame_));
  }
  void TearDown() override {
    frame_.reset();
    UninstallScriptHost();
    platform_.reset();
  }

  static std::string Settings(int tpipPort) {
    return "LOADINFO=no\r\nNOSPLASH=yes\r\nTREEMODE=0\r\nTPIPPORT=" + std::to_string(tpipPort) + "\r\n";
  }
  void WriteSettings(int tpipPort) { ASSERT_TRUE(folder_.WriteFile("quoll.ini", Settings(tpipPort))); }

  QKernelC& kernel() { return frame_->Kernel(); }
  QuollDocument& document() { return frame_->Document(); }

  Word AddField(const char* name, const char* text, std::int32_t y) {
    FieldObjectC proto;
    proto.flags = OBJF_ENABLED;
    proto.pageRect = Rect32{20, y, 400, y + 20};
    std::snprintf(proto.name, sizeof proto.name, "%s", name);
    std::uint8_t buffer[1024];
    const std::uint32_t size =
        EncodeRecord(FIELD, 0, [&](RecordCodec& c) { proto.Serialize(c); }, buffer, sizeof buffer);
    const Word id = CreateObject(FIELD, 0, InputRecord(buffer, size));
    if (text[0] != '\0') SendCommand(SENDER_SHELL, id, CM_SETDATA, 0, reinterpret_cast<Word>(text), 0);
    return id;
  }

  // A small form that may be sent directly to the test server, saved and
  // opened again: two fields, the three receipt fields and the send stamp.
  void OpenSmallForm() {
    AddField("Name", "Erika Mustermann", 20);
    AddField("Antrag.Betrag", "1.234,50", 50);
    AddField("__TPA1", "", 100);
    AddField("__TPA2", "", 130);
    AddField("__TPA3", "", 160);
    AddField("SYS_SHA1", "", 190);
    WORKFLOW& workflow = kernel().workflow;
    workflow.usetransponder = 1;
    std::snprintf(workflow.ptransponder, sizeof workflow.ptransponder, "127.0.0.1");
    std::snprintf(workflow.stransponder, sizeof workflow.stransponder, "backup.example");
    std::snprintf(workflow.process, sizeof workflow.process, "antrag");
    std::snprintf(workflow.emailhead, sizeof workflow.emailhead, "Antrag");
    ASSERT_TRUE(document().OnSaveDocument(folder_.PathOf("antrag.quo")));
    ASSERT_TRUE(document().OpenDocumentFile(folder_.PathOf("antrag.quo")));
  }

  std::string TextOf(const char* name) {
    const Word handle = SendNamedCommand(SENDER_SHELL, name, CM_GETDATA, 0, 0, 0);
    char text[512] = {};
    if (handle > 0) GlobToStr(text, static_cast<GlobalHandle>(handle), 1, sizeof text);
    return text;
  }
  std::string Variable(const char* name) {
    const Word handle = SendCommand(0, H_RMO(), CM_GETVAR, reinterpret_cast<Word>(name), 0, 0);
    char text[256] = {};
    if (handle > 0 && handle != RC_UNKNOWN) GlobToStr(text, static_cast<GlobalHandle>(handle), 0, sizeof text);
    return text;
  }

  static ServerScript Script() {
    ServerScript script;
    script.checkCarrierContents = true;
    const MemBlock key = KeyContainer(ReceiverKey(), true);
    script.privateKey = BlockBytes(key);
    MemBlockFree(key);
    return script;
  }

  // A value of the container the server melted.
  static std::string ContainerValue(const ServerExchange& exchange, const char* key) {
    ContainerC container("test", "CONTAINER");
    const MemBlock block = BlockOf(exchange.container);
    if (container.Melt(block, 1) == 0) return "(no container)";
    char text[256] = {};
    if (container.GetString(key, text, sizeof text) == 0) return "(missing)";
    return text;
  }

  // Once the modal send window is up: press its start button and let its
  // timer tick every 20 ms. After limitMs the window is closed whatever
  // happened, so that a fault cannot hang the test.
  static void ClickStartWhenShown(int limitMs = 20000) {
    QTimer::singleShot(0, [] {
      auto* window = dynamic_cast<SendWindow*>(QApplication::activeModalWidget());
      ASSERT_NE(window, nullptr);
      window->StartButton()->click();
      if (window->Timer().isActive()) window->Timer().setInterval(20);
    });
    QTimer::singleShot(limitMs, [] {
      if (auto* window = dynamic_cast<SendWindow*>(QApplication::activeModalWidget())) window->reject();
    });
  }

  void ExpectReceipt(const char* tan) {
    EXPECT_EQ(Variable("SYS_TAN"), tan);
    EXPECT_EQ(TextOf("__TPA1").rfind("Elektronisch übertragen zu 127.0.0.1:antrag, ", 0), 0u) << TextOf("__TPA1");
    EXPECT_EQ(TextOf("__TPA2"), "Vielen Dank für Ihre Sendung");
    EXPECT_EQ(TextOf("__TPA3"), std::string("Transaktionsnummer: ") + tan + " (ggf. als Beleg drucken)");
  }

  TempProgramFolder folder_;
  std::unique_ptr<HeadlessPlatform> platform_;
  std::unique_ptr<MainFrame> frame_;
};

// The user's way: the menu command of the main window, the dialog's start
// button, the record protocol. The form's changes still ask to be saved.
TEST_F(SendEndToEnd, TheMainWindowSendsTheFormByTheRecordProtocol) {
  TestReceivingServer tpip(WireProtocol::Tpip, Script());
  WriteSettings(tpip.Port());
  OpenSmallForm();
  EXPECT_EQ(g_uiFlags.canSend, 1);
  ASSERT_TRUE(frame_->Router().IsEnabled(ID_FILE_SEND));
  SendCommand(SENDER_SHELL, SendCommand(0, H_NMO(), CM_FINDNAME, 0, reinterpret_cast<Word>("Name"), 0), CM_SETDATA,
              0, reinterpret_cast<Word>("Erika Musterfrau"), 0);
  document().SetModifiedFlag(true);

  ClickStartWhenShown();
  EXPECT_TRUE(frame_->ExecuteCommand(ID_FILE_SEND));

  const std::vector<ServerExchange> exchanges = tpip.WaitForExchanges(1);
  ASSERT_EQ(exchanges.size(), 1u);
  const ServerExchange& exchange = exchanges[0];
  EXPECT_TRUE(exchange.problems.empty()) << ::testing::PrintToString(exchange.problems);
  EXPECT_TRUE(exchange.containerMelted);
  EXPECT_EQ(exchange.process, "antrag");
  EXPECT_EQ(ContainerValue(exchange, "HBZTEU.DATA.Name"), "Erika Musterfrau");
  EXPECT_EQ(ContainerValue(exchange, "HBZTEU.DATA.Antrag.Betrag"), "1.234,50");
  EXPECT_EQ(std::count(exchange.carrierKeys.begin(), exchange.carrierKeys.end(), "HBZTEU.CARGO.OBJECT1.CRYPT"), 0);
  ExpectReceipt("7/4711");
  // The form that went out carries the fingerprint of the first snapshot.
  EXPECT_EQ(TextOf("SYS_SHA1").size(), 44u);
  EXPECT_TRUE(document().IsModified());
  EXPECT_STREQ(kernel().formName, folder_.PathOf("antrag.quo").c_str());
  EXPECT_EQ(g_uiFlags.sendStampPresent, 1);
  EXPECT_EQ(g_uiFlags.formJustOpened, 0);
  const auto boxes = platform_->ui.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("Der Vorgang wurde erfolgreich übertragen.", 0), 0u) << boxes[0].text;
  EXPECT_EQ(platform_->ui.WaitDepth(), 0);
}

// The real builder's carriers by both transports, plain and encrypted; the
// HTTP sends come after the record protocol found nobody at its port.
TEST_F(SendEndToEnd, TheRealBuilderSendsPlainAndEncryptedByBothProtocols) {
  struct Case {
    const char* what;
    WireProtocol protocol;
    bool encrypt;
  };
  const Case cases[] = {
      {"encrypted, record protocol", WireProtocol::Tpip, true},
      {"plain, HTTP", WireProtocol::Http, false},
      {"encrypted, HTTP", WireProtocol::Http, true},
  };
  OpenSmallForm();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestReceivingServer server(c.protocol, Script());
    const int closed = ClosedPort();
    WriteSettings(c.protocol == WireProtocol::Tpip ? server.Port() : closed);
    WORKFLOW& workflow = kernel().workflow;
    workflow.useencryption = c.encrypt ? 1 : 0;
    if (workflow.encryptioncert != 0) MemBlockFree(workflow.encryptioncert);
    workflow.encryptioncert = c.encrypt ? KeyContainer(ReceiverKey(), false, nullptr, "99") : 0;
    for (const char* name : {"__TPA1", "__TPA2", "__TPA3"}) {
      SendNamedCommand(SENDER_SHELL, name, CM_SETDATA, 0, reinterpret_cast<Word>(""), 0);
    }
    platform_->ui.Clear();

    SendDialogOptions options = ShellSendOptions();
    options.httpPort = c.protocol == WireProtocol::Http ? server.Port() : closed;
    ScriptedCardPinUi pin;
    ScriptedSignProcedureUi procedure;
    ClickStartWhenShown();
    EXPECT_EQ(SendOpenForm(frame_.get(), document(), pin, procedure, options), IDOK);

    const std::vector<ServerExchange> exchanges = server.WaitForExchanges(1);
    ASSERT_EQ(exchanges.size(), 1u);
    const ServerExchange& exchange = exchanges[0];
    EXPECT_TRUE(exchange.problems.empty()) << ::testing::PrintToString(exchange.problems);
    EXPECT_TRUE(exchange.containerMelted);
    EXPECT_EQ(exchange.containerType, "CONTAINER");
    EXPECT_EQ(ContainerValue(exchange, "HBZTEU.DATA.Name"), "Erika Mustermann");
    const bool crypt = std::find(exchange.carrierKeys.begin(), exchange.carrierKeys.end(),
                                 "HBZTEU.CARGO.OBJECT1.CRYPT") != exchange.carrierKeys.end();
    EXPECT_EQ(crypt, c.encrypt);
    if (c.protocol == WireProtocol::Http) {
      EXPECT_EQ(exchange.requestLine.rfind("POST ", 0), 0u);
    }
    ExpectReceipt("7/4711");
  }
}

// The user's way with the sample form, whose workflow sends to a receiving
// server on this computer: fill in what it asks for, "Direkt übertragen"
// in the main window, start; the receipt shows in the form's three texts.
TEST_F(SendEndToEnd, TheSampleFormIsSentFromTheMainWindow) {
  TestReceivingServer tpip(WireProtocol::Tpip, Script());
  WriteSettings(tpip.Port());
  ASSERT_EQ(sample_form::WriteSampleForm(kernel(), folder_.Path()), "");
  ASSERT_TRUE(document().OpenDocumentFile(folder_.PathOf(sample_form::kFormFile)));
  EXPECT_EQ(g_uiFlags.canSend, 1);
  ASSERT_TRUE(frame_->Router().IsEnabled(ID_FILE_SEND));
  // The sample sends to "localhost"; the test server listens on 127.0.0.1.
  std::snprintf(kernel().workflow.ptransponder, sizeof kernel().workflow.ptransponder, "127.0.0.1");
  const auto set = [](const char* name, const char* text) {
    const Word id = SendCommand(0, H_NMO(), CM_FINDNAME, 0, reinterpret_cast<Word>(name), 0);
    ASSERT_GE(id, 0) << name;
    SendCommand(SENDER_SHELL, id, CM_SETDATA, 0, reinterpret_cast<Word>(text), 0);
  };
  // The mandatory name and a postcode the form's script accepts.
  set("NAME", "Mustermann");
  set("PLZ", "12345");
  platform_->ui.Clear();

  ClickStartWhenShown();
  EXPECT_TRUE(frame_->ExecuteCommand(ID_FILE_SEND));
  const std::vector<ServerExchange> exchanges = tpip.WaitForExchanges(1);
  ASSERT_EQ(exchanges.size(), 1u);
  EXPECT_TRUE(exchanges[0].problems.empty()) << ::testing::PrintToString(exchanges[0].problems);
  EXPECT_EQ(exchanges[0].process, sample_form::kProcess);
  EXPECT_EQ(ContainerValue(exchanges[0], "HBZTEU.DATA.NAME"), "Mustermann");
  EXPECT_EQ(ContainerValue(exchanges[0], "HBZTEU.DATA.PLZ"), "12345");
  EXPECT_EQ(Variable("SYS_TAN"), "7/4711");
  EXPECT_EQ(TextOf("__TPA1").rfind("Elektronisch übertragen zu 127.0.0.1:musterantrag, ", 0), 0u)
      << TextOf("__TPA1");
  EXPECT_EQ(TextOf("__TPA2"), "Vielen Dank für Ihre Sendung");
  EXPECT_EQ(TextOf("__TPA3"), "Transaktionsnummer: 7/4711 (ggf. als Beleg drucken)");
}

}  // namespace
