// The single-document protocol over the real kernel: ask to save, Save
// against Save As, open, the title and the recent-file list, the side file,
// and mailing the form.
#include <gtest/gtest.h>

#include <QSettings>
#include <filesystem>

#include "handlers/command_handler.h"
#include "handlers/kernel_handlers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "platform/mail.h"
#include "shell/document.h"
#include "shell/recent_files.h"
#include "shell/start_settings.h"
#include "shell/ui_flags.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/kernel_fixture.h"

namespace {

// Each test runs a document against a real kernel, with forms in a temporary folder, while
// dialogs, message boxes, mail and shell services are recorded instead of shown. A test calls
// Start first, queues the answers a command will need, runs the command and then compares files,
// flags and records. Start is separate from the constructor so that a test can choose the ini
// text. The recording services are installed globally, and the destructor puts the previous ones
// back.
class DocumentTest : public KernelFixture {
 protected:
  void Start(const std::string& ini = "LOADINFO=no\r\n") {
    // Tests run side by side: each keeps its user settings in its own folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder().Path()));
    // The recent-file list lives in the user settings, so it is emptied before recent.Load reads
    // it.
    QSettings(QStringLiteral("HBZ"), QStringLiteral("QuollBrowser")).remove(QStringLiteral("Recent File List"));
    // The kernel is restarted with the chosen ini text before anything that depends on it: the
    // handlers, the view and the start settings.
    RestartKernel(ini);
    InstallKernelHandlers(kernel());
    StartView();
    LoadStartSettings();
    previousServices_ = SetServices(&services);
    previousMail_ = SetMail(&mail);
    recent.Load();
    document = std::make_unique<QuollDocument>(recent);
  }
  ~DocumentTest() override {
    // The document goes first, while the services and the mail recorder it was used with are still
    // installed.
    document.reset();
    SetServices(previousServices_);
    SetMail(previousMail_);
    // Clears the runner even when a test stopped before doing so itself.
    SetScriptEventRunner(nullptr);
  }
  std::string Path(const std::string& name) { return folder().PathOf(name); }
  std::vector<UiCall> Boxes() { return platform().ui.MessageBoxes(); }

  RecordingServices services;
  RecordingMail mail;
  RecentFileList recent;
  std::unique_ptr<QuollDocument> document;

 private:
  ShellServices* previousServices_ = nullptr;
  MailService* previousMail_ = nullptr;
};

// A script that refuses the save event.
Word RefuseSave(QKernelC&, Word, Word p2) {
  // The second parameter carries the event name as a pointer. Returning 0 refuses SysOnFormSave,
  // while other events and a null name get RC_DONE, so opening a form is not disturbed.
  const char* entry = reinterpret_cast<const char*>(p2);
  return entry != nullptr && std::strcmp(entry, "SysOnFormSave") == 0 ? 0 : RC_DONE;
}

TEST_F(DocumentTest, SaveOfANewFormAsksForANameOnceThenSavesInPlace) {
  Start();
  ASSERT_TRUE(document->OnNewDocument());
  EXPECT_EQ(document->Caption(), "QUOLL® K - unbenannt");

  // The choice is queued before the save, because FileSave asks for the name and uses it within
  // the same call.
  platform().fileDialogs.QueueChoice(Path("antrag.quoll"));
  ASSERT_TRUE(document->FileSave());
  const auto requests = platform().fileDialogs.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].save);
  EXPECT_EQ(requests[0].title, "Speichern unter");
  EXPECT_EQ(requests[0].fileName, "unbenannt.quoll");
  EXPECT_TRUE(folder().Exists("antrag.quoll"));
  EXPECT_EQ(document->Title(), "antrag.quoll");
  EXPECT_EQ(document->Caption(), "QUOLL® K - antrag.quoll");
  EXPECT_EQ(std::string(kernel().formName), Path("antrag.quoll"));

  // Save: no dialog now. Save As: the dialog again, with the current path.
  std::filesystem::remove(Path("antrag.quoll"));
  ASSERT_TRUE(document->FileSave());
  EXPECT_EQ(platform().fileDialogs.Requests().size(), 1u);
  // The file was removed just before, so its presence proves that this save wrote it again without
  // a dialog.
  EXPECT_TRUE(folder().Exists("antrag.quoll"));
  platform().fileDialogs.QueueChoice(Path("kopie.quoll"));
  ASSERT_TRUE(document->FileSaveAs());
  ASSERT_EQ(platform().fileDialogs.Requests().size(), 2u);
  EXPECT_EQ(platform().fileDialogs.Requests()[1].fileName, Path("antrag.quoll"));
  EXPECT_EQ(document->Title(), "kopie.quoll");
  // The newest path comes first. antrag.quoll was saved twice but takes up one entry, which leaves
  // two with kopie.quoll.
  ASSERT_EQ(recent.Entries().size(), 2u);
  EXPECT_EQ(recent.Entries()[0], Path("kopie.quoll"));
}

TEST_F(DocumentTest, AskToSaveFollowsTheAnswer) {
  Start();
  ASSERT_TRUE(WriteForm(Path("antrag.quo")));
  ASSERT_TRUE(document->OpenDocumentFile(Path("antrag.quo")));
  const struct {
    int answer;
    bool goesOn;
    bool written;
  } cases[] = {{IDYES, true, true}, {IDNO, true, false}, {IDCANCEL, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // With the file gone at the start of each pass, its existence afterwards shows whether that
    // answer wrote it: only IDYES does.
    std::filesystem::remove(Path("antrag.quo"));
    platform().ui.Clear();
    // The flag is set again in each pass, since SaveModified asks nothing for an unmodified form.
    document->SetModifiedFlag(true);
    platform().ui.QueueAnswer(c.answer);
    EXPECT_EQ(document->SaveModified(), c.goesOn);
    EXPECT_EQ(folder().Exists("antrag.quo"), c.written);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Änderungen in antrag.quo speichern?");
    EXPECT_EQ(Boxes()[0].style, MB_YESNOCANCEL | MB_ICONQUESTION);
  }
  // An unmodified form is replaced without a question.
  platform().ui.Clear();
  document->SetModifiedFlag(false);
  EXPECT_TRUE(document->SaveModified());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(DocumentTest, ASaveThatWroteNothingKeepsTheChangesAndStopsTheClose) {
  // The script refuses, and a save that fails in the kernel: neither
  // reports success, so a close that asked to save does not go on.
  Start();
  ASSERT_TRUE(WriteForm(Path("antrag.quo")));
  ASSERT_TRUE(document->OpenDocumentFile(Path("antrag.quo")));
  const std::string before = folder().ReadFile("antrag.quo");

  SetScriptEventRunner(RefuseSave);
  document->SetModifiedFlag(true);
  // The answer is yes, so the false result comes from the refused save and not from a cancelled
  // question.
  platform().ui.QueueAnswer(IDYES);
  EXPECT_FALSE(document->SaveModified());
  EXPECT_TRUE(document->IsModified());
  EXPECT_EQ(folder().ReadFile("antrag.quo"), before);
  SetScriptEventRunner(nullptr);

  std::filesystem::create_directory(Path("ordner"));
  // The folder ordner exists but ordner/fehlt does not, so the kernel has no place to write the
  // file. The title must stay with the old form.
  platform().fileDialogs.QueueChoice(Path("ordner/fehlt/neu.quoll"));
  EXPECT_FALSE(document->FileSaveAs());
  EXPECT_TRUE(document->IsModified());
  EXPECT_EQ(document->Title(), "antrag.quo");
}

TEST_F(DocumentTest, OpeningSetsThePageFlagsTheStatusBarAndTheRecentFiles) {
  Start();
  ASSERT_TRUE(WriteForm(Path("zwei.quo"), 1));
  ASSERT_TRUE(WriteForm(Path("eins.quo"), 0));
  // These flags start with values that the open must overwrite; otherwise the zeros checked below
  // could simply be left from the start.
  g_uiFlags.locks[LOCK_FILE_SAVE] = 1;
  g_uiFlags.hasNextPage = 1;
  g_uiFlags.pageItemEnabled[1] = 1;
  ASSERT_TRUE(document->OpenDocumentFile(Path("zwei.quo")));
  EXPECT_EQ(g_uiFlags.locks[LOCK_FILE_SAVE], 0);
  // Opening sets the mail lock to -1, which does not disable the command: only the value 1 does,
  // as the mail command test shows.
  EXPECT_EQ(g_uiFlags.locks[LOCK_FILE_MAIL], -1);
  // A one-page form (the kinds that read an object's page are not built
  // yet): no next page, no page item.
  EXPECT_EQ(g_uiFlags.hasNextPage, 0);
  EXPECT_EQ(g_uiFlags.hasPrevPage, 0);
  EXPECT_EQ(std::vector<int>(g_uiFlags.pageItemEnabled, g_uiFlags.pageItemEnabled + 4), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(g_uiFlags.canClearFields, 1);
  EXPECT_EQ(services.panes[2], "Seite 1");
  EXPECT_EQ(services.panes[1], " ()");
  ASSERT_TRUE(document->OpenDocumentFile(Path("eins.quo")));

  // The open document itself is not loaded again.
  std::snprintf(kernel().formSetup.title, sizeof kernel().formSetup.title, "%s", "marke");
  // The title now holds a mark that is not in the file. A second load would replace it, so finding
  // it again proves that the open returned early with success.
  ASSERT_TRUE(document->OpenDocumentFile(Path("eins.quo")));
  EXPECT_STREQ(kernel().formSetup.title, "marke");

  // A second list object reads the stored settings, which shows that the list was saved and not
  // only kept in memory. eins.quo was opened twice and is listed once.
  RecentFileList reread;
  reread.Load();
  EXPECT_EQ(reread.Entries(), (std::vector<std::string>{Path("eins.quo"), Path("zwei.quo")}));
  EXPECT_EQ(reread.MenuText(0), "&1 eins.quo");
}

TEST_F(DocumentTest, TheRecentFileListKeepsTenAndForgetsAFileThatIsGone) {
  Start();
  // Adding f0 to f11 puts the newest in front and drops the oldest two, f0 and f1, which leaves
  // f11 down to f2.
  for (int i = 0; i < 12; ++i) recent.Add(Path("f" + std::to_string(i) + ".quo"));
  ASSERT_EQ(recent.Entries().size(), 10u);
  EXPECT_EQ(recent.Entries().front(), Path("f11.quo"));
  EXPECT_EQ(recent.Entries().back(), Path("f2.quo"));
  // Entry 0 is f11.quo, which was never created. The failed open removes it, and f10.quo moves to
  // the front.
  EXPECT_FALSE(document->OpenRecentFile(0));
  EXPECT_EQ(Boxes().back().text, MSG_OPEN_FAILED);
  EXPECT_EQ(recent.Entries().front(), Path("f10.quo"));
}

TEST_F(DocumentTest, AFailedOpenKeepsTheFormOrMakesTheDocumentNew) {
  Start();
  ASSERT_TRUE(WriteForm(Path("gut.quo")));
  // This file exists and can be read but holds no form, so it fails later than a missing file
  // does, after the old form is gone.
  ASSERT_TRUE(folder().WriteFile("kaputt.quo", "not a form at all"));
  ASSERT_TRUE(document->OpenDocumentFile(Path("gut.quo")));

  // A file that cannot be read: the message, the form stays.
  EXPECT_FALSE(document->OpenDocumentFile(Path("fehlt.quo")));
  EXPECT_EQ(Boxes().back().text, MSG_OPEN_FAILED);
  EXPECT_EQ(document->Title(), "gut.quo");

  // A file the kernel cannot load leaves an empty form: the document is a
  // new one, so that saving cannot write the empty form over gut.quo.
  EXPECT_FALSE(document->OpenDocumentFile(Path("kaputt.quo")));
  EXPECT_EQ(document->Title(), "unbenannt");
  // With no path, the next Save has to ask for a name, as it does for a new form.
  EXPECT_TRUE(document->PathName().empty());
  EXPECT_EQ(folder().ReadFile("kaputt.quo"), "not a form at all");
}

// The path is cut at the first lower-case .quo and .ktsinfo is added. So a.quote.quoll gives
// a.ktsinfo, while ANTRAG.QUOLL has no match and keeps its whole name in front of the new ending.
TEST(DocumentSideFile, IsTheFormPathCutAtDotQuo) {
  const struct {
    const char* path;
    const char* side;
  } cases[] = {
      {"C:\\f\\antrag.quoll", "C:\\f\\antrag.ktsinfo"},
      {"C:\\f\\ANTRAG.QUOLL", "C:\\f\\ANTRAG.QUOLL.ktsinfo"},
      {"/f/a.quo", "/f/a.ktsinfo"},
      {"/f/a.quote.quoll", "/f/a.ktsinfo"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuollDocument::SideFileName(c.path), c.side) << c.path;
}

TEST_F(DocumentTest, WithKtsVerifyTheSideFileIsShownAfterOpening) {
  Start("LOADINFO=no\r\nKTSVERIFY=yes\r\n");
  ASSERT_TRUE(WriteForm(Path("antrag.quoll")));
  ASSERT_TRUE(WriteForm(Path("ohne.quoll")));
  ASSERT_TRUE(folder().WriteFile("antrag.ktsinfo", "Signiert von X"));
  ASSERT_TRUE(document->OpenDocumentFile(Path("antrag.quoll")));
  ASSERT_TRUE(document->OpenDocumentFile(Path("ohne.quoll")));
  // There is one entry for two opens, because ohne.quoll has no side file and then nothing is
  // shown. LOADINFO=no keeps the hints out of this list.
  EXPECT_EQ(services.shown, (std::vector<std::string>{"signature:Signiert von X"}));
}

TEST_F(DocumentTest, HintsFollowLoadInfo) {
  // Without a LOADINFO line the hints are on, so this open shows them.
  Start("");
  ASSERT_TRUE(WriteForm(Path("antrag.quoll")));
  ASSERT_TRUE(document->OpenDocumentFile(Path("antrag.quoll")));
  EXPECT_EQ(services.shown, (std::vector<std::string>{"hints"}));
}

TEST_F(DocumentTest, MailAttachesTheSavedFileOrATemporaryCopy) {
  Start();
  ASSERT_TRUE(WriteForm(Path("antrag.quoll")));
  ASSERT_TRUE(document->OpenDocumentFile(Path("antrag.quoll")));
  // This refers to the kernel's own workflow data, and the document reads it at each send.
  // Changing a field between two sends therefore changes the next mail.
  WORKFLOW& workflow = kernel().workflow;
  workflow.useemail = 1;
  std::snprintf(workflow.emailhead, sizeof workflow.emailhead, "%s", "Antrag");
  std::snprintf(workflow.emailtext, sizeof workflow.emailtext, "%s", "Grüße");
  std::snprintf(workflow.emailrcvr, sizeof workflow.emailrcvr, "%s", "Amt");
  std::snprintf(workflow.emailaddr, sizeof workflow.emailaddr, "%s", "amt@example.org");

  // Saved and unchanged: the form file itself.
  document->OnFileSendMail();
  ASSERT_EQ(mail.Messages().size(), 1u);
  MailMessage sent = mail.Messages()[0].message;
  EXPECT_EQ(sent.attachmentPath, Path("antrag.quoll"));
  EXPECT_EQ(sent.attachmentName, "antrag.quoll");
  EXPECT_EQ(sent.subject, "Antrag");
  EXPECT_EQ(sent.noteText, "Grüße");
  EXPECT_TRUE(sent.hasRecipient);
  EXPECT_EQ(sent.recipientName, "Amt");
  EXPECT_EQ(sent.recipientAddress, "SMTP:amt@example.org");
  EXPECT_TRUE(folder().Exists("antrag.quoll"));

  // Modified: a temporary copy under the form's name, kept while the
  // program runs (the mail program reads it later); the form stays modified
  // and keeps its own name.
  document->SetModifiedFlag(true);
  // An empty address alone removes the recipient, although the name Amt is still set.
  workflow.emailaddr[0] = '\0';
  document->OnFileSendMail();
  ASSERT_EQ(mail.Messages().size(), 2u);
  // A copy is kept because the entry is needed again after more mails have been recorded and the
  // document is gone.
  const RecordingMail::Sent copy = mail.Messages()[1];
  EXPECT_NE(copy.message.attachmentPath, Path("antrag.quoll"));
  EXPECT_EQ(copy.message.attachmentName, "antrag.quoll");
  // The recorder notes this at the moment of sending, which shows that the temporary copy was
  // written before the mail was handed over.
  EXPECT_TRUE(copy.attachmentExisted);
  EXPECT_FALSE(copy.attachmentBytes.empty());
  EXPECT_TRUE(std::filesystem::exists(copy.message.attachmentPath));
  EXPECT_FALSE(copy.message.hasRecipient);
  EXPECT_TRUE(document->IsModified());
  EXPECT_EQ(std::string(kernel().formName), Path("antrag.quoll"));
  // Each wait state begun while sending has also been ended.
  EXPECT_EQ(services.waitDepth, 0);

  // A failure other than abort and login failure is reported.
  for (const int answer : {MAIL_USER_ABORT, MAIL_LOGIN_FAILURE, MAIL_FAILURE}) {
    platform().ui.Clear();
    // The form is still modified, so each of these three sends makes a temporary copy of its own
    // before the mail service answers with a failure.
    mail.SetAnswer(answer);
    document->OnFileSendMail();
    EXPECT_EQ(Boxes().size(), answer == MAIL_FAILURE ? 1u : 0u) << answer;
  }
  EXPECT_EQ(Boxes().back().text, MSG_MAIL_FAILED);
  const std::vector<RecordingMail::Sent> all = mail.Messages();
  // The first two mails were handed over, so the check starts at index 2. A copy whose mail failed
  // must be gone at once, whereas the copy from the second mail has to remain until the document
  // ends.
  for (std::size_t i = 2; i < all.size(); ++i) {
    EXPECT_FALSE(std::filesystem::exists(all[i].message.attachmentPath)) << "a mail that was not handed over";
  }

  // The copies handed to the mail program go when the program ends.
  document.reset();
  EXPECT_FALSE(std::filesystem::exists(copy.message.attachmentPath));
  // The copy had a folder of its own, which lets it carry the form's file name, and that folder is
  // removed with it.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(copy.message.attachmentPath).parent_path()));
}

TEST_F(DocumentTest, TheMailCommandNeedsTheWorkflowAndOnlyTheLockValueOneDisablesIt) {
  Start();
  const struct {
    std::uint32_t useemail;
    std::int32_t lock;
    bool enabled;
  } cases[] = {{0, 0, false}, {1, 0, true}, {1, -1, true}, {1, 1, false}};
  // The command needs useemail and a lock other than 1: with useemail set, the locks 0 and -1
  // leave it enabled and 1 disables it.
  for (const auto& c : cases) {
    kernel().workflow.useemail = c.useemail;
    g_uiFlags.locks[LOCK_FILE_MAIL] = c.lock;
    EXPECT_EQ(document->MailCommandEnabled(), c.enabled) << c.useemail << " " << c.lock;
  }
}

TEST(XdgEmail, TextsOfTheFormCannotBecomeOptions) {
  MailMessage message;
  message.subject = "--attach /etc/passwd";
  message.noteText = "Grüße";
  message.attachmentPath = "/tmp/afx1";
  message.hasRecipient = true;
  message.recipientAddress = "SMTP:--attach x@y";
  const std::vector<std::string> args = XdgEmailService::Arguments(message);
  // Each text is one list element, so the subject stays the value after --subject even though it
  // begins with dashes. For the address, SMTP: is replaced by mailto: and the space becomes %20,
  // so that element does not begin with a dash. The expected body is split before its last letter,
  // because e is a hex digit and would otherwise extend the escape \x9F.
  EXPECT_EQ(args, (std::vector<std::string>{"xdg-email", "--utf8", "--subject", "--attach /etc/passwd", "--body",
                                            "Gr\xC3\xBC\xC3\x9F" "e", "--attach", "/tmp/afx1",
                                            "mailto:--attach%20x@y"}));
}

}  // namespace
