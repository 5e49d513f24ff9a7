#pragma once
// Printing in the shell: the printers of the kernel's own print commands and
// of Autoprint over Qt (QPrinter), and the view's printing of the menu
// commands: print (after the script event "SysOnFormPrint" and the mandatory
// check), print directly, the print preview and printer setup.
//
// Every printer context has its origin at the paper's corner (full-page
// printing), so the printing offset is 0 and page units land where the form
// puts them on the paper whichever path prints. The print zoom makes the
// form's page width fill the paper. All printing of the menu commands goes
// through PrintFormPages, which the preview draws with too.
//
// Headless runs print to a PDF file (SetPdfOutput, or the environment
// variable QUOLL_PRINT_PDF at InstallPrinting): every printer then writes
// that file and no printer of the system is asked.
#include <QPrinter>
#include <functional>
#include <memory>
#include <string>

#include "handlers/print_handler.h"

class QPainter;
class QtDc;

inline constexpr char MSG_PRINT_NOT_STARTED[] = "Der Druck konnte nicht gestartet werden.";
inline constexpr char MSG_PRINT_MANDATORY[] = "Nicht alle Pflichtfelder sind ausgefüllt. Druck wird abgebrochen.";
inline constexpr char PRINT_EVENT[] = "SysOnFormPrint";
// The resolution of a PDF printer, in dots per inch.
inline constexpr int PDF_PRINTER_DPI = 600;

// A printer context over a QPrinter (kept for the context's life).
class QtPrinterContext final : public PrinterContext {
 public:
  explicit QtPrinterContext(std::unique_ptr<QPrinter> printer);
  ~QtPrinterContext() override;

  DrawSize PhysicalPageSize() const override;
  DrawPoint PrintingOffset() const override { return DrawPoint{0, 0}; }
  bool StartDoc(const char* documentName) override;
  bool StartPage() override;
  bool EndPage() override { return true; }
  bool EndDoc() override;
  Dc* Context() override;

  QPrinter& Printer() { return *printer_; }

 private:
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QPainter> painter_;
  std::unique_ptr<QtDc> dc_;
  int pages_ = 0;
};

// How the printing dialogs are shown: Qt's dialogs in the program, an
// answering double in tests. Pages are counted from 1 as the dialog shows them.
class PrintDialogs {
 public:
  virtual ~PrintDialogs() = default;
  // The print dialog over printer, offering pages minPage..maxPage when
  // withRange; true when accepted (the range, copies and collation are then
  // the printer's).
  virtual bool Print(QPrinter& printer, bool withRange, int minPage, int maxPage) = 0;
  // The printer setup (paper, orientation); true when accepted.
  virtual bool PageSetup(QPrinter& printer) = 0;
  // The preview window of printer; paint draws the pages on the printer it is given.
  virtual void Preview(QPrinter& printer, const std::function<void(QPrinter*)>& paint) = 0;
};

// The current dialogs (Qt's until a test installs others; null puts Qt's
// back). The caller keeps ownership.
PrintDialogs& CurrentPrintDialogs();
void SetPrintDialogs(PrintDialogs* dialogs);

// The printers of the kernel's print commands and of Autoprint.
class QtPrinterService final : public PrinterService {
 public:
  std::unique_ptr<PrinterContext> PrintDialog(PrintDialogRequest& request) override;
  std::unique_ptr<PrinterContext> OpenPrinter(const char* name, bool landscape) override;
  std::unique_ptr<PrinterContext> OpenPrinterAsIs(const char* name) override;
};

// PDF output for headless runs: every printer writes path ("": the system's printers).
void SetPdfOutput(const std::string& path);
const std::string& PdfOutput();

// The application's printer defaults (printer, paper, orientation) that
// printer setup changes and every new printer starts from.
QPrinter& DefaultPrinterSettings();
// A new printer with the defaults (a PDF printer in PDF mode); null when a
// named printer does not exist.
std::unique_ptr<QPrinter> NewPrinter(const char* name = nullptr);

// Installs the Qt printers for the kernel (and the form orientation after
// opening a form); RemovePrinting takes them out again.
void InstallPrinting();
void RemovePrinting();

// ---- the view's printing -----------------------------------------------------------

// ID_FILE_PRINT and VCMD_PRINT: "SysOnFormPrint" (printing goes on only on
// RC_DONE), the mandatory check, the print dialog, the pages chosen.
void FilePrint();
// ID_FILE_PRINT_DIRECT: no script event, the mandatory check, the default
// printer without a dialog, every page.
void FilePrintDirect();
// ID_FILE_PRINT_PREVIEW: the preview of every page (no mandatory check).
void FilePrintPreview();
// ID_FILE_PRINT_SETUP: the printer setup of the defaults.
void FilePrintSetup();

// Sets the printer defaults to the form's orientation (landscape when the
// form setup says so); 1 (the defaults always exist here).
int ApplyFormOrientation();

// The print run of the view on printer, pages first..last (0-based, held
// to the form's pages), each copies times (collated: the range again and
// again; else each page copies times): the zoom becomes the printer's,
// each page is shown with CM_GOTOPAGE and its objects paint themselves with
// CM_PAINT mode 0; afterwards zoom and page are back. False when the
// printer cannot start.
bool PrintFormPages(QPrinter& printer, int first, int last, int copies = 1, bool collate = false);
