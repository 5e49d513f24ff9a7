// The send dialog's Qt window: its texts and controls, a send against the
// test receiving server run modally under the offscreen platform, with the
// form's snapshots taken through the document, and a cancel while the
// server is silent.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "handlers/kernel_handlers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/exports.h"
#include "shell/document.h"
#include "shell/qt_text.h"
#include "shell/recent_files.h"
#include "shell/send_host.h"
#include "shell/send_window.h"
#include "shell/start_settings.h"
#include "shell/ui_flags.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/kernel_fixture.h"
#include "tests/support/memblock_bytes.h"
#include "tests/support/test_server/test_server.h"
#include "transmit/container.h"
#include "transmit/ktmi_ejector.h"

namespace {

// Drives the send dialog without a display. The fixture's Start brings up a kernel with settings
// in the test's own folder and fills in the workflow whose texts the window shows, so it has to
// run before the document or the options are used. A test then hands the dialog its steps: they
// save the form to a file, read the bytes back and wrap them into the carrier for the receiving
// server. RunSendDialog returns only once its window is closed, so every click has to be queued on
// a timer beforehand.
class NoPause : public KtmiPacer {
 public:
  void Pause(int) override {}
};

// Steps that take the two snapshots through the document, as the real
// container build does, and send the second one's bytes as the cargo.
class SnapshotSteps : public SendSteps {
 public:
  SnapshotSteps(SendDocument& document, std::string path) : document_(document), path_(std::move(path)) {}
  // Both saves go to the same path, and the second is tried only if the first succeeded. A zero
  // block reports a failed save or a file that cannot be opened.
  MemBlock BuildContainer() override {
    const bool first = document_.SaveSnapshot(path_.c_str());
    const bool second = first && document_.SaveSnapshot(path_.c_str());
    // Stands before the check of the result, so the snapshots are ended after a failed save too.
    document_.EndSnapshots();
    if (!second) return 0;
    std::FILE* file = std::fopen(path_.c_str(), "rb");
    if (file == nullptr) return 0;
    char buffer[4096];
    // A short read is kept and only a count of 0 ends the loop: a file of 5000 bytes arrives as
    // 4096 and then 904.
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) snapshot.append(buffer, count);
    std::fclose(file);
    std::remove(path_.c_str());
    return BlockOf(snapshot);
  }
  // Takes over the plain block and frees it; the zero returned means that there is no encrypted
  // block.
  MemBlock EncryptContainer(MemBlock plain, SendEncryptionFacts&) override {
    MemBlockFree(plain);
    return 0;
  }
  // The container block is used up here: it is freed once it has been set in the carrier, and the
  // caller gets only the frozen carrier.
  MemBlock BuildCarrier(MemBlock container, const char*, const char* sha1Text, const SendEncryptionFacts&) override {
    ContainerC carrier("quoll-test", "CARRIER");
    carrier.SetBlock("HBZTEU.CARGO.OBJECT1.OBJECT", container, CONTAINER_KIND_CONTAINER);
    carrier.SetString("HBZTEU.CARGO.OBJECT1.SHAASC", sha1Text);
    MemBlockFree(container);
    return carrier.Freeze();
  }
  std::string snapshot;

 private:
  // Held by reference, so the document wrapper has to outlive the steps; the tests declare it
  // first.
  SendDocument& document_;
  std::string path_;
};

class SendWindowTest : public KernelFixture {
 protected:
  // The order matters: the application and the settings path come first, and the recorder is
  // installed before the document is created. Tests that never reach the server over this port
  // pass 1.
  void Start(int tpipPort) {
    ShellTestApp();
    // QSettings objects that already exist keep their old path, so this has to come before the
    // recent files are loaded.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder().Path()));
    RestartKernel("LOADINFO=no\r\nTPIPPORT=" + std::to_string(tpipPort) + "\r\n");
    InstallKernelHandlers(kernel());
    StartView();
    LoadStartSettings();
    previousServices_ = SetServices(&services);
    recent.Load();
    document = std::make_unique<QuollDocument>(recent);
    WORKFLOW& workflow = kernel().workflow;
    std::snprintf(workflow.ptransponder, sizeof workflow.ptransponder, "127.0.0.1");
    std::snprintf(workflow.process, sizeof workflow.process, "antrag");
    std::snprintf(workflow.emailhead, sizeof workflow.emailhead, "Antrag auf Förderung");
    std::snprintf(workflow.encryptionproc, sizeof workflow.encryptionproc, "HBZRSA1");
    // Together with mustsign this leads to the text "TELESEC1 (obligat)" that the first test
    // expects.
    workflow.usesignature = 1;
    workflow.mustsign = 1;
    std::snprintf(workflow.signatureproc, sizeof workflow.signatureproc, "TELESEC1");
    workflow.usetransponder = 1;
  }
  // The document goes while the recorder is still installed, so a request made during its
  // destruction still finds it. The earlier services must be back before the member services is
  // destroyed, or the global pointer would dangle.
  ~SendWindowTest() override {
    document.reset();
    SetServices(previousServices_);
  }

  SendDialogOptions Options(int httpPort) {
    SendDialogOptions options = ShellSendOptions();
    options.sender.pacer = &pacer;
    options.httpPort = httpPort;
    return options;
  }

  // Once the modal loop runs: click the start button and let the timer tick
  // every 20 ms instead of every second. Closes the window after limitMs
  // whatever happened, so that a fault cannot hang the test.
  static void ClickStartWhenShown(int limitMs = 20000) {
    // A timer of 0 ms fires on the first pass of an event loop, which is the dialog's modal one,
    // so the active modal widget is then the send window. A failed ASSERT leaves only this lambda,
    // not the test.
    QTimer::singleShot(0, [] {
      auto* window = dynamic_cast<SendWindow*>(QApplication::activeModalWidget());
      ASSERT_NE(window, nullptr);
      window->StartButton()->click();
      EXPECT_FALSE(window->StartButton()->isEnabled());
      if (window->Timer().isActive()) window->Timer().setInterval(20);
    });
    // The window is looked up again instead of being captured: if it has closed by then, the cast
    // gives null and nothing happens.
    QTimer::singleShot(limitMs, [] {
      if (auto* window = dynamic_cast<SendWindow*>(QApplication::activeModalWidget())) window->reject();
    });
  }

  NoPause pacer;
  RecordingServices services;
  RecentFileList recent;
  std::unique_ptr<QuollDocument> document;

 private:
  ShellServices* previousServices_ = nullptr;
};

// Calls OnInitDialog directly and runs no event loop, so the texts are checked as they stand
// before a send begins.
TEST_F(SendWindowTest, TheWindowShowsTheTemplatesTexts) {
  Start(1);
  SendWindow window;
  DocumentSnapshots snapshots(*document);
  SnapshotSteps steps(snapshots, folder().PathOf("x.quoll"));
  DNrtPutC dialog(window, steps, kernel().workflow, Options(1));
  dialog.OnInitDialog();

  EXPECT_EQ(window.windowTitle(), Q("Formular online versenden"));
  QStringList groups;
  for (QGroupBox* box : window.findChildren<QGroupBox*>()) groups << box->title();
  EXPECT_EQ(groups, (QStringList{Q("Laufende Informationen und Meldungen zur Übertragung"),
                                 Q("Informationen zur Übertragung, Signatur und Verschlüsselung")}));
  QStringList labels;
  for (QLabel* label : window.findChildren<QLabel*>()) {
    // Labels with an object name are left out, so a caption can be found only among the unnamed
    // ones.
    if (label->objectName().isEmpty()) labels << label->text();
  }
  for (const char* text : {"Beschreibung:", "Zielsystem:", "Verfahren, Prozess:", "Verschlüsselung:", "Signatur:"}) {
    EXPECT_TRUE(labels.contains(Q(text))) << text;
  }
  const std::pair<int, const char*> statics[] = {
      {SEND_CTL_DESCRIPTION, "Antrag auf Förderung"},
      {SEND_CTL_TRANSPONDER, "127.0.0.1"},
      {SEND_CTL_PROCESS, "antrag"},
      {SEND_CTL_ENCRYPTION, "HBZRSA1"},
      {SEND_CTL_SIGNATURE, "TELESEC1 (obligat)"},
      {SEND_CTL_CARD_HINT, "Sie benötigen dafür eine Telesec Signaturkarte"},
      {SEND_CTL_STATUS, "Warten auf Übertragungsbefehl"},
  };
  for (const auto& [control, text] : statics) {
    ASSERT_NE(window.Static(control), nullptr) << control;
    EXPECT_EQ(window.Static(control)->text(), Q(text)) << control;
    // QLabel would otherwise guess the format, and a workflow text with tags in it could be shown
    // as rich text.
    EXPECT_EQ(window.Static(control)->textFormat(), Qt::PlainText);
  }
  // Leaves room for the hint to wrap onto a second line: at a line spacing of 15 pixels the
  // minimum height must be 30 or more.
  EXPECT_GE(window.Static(SEND_CTL_CARD_HINT)->minimumHeight(),
            2 * window.Static(SEND_CTL_CARD_HINT)->fontMetrics().lineSpacing());
  EXPECT_EQ(window.StartButton()->text(), Q("Sendevorgang &starten"));
  EXPECT_EQ(window.CancelButton()->text(), Q("&Abbrechen"));
  EXPECT_TRUE(window.StartButton()->isEnabled());
  EXPECT_EQ(window.Progress()->minimum(), 0);
  EXPECT_EQ(window.Progress()->maximum(), 30);
  EXPECT_FALSE(window.Timer().isActive());
}

// The modal run: start, ticks of the window's own timer, the receipt, the
// window closes with OK; the form stays changed and keeps its name.
TEST_F(SendWindowTest, ASendAgainstTheTestServerKeepsTheFormChanged) {
  // Created before Start because its port number goes into the settings that the kernel is
  // restarted with.
  TestReceivingServer tpip(WireProtocol::Tpip);
  Start(tpip.Port());
  std::snprintf(kernel().formName, sizeof kernel().formName, "%s", "antrag.quo");
  document->SetModifiedFlag(true);
  // Both flags begin at the opposite of what is expected after the send, so the later checks show
  // that the send changed them.
  g_uiFlags.sendStampPresent = 0;
  g_uiFlags.formJustOpened = 1;

  DocumentSnapshots snapshots(*document);
  SnapshotSteps steps(snapshots, folder().PathOf("3f0a12bc.quoll"));
  ClickStartWhenShown();
  EXPECT_EQ(RunSendDialog(nullptr, steps, Options(1)), IDOK);

  EXPECT_FALSE(steps.snapshot.empty());
  EXPECT_FALSE(std::filesystem::exists(folder().PathOf("3f0a12bc.quoll")));
  // at() throws if no exchange came in, which fails the test instead of reading past the end of
  // the list.
  const ServerExchange exchange = tpip.WaitForExchanges(1).at(0);
  EXPECT_TRUE(exchange.problems.empty());
  EXPECT_TRUE(exchange.carrierMelted);
  EXPECT_TRUE(document->IsModified());
  EXPECT_STREQ(kernel().formName, "antrag.quo");
  EXPECT_EQ(g_uiFlags.sendStampPresent, 1);
  EXPECT_EQ(g_uiFlags.formJustOpened, 0);
  // The result is a Word that carries a global handle; GlobToStr copies its text into the 64-byte
  // buffer.
  const Word tan = SendCommand(0, H_RMO(), CM_GETVAR, reinterpret_cast<Word>("SYS_TAN"), 0, 0);
  char text[64] = {};
  GlobToStr(text, static_cast<GlobalHandle>(tan), 0, sizeof text);
  EXPECT_STREQ(text, "7/4711");
  const auto boxes = platform().ui.MessageBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].caption, "QUOLL® K");
  // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
  // rest of the message open.
  EXPECT_EQ(boxes[0].text.rfind("Der Vorgang wurde erfolgreich übertragen.", 0), 0u);
  EXPECT_EQ(platform().ui.WaitDepth(), 0);
}

TEST_F(SendWindowTest, AbbrechenWhileTheServerIsSilentStopsTheWorker) {
  ServerScript silence;
  silence.fault = ServerFault::Silence;
  TestReceivingServer tpip(WireProtocol::Tpip, silence);
  Start(tpip.Port());
  g_uiFlags.sendStampPresent = 0;
  DocumentSnapshots snapshots(*document);
  SnapshotSteps steps(snapshots, folder().PathOf("3f0a12bc.quoll"));
  ClickStartWhenShown();
  // Once the server has the connection, "Abbrechen".
  QTimer poll;
  // The cancel waits for a connection, so that it meets a send already under way. The check
  // repeats every 10 ms, and a tick without a modal window does nothing.
  QObject::connect(&poll, &QTimer::timeout, [&tpip] {
    auto* window = dynamic_cast<SendWindow*>(QApplication::activeModalWidget());
    if (window != nullptr && tpip.Connections() > 0) window->CancelButton()->click();
  });
  poll.start(10);
  EXPECT_EQ(RunSendDialog(nullptr, steps, Options(1)), IDCANCEL);
  poll.stop();
  // The server's own record shows that the client closed the connection, which the dialog's result
  // alone would not prove.
  EXPECT_TRUE(tpip.WaitForExchanges(1).at(0).clientClosed);
  EXPECT_EQ(platform().ui.MessageBoxes().size(), 0u);
  EXPECT_EQ(platform().ui.WaitDepth(), 0);
  EXPECT_EQ(g_uiFlags.sendStampPresent, 0);
}

}  // namespace
