// Start-up as a user sees it: from starting QuollBrowser (offscreen) in a
// program folder with the sample form and the settings the sample writer
// gives it, to the first paint of the form view with the form's first page.
// The program is spawned for every run; with QUOLL_FIRST_PAINT_PROBE set it
// writes "first-paint-ms <n> objects <m>" after that paint and ends. The
// time measured is the spawner's, from just before the spawn to the moment
// the line arrives (so the program's loading and Qt's start count too);
// "in_process_ms" is the program's own figure from main on.
// The processing hints (LOADINFO) are switched off: their modal dialog
// would wait for a user before the window is shown.
// The figure to hold: at most 300 ms.
#include <benchmark/benchmark.h>

#ifdef QUOLL_BROWSER
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/temp_program_folder.h"
#include "tests/support/spawn_vectors.h"

namespace {

// Runs program with args and the extra environment entries; its standard
// output as text (empty when it could not start), its exit status in *status.
std::string RunAndRead(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& extraEnv, std::chrono::steady_clock::time_point* lineAt,
                       int* status) {
  const SpawnVectors vectors(program, args, extraEnv);

  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);  // O_WRONLY: Qt's notes
  pid_t pid = 0;
  const bool started = posix_spawn(&pid, program.c_str(), &actions, nullptr, vectors.Argv(), vectors.Envp()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  std::string output;
  if (started) {
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
      if (output.empty() && lineAt != nullptr) *lineAt = std::chrono::steady_clock::now();
      output.append(buffer, static_cast<std::size_t>(n));
    }
    waitpid(pid, status, 0);
  }
  close(pipeFds[0]);
  return output;
}

void BM_StartToFirstPaintOfTheSampleForm(benchmark::State& state) {
  TempProgramFolder folder;
  int status = 0;
  RunAndRead(QUOLL_SAMPLE_WRITER, {folder.Path()}, {}, nullptr, &status);
  if (!folder.Exists("musterantrag.quo") ||
      !folder.WriteFile("quoll.ini", folder.ReadFile("quoll.ini") + "LOADINFO=no\r\n")) {
    state.SkipWithError("the sample writer did not fill the folder");
    return;
  }
  const std::vector<std::string> env = {"QUOLL_HOME=" + folder.Path(), "QT_QPA_PLATFORM=offscreen",
                                        "QUOLL_FIRST_PAINT_PROBE=1"};
  double inProcess = 0;
  int objects = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lineAt = start;
    const std::string output = RunAndRead(QUOLL_BROWSER, {}, env, &lineAt, &status);
    double ms = 0;
    if (std::sscanf(output.c_str(), "first-paint-ms %lf objects %d", &ms, &objects) != 2 || objects == 0) {
      state.SkipWithError(("no first paint of the form: " + output).c_str());
      return;
    }
    inProcess += ms;
    state.SetIterationTime(std::chrono::duration<double>(lineAt - start).count());
  }
  state.counters["in_process_ms"] = benchmark::Counter(inProcess, benchmark::Counter::kAvgIterations);
  state.counters["objects_on_page"] = objects;
}
BENCHMARK(BM_StartToFirstPaintOfTheSampleForm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

#endif

BENCHMARK_MAIN();
