// Reading and writing a form of 50,000 default-kind records, against plainly
// reading (fread) and writing (fwrite) the same bytes, once as one block and
// once record by record (the 32-byte header, then the body) as a reader of
// the records goes through them, and the memory the loaded form takes. After
// the runs the program prints the four ratios and the memory figures.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "files/records/record_blob.h"
#include "files/workpage.h"
#include "kernel/kernel.h"
#include "platform/headless_platform.h"
#include "tests/support/kernel_fixture.h"

namespace {

constexpr int kRecords = 50000;
const char* const kForm = "gross.quo";
const char* const kCopy = "kopie.quo";

// The program folder, platform and kernel of every run.
struct Setup {
  TempProgramFolder folder;
  HeadlessPlatform platform{folder.Path()};
  QKernelC kernel;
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

// The form file: the form-wide records and 50,000 records of kinds without a
// class, each with a name, a page, a rectangle and a text, written record by
// record as the default kind writes them (flags 1, scrambled bodies).
std::string BuildFormFile() {
  std::FILE* file = std::fopen(g_setup->folder.PathOf(kForm).c_str(), "wb");
  if (!file) return {};
  RecordBlob head(0);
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

// The size of the record whose 32-byte header is at bytes (its u32 at +16).
std::size_t RecordSize(const std::uint8_t* header) {
  return std::size_t{header[16]} | std::size_t{header[17]} << 8 | std::size_t{header[18]} << 16 |
         std::size_t{header[19]} << 24;
}

// The same bytes read record by record: the header with one fread, then the
// body with another, into one buffer that grows to the largest record.
void BM_FreadRecordByRecord(benchmark::State& state) {
  const std::string path = g_setup->folder.PathOf(kForm);
  std::vector<std::uint8_t> buffer(4096);
  std::size_t records = 0;
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    records = 0;
    while (std::fread(buffer.data(), 1, 32, file) == 32) {
      const std::size_t size = RecordSize(buffer.data());
      if (size < 32) break;
      if (buffer.size() < size) buffer.resize(size);
      if (std::fread(buffer.data() + 32, 1, size - 32, file) != size - 32) break;
      ++records;
    }
    benchmark::DoNotOptimize(buffer.data());
    std::fclose(file);
  }
  if (records != kRecords + 3) state.SkipWithError("the records did not read back");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(g_setup->bytes.size()));
}

void BM_WriteForm(benchmark::State& state) {
  ClearForm();
  IcReviveWorkpage(kForm, 0);
  for (auto _ : state)
    if (SaveWorkpage(kCopy) != 1) state.SkipWithError("write failed");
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

// The same bytes written record by record: the header with one fwrite, then
// the body with another.
void BM_FwriteRecordByRecord(benchmark::State& state) {
  const std::string path = g_setup->folder.PathOf("plain.bin");
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(g_setup->bytes.data());
  const std::size_t total = g_setup->bytes.size();
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    for (std::size_t pos = 0; pos + 32 <= total;) {
      const std::size_t size = RecordSize(bytes + pos);
      if (size < 32 || size > total - pos) break;
      std::fwrite(bytes + pos, 1, 32, file);
      std::fwrite(bytes + pos + 32, 1, size - 32, file);
      pos += size;
    }
    std::fclose(file);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(total));
}

BENCHMARK(BM_ReadForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreadSameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreadRecordByRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FwriteSameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FwriteRecordByRecord)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  Setup setup;
  g_setup = &setup;
  setup.bytes = BuildFormFile();

  // Memory of the loaded form: heap in use after the load less before it,
  // and the growth of the peak resident size during the first load.
  const std::size_t heapBefore = mallinfo2().uordblks;
  const long rssBefore = MaxRssKb();
  const bool loaded = IcReviveWorkpage(kForm, 0) == 1;
  const std::size_t heapAfter = mallinfo2().uordblks;
  const long rssAfter = MaxRssKb();
  ClearForm();

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto ratio = [&](const char* a, const char* b) {
    return reporter.times.count(a) && reporter.times.count(b) && reporter.times[b] > 0
               ? reporter.times[a] / reporter.times[b]
               : 0.0;
  };
  std::printf("\nform file: %d default-kind records, %zu bytes; loaded: %s\n", kRecords, setup.bytes.size(),
              loaded ? "yes" : "NO");
  std::printf("read  / fread  of the same bytes: %.2f (limit 10)\n", ratio("BM_ReadForm", "BM_FreadSameBytes"));
  std::printf("read  / fread  record by record:  %.2f (limit 10)\n",
              ratio("BM_ReadForm", "BM_FreadRecordByRecord"));
  std::printf("write / fwrite of the same bytes: %.2f (limit 10)\n", ratio("BM_WriteForm", "BM_FwriteSameBytes"));
  std::printf("write / fwrite record by record:  %.2f (limit 10)\n",
              ratio("BM_WriteForm", "BM_FwriteRecordByRecord"));
  std::printf("loaded form: %.1f MB of heap in use (%.0f bytes per record); peak RSS grew by %.1f MB while loading\n",
              (heapAfter - heapBefore) / 1048576.0, double(heapAfter - heapBefore) / kRecords,
              (rssAfter - rssBefore) / 1024.0);
  return 0;
}
