// Opening and saving a form of 50,000 default-kind records through the
// command handler (CM_LOADPAGE, CM_SAVEPAGE: broadcasts, locks, clearing,
// the reader and writer, the form-wide records), with TRACE=0 in quoll.ini
// and every trace point in place, against plainly reading (fread) and
// writing (fwrite) the same bytes. After the runs the program prints both
// ratios; each is to stay at or below 10.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/records/record_blob.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/handlers/kernel_handlers.h"
#include "kernel/kernel.h"
#include "platform/headless_platform.h"
#include "tests/support/kernel_fixture.h"

namespace {

constexpr int kRecords = 50000;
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
  std::string bytes;  // the form file
};
Setup* g_setup = nullptr;

// The form-wide records and 50,000 records of kinds without a class, each
// with a name, a page, a rectangle and a text, as the default kind writes
// them (flags 1, scrambled bodies).
std::string BuildFormFile() {
  std::FILE* file = std::fopen(g_setup->folder.PathOf(kForm).c_str(), "wb");
  if (!file) return {};
  for (std::uint32_t id : {2000u, 2001u, 7000u}) {
    RecordBlob record(id);
    record.SetU4(1, 0);
    record.WriteChain(file);
  }
  for (int i = 0; i < kRecords; ++i) {
    RecordBlob record(21 + i % 5);
    char name[32];
    std::snprintf(name, sizeof name, "Objekt%d", i);
    record.SetString(3, name);
    record.SetU4(2, static_cast<std::uint32_t>(i / 1000));
    record.SetRect(1, i % 900, i % 1400, i % 900 + 100, i % 1400 + 20);
    record.SetString(102, "Wert eines Feldes");
    record.WriteChain(file);
  }
  std::fclose(file);
  return g_setup->folder.ReadFile(kForm);
}

Word LoadForm() {
  return SendCommand(0, H_CMO(), CM_LOADPAGE, 0, reinterpret_cast<Word>(kForm), 0);
}

void BM_LoadPage(benchmark::State& state) {
  for (auto _ : state) {
    if (LoadForm() != RC_DONE) state.SkipWithError("CM_LOADPAGE failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(g_setup->bytes.size()));
}

void BM_FreadSameBytes(benchmark::State& state) {
  std::vector<char> buffer(g_setup->bytes.size());
  const std::string path = g_setup->folder.PathOf(kForm);
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), file));
    std::fclose(file);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buffer.size()));
}

void BM_SavePage(benchmark::State& state) {
  LoadForm();
  SendCommand(0, H_CMO(), CM_SETLPAGE, 0, reinterpret_cast<Word>(kCopy), 0);
  for (auto _ : state) {
    if (SendCommand(0, H_CMO(), CM_SAVEPAGE, 0, 0, 0) != RC_DONE) state.SkipWithError("CM_SAVEPAGE failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(g_setup->bytes.size()));
}

void BM_FwriteSameBytes(benchmark::State& state) {
  const std::string path = g_setup->folder.PathOf("plain.bin");
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    benchmark::DoNotOptimize(std::fwrite(g_setup->bytes.data(), 1, g_setup->bytes.size(), file));
    std::fclose(file);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(g_setup->bytes.size()));
}

BENCHMARK(BM_LoadPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreadSameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FwriteSameBytes)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  Setup setup;
  g_setup = &setup;
  setup.bytes = BuildFormFile();
  const bool loaded = LoadForm() == RC_DONE && setup.kernel->highestId == kRecords - 1;

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto ratio = [&](const char* a, const char* b) {
    return reporter.times.count(a) && reporter.times.count(b) && reporter.times[b] > 0
               ? reporter.times[a] / reporter.times[b]
               : 0.0;
  };
  std::printf("\nform file: %d default-kind records, %zu bytes; loaded whole: %s\n", kRecords,
              setup.bytes.size(), loaded ? "yes" : "NO");
  std::printf("CM_LOADPAGE / fread  of the same bytes: %.2f (limit 10)\n", ratio("BM_LoadPage", "BM_FreadSameBytes"));
  std::printf("CM_SAVEPAGE / fwrite of the same bytes: %.2f (limit 10)\n", ratio("BM_SavePage", "BM_FwriteSameBytes"));
  return 0;
}
