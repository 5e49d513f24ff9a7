#pragma once
// The kernel's own printing: CM_PRINT, CM_PRINTFORM and CM_PRINTDIRECT of
// H_GMO, the print-setup helpers around the print dialog, and the exported
// Autoprint (kernel/exports.h).
//
// Every object of a printed page paints itself on the printer with CM_PAINT
// mode 0 (PAINT_PRINTER); the objects decide by OBJF_PRINT whether they
// draw. While a job runs the timers are paused, screen painting is locked and
// the zoom is the printer's (the page width fills the paper); all three are
// back as they were afterwards.
//
// The printers themselves are a service (PrinterService below) that the
// shell installs over Qt's printing; without one no printer can be had, so
// every dialog counts as cancelled and every printer as missing.
#include <cstdint>
#include <memory>

#include "foundation/words.h"
#include "kernel/handler.h"
#include "platform/draw_types.h"

class Dc;
class QKernelC;

// One printer device context: a job of pages on one printer. Coordinates of
// its Dc are the printer's dots; the origin is where the printer puts its
// printable area, PrintingOffset() away from the paper's corner.
class PrinterContext {
 public:
  virtual ~PrinterContext() = default;
  // The paper's size in dots (the physical page size).
  virtual DrawSize PhysicalPageSize() const = 0;
  // The printable area's offset from the paper's corner, in dots.
  virtual DrawPoint PrintingOffset() const = 0;
  // Starts the job; false when it cannot start (nothing to end then).
  virtual bool StartDoc(const char* documentName) = 0;
  virtual bool StartPage() = 0;
  virtual bool EndPage() = 0;
  virtual bool EndDoc() = 0;
  // What the pages are drawn on; null outside a job.
  virtual Dc* Context() = 0;
};

// The print dialog's request and answer. Pages are counted from 0 here.
struct PrintDialogRequest {
  bool withPageRange = false;  // offer a page range (from, to within 0..maxPage)
  std::int32_t fromPage = 0, toPage = 0;
  std::int32_t maxPage = 0;
  bool landscape = false;  // the form's orientation, given to the printer
  // Answer: the range chosen (with a page range), the copies and collation.
  std::int32_t copies = 1;
  bool collate = false;
};

class PrinterService {
 public:
  virtual ~PrinterService() = default;
  // Shows the print dialog; the printer chosen there, or null when the
  // dialog was cancelled or failed.
  virtual std::unique_ptr<PrinterContext> PrintDialog(PrintDialogRequest& request) = 0;
  // The printer of that name (null: the default printer) in the orientation
  // given; null when there is none.
  virtual std::unique_ptr<PrinterContext> OpenPrinter(const char* name, bool landscape) = 0;
  // The printer of that name with its driver's own settings (Autoprint).
  virtual std::unique_ptr<PrinterContext> OpenPrinterAsIs(const char* name) = 0;
};

// The current service; null until the shell (or a test) installs one. The
// caller keeps ownership; answers the previous one.
PrinterService* Printers();
PrinterService* SetPrinters(PrinterService* service);

// The print record: the printer context (owned by whoever made the record,
// released with PrintSetupFree), the printing offset and the physical page
// size in dots, and the number of copies.
struct PrintRecord {
  PrinterContext* printer = nullptr;
  std::int32_t offsetX = 0, offsetY = 0;
  std::int32_t pageWidth = 0, pageHeight = 0;
  std::int32_t copies = 1;
};

// The request of PrintSetupDialog.
struct PrintSetupRequest {
  PrintRecord* record = nullptr;
  std::uint32_t flags = 0;  // out: PD_COLLATE when the dialog asked for collated copies
  std::int32_t mode = 0;    // 1: with a page range
  std::int32_t fromPage = 0, toPage = 0;  // 0-based, in and out
};
inline constexpr std::uint32_t PD_COLLATE = 0x10;

// The job names of the two printing paths.
inline constexpr char PRINT_DOCUMENT_NAME[] = "QUOLL";
inline constexpr char AUTOPRINT_DOCUMENT_NAME[] = "KTS Printjob";
// Autoprint's log lines.
inline constexpr char LOG_AUTOPRINT_NO_PRINTER[] = "Could not gather printer DC from this name:";
inline constexpr char LOG_AUTOPRINT_NO_JOB[] = "Could not start printing job";

// The print dialog: the range is held to 0 .. the highest page first. On
// success the record gets the printer (landscape when the form setup says
// so), its offset, page size and copies, mode 1 the pages chosen; answers 1.
// A cancelled dialog answers 0 and changes nothing.
int PrintSetupDialog(PrintSetupRequest* request);
// PrintSetupDialog with these values; copies the range back. 1/0.
int PrintSetup(PrintRecord* record, std::int32_t mode, std::int32_t* from, std::int32_t* to);
// Releases the record's printer (once; the record's pointer is cleared).
void PrintSetupFree(PrintRecord* record);

// The print zoom: the page width filling the paper, integer percent, then
// scaled by PZOOM percent. A page width of 0 or less counts as the default
// page's width (1050), a PZOOM of 0 or less as 100, and the zoom is at
// least 1, so nothing divides by it as 0 (the graphics handler then holds
// it to its own range).
std::int32_t KernelPrintZoom(std::int32_t physicalWidth, std::int32_t pageWidth, std::int32_t pzoom);
// The zoom of the shell's printing and Autoprint: the page width filling
// the paper, as a float, at least 1; the page width as above.
float PrinterZoom(std::int32_t physicalWidth, std::int32_t pageWidth);

// Autoprint: the current page on the printer of that name, without dialog,
// script event or mandatory check; 1 printed, 0 failed (logged).
int AutoprintCurrentPage(const char* printerName);

// H_GMO with printing: the three print commands are carried out here, every
// other command goes to the graphics handler it wraps. Installing it also
// installs AutoprintCurrentPage behind the exported Autoprint (and removes
// it again with the handler).
class PrintHandler final : public SystemHandler {
 public:
  PrintHandler(QKernelC& kernel, std::unique_ptr<SystemHandler> graphics);
  ~PrintHandler() override;
  Word Receive(Word target, Word cmd, Word p1, Word p2, Word p3) override;

 private:
  Word Print(Word cmd, Word p1, Word p2, Word p3);
  // Sends CM_PAINT mode 0 to every object of page.
  void PaintPage(PrinterContext& printer, std::int32_t page, DrawPoint offset);

  QKernelC& k_;
  std::unique_ptr<SystemHandler> graphics_;
};
