// Printing the sample form to PDF through Qt's own print dialog (the pages
// counted and rendered, a known object checked by pixel), the print preview,
// and mailing the form to a recording mail service (the message, its
// attachment under the form's name, the desktop's argument vector).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTest>
#include <filesystem>

#include "kernel/kernel.h"
#include "platform/mail.h"
#include "shell/command_ids.h"
#include "shell/form_view.h"
#include "shell/printing.h"
#include "shell/qt_text.h"
#include "tests/shell/e2e/program_under_test.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr char kIni[] = "NOSPLASH=1\r\nIGNOREAGE=1\r\nLOADINFO=no\r\nTREEMODE=0\r\n";
constexpr int kDpi = 100;

// Runs a program of the system with args; its exit code, -1 when it did not run.
int RunTool(const std::vector<std::string>& args, const std::string& output = "") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!output.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& arg : copy) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The page count pdfinfo reports, -1 when it cannot say.
int PdfPages(const TempProgramFolder& folder, const std::string& pdf) {
  if (RunTool({"pdfinfo", pdf}, folder.PathOf("pdfinfo.txt")) != 0) return -1;
  const std::string info = folder.ReadFile("pdfinfo.txt");
  const std::size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// A page unit (0.2 mm) at kDpi.
int Px(int units) { return static_cast<int>(units * 0.2 / 25.4 * kDpi + 0.5); }

// The darkest grey value around a page point (3 pixels either way).
int Darkest(const QImage& page, int x, int y) {
  int darkest = 255;
  for (int dy = -3; dy <= 3; ++dy) {
    for (int dx = -3; dx <= 3; ++dx) darkest = std::min(darkest, qGray(page.pixel(Px(x) + dx, Px(y) + dy)));
  }
  return darkest;
}

TEST(PrintFlow, ThePdfHasTheFormsPagesWithTheirObjectsInPlace) {
  TempProgramFolder folder;
  ASSERT_TRUE(CopySampleForm(folder));
  ProgramUnderTest program(folder, kIni, {"musterantrag.quo"});
  program.TypeInto("NAME", "Fischer");  // a mandatory field
  SetPdfOutput(folder.PathOf("druck.pdf"));
  // Qt's print dialog offers the form's pages and prints them all.
  int offered = 0;
  program.Answers().Then([&offered](QWidget* dialog) {
    auto* print = qobject_cast<QPrintDialog*>(dialog);
    ASSERT_NE(print, nullptr);
    offered = print->maxPage();
    print->accept();
  });
  QTest::keyClick(&program.View(), Qt::Key_P, Qt::ControlModifier);
  Spin(100);
  SetPdfOutput("");
  EXPECT_EQ(offered, 2);
  EXPECT_EQ(program.Answers().Pending(), 0u);
  ASSERT_TRUE(folder.Exists("druck.pdf"));
  EXPECT_EQ(PdfPages(folder, folder.PathOf("druck.pdf")), 2);
  EXPECT_EQ(g_shared.zoom, 100.0f) << "the screen's zoom is back";
  EXPECT_EQ(g_kernel->currentPage, 0);

  ASSERT_EQ(RunTool({"pdftoppm", "-r", std::to_string(kDpi), folder.PathOf("druck.pdf"), folder.PathOf("seite")}), 0);
  QImage first(QString::fromStdString(folder.PathOf("seite-1.ppm")));
  QImage second(QString::fromStdString(folder.PathOf("seite-2.ppm")));
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(second.isNull());
  EXPECT_NEAR(first.width(), Px(1050), 2);  // A4, the page width fills the paper
  EXPECT_NEAR(first.height(), Px(1485), 3);
  // Page 1: the rule below the heading (60..990, y 112..114), dark; the
  // margin beside it, white.
  EXPECT_LT(Darkest(first, 500, 113), 100);
  EXPECT_GT(Darkest(first, 30, 113), 230);
  EXPECT_GT(Darkest(first, 500, 1000), 230);
  // Page 2: the coloured rectangle (380..520, 370..470), the triangle
  // (660..760, 370..470) and the line along the top of 640..990, 520..532.
  const QColor colour = second.pixelColor(Px(450), Px(420));
  EXPECT_NEAR(colour.red(), 200, 8);
  EXPECT_NEAR(colour.green(), 220, 8);
  EXPECT_NEAR(colour.blue(), 255, 8);
  const QColor triangle = second.pixelColor(Px(710), Px(450));
  EXPECT_NEAR(triangle.red(), 230, 8);
  EXPECT_NEAR(triangle.green(), 140, 8);
  EXPECT_NEAR(triangle.blue(), 30, 8);
  EXPECT_LT(Darkest(second, 800, 520), 200);
  EXPECT_GT(Darkest(second, 800, 545), 240);
}

TEST(PrintFlow, ThePreviewShowsEveryPageAndClosesWithTheFormAsBefore) {
  TempProgramFolder folder;
  ASSERT_TRUE(CopySampleForm(folder));
  ProgramUnderTest program(folder, kIni, {"musterantrag.quo"});
  int pages = -1;
  program.Answers().Then([&pages](QWidget* dialog) {
    auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog);
    ASSERT_NE(preview, nullptr);
    Spin(100);
    if (auto* widget = preview->findChild<QPrintPreviewWidget*>()) pages = widget->pageCount();
    preview->reject();
  });
  ASSERT_TRUE(program.Frame().ExecuteCommand(ID_FILE_PRINT_PREVIEW));
  Spin(50);
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(program.Answers().Seen().size(), 1u);
  EXPECT_EQ(g_shared.zoom, 100.0f);
  EXPECT_EQ(g_kernel->currentPage, 0);
  EXPECT_EQ(g_kernel->paintLock, 0);
  EXPECT_TRUE(program.Frame().isVisible());
}

// The workflow record of the form as a mailing form carries it.
void MakeMailingForm() {
  WORKFLOW& workflow = g_kernel->workflow;
  workflow.useemail = 1;
  std::snprintf(workflow.emailaddr, sizeof workflow.emailaddr, "%s", "antrag@amt.example");
  std::snprintf(workflow.emailrcvr, sizeof workflow.emailrcvr, "%s", "Bürgeramt");
  std::snprintf(workflow.emailhead, sizeof workflow.emailhead, "%s", "Antrag auf Musterleistung");
  std::snprintf(workflow.emailtext, sizeof workflow.emailtext, "%s", "Anbei mein Antrag.");
}

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

TEST(MailFlow, TheAttachmentCarriesTheFormsNameAndTheTemporaryCopyIsRemoved) {
  TempProgramFolder folder;
  ASSERT_TRUE(CopySampleForm(folder));
  ProgramUnderTest program(folder, kIni, {"musterantrag.quo"});
  MakeMailingForm();
  program.TypeInto("NAME", "Becker");  // a mandatory field
  QTest::keyClick(&program.View(), Qt::Key_S, Qt::ControlModifier);
  Spin();
  ASSERT_FALSE(program.Document().IsModified());
  program.Frame().UpdateCommandUi();
  ASSERT_TRUE(program.Frame().MenuAction(ID_FILE_SEND_MAIL)->isEnabled());

  // Saved and unchanged: the form's own file.
  ASSERT_TRUE(program.Frame().ExecuteCommand(ID_FILE_SEND_MAIL));
  // Changed: a copy of the changed form under the form's name.
  program.TypeInto("PLZ", "54321");
  ASSERT_TRUE(program.Frame().ExecuteCommand(ID_FILE_SEND_MAIL));
  const auto sent = program.Mail().Messages();
  ASSERT_EQ(sent.size(), 2u);
  const MailMessage& own = sent[0].message;
  EXPECT_EQ(own.attachmentPath, folder.PathOf("musterantrag.quo"));
  EXPECT_EQ(own.attachmentName, "musterantrag.quo");
  EXPECT_EQ(own.subject, "Antrag auf Musterleistung");
  EXPECT_EQ(own.noteText, "Anbei mein Antrag.");
  EXPECT_TRUE(own.hasRecipient);
  EXPECT_EQ(own.recipientName, "Bürgeramt");
  EXPECT_EQ(own.recipientAddress, "SMTP:antrag@amt.example");

  const MailMessage& copy = sent[1].message;
  EXPECT_EQ(copy.attachmentName, "musterantrag.quo");
  EXPECT_EQ(FileName(copy.attachmentPath), "musterantrag.quo") << "the mail program shows the file's own name";
  EXPECT_NE(copy.attachmentPath, folder.PathOf("musterantrag.quo"));
  EXPECT_TRUE(sent[1].attachmentExisted);
  EXPECT_NE(sent[1].attachmentBytes.find("54321"), std::string::npos);
  EXPECT_TRUE(fs::exists(copy.attachmentPath)) << "the mail program reads the copy later";
  EXPECT_TRUE(program.Document().IsModified()) << "mailing is no save";
  EXPECT_EQ(std::string(g_kernel->formName), folder.PathOf("musterantrag.quo"));
  EXPECT_EQ(folder.ReadFile("musterantrag.quo").find("54321"), std::string::npos);

  // The desktop's mail program gets the texts as values of their options.
  const std::vector<std::string> args = XdgEmailService::Arguments(copy);
  const std::vector<std::string> expected = {
      "xdg-email", "--utf8", "--subject", "Antrag auf Musterleistung", "--body", "Anbei mein Antrag.",
      "--attach",  copy.attachmentPath, "mailto:antrag@amt.example"};
  EXPECT_EQ(args, expected);

  // A later save writes the form's own file, not the copy.
  QTest::keyClick(&program.View(), Qt::Key_S, Qt::ControlModifier);
  Spin();
  EXPECT_NE(folder.ReadFile("musterantrag.quo").find("54321"), std::string::npos);
  EXPECT_TRUE(program.Answers().Seen().empty());
}

TEST(MailFlow, AnUnnamedFormIsAttachedAsQuollAndARefusedCopySendsNothing) {
  TempProgramFolder folder;
  ASSERT_TRUE(CopySampleForm(folder));
  ProgramUnderTest program(folder, kIni, {"musterantrag.quo"});
  MakeMailingForm();
  g_kernel->workflow.emailaddr[0] = '\0';

  // The script refuses the copy: no mail, no copy left behind.
  program.TypeInto("NAME", "Becker");
  program.TypeInto("PLZ", "12");
  program.Answers().Click("OK");
  ASSERT_TRUE(program.Frame().ExecuteCommand(ID_FILE_SEND_MAIL));
  Spin(50);
  EXPECT_TRUE(program.Mail().Messages().empty());
  ASSERT_EQ(program.Answers().MessageTexts().size(), 1u);
  for (const auto& entry : fs::directory_iterator(folder.Path())) {
    EXPECT_NE(entry.path().filename().string().rfind("afx", 0), 0u) << entry.path();
  }
  EXPECT_EQ(std::string(g_kernel->formName), folder.PathOf("musterantrag.quo"));

  // A form without a name: its title and the form extension.
  program.Answers().Click("Nein");
  ASSERT_TRUE(program.Document().FileNew());
  MakeMailingForm();
  g_kernel->workflow.emailaddr[0] = '\0';
  ASSERT_TRUE(program.Frame().ExecuteCommand(ID_FILE_SEND_MAIL));
  const auto sent = program.Mail().Messages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].message.attachmentName, "unbenannt.quoll");
  EXPECT_EQ(FileName(sent[0].message.attachmentPath), "unbenannt.quoll");
  EXPECT_TRUE(sent[0].attachmentExisted);
  EXPECT_FALSE(sent[0].message.hasRecipient);
  const std::vector<std::string> args = XdgEmailService::Arguments(sent[0].message);
  EXPECT_EQ(args.back(), sent[0].message.attachmentPath) << "no recipient: the attachment is the last argument";
}

}  // namespace
