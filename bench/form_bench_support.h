#pragma once
// What the form-file benchmarks share: the large form they read and write,
// the plain fread/fwrite baselines over the same bytes (as one block, and
// record by record as a reader of the records goes through them), and a
// reporter that keeps each benchmark's time for the ratios.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "records/record_blob.h"

namespace form_bench {

inline constexpr int kRecords = 50000;

// Writes the form-wide records and kRecords records of kinds without a class,
// each with a name, a page, a rectangle and a text, as the default kind writes
// them (flags 1, scrambled bodies). Answers false when the file cannot be made.
inline bool WriteLargeForm(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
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
  return std::fclose(file) == 0;
}

// The size of the record whose 32-byte header is at header (its u32 at +16).
inline std::size_t RecordSize(const std::uint8_t* header) {
  return std::size_t{header[16]} | std::size_t{header[17]} << 8 | std::size_t{header[18]} << 16 |
         std::size_t{header[19]} << 24;
}

// Registers BM_FreadSameBytes, BM_FreadRecordByRecord, BM_FwriteSameBytes and
// BM_FwriteRecordByRecord over the form at formPath, whose bytes are *bytes;
// the writes go to scratchPath. The strings must outlive the runs.
inline void RegisterPlainIoBenchmarks(const std::string* formPath, const std::string* scratchPath,
                                      const std::string* bytes) {
  const auto total = static_cast<std::int64_t>(bytes->size());
  benchmark::RegisterBenchmark("BM_FreadSameBytes", [=](benchmark::State& state) {
    std::vector<char> buffer(bytes->size());
    for (auto _ : state) {
      std::FILE* file = std::fopen(formPath->c_str(), "rb");
      benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), file));
      std::fclose(file);
    }
    state.SetBytesProcessed(state.iterations() * total);
  })->Unit(benchmark::kMillisecond);

  benchmark::RegisterBenchmark("BM_FreadRecordByRecord", [=](benchmark::State& state) {
    std::vector<std::uint8_t> buffer(4096);
    for (auto _ : state) {
      std::FILE* file = std::fopen(formPath->c_str(), "rb");
      while (std::fread(buffer.data(), 1, 32, file) == 32) {
        const std::size_t size = RecordSize(buffer.data());
        if (size < 32) break;
        if (buffer.size() < size) buffer.resize(size);
        if (std::fread(buffer.data() + 32, 1, size - 32, file) != size - 32) break;
      }
      benchmark::DoNotOptimize(buffer.data());
      std::fclose(file);
    }
    state.SetBytesProcessed(state.iterations() * total);
  })->Unit(benchmark::kMillisecond);

  benchmark::RegisterBenchmark("BM_FwriteSameBytes", [=](benchmark::State& state) {
    for (auto _ : state) {
      std::FILE* file = std::fopen(scratchPath->c_str(), "wb");
      benchmark::DoNotOptimize(std::fwrite(bytes->data(), 1, bytes->size(), file));
      std::fclose(file);
    }
    state.SetBytesProcessed(state.iterations() * total);
  })->Unit(benchmark::kMillisecond);

  benchmark::RegisterBenchmark("BM_FwriteRecordByRecord", [=](benchmark::State& state) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
    const std::size_t size = bytes->size();
    for (auto _ : state) {
      std::FILE* file = std::fopen(scratchPath->c_str(), "wb");
      for (std::size_t pos = 0; pos + 32 <= size;) {
        const std::size_t record = RecordSize(data + pos);
        if (record < 32 || record > size - pos) break;
        std::fwrite(data + pos, 1, 32, file);
        std::fwrite(data + pos + 32, 1, record - 32, file);
        pos += record;
      }
      std::fclose(file);
    }
    state.SetBytesProcessed(state.iterations() * total);
  })->Unit(benchmark::kMillisecond);
}

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The time of a over the time of b; 0 when either did not run.
  double Ratio(const char* a, const char* b) const {
    const auto ia = times_.find(a), ib = times_.find(b);
    return ia != times_.end() && ib != times_.end() && ib->second > 0 ? ia->second / ib->second : 0.0;
  }

 private:
  std::map<std::string, double> times_;
};

// Prints "<what> / <baseline>: ratio (limit 10)" for both baselines.
inline void PrintRatios(const RatioReporter& reporter, const char* what, const char* benchmark,
                        bool reading) {
  const char* whole = reading ? "BM_FreadSameBytes" : "BM_FwriteSameBytes";
  const char* records = reading ? "BM_FreadRecordByRecord" : "BM_FwriteRecordByRecord";
  const char* verb = reading ? "fread " : "fwrite";
  std::printf("%s / %s of the same bytes: %.2f (limit 10)\n", what, verb, reporter.Ratio(benchmark, whole));
  std::printf("%s / %s record by record:  %.2f (limit 10)\n", what, verb, reporter.Ratio(benchmark, records));
}

}  // namespace form_bench
