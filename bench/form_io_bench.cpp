// Opening and saving a form of 50,000 default-kind records through the
// command handler (CM_LOADPAGE, CM_SAVEPAGE: broadcasts, locks, clearing the
// previous form, the reader and writer, the form-wide records), with TRACE=0
// in quoll.ini and every trace point in place, against plainly reading
// (fread) and writing (fwrite) the same bytes, as one block and record by
// record. After the runs the program prints the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/form_bench_support.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "handlers/kernel_handlers.h"
#include "kernel/kernel.h"
#include "platform/headless_platform.h"
#include "tests/support/kernel_fixture.h"

namespace {

using form_bench::kRecords;
const char* const kForm = "gross.quo";
const char* const kCopy = "kopie.quo";

// The program folder (with TRACE=0), the headless platform and a kernel
// whose command and graphics handlers are installed and constructed.
struct Setup {
  Setup() {
    folder.WriteFile("quoll.ini", "TRACE=0\r\n");
    kernel = std::make_unique<QKernelC>();
    InstallKernelHandlers(*kernel);
    kernel->InitGdi(0, &platform.view);
    kernel->ConstructHandlers();
  }
  ~Setup() { kernel->DestructHandlers(); }
  TempProgramFolder folder;
  HeadlessPlatform platform{folder.Path()};
  std::unique_ptr<QKernelC> kernel;
  std::string formPath = folder.PathOf(kForm);
  std::string scratchPath = folder.PathOf("plain.bin");
  std::string bytes;  // the form file
};
Setup* g_setup = nullptr;

Word LoadForm() {
  return SendCommand(0, H_CMO(), CM_LOADPAGE, 0, reinterpret_cast<Word>(kForm), 0);
}

void BM_LoadPage(benchmark::State& state) {
  for (auto _ : state) {
    if (LoadForm() != RC_DONE) state.SkipWithError("CM_LOADPAGE failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(g_setup->bytes.size()));
}

void BM_SavePage(benchmark::State& state) {
  LoadForm();
  SendCommand(0, H_CMO(), CM_SETLPAGE, 0, reinterpret_cast<Word>(kCopy), 0);
  for (auto _ : state) {
    if (SendCommand(0, H_CMO(), CM_SAVEPAGE, 0, 0, 0) != RC_DONE) state.SkipWithError("CM_SAVEPAGE failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(g_setup->bytes.size()));
}

BENCHMARK(BM_LoadPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Setup setup;
  g_setup = &setup;
  form_bench::WriteLargeForm(setup.formPath);
  setup.bytes = setup.folder.ReadFile(kForm);
  const bool loaded = LoadForm() == RC_DONE && setup.kernel->highestId == kRecords - 1;

  form_bench::RegisterPlainIoBenchmarks(&setup.formPath, &setup.scratchPath, &setup.bytes);
  benchmark::Initialize(&argc, argv);
  form_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\nform file: %d default-kind records, %zu bytes; loaded whole: %s\n", kRecords,
              setup.bytes.size(), loaded ? "yes" : "NO");
  form_bench::PrintRatios(reporter, "CM_LOADPAGE", "BM_LoadPage", true);
  form_bench::PrintRatios(reporter, "CM_SAVEPAGE", "BM_SavePage", false);
  return 0;
}
