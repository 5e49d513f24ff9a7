#include "handlers/print_handler.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "foundation/log.h"
#include "foundation/settings_keys.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_helpers.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "platform/draw_dc.h"
#include "platform/user_interface.h"

namespace {

PrinterService* g_printers = nullptr;

constexpr std::int32_t kDefaultPageWidth = 1050;

std::int32_t PageWidthForZoom() { return g_shared.pageWidth > 0 ? g_shared.pageWidth : kDefaultPageWidth; }

void FillRecord(PrintRecord& record, std::unique_ptr<PrinterContext> printer, std::int32_t copies) {
  const DrawSize size = printer->PhysicalPageSize();
  const DrawPoint offset = printer->PrintingOffset();
  record.printer = printer.release();
  record.offsetX = offset.x;
  record.offsetY = offset.y;
  record.pageWidth = size.cx;
  record.pageHeight = size.cy;
  record.copies = copies;
}

// Whether some object of page asks to be printed.
bool PageHasPrintedObject(const QKernelC& k, std::int32_t page) {
  for (Word id = 0; id <= k.highestId; ++id) {
    const FormObjectC* object = k.Object(id);
    if (object != nullptr && object->page == page && (object->flags & OBJF_PRINT)) return true;
  }
  return false;
}

// CM_PAINT mode 0 to every object of page, in id order.
void PaintObjectsOf(const QKernelC& k, std::int32_t page, Dc* dc) {
  if (dc == nullptr) return;
  for (Word id = 0; id <= k.highestId; ++id) {
    const FormObjectC* object = k.Object(id);
    if (object == nullptr || object->page != page) continue;
    SendCommand(H_GMO(), id, CM_PAINT, PAINT_PRINTER, reinterpret_cast<Word>(dc), 0);
  }
}

}  // namespace

PrinterService* Printers() { return g_printers; }

PrinterService* SetPrinters(PrinterService* service) {
  PrinterService* previous = g_printers;
  g_printers = service;
  return previous;
}

std::int32_t KernelPrintZoom(std::int32_t physicalWidth, std::int32_t pageWidth, std::int32_t pzoom) {
  if (pageWidth <= 0) pageWidth = kDefaultPageWidth;
  if (pzoom <= 0) pzoom = 100;
  const std::int64_t zoom = static_cast<std::int64_t>(physicalWidth) * 100 / pageWidth * pzoom / 100;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(zoom, 1, INT32_MAX));
}

float PrinterZoom(std::int32_t physicalWidth, std::int32_t pageWidth) {
  if (pageWidth <= 0) pageWidth = kDefaultPageWidth;
  return std::max(1.0f, static_cast<float>(physicalWidth * 100.0 / pageWidth));
}

// ---- print setup ----------------------------------------------------------------------

int PrintSetupDialog(PrintSetupRequest* request) {
  if (request == nullptr || request->record == nullptr || g_kernel == nullptr) return 0;
  const std::int32_t highest = GetHighestPage();
  if (request->fromPage < 0) request->fromPage = 0;
  if (request->toPage > highest) request->toPage = highest;

  PrintDialogRequest dialog;
  dialog.withPageRange = request->mode == 1;
  dialog.fromPage = request->fromPage;
  dialog.toPage = request->toPage;
  dialog.maxPage = highest;
  dialog.landscape = g_kernel->formSetup.landscape != 0;
  std::unique_ptr<PrinterContext> printer;
  if (g_printers != nullptr) printer = g_printers->PrintDialog(dialog);
  if (printer == nullptr) return 0;

  request->flags = dialog.collate ? PD_COLLATE : 0;
  if (request->mode == 1) {
    request->fromPage = dialog.fromPage;
    request->toPage = dialog.toPage;
  }
  FillRecord(*request->record, std::move(printer), dialog.copies > 0 ? dialog.copies : 1);
  return 1;
}

int PrintSetup(PrintRecord* record, std::int32_t mode, std::int32_t* from, std::int32_t* to) {
  if (from == nullptr || to == nullptr) return 0;
  PrintSetupRequest request;
  request.record = record;
  request.mode = mode;
  request.fromPage = *from;
  request.toPage = *to;
  if (PrintSetupDialog(&request) == 0) return 0;
  *from = request.fromPage;
  *to = request.toPage;
  return 1;
}

void PrintSetupFree(PrintRecord* record) {
  if (record == nullptr) return;
  delete record->printer;
  record->printer = nullptr;
}

// ---- the handler ---------------------------------------------------------------------------

PrintHandler::PrintHandler(QKernelC& kernel, std::unique_ptr<SystemHandler> graphics)
    : k_(kernel), graphics_(std::move(graphics)) {
  SetAutoprintHandler(AutoprintCurrentPage);
}

PrintHandler::~PrintHandler() {
  // Another handler installed after this one keeps its place.
  const AutoprintHandler current = SetAutoprintHandler(nullptr);
  if (current != AutoprintCurrentPage) SetAutoprintHandler(current);
}

Word PrintHandler::Receive(Word target, Word cmd, Word p1, Word p2, Word p3) {
  if (cmd == CM_PRINT || cmd == CM_PRINTFORM || cmd == CM_PRINTDIRECT) return Print(cmd, p1, p2, p3);
  return graphics_ != nullptr ? graphics_->Receive(target, cmd, p1, p2, p3) : RC_UNKNOWN;
}

void PrintHandler::PaintPage(PrinterContext& printer, std::int32_t page, DrawPoint offset) {
  printer.StartPage();
  Dc* dc = printer.Context();
  if (dc != nullptr) dc->SetWindowOrg(offset.x, offset.y);
  PaintObjectsOf(k_, page, dc);
  printer.EndPage();
}

Word PrintHandler::Print(Word cmd, Word p1, Word p2, Word p3) {
  std::int32_t first = static_cast<std::int32_t>(p1), last = static_cast<std::int32_t>(p3);
  bool collated = false;

  if (k_.formSetup.autospglobalin) {
    BroadcastCommand(H_GMO(), CM_GLOBVARREPLACE, 0, 0, 0);
    SendCommand(H_GMO(), H_CMO(), CM_TICK, 0, 0, 0);
  }
  BroadcastCommand(H_GMO(), CM_COMMIT, 0, 0, 0);

  // The printer: a named or the default one for CM_PRINTDIRECT (the dialog
  // when there is none), the caller's record, or the print dialog.
  PrintRecord record;
  bool ownRecord = true;
  const bool landscape = k_.formSetup.landscape != 0;
  if (cmd == CM_PRINTDIRECT) {
    const char* name = reinterpret_cast<const char*>(p2);
    std::unique_ptr<PrinterContext> printer;
    try {
      if (g_printers != nullptr) printer = g_printers->OpenPrinter(name, landscape);
    } catch (...) {
      printer.reset();
    }
    if (printer != nullptr) {
      FillRecord(record, std::move(printer), 1);
    } else {
      cmd = CM_PRINTFORM;
      p2 = 0;
    }
  }
  if (cmd != CM_PRINTDIRECT) {
    if (p2 != 0) {
      record = *reinterpret_cast<const PrintRecord*>(p2);
      ownRecord = false;
      if (record.printer == nullptr) return RC_DONE;  // nothing to print on
    } else if (cmd == CM_PRINT) {
      first = last = k_.currentPage;
      if (PrintSetup(&record, 0, &first, &last) == 0) return RC_DONE;
    } else {
      PrintSetupRequest request;
      request.record = &record;
      request.mode = 1;
      request.fromPage = first;
      request.toPage = last;
      if (PrintSetupDialog(&request) == 0) return RC_DONE;
      first = request.fromPage;
      last = request.toPage;
      collated = (request.flags & PD_COLLATE) != 0;
    }
  }

  SendCommand(H_GMO(), H_TMO(), CM_LOCK, 1, 0, 0);
  k_.paintLock = 1;
  k_.savedCursor = Ui().SetCursor(k_.busyCursor);

  // The page width fills the paper: fonts and pens for the printer.
  const auto savedZoom = static_cast<std::int32_t>(g_shared.zoom);
  const std::int32_t pzoom = ReadIniInt(INI_PZOOM);
  g_shared.zoom = static_cast<float>(KernelPrintZoom(record.pageWidth, PageWidthForZoom(), pzoom));
  SendCommand(H_GMO(), H_GMO(), CM_ZOOM, 1, 0, 0);

  PrinterContext& printer = *record.printer;
  const DrawPoint offset{record.offsetX, record.offsetY};
  const std::int32_t copies = record.copies > 0 ? record.copies : 1;
  if (printer.StartDoc(PRINT_DOCUMENT_NAME)) {
    if (cmd == CM_PRINT) {
      for (std::int32_t copy = 0; copy < copies; ++copy) PaintPage(printer, k_.currentPage, offset);
    } else {
      const std::int32_t highest = GetHighestPage();
      if (first < 0) first = 0;
      if (last > highest) last = highest;
      const auto printPage = [&](std::int32_t page) {
        if (PageHasPrintedObject(k_, page)) PaintPage(printer, page, offset);
      };
      if (collated) {
        for (std::int32_t copy = 0; copy < copies; ++copy) {
          for (std::int32_t page = first; page <= last; ++page) printPage(page);
        }
      } else {
        for (std::int32_t page = first; page <= last; ++page) {
          for (std::int32_t copy = 0; copy < copies; ++copy) printPage(page);
        }
      }
    }
    printer.EndDoc();
  }
  if (ownRecord) PrintSetupFree(&record);

  g_shared.zoom = static_cast<float>(savedZoom);
  Ui().SetCursor(k_.savedCursor);
  k_.paintLock = 0;
  SendCommand(H_GMO(), H_GMO(), CM_ZOOM, 1, 0, 0);
  SendCommand(H_GMO(), H_TMO(), CM_LOCK, 0, 0, 0);
  return RC_DONE;
}

// ---- Autoprint ---------------------------------------------------------------------------

int AutoprintCurrentPage(const char* printerName) {
  if (g_kernel == nullptr) return 0;
  QKernelC& k = *g_kernel;
  StrixClientC log;
  log.SetNames("Autoprint", "Autoprint");
  const char* name = printerName != nullptr ? printerName : "";

  std::unique_ptr<PrinterContext> printer;
  try {
    if (g_printers != nullptr && name[0] != '\0') printer = g_printers->OpenPrinterAsIs(name);
  } catch (...) {
    printer.reset();
  }
  if (printer == nullptr) {
    log.Log((std::string(LOG_AUTOPRINT_NO_PRINTER) + name).c_str(), 2);
    return 0;
  }
  const DrawSize size = printer->PhysicalPageSize();

  SendCommand(SENDER_SHELL, H_GMO(), CM_LOCK, 1, 0, 0);
  SendCommand(SENDER_SHELL, H_TMO(), CM_LOCK, 1, 0, 0);
  const auto savedZoom = static_cast<std::int32_t>(g_shared.zoom);
  g_shared.zoom = PrinterZoom(size.cx, PageWidthForZoom());
  SendCommand(SENDER_SHELL, H_GMO(), CM_ZOOM, 1, 0, 0);

  // The zoom goes back after the unlock, so that its repaint paints the
  // page (under the lock it would only erase the view).
  const auto restore = [savedZoom] {
    g_shared.zoom = static_cast<float>(savedZoom);
    SendCommand(SENDER_SHELL, H_GMO(), CM_LOCK, 0, 0, 0);
    SendCommand(SENDER_SHELL, H_TMO(), CM_LOCK, 0, 0, 0);
    SendCommand(SENDER_SHELL, H_GMO(), CM_ZOOM, 1, 0, 0);
  };
  if (!printer->StartDoc(AUTOPRINT_DOCUMENT_NAME)) {
    printer.reset();
    log.Log(LOG_AUTOPRINT_NO_JOB, 2);
    restore();
    return 0;
  }
  printer->StartPage();
  PaintObjectsOf(k, k.currentPage, printer->Context());
  printer->EndPage();
  printer->EndDoc();
  printer.reset();
  restore();
  return 1;
}
