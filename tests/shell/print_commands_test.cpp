// Printing from the main window: a form rendered to PDF (pages, paper size,
// OBJF_PRINT), the print command with its script event and mandatory check,
// the page range and the page shown afterwards, printing directly, the
// preview, printer setup and the form's orientation, the kernel's print
// commands and Autoprint on the Qt printers, and the update handlers.
#include <gtest/gtest.h>

#include <QSettings>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>

#include "handlers/command_handler.h"
#include "handlers/graphics_handler.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "kernel/object_factory.h"
#include "kernel/draw_helpers.h"
#include "platform/draw_dc.h"
#include "platform/headless_platform.h"
#include "shell/command_ids.h"
#include "shell/main_frame.h"
#include "shell/printing.h"
#include "shell/start_settings.h"
#include "shell/ui_flags.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/temp_program_folder.h"

namespace {

// What the probes saw: "p<page>" for each paint on the printer that drew.
std::vector<std::string> g_printed;
std::vector<float> g_printZooms;
int g_screenPaints = 0;
Word g_mandatoryAnswer = 1;
Word g_scriptAnswer = RC_DONE;
std::vector<std::string> g_scriptEvents;

// An object that paints its rectangle black; on the printer only when it
// has OBJF_PRINT, as the form object kinds decide.
class PaintingObject : public FormObjectC {
 public:
  Word Receive(Word, Word cmd, Word p1, Word p2, Word) override {
    switch (cmd) {
      case CM_ZOOM: ZoomRect(&viewRect, &pageRect); return RC_DONE;
      case CM_CHECKMANDATORY: return g_mandatoryAnswer;
      case CM_PAINT: {
        if (p1 == 0 && !(flags & OBJF_PRINT)) return RC_DONE;
        if (p1 == 0) {
          g_printed.push_back("p" + std::to_string(page));
          g_printZooms.push_back(g_shared.zoom);
        } else {
          ++g_screenPaints;
        }
        Dc* dc = reinterpret_cast<Dc*>(p2);
        dc->FillRect(DrawRect{viewRect.left, viewRect.top, viewRect.right, viewRect.bottom}, StockBlackBrush());
        return RC_DONE;
      }
      default: return RC_DONE;
    }
  }
};

FormObjectC* MakePainting() { return new PaintingObject; }

Word RunScript(QKernelC&, Word, Word p2) {
  g_scriptEvents.push_back(reinterpret_cast<const char*>(p2));
  return g_scriptAnswer;
}

// Answers the dialogs: the print dialog with a range (or all pages), the
// setup with landscape, the preview by painting on a PDF printer.
class AnsweringDialogs final : public PrintDialogs {
 public:
  bool Print(QPrinter& printer, bool withRange, int minPage, int maxPage) override {
    asked.push_back("print " + std::to_string(minPage) + ".." + std::to_string(maxPage));
    if (!accept) return false;
    if (from > 0) {
      printer.setPrintRange(QPrinter::PageRange);
      printer.setFromTo(from, to);
    } else {
      printer.setPrintRange(QPrinter::AllPages);
    }
    return true;
  }
  bool PageSetup(QPrinter& printer) override {
    asked.push_back("setup");
    printer.setPageOrientation(QPageLayout::Landscape);
    return true;
  }
  void Preview(QPrinter& printer, const std::function<void(QPrinter*)>& paint) override {
    asked.push_back("preview");
    paint(&printer);
  }
  std::vector<std::string> asked;
  bool accept = true;
  int from = 0, to = 0;
};

// Where the first filled rectangle of the PDF's first page lies, in the
// printer's dots from the paper's top left corner: Qt's page content scales
// dots to points once at its start, then gives each rectangle ("x y w h re")
// with the painter's translation ("1 0 0 1 tx ty cm") before it.
struct PdfRect {
  bool found = false;
  double x = 0, y = 0, width = 0, height = 0;
};
PdfRect FirstFilledRect(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string pdf = bytes.str();
  const std::regex stream("/FlateDecode[^>]*>>\\s*stream\r?\n");
  const std::regex rect("(?:1 0 0 1 (\\S+) (\\S+) cm\\s+)?(?:\\S+ \\S+ \\S+ scn\\s+)?(?:/\\S+ gs\\s+)?"
                        "(-?[0-9.]+) (-?[0-9.]+) ([0-9.]+) ([0-9.]+) re\\s+f");
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), stream); it != std::sregex_iterator(); ++it) {
    const std::size_t start = static_cast<std::size_t>(it->position() + it->length());
    const std::size_t end = pdf.find("endstream", start);
    if (end == std::string::npos) break;
    // qUncompress wants the size first; the size is a hint it grows from.
    QByteArray packed("\x00\x10\x00\x00", 4);
    packed.append(pdf.data() + start, static_cast<qsizetype>(end - start));
    const QByteArray content = qUncompress(packed);
    const std::string text(content.constData(), static_cast<std::size_t>(content.size()));
    std::smatch m;
    if (text.find(" cm") == std::string::npos || !std::regex_search(text, m, rect)) continue;
    PdfRect r;
    r.found = true;
    r.x = std::stod(m[3]) + (m[1].matched ? std::stod(m[1]) : 0.0);
    r.y = std::stod(m[4]) + (m[2].matched ? std::stod(m[2]) : 0.0);
    r.width = std::stod(m[5]);
    r.height = std::stod(m[6]);
    return r;
  }
  return {};
}

// The pages of a PDF that Qt wrote (its page dictionaries are plain text).
struct PdfFacts {
  int pages = 0;
  std::string mediaBox;
};
PdfFacts ReadPdf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string pdf = bytes.str();
  PdfFacts facts;
  const std::regex page("/Type\\s*/Page[^s]");
  facts.pages = static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
  std::smatch box;
  if (std::regex_search(pdf, box, std::regex("/MediaBox\\s*\\[([^\\]]*)\\]"))) facts.mediaBox = box[1];
  return facts;
}

class PrintCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    UseOwnUserSettings(folder_);
    ASSERT_TRUE(OpenFrame(folder_, "LOADINFO=no\r\nNOSPLASH=yes\r\nTREEMODE=0\r\n", platform_, frame_));
    SetPrintDialogs(&dialogs);
    SetPdfOutput(folder_.PathOf("out.pdf"));
    RegisterObjectKind(FIELD, MakePainting);
    previousRunner_ = SetScriptEventRunner(RunScript);
    g_printed.clear();
    g_printZooms.clear();
    g_screenPaints = 0;
    g_scriptEvents.clear();
    g_mandatoryAnswer = 1;
    g_scriptAnswer = RC_DONE;
  }
  void TearDown() override {
    SetScriptEventRunner(previousRunner_);
    RegisterObjectKind(FIELD, nullptr);
    SetPrintDialogs(nullptr);
    SetPdfOutput("");
    frame_.reset();
    platform_.reset();
  }
  // One object on each of the pages 0..last (those in unprinted without OBJF_PRINT).
  void MakeForm(int last, std::vector<int> unprinted = {}) {
    for (int page = 0; page <= last; ++page) {
      const Word id = CreateObject(FIELD, page);
      FormObjectC* object = g_kernel->Object(id);
      ASSERT_NE(object, nullptr);
      object->pageRect = Rect32{0, 0, 525, 100};
      object->flags = OBJF_ENABLED;
      if (std::find(unprinted.begin(), unprinted.end(), page) == unprinted.end()) object->flags |= OBJF_PRINT;
      SendCommand(SENDER_SHELL, id, CM_ZOOM, 0, 0, 0);
    }
  }
  std::string Pdf() const { return folder_.PathOf("out.pdf"); }

  TempProgramFolder folder_;
  std::unique_ptr<HeadlessPlatform> platform_;
  std::unique_ptr<MainFrame> frame_;
  AnsweringDialogs dialogs;

 private:
  ScriptEventRunner previousRunner_ = nullptr;
};

TEST_F(PrintCommands, TheFormIsPrintedToPdfPageByPageAndTheScreenIsAsBefore) {
  MakeForm(2, {1});
  ViewCommands::SetZoom(125);
  ViewCommands::GotoPage(1);
  ASSERT_TRUE(frame_->ExecuteCommand(ID_FILE_PRINT));
  EXPECT_EQ(g_scriptEvents, (std::vector<std::string>{"SysOnFormPrint"}));
  EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"print 1..3"}));
  // Every page of the range is a sheet; the object without OBJF_PRINT draws
  // nothing on its page.
  EXPECT_EQ(g_printed, (std::vector<std::string>{"p0", "p2"}));
  const PdfFacts pdf = ReadPdf(Pdf());
  EXPECT_EQ(pdf.pages, 3);
  EXPECT_EQ(pdf.mediaBox, "0 0 595.000000 842.000000");  // A4 in points
  // The page width fills the paper: 595 points at 600 dpi, 4958 dots for
  // 1050 units.
  ASSERT_FALSE(g_printZooms.empty());
  EXPECT_NEAR(g_printZooms[0], 472.19f, 0.01f);
  EXPECT_EQ(g_shared.zoom, 125.0f);
  EXPECT_EQ(g_kernel->currentPage, 1);
  EXPECT_EQ(g_kernel->paintLock, 0);
  EXPECT_EQ(g_kernel->timerPause, 0);

  // Pages 2 to 3 of the dialog are the kernel's pages 1 and 2.
  g_printed.clear();
  dialogs.from = 2;
  dialogs.to = 3;
  ViewCommands::GotoPage(0);
  frame_->ExecuteCommand(ID_FILE_PRINT);
  EXPECT_EQ(g_printed, (std::vector<std::string>{"p2"}));
  EXPECT_EQ(ReadPdf(Pdf()).pages, 2);
  EXPECT_EQ(g_kernel->currentPage, 0);
}

TEST_F(PrintCommands, TheFormsOriginIsThePapersCornerOnEveryPrintingPath) {
  // One object at the page's corner, half the page wide: on the PDF it
  // starts at the paper's corner, shifted by no printing offset.
  MakeForm(0);
  const char name[] = "Bueroprinter";
  const std::function<void()> paths[] = {
      [this] { frame_->ExecuteCommand(ID_FILE_PRINT_DIRECT); },
      [this] { frame_->ExecuteCommand(ID_FILE_PRINT); },
      [&name] { SendCommand(SENDER_SHELL, H_GMO(), CM_PRINTDIRECT, 0, reinterpret_cast<Word>(name), 0); },
      [] { Autoprint("Bueroprinter"); },
  };
  for (std::size_t i = 0; i < std::size(paths); ++i) {
    SCOPED_TRACE(i);
    std::remove(Pdf().c_str());
    paths[i]();
    const PdfRect rect = FirstFilledRect(Pdf());
    ASSERT_TRUE(rect.found);
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, 0);
    EXPECT_NEAR(rect.width, 4958 / 2, 2);  // A4 at 600 dpi is 4958 dots wide
    EXPECT_NEAR(rect.height, 100 * 4958 / 1050, 2);
  }
}

TEST_F(PrintCommands, AfterPrintingTheViewPaintsThePageAgain) {
  MakeForm(0);
  g_kernel->Object(0)->repaintFlags = REPAINT_PAINT;  // painted at every paint of the page
  frame_->resize(900, 700);
  frame_->show();
  QApplication::processEvents();
  const std::function<void()> paths[] = {
      [this] { frame_->ExecuteCommand(ID_FILE_PRINT_DIRECT); },
      [] { SendCommand(SENDER_SHELL, H_GMO(), CM_PRINTDIRECT, 0, 0, 0); },
      [] { Autoprint("Bueroprinter"); },
  };
  for (std::size_t i = 0; i < std::size(paths); ++i) {
    SCOPED_TRACE(i);
    QApplication::processEvents();
    g_screenPaints = 0;
    paths[i]();
    QApplication::processEvents();
    // The zoom's repaint after the unlock paints the object on the screen;
    // under the lock it would have erased the view and left it blank.
    EXPECT_GT(g_screenPaints, 0);
    EXPECT_EQ(g_kernel->paintLock, 0);
  }
  frame_->hide();
}

TEST_F(PrintCommands, APrinterThatCannotStartIsReportedAndTheViewIsAsBefore) {
  MakeForm(1);
  ViewCommands::SetZoom(125);
  SetPdfOutput(folder_.PathOf("kein/ordner/out.pdf"));  // a folder that is not there
  for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT}) {
    SCOPED_TRACE(id);
    platform_->ui.Clear();
    frame_->ExecuteCommand(id);
    const auto boxes = platform_->ui.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, MSG_PRINT_NOT_STARTED);
    EXPECT_EQ(boxes[0].caption, "Ein Problem");
    EXPECT_EQ(g_shared.zoom, 125.0f);
  }
  EXPECT_FALSE(folder_.Exists("kein/ordner/out.pdf"));
}

TEST_F(PrintCommands, TheScriptAndTheMandatoryCheckCanStopPrintingButNotThePreview) {
  MakeForm(1);
  g_scriptAnswer = RC_VETO;
  frame_->ExecuteCommand(ID_FILE_PRINT);
  EXPECT_TRUE(dialogs.asked.empty());
  EXPECT_TRUE(platform_->ui.MessageBoxes().empty());

  g_scriptAnswer = RC_DONE;
  g_mandatoryAnswer = 0;
  for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT}) {
    SCOPED_TRACE(id);
    g_scriptEvents.clear();
    platform_->ui.Clear();
    frame_->ExecuteCommand(id);
    EXPECT_EQ(g_scriptEvents.size(), id == ID_FILE_PRINT ? 1u : 0u);  // printing directly raises no event
    const auto boxes = platform_->ui.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, MSG_PRINT_MANDATORY);
    EXPECT_EQ(boxes[0].caption, "Ein Problem");
    EXPECT_EQ(boxes[0].style & MB_ICONMASK, MB_ICONSTOP);
  }
  EXPECT_TRUE(dialogs.asked.empty());
  EXPECT_TRUE(g_printed.empty());

  // The preview asks nothing of the fields and shows every page.
  frame_->ExecuteCommand(ID_FILE_PRINT_PREVIEW);
  EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"preview"}));
  EXPECT_EQ(g_printed, (std::vector<std::string>{"p0", "p1"}));

  // Printing directly: no dialog, every page.
  g_printed.clear();
  g_mandatoryAnswer = 1;
  frame_->ExecuteCommand(ID_FILE_PRINT_DIRECT);
  EXPECT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(g_printed, (std::vector<std::string>{"p0", "p1"}));
}

TEST_F(PrintCommands, PrinterSetupAndTheFormsOrientationMakeTheDefaults) {
  frame_->ExecuteCommand(ID_FILE_PRINT_SETUP);
  EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"setup"}));
  EXPECT_EQ(DefaultPrinterSettings().pageLayout().orientation(), QPageLayout::Landscape);
  g_kernel->formSetup.landscape = 0;
  EXPECT_EQ(ApplyFormOrientation(), 1);
  EXPECT_EQ(DefaultPrinterSettings().pageLayout().orientation(), QPageLayout::Portrait);

  // A landscape form prints on landscape paper.
  ASSERT_TRUE(WriteForm(folder_.PathOf("quer.quo")));
  g_kernel->formSetup.landscape = 1;
  ApplyFormOrientation();
  MakeForm(0);
  frame_->ExecuteCommand(ID_FILE_PRINT_DIRECT);
  EXPECT_EQ(ReadPdf(Pdf()).mediaBox, "0 0 842.000000 595.000000");
  g_kernel->formSetup.landscape = 0;
  ApplyFormOrientation();
}

TEST_F(PrintCommands, TheKernelsPrintCommandsAndAutoprintUseTheQtPrinters) {
  MakeForm(2, {1});
  const char name[] = "Bueroprinter";
  EXPECT_EQ(SendCommand(SENDER_SHELL, H_GMO(), CM_PRINTDIRECT, 0, reinterpret_cast<Word>(name), 5), RC_DONE);
  EXPECT_EQ(g_printed, (std::vector<std::string>{"p0", "p2"}));
  EXPECT_EQ(ReadPdf(Pdf()).pages, 2);

  g_printed.clear();
  EXPECT_EQ(Autoprint("Bueroprinter"), 1);
  EXPECT_EQ(g_printed, (std::vector<std::string>{"p0"}));
  EXPECT_EQ(ReadPdf(Pdf()).pages, 1);

  // Without PDF output the printers are the system's: a name it does not
  // know gives no printer, and the screen is as before.
  SetPdfOutput("");
  EXPECT_EQ(Autoprint("Kein Drucker dieses Namens"), 0);
  EXPECT_EQ(g_kernel->paintLock, 0);
  EXPECT_EQ(g_shared.zoom, 100.0f);
}

TEST_F(PrintCommands, PrintingIsEnabledUnlessTheScriptLocksIt) {
  for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP}) {
    EXPECT_TRUE(frame_->Router().IsEnabled(id)) << id;
  }
  ApplyUiFlagRequest("UI_FILE_PRINT", "0", 1);
  EXPECT_FALSE(frame_->Router().IsEnabled(ID_FILE_PRINT));
  EXPECT_FALSE(frame_->ExecuteCommand(ID_FILE_PRINT));
  EXPECT_TRUE(g_scriptEvents.empty());
  // TREEMODE 0: no left pane, so neither its commands nor F6.
  for (int id : {ID_VIEW_FORMTREE, ID_TREE_EXPANDALL, ID_TREE_REFRESH, ID_NEXT_PANE, ID_PREV_PANE}) {
    EXPECT_FALSE(frame_->Router().IsEnabled(id)) << id;
  }
}

}  // namespace
