// Reading one setting from an unchanged 100-line quoll.ini: the cached reader
// (one stat() per read) against a full scan of the file per read, as every
// read cost before the cache. Both run in one program on the same file;
// total_ms is the whole loop's wall time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/settings.h"
#include "foundation/text_helpers.h"
#include "tests/support/temp_program_folder.h"

namespace {

constexpr int LINES = 100;
constexpr const char* KEY = "KEY100";  // the last line: a scan reads the whole file

// A fresh folder made the current directory, holding quoll.ini.
class SettingsFolder {
 public:
  SettingsFolder() {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.Path());
    std::FILE* out = std::fopen("quoll.ini", "wb");
    for (int i = 1; i <= LINES; ++i) std::fprintf(out, "KEY%d=%d value of a typical length\r\n", i, i);
    std::fclose(out);
  }
  ~SettingsFolder() { std::filesystem::current_path(previous_); }

 private:
  TempProgramFolder folder_;
  std::filesystem::path previous_;
};

// Open, read lines until one begins with key + "=", close.
std::int32_t ScanForKey(const char* key) {
  std::FILE* in = std::fopen("quoll.ini", "rb");
  if (in == nullptr) return 0;
  const std::size_t keyLength = std::strlen(key);
  char line[INI_LINE_MAX + 1];
  std::int32_t value = 0;
  while (ReadTextLine(line, sizeof line, in) != 0) {
    if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == '=') {
      value = ParseDecimal(line + keyLength + 1);
      break;
    }
  }
  std::fclose(in);
  return value;
}

template <typename Read>
void Measure(benchmark::State& state, Read read) {
  SettingsFolder folder;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const std::int32_t value = read();
    if (value != LINES) state.SkipWithError("wrong value");
    benchmark::DoNotOptimize(value);
  }
  const std::chrono::duration<double, std::milli> total = std::chrono::steady_clock::now() - start;
  state.counters["total_ms"] = total.count();
}

void BM_CachedReads(benchmark::State& state) {
  Measure(state, [] { return GetIniInt(KEY, 0); });
}

void BM_FullScans(benchmark::State& state) {
  Measure(state, [] { return ScanForKey(KEY); });
}

BENCHMARK(BM_CachedReads)->Iterations(100000);
BENCHMARK(BM_FullScans)->Iterations(10000);

}  // namespace

BENCHMARK_MAIN();
