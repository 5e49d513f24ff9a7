// Reading and writing a form of 50,000 default-kind records with the form
// reader and writer, against plainly reading (fread) and writing (fwrite) the
// same bytes, once as one block and once record by record, and the memory the
// loaded form takes. After the runs the program prints the four ratios and
// the memory figures.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "bench/form_bench_support.h"
#include "files/workpage.h"
#include "kernel/kernel.h"
#include "platform/headless_platform.h"
#include "tests/support/kernel_fixture.h"

namespace {

using form_bench::kRecords;
const char* const kForm = "gross.quo";
const char* const kCopy = "kopie.quo";

// The program folder, platform and kernel of every run.
struct Setup {
  TempProgramFolder folder;
  HeadlessPlatform platform{folder.Path()};
  QKernelC kernel;
  std::string formPath = folder.PathOf(kForm);
  std::string scratchPath = folder.PathOf("plain.bin");
  std::string bytes;  // the form file as written by the form writer
};
Setup* g_setup = nullptr;

void ClearForm() {
  QKernelC& k = g_setup->kernel;
  for (int id = 0; id <= k.highestId; ++id) {
    delete k.objects[id];
    k.objects[id] = nullptr;
  }
  k.highestId = 0;
}

long MaxRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_ReadForm(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    ClearForm();
    state.ResumeTiming();
    if (IcReviveWorkpage(kForm, 0) != 1) state.SkipWithError("read failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(g_setup->bytes.size()));
}

void BM_WriteForm(benchmark::State& state) {
  ClearForm();
  IcReviveWorkpage(kForm, 0);
  for (auto _ : state)
    if (SaveWorkpage(kCopy) != 1) state.SkipWithError("write failed");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(g_setup->bytes.size()));
}

BENCHMARK(BM_ReadForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteForm)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Setup setup;
  g_setup = &setup;
  form_bench::WriteLargeForm(setup.formPath);
  setup.bytes = setup.folder.ReadFile(kForm);

  // Memory of the loaded form: heap in use after the load less before it,
  // and the growth of the peak resident size during the first load.
  const std::size_t heapBefore = mallinfo2().uordblks;
  const long rssBefore = MaxRssKb();
  const bool loaded = IcReviveWorkpage(kForm, 0) == 1;
  const std::size_t heapAfter = mallinfo2().uordblks;
  const long rssAfter = MaxRssKb();
  ClearForm();

  form_bench::RegisterPlainIoBenchmarks(&setup.formPath, &setup.scratchPath, &setup.bytes);
  benchmark::Initialize(&argc, argv);
  form_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\nform file: %d default-kind records, %zu bytes; loaded: %s\n", kRecords, setup.bytes.size(),
              loaded ? "yes" : "NO");
  form_bench::PrintRatios(reporter, "read ", "BM_ReadForm", true);
  form_bench::PrintRatios(reporter, "write", "BM_WriteForm", false);
  std::printf("loaded form: %.1f MB of heap in use (%.0f bytes per record); peak RSS grew by %.1f MB while loading\n",
              (heapAfter - heapBefore) / 1048576.0, double(heapAfter - heapBefore) / kRecords,
              (rssAfter - rssBefore) / 1024.0);
  return 0;
}
