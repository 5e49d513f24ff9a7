// Printing the sample form to PDF as the menu's "print directly" does it
// (PrintFormPages: the print zoom, every page shown and its objects painted
// on a 600 dpi PDF printer, zoom and page back, the view repainted), the
// PDF written to a file of a fresh program folder. The figure is the time
// per printed page ("ms_per_page"); each run prints every page of the form.
#include <benchmark/benchmark.h>

#ifdef QUOLL_WITH_SHELL
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "handlers/kernel_handlers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_divers.h"
#include "kernel/draw_frames.h"
#include "kernel/draw_helpers.h"
#include "kernel/kernel.h"
#include "objects/object_kinds.h"
#include "platform/draw_fonts.h"
#include "platform/headless_platform.h"
#include "platform/qt/qt_font_engine.h"
#include "shell/printing.h"
#include "tests/support/temp_program_folder.h"
#include "tools/sample_form/sample_form.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "print_pdf_bench";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication* app = new QApplication(argc, argv);  // kept to the end, as Qt wants
  return *app;
}

void BM_PrintSampleFormToPdf(benchmark::State& state) {
  App();
  TempProgramFolder folder;
  HeadlessPlatform platform(folder.Path());
  InstallQtFontEngine();
  RegisterFramesPicture();
  RegisterDiversPicture();
  g_shared = KernelShared{};
  auto kernel = std::make_unique<QKernelC>();
  InstallKernelHandlers(*kernel);
  kernel->InitGdi(0, &platform.view);
  kernel->ConstructHandlers();
  RegisterObjectKinds();
  const std::string fault = sample_form::WriteSampleForm(*kernel, folder.Path());
  if (!fault.empty() || SendCommand(H_CMO(), H_CMO(), CM_LOADPAGE, 0,
                                    reinterpret_cast<Word>(sample_form::kFormFile), 0) != RC_DONE) {
    state.SkipWithError(("sample form: " + fault).c_str());
  } else {
    SetPdfOutput(folder.PathOf("druck.pdf"));
    const int pages = GetHighestPage() + 1;
    double totalMs = 0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      std::unique_ptr<QPrinter> printer = NewPrinter();
      if (printer == nullptr || !PrintFormPages(*printer, 0, pages - 1)) {
        state.SkipWithError("the PDF printer did not start");
        break;
      }
      printer.reset();  // the file is complete
      totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(state.iterations() * pages);
    state.counters["pages"] = pages;
    if (state.iterations() > 0) state.counters["ms_per_page"] = totalMs / static_cast<double>(state.iterations() * pages);
    SetPdfOutput("");
  }
  kernel->DestructHandlers();
  kernel.reset();
  InstallFontEngine(nullptr);
}
BENCHMARK(BM_PrintSampleFormToPdf)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

#endif

BENCHMARK_MAIN();
