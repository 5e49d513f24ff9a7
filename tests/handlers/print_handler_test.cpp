// The kernel's printing: which pages of a range are printed and in which
// order, the print zoom and what is locked while a job runs, the printer of
// CM_PRINTDIRECT with its fall-back to the dialog, a cancelled dialog, the
// caller's print record, and the exported Autoprint.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "handlers/graphics_handler.h"
#include "handlers/print_handler.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "platform/draw_recording_dc.h"
#include "tests/handlers/handler_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// A printer that records the job's steps into a shared log and draws on a
// recording device context.
class RecordingPrinter final : public PrinterContext {
 public:
  RecordingPrinter(Lines& log, DrawSize size, DrawPoint offset, bool canStart)
      : log_(log), size_(size), offset_(offset), canStart_(canStart) {}
  ~RecordingPrinter() override { log_.push_back("released"); }
  DrawSize PhysicalPageSize() const override { return size_; }
  DrawPoint PrintingOffset() const override { return offset_; }
  bool StartDoc(const char* name) override {
    log_.push_back(std::string("StartDoc ") + name);
    if (!canStart_) return false;
    dc_ = std::make_unique<RecordingDc>();
    return true;
  }
  bool StartPage() override {
    log_.push_back("StartPage");
    dc_ = std::make_unique<RecordingDc>();
    return true;
  }
  bool EndPage() override {
    for (const std::string& call : dc_->CallsStartingWith("SetWindowOrg")) log_.push_back(call);
    log_.push_back("EndPage");
    return true;
  }
  bool EndDoc() override {
    log_.push_back("EndDoc");
    dc_.reset();
    return true;
  }
  Dc* Context() override { return dc_.get(); }

 private:
  Lines& log_;
  DrawSize size_;
  DrawPoint offset_;
  bool canStart_;
  std::unique_ptr<RecordingDc> dc_;
};

// Printers by name ("Laser"; null is the default printer) and a print dialog
// that answers as told.
class RecordingPrinters final : public PrinterService {
 public:
  std::unique_ptr<PrinterContext> PrintDialog(PrintDialogRequest& request) override {
    dialogs.push_back(request);
    if (!dialogAccepts) return nullptr;
    if (request.withPageRange && answerFrom >= 0) {
      request.fromPage = answerFrom;
      request.toPage = answerTo;
    }
    request.copies = copies;
    request.collate = collate;
    return Make();
  }
  std::unique_ptr<PrinterContext> OpenPrinter(const char* name, bool landscape) override {
    opened.push_back(std::string(name != nullptr ? name : "(default)") + (landscape ? " landscape" : " portrait"));
    if (name != nullptr && std::string(name) != "Laser") return nullptr;
    return Make();
  }
  std::unique_ptr<PrinterContext> OpenPrinterAsIs(const char* name) override {
    opened.push_back(std::string(name) + " as is");
    if (std::string(name) != "Laser") return nullptr;
    return Make();
  }
  std::unique_ptr<PrinterContext> Make() { return std::make_unique<RecordingPrinter>(log, size, offset, jobsStart); }

  Lines log;
  Lines opened;
  std::vector<PrintDialogRequest> dialogs;
  bool dialogAccepts = true;
  bool jobsStart = true;
  std::int32_t answerFrom = -1, answerTo = -1;
  std::int32_t copies = 1;
  bool collate = false;
  DrawSize size{4800, 6790};
  DrawPoint offset{50, 60};
};

class PrintTest : public HandlerFixture {
 protected:
  void SetUp() override {
    Start();
    previous_ = SetPrinters(&printers);
  }
  void TearDown() override { SetPrinters(previous_); }

  // A probe on page whose paints are noted as "p<page>" with the state seen.
  ProbeObject* AddPrinted(int page, std::uint32_t flags = OBJF_ENABLED | OBJF_PRINT) {
    ProbeObject* probe = AddProbe(TEXT, page, Rect32{10, 10, 100, 40}, flags);
    probe->onReceive = [this, page](Word cmd, Word p1, Word p2, Word) {
      if (cmd != CM_PAINT) return;
      paints.push_back("p" + std::to_string(page));
      modes.push_back(p1);
      zooms.push_back(static_cast<int>(g_shared.zoom));
      penFactors.push_back(g_shared.penWidthFactor);
      locked.push_back(kernel().paintLock != 0 && kernel().timerPause != 0);
      dcs.push_back(p2);
    };
    return probe;
  }
  Word Gmo(Word cmd, Word p1 = 0, Word p2 = 0, Word p3 = 0) { return SendCommand(SENDER_SHELL, H_GMO(), cmd, p1, p2, p3); }
  int StartedPages() const {
    int n = 0;
    for (const std::string& line : printers.log) n += line == "StartPage";
    return n;
  }

  RecordingPrinters printers;
  Lines paints;
  std::vector<Word> modes;
  std::vector<int> zooms;
  std::vector<int> penFactors;
  std::vector<bool> locked;
  std::vector<Word> dcs;

 private:
  PrinterService* previous_ = nullptr;
};

TEST_F(PrintTest, APrintedRangeSkipsPagesWithoutAPrintedObjectInCopyOrder) {
  const struct {
    bool collate;
    Lines pages;
  } cases[] = {
      {true, {"p0", "p1", "p3", "p0", "p1", "p3"}},
      {false, {"p0", "p0", "p1", "p1", "p3", "p3"}},
  };
  AddPrinted(0);
  AddPrinted(1);
  AddPrinted(2, OBJF_ENABLED);  // drawn on the screen only
  AddPrinted(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.collate);
    paints.clear();
    printers.log.clear();
    printers.copies = 2;
    printers.collate = c.collate;
    printers.answerFrom = 0;
    printers.answerTo = 3;
    EXPECT_EQ(Gmo(CM_PRINTFORM, 0, 0, 3), RC_DONE);
    EXPECT_EQ(paints, c.pages);
    EXPECT_EQ(StartedPages(), 6);
    ASSERT_FALSE(printers.dialogs.empty());
    EXPECT_TRUE(printers.dialogs.back().withPageRange);
    EXPECT_EQ(printers.dialogs.back().maxPage, 3);
    // Every page starts with the window origin at the printing offset; the
    // job is "QUOLL" and its printer is released at the end.
    EXPECT_EQ(printers.log.front(), "StartDoc QUOLL");
    EXPECT_EQ(printers.log[1], "StartPage");
    EXPECT_EQ(printers.log[2], "SetWindowOrg 50 60");
    EXPECT_EQ(printers.log[printers.log.size() - 2], "EndDoc");
    EXPECT_EQ(printers.log.back(), "released");
  }
  // Mode 0 on the printer's device context.
  for (Word mode : modes) EXPECT_EQ(mode, 0);
  for (Word dc : dcs) EXPECT_NE(dc, 0);
}

TEST_F(PrintTest, TheObjectsCommitTheirValuesBeforeTheyArePainted) {
  AddPrinted(0);
  kernel().formSetup.autospglobalin = 1;
  Journal().clear();
  Gmo(CM_PRINTFORM, 0, 0, 0);
  const Lines seen = JournalOfCommands({CM_COMMIT, CM_GLOBVARREPLACE, CM_PAINT});
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].rfind("obj0 65 ", 0), 0u) << seen[0];
  EXPECT_EQ(seen[1].rfind("obj0 10 ", 0), 0u) << seen[1];
  EXPECT_EQ(seen[2].rfind("obj0 32 0 ", 0), 0u) << seen[2];
}

TEST_F(PrintTest, ThePrintZoomFillsThePaperAndEverythingIsBackAfterwards) {
  const struct {
    const char* ini;
    std::int32_t pageWidth;
    int zoom;
  } cases[] = {
      {"", 1050, 457},
      {"[CONFIG]\r\nPZOOM=50\r\n", 1050, 228},
      {"", 0, 457},  // a page without width counts as the default page
      // A print scale of 0 or below counts as 100.
      {"[CONFIG]\r\nPZOOM=0\r\n", 1050, 457},
      {"[CONFIG]\r\nPZOOM=-30\r\n", 1050, 457},
  };
  AddPrinted(0);
  kernel().formSetup.creatorversion = CREATOR_VERSION_SCALED_PENS + 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    ASSERT_TRUE(folder().WriteFile("quoll.ini", c.ini));
    g_shared.pageWidth = c.pageWidth;
    Gmo(CM_ZOOM, 1, 125);
    zooms.clear();
    const CursorId before = Ui().SetCursor(CURSOR_ARROW);
    Gmo(CM_PRINT, 0, 0, 0);
    ASSERT_EQ(zooms.size(), 1u);
    EXPECT_EQ(zooms.back(), c.zoom);
    EXPECT_EQ(penFactors.back(), c.zoom / 100);
    EXPECT_TRUE(locked.back());
    EXPECT_EQ(g_shared.zoom, 125.0f);
    EXPECT_EQ(g_shared.penWidthFactor, 1);
    EXPECT_EQ(kernel().paintLock, 0);
    EXPECT_EQ(kernel().timerPause, 0);
    EXPECT_EQ(Ui().SetCursor(before), CURSOR_ARROW);  // the cursor is back
  }
  g_shared.pageWidth = 1050;
  EXPECT_EQ(KernelPrintZoom(4960, 1050, 100), 472);
}

TEST(PrintZoom, StaysAtLeastOneSoNothingDividesByZero) {
  const struct {
    std::int32_t paper, page, pzoom, zoom;
  } cases[] = {
      {4800, 1050, 100, 457}, {4800, 1050, 0, 457}, {4800, 1050, -1, 457}, {4800, 1050, 1, 4},
      {4, 1050, 100, 1},      {0, 1050, 100, 1},    {-500, 1050, 100, 1},  {4800, -7, 100, 457},
      {2000000000, 1, 100, 2147483647},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.paper) + " " + std::to_string(c.page) + " " + std::to_string(c.pzoom));
    EXPECT_EQ(KernelPrintZoom(c.paper, c.page, c.pzoom), c.zoom);
  }
  EXPECT_EQ(PrinterZoom(0, 1050), 1.0f);
  EXPECT_EQ(PrinterZoom(4960, 0), static_cast<float>(4960 * 100.0 / 1050));
}

TEST_F(PrintTest, TheFormsOriginIsShiftedByThePrintingOffsetOnce) {
  // The printer's dots start at its printable corner, 50, 60 dots from the
  // paper's corner. The kernel's print commands move the form's origin back
  // to the paper's corner once, by the window origin; Autoprint sets no
  // origin, so the form starts at the printable corner. No path adds the
  // offset a second time (a viewport origin on top of it).
  std::vector<DrawPoint> origins;
  ProbeObject* probe = AddPrinted(0);
  probe->onReceive = [&origins](Word cmd, Word, Word p2, Word) {
    if (cmd == CM_PAINT) origins.push_back(reinterpret_cast<Dc*>(p2)->LogicalToDevice(DrawPoint{0, 0}));
  };
  static const char laser[] = "Laser";
  const struct {
    const char* path;
    std::function<void()> print;
    DrawPoint origin;
  } cases[] = {
      {"CM_PRINT", [this] { Gmo(CM_PRINT, 0, 0, 0); }, {-50, -60}},
      {"CM_PRINTFORM", [this] { Gmo(CM_PRINTFORM, 0, 0, 0); }, {-50, -60}},
      {"CM_PRINTDIRECT", [this] { Gmo(CM_PRINTDIRECT, 0, reinterpret_cast<Word>(laser), 0); }, {-50, -60}},
      {"Autoprint", [] { Autoprint(laser); }, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    origins.clear();
    c.print();
    ASSERT_EQ(origins.size(), 1u);
    EXPECT_EQ(origins[0].x, c.origin.x);
    EXPECT_EQ(origins[0].y, c.origin.y);
  }
}

TEST_F(PrintTest, PrintDirectHoldsTheRangeToTheFormAndUsesTheNamedPrinter) {
  AddPrinted(0);
  AddPrinted(1, OBJF_ENABLED);
  AddPrinted(2);
  kernel().formSetup.landscape = 1;
  const char laser[] = "Laser";
  Gmo(CM_PRINTDIRECT, -2, reinterpret_cast<Word>(laser), 99);
  EXPECT_EQ(paints, (Lines{"p0", "p2"}));
  EXPECT_EQ(printers.opened, (Lines{"Laser landscape"}));
  EXPECT_TRUE(printers.dialogs.empty());

  // One page: printed only when one of its objects is flagged.
  paints.clear();
  Gmo(CM_PRINTDIRECT, 1, 0, 1);
  EXPECT_TRUE(paints.empty());
  EXPECT_EQ(printers.opened.back(), "(default) landscape");
  Gmo(CM_PRINTDIRECT, 2, 0, 2);
  EXPECT_EQ(paints, (Lines{"p2"}));

  // A printer that cannot be had: the dialog with the page range instead.
  paints.clear();
  const char missing[] = "Nirgends";
  Gmo(CM_PRINTDIRECT, 0, reinterpret_cast<Word>(missing), 2);
  ASSERT_EQ(printers.dialogs.size(), 1u);
  EXPECT_TRUE(printers.dialogs[0].withPageRange);
  EXPECT_TRUE(printers.dialogs[0].landscape);
  EXPECT_EQ(printers.dialogs[0].fromPage, 0);
  EXPECT_EQ(printers.dialogs[0].toPage, 2);
  EXPECT_EQ(paints, (Lines{"p0", "p2"}));
}

TEST_F(PrintTest, ACancelledDialogPrintsAndLocksNothing) {
  AddPrinted(0);
  printers.dialogAccepts = false;
  const std::size_t cursorCalls = platform().ui.Calls().size();
  for (Word cmd : {CM_PRINT, CM_PRINTFORM}) {
    EXPECT_EQ(Gmo(cmd, 0, 0, 0), RC_DONE);
  }
  EXPECT_EQ(printers.dialogs.size(), 2u);
  EXPECT_FALSE(printers.dialogs[0].withPageRange);  // CM_PRINT: the current page, no range
  EXPECT_TRUE(paints.empty());
  EXPECT_TRUE(printers.log.empty());
  EXPECT_EQ(kernel().paintLock, 0);
  EXPECT_EQ(kernel().timerPause, 0);
  EXPECT_EQ(platform().ui.Calls().size(), cursorCalls);
}

TEST_F(PrintTest, ACallersRecordPrintsItsCopiesOfTheCurrentPageAndStaysTheCallers) {
  AddPrinted(0);
  AddPrinted(1);
  Gmo(CM_GOTOPAGE, 1);
  std::unique_ptr<PrinterContext> printer = printers.Make();
  PrintRecord record;
  record.printer = printer.get();
  record.offsetX = 7;
  record.offsetY = 8;
  record.pageWidth = 2100;
  record.copies = 3;
  Gmo(CM_PRINT, 0, reinterpret_cast<Word>(&record), 0);
  EXPECT_EQ(paints, (Lines{"p1", "p1", "p1"}));
  EXPECT_EQ(zooms.back(), 200);
  EXPECT_EQ(printers.log[2], "SetWindowOrg 7 8");
  EXPECT_EQ(printers.log.back(), "EndDoc");  // not released: the record is the caller's
  EXPECT_TRUE(printers.dialogs.empty());

  // A record without a printer prints nothing.
  paints.clear();
  PrintRecord empty;
  Gmo(CM_PRINTFORM, 0, reinterpret_cast<Word>(&empty), 1);
  EXPECT_TRUE(paints.empty());
}

TEST_F(PrintTest, PrintSetupHoldsTheRangeAndFreesItsPrinterOnce) {
  AddPrinted(0);
  AddPrinted(1);
  PrintRecord record;
  std::int32_t from = -3, to = 7;
  printers.copies = 4;
  ASSERT_EQ(PrintSetup(&record, 1, &from, &to), 1);
  EXPECT_EQ(printers.dialogs[0].fromPage, 0);
  EXPECT_EQ(printers.dialogs[0].toPage, 1);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 1);
  EXPECT_EQ(record.copies, 4);
  EXPECT_EQ(record.pageWidth, 4800);
  EXPECT_EQ(record.pageHeight, 6790);
  EXPECT_EQ(record.offsetX, 50);
  ASSERT_NE(record.printer, nullptr);
  PrintSetupFree(&record);
  PrintSetupFree(&record);
  EXPECT_EQ(printers.log, (Lines{"released"}));
  printers.dialogAccepts = false;
  EXPECT_EQ(PrintSetup(&record, 0, &from, &to), 0);
  EXPECT_EQ(record.printer, nullptr);
}

TEST_F(PrintTest, AutoprintPrintsTheCurrentPageOnTheNamedPrinter) {
  AddPrinted(0);
  AddPrinted(1, OBJF_ENABLED);  // Autoprint asks no flag: the objects decide
  Gmo(CM_GOTOPAGE, 1);
  Gmo(CM_ZOOM, 1, 80);
  EXPECT_EQ(Autoprint("Laser"), 1);
  EXPECT_EQ(paints, (Lines{"p1"}));
  EXPECT_EQ(zooms.back(), 457);
  EXPECT_TRUE(locked.back());
  EXPECT_EQ(printers.opened, (Lines{"Laser as is"}));
  // No window origin is set.
  EXPECT_EQ(printers.log, (Lines{"StartDoc KTS Printjob", "StartPage", "EndPage", "EndDoc", "released"}));
  EXPECT_EQ(g_shared.zoom, 80.0f);
  EXPECT_EQ(kernel().paintLock, 0);
  EXPECT_EQ(kernel().timerPause, 0);
}

TEST_F(PrintTest, AutoprintFailuresAreLoggedAndLeaveTheScreenAsItWas) {
  AddPrinted(0);
  StrixLoggerC::Instance().Clear();
  const auto lastLog = [] {
    StrixLoggerC& log = StrixLoggerC::Instance();
    return log.Count() == 0 ? std::string() : std::string(log.EntryAt(log.Count() - 1).text);
  };
  EXPECT_EQ(Autoprint("Nirgends"), 0);
  EXPECT_NE(lastLog().find("Could not gather printer DC from this name:Nirgends"), std::string::npos) << lastLog();
  EXPECT_EQ(Autoprint(nullptr), 0);

  printers.jobsStart = false;
  EXPECT_EQ(Autoprint("Laser"), 0);
  EXPECT_NE(lastLog().find("Could not start printing job"), std::string::npos) << lastLog();
  EXPECT_EQ(StrixLoggerC::Instance().EntryAt(StrixLoggerC::Instance().Count() - 1).level, 2u);
  EXPECT_TRUE(paints.empty());
  EXPECT_EQ(printers.log, (Lines{"StartDoc KTS Printjob", "released"}));
  EXPECT_EQ(g_shared.zoom, 100.0f);
  EXPECT_EQ(kernel().paintLock, 0);
  EXPECT_EQ(kernel().timerPause, 0);

  // Without the printing handler nothing answers.
  SetPrinters(nullptr);
  EXPECT_EQ(Autoprint("Laser"), 0);
}

}  // namespace
