#include "shell/printing.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "platform/qt/qt_dc.h"
#include "platform/user_interface.h"
#include "platform/view_window.h"
#include "shell/document.h"
#include "shell/qt_text.h"
#include "shell/shell_texts.h"
#include "shell/ui_flags.h"

namespace {

std::string g_pdfOutput;
PrintDialogs* g_dialogs = nullptr;
QtPrinterService* g_service = nullptr;

QWidget* DialogParent() {
  if (g_kernel == nullptr || g_kernel->viewWnd == nullptr) return nullptr;
  auto* widget = static_cast<QWidget*>(g_kernel->viewWnd->NativeWindow());
  return widget != nullptr && widget->isVisible() ? widget->window() : nullptr;
}

class QtPrintDialogs final : public PrintDialogs {
 public:
  bool Print(QPrinter& printer, bool withRange, int minPage, int maxPage) override {
    QPrintDialog dialog(&printer, DialogParent());
    QAbstractPrintDialog::PrintDialogOptions options =
        QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies;
    if (withRange) options |= QAbstractPrintDialog::PrintPageRange;
    dialog.setOptions(options);
    dialog.setMinMax(minPage, maxPage);
    return dialog.exec() == QDialog::Accepted;
  }
  bool PageSetup(QPrinter& printer) override {
    QPageSetupDialog dialog(&printer, DialogParent());
    return dialog.exec() == QDialog::Accepted;
  }
  void Preview(QPrinter& printer, const std::function<void(QPrinter*)>& paint) override {
    QPrintPreviewDialog dialog(&printer, DialogParent());
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&paint](QPrinter* target) { paint(target); });
    dialog.resize(900, 1000);
    dialog.exec();
  }
};

QtPrintDialogs& QtDialogs() {
  static QtPrintDialogs dialogs;
  return dialogs;
}

void SetOrientation(QPrinter& printer, bool landscape) {
  printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// A printer of the system's, or the PDF file in PDF mode.
std::unique_ptr<QPrinter> MakePrinter(const char* name, bool fromDefaults) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (!g_pdfOutput.empty()) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setResolution(PDF_PRINTER_DPI);
    printer->setOutputFileName(QString::fromStdString(g_pdfOutput));
  } else {
    QPrinterInfo info = name != nullptr && name[0] != '\0' ? QPrinterInfo::printerInfo(Q(name)) : QPrinterInfo();
    if (name != nullptr && name[0] != '\0') {
      if (info.isNull()) return nullptr;
      printer->setPrinterName(info.printerName());
    } else if (!DefaultPrinterSettings().printerName().isEmpty()) {
      printer->setPrinterName(DefaultPrinterSettings().printerName());
    } else {
      info = QPrinterInfo::defaultPrinter();
      if (info.isNull()) return nullptr;
      printer->setPrinterName(info.printerName());
    }
  }
  if (fromDefaults) printer->setPageLayout(DefaultPrinterSettings().pageLayout());
  // The form's page units are counted from the paper's corner.
  printer->setFullPage(true);
  return printer;
}

// Copies the dialog makes itself: the job is one copy, the page loop prints them.
int TakeCopies(QPrinter& printer) {
  const int copies = std::max(1, printer.copyCount());
  printer.setCopyCount(1);
  return copies;
}

// The state of one print run of the view.
struct ViewPrintRun {
  float savedZoom = 100.0f;
  std::int32_t savedPage = 0;
};

Word ToGmo(Word cmd, Word p1 = 0, Word p2 = 0) { return SendCommand(SENDER_SHELL, H_GMO(), cmd, p1, p2, 0); }

// The mandatory check before printing (not for the preview).
bool MandatoryFieldsFilled() {
  if (SendCommand(SENDER_SHELL, H_CMO(), CM_CHECKMANDATORY, 0, 0, 0) != 0) return true;
  Ui().MessageBox(g_kernel->viewWnd, MSG_PRINT_MANDATORY, CAPTION_PROBLEM, MB_OK | MB_ICONSTOP);
  return false;
}

}  // namespace

// ---- printer contexts --------------------------------------------------------------

QtPrinterContext::QtPrinterContext(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)) {}

QtPrinterContext::~QtPrinterContext() {
  dc_.reset();
  if (painter_ != nullptr && painter_->isActive()) painter_->end();
}

DrawSize QtPrinterContext::PhysicalPageSize() const {
  const QRectF paper = printer_->paperRect(QPrinter::DevicePixel);
  return DrawSize{static_cast<std::int32_t>(paper.width()), static_cast<std::int32_t>(paper.height())};
}

bool QtPrinterContext::StartDoc(const char* documentName) {
  if (painter_ != nullptr) return false;
  printer_->setDocName(Q(documentName != nullptr ? documentName : ""));
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(printer_.get())) {
    painter_.reset();
    return false;
  }
  dc_ = std::make_unique<QtDc>(*painter_);
  pages_ = 0;
  return true;
}

bool QtPrinterContext::StartPage() {
  if (dc_ == nullptr) return false;
  bool started = true;
  if (pages_ > 0) started = printer_->newPage();
  ++pages_;
  // Each page starts with a fresh drawing state, as a printer page does.
  dc_ = std::make_unique<QtDc>(*painter_);
  return started;
}

bool QtPrinterContext::EndDoc() {
  if (painter_ == nullptr) return false;
  dc_.reset();
  const bool ended = painter_->end();
  painter_.reset();
  return ended;
}

Dc* QtPrinterContext::Context() { return dc_.get(); }

// ---- dialogs and the service ---------------------------------------------------------

PrintDialogs& CurrentPrintDialogs() { return g_dialogs != nullptr ? *g_dialogs : QtDialogs(); }
void SetPrintDialogs(PrintDialogs* dialogs) { g_dialogs = dialogs; }

void SetPdfOutput(const std::string& path) { g_pdfOutput = path; }
const std::string& PdfOutput() { return g_pdfOutput; }

QPrinter& DefaultPrinterSettings() {
  static QPrinter* printer = [] {
    auto* p = new QPrinter(QPrinter::HighResolution);  // lives for the run, as the defaults do
    p->setFullPage(true);
    return p;
  }();
  return *printer;
}

std::unique_ptr<QPrinter> NewPrinter(const char* name) { return MakePrinter(name, true); }

std::unique_ptr<PrinterContext> QtPrinterService::PrintDialog(PrintDialogRequest& request) {
  std::unique_ptr<QPrinter> printer = MakePrinter(nullptr, true);
  if (printer == nullptr) printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setFullPage(true);
  SetOrientation(*printer, request.landscape);
  printer->setPrintRange(request.withPageRange ? QPrinter::PageRange : QPrinter::AllPages);
  if (request.withPageRange) printer->setFromTo(request.fromPage + 1, request.toPage + 1);
  if (!CurrentPrintDialogs().Print(*printer, request.withPageRange, 1, request.maxPage + 1)) return nullptr;
  if (request.withPageRange) {
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
      request.fromPage = printer->fromPage() - 1;
      request.toPage = printer->toPage() - 1;
    } else {
      request.fromPage = 0;
      request.toPage = request.maxPage;
    }
  }
  request.collate = printer->collateCopies();
  request.copies = TakeCopies(*printer);
  return std::make_unique<QtPrinterContext>(std::move(printer));
}

std::unique_ptr<PrinterContext> QtPrinterService::OpenPrinter(const char* name, bool landscape) {
  std::unique_ptr<QPrinter> printer = MakePrinter(name, name == nullptr);
  if (printer == nullptr) return nullptr;
  SetOrientation(*printer, landscape);
  return std::make_unique<QtPrinterContext>(std::move(printer));
}

std::unique_ptr<PrinterContext> QtPrinterService::OpenPrinterAsIs(const char* name) {
  std::unique_ptr<QPrinter> printer = MakePrinter(name, false);
  if (printer == nullptr) return nullptr;
  return std::make_unique<QtPrinterContext>(std::move(printer));
}

void InstallPrinting() {
  if (const char* pdf = std::getenv("QUOLL_PRINT_PDF"); pdf != nullptr && pdf[0] != '\0') SetPdfOutput(pdf);
  if (g_service == nullptr) g_service = new QtPrinterService;
  SetPrinters(g_service);
  QuollDocument::SetOrientationHook([] { return ApplyFormOrientation(); });
}

void RemovePrinting() {
  if (Printers() == g_service) SetPrinters(nullptr);
  delete g_service;
  g_service = nullptr;
  QuollDocument::SetOrientationHook(nullptr);
}

int ApplyFormOrientation() {
  if (g_kernel == nullptr) return 0;
  SetOrientation(DefaultPrinterSettings(), g_kernel->formSetup.landscape != 0);
  return 1;
}

// ---- the view's printing -----------------------------------------------------------------

bool PrintFormPages(QPrinter& printer, int first, int last, int copies, bool collate) {
  if (g_kernel == nullptr) return false;
  QKernelC& k = *g_kernel;
  const std::int32_t highest = HighestPage();
  first = std::max(first, 0);
  last = std::min<int>(last, highest);

  // Begin: the printer's size, screen painting and timers locked, the print zoom.
  printer.setFullPage(true);
  ViewPrintRun run;
  const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
  SendCommand(SENDER_SHELL, H_GMO(), CM_LOCK, 1, 0, 0);
  SendCommand(SENDER_SHELL, H_TMO(), CM_LOCK, 1, 0, 0);
  run.savedZoom = g_shared.zoom;
  g_shared.zoom = PrinterZoom(static_cast<std::int32_t>(paper.width()), g_shared.pageWidth);
  ToGmo(CM_ZOOM, 1, 0);
  run.savedPage = k.currentPage;

  // The sheets in order: collated copies repeat the range, others each page.
  std::vector<int> sheets;
  copies = std::max(copies, 1);
  for (int outer = 0; outer < (collate ? copies : last - first + 1); ++outer) {
    for (int inner = 0; inner < (collate ? last - first + 1 : copies); ++inner) {
      sheets.push_back(first + (collate ? inner : outer));
    }
  }

  QPainter painter;
  const bool started = painter.begin(&printer);
  if (started) {
    for (std::size_t sheet = 0; sheet < sheets.size(); ++sheet) {
      if (sheet > 0) printer.newPage();
      ToGmo(CM_GOTOPAGE, sheets[sheet]);
      // The painter's origin is the paper's corner (a full-page printer),
      // where the form's page units start: no printing offset is added on
      // top, which would shift the printout by it a second time.
      QtDc dc(painter);
      for (Word id = 0; id <= k.highestId; ++id) {
        const FormObjectC* object = k.Object(id);
        if (object == nullptr || object->page != k.currentPage) continue;
        SendCommand(SENDER_SHELL, id, CM_PAINT, PAINT_PRINTER, reinterpret_cast<Word>(static_cast<Dc*>(&dc)), 0);
      }
    }
    painter.end();
  }

  // End: zoom and page back, painting and timers free. The page goes back
  // while painting is still locked; the zoom comes after the unlock, so that
  // its repaint paints the page (under the lock it would only erase the
  // view and leave the form blank).
  g_shared.zoom = run.savedZoom;
  ToGmo(CM_LOCK, 1);
  ToGmo(CM_GOTOPAGE, run.savedPage);
  ToGmo(CM_LOCK, 0);
  SendCommand(SENDER_SHELL, H_TMO(), CM_LOCK, 0, 0, 0);
  ToGmo(CM_ZOOM, 1, 0);
  return started;
}

namespace {

// What the print command and printing directly share: the mandatory check,
// the dialog unless direct, the pages chosen with their copies.
void PrintForm(bool direct) {
  if (g_kernel == nullptr || !MandatoryFieldsFilled()) return;
  const int maxPage = HighestPage() + 1;
  std::unique_ptr<QPrinter> printer = NewPrinter();
  if (printer == nullptr) {
    if (direct) return;  // no printer to print on without asking
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(DefaultPrinterSettings().pageLayout());
  }
  int first = 0, last = maxPage - 1;
  if (!direct) {
    printer->setPrintRange(QPrinter::AllPages);
    printer->setFromTo(1, maxPage);
    if (!CurrentPrintDialogs().Print(*printer, true, 1, maxPage)) return;
    if (!g_pdfOutput.empty()) {
      // Qt's dialog clears the file of a PDF printer it was given: the PDF
      // output of a headless run stays the target.
      printer->setOutputFormat(QPrinter::PdfFormat);
      printer->setOutputFileName(QString::fromStdString(g_pdfOutput));
    }
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
      first = printer->fromPage() - 1;
      last = printer->toPage() - 1;
    }
  }
  // A printer that makes copies itself gets the job once; for any other
  // the copies are sheets of the job.
  const bool collate = printer->collateCopies();
  const int copies = printer->supportsMultipleCopies() ? 1 : TakeCopies(*printer);
  if (!PrintFormPages(*printer, first, last, copies, collate)) {
    // The printer (or the PDF file) could not be opened: say so rather
    // than leave the user waiting for a printout that never comes.
    Ui().MessageBox(g_kernel->viewWnd, MSG_PRINT_NOT_STARTED, CAPTION_PROBLEM, MB_OK | MB_ICONSTOP);
  }
}

}  // namespace

void FilePrint() {
  if (g_kernel == nullptr) return;
  Word answer = RC_DONE;
  try {
    answer = SendCommand(H_CMO(), H_CMO(), CM_EXEC_SKRIPT, 0, reinterpret_cast<Word>(PRINT_EVENT), 0);
  } catch (...) {
    answer = RC_DONE;  // an error in the event: printing goes on as if the script agreed
  }
  if (answer != RC_DONE) return;
  PrintForm(false);
}

void FilePrintDirect() { PrintForm(true); }

void FilePrintPreview() {
  if (g_kernel == nullptr) return;
  std::unique_ptr<QPrinter> printer = NewPrinter();
  if (printer == nullptr) {
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(DefaultPrinterSettings().pageLayout());
  }
  printer->setFullPage(true);
  CurrentPrintDialogs().Preview(*printer, [](QPrinter* target) {
    if (target != nullptr) PrintFormPages(*target, 0, HighestPage());
  });
}

void FilePrintSetup() { CurrentPrintDialogs().PageSetup(DefaultPrinterSettings()); }
