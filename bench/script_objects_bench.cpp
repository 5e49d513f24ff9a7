// A form script that sets and reads back 1,000 fields through ObjectSetData
// and ObjectGetData on one event (CM_EXEC_SKRIPT through the command handler,
// with the real FIELD and DATAOBJECT kinds). One iteration is one event.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "handlers/kernel_handlers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "kernel/object_factory.h"
#include "objects/object_kinds.h"
#include "platform/headless_platform.h"
#include "script/runtime/script_host.h"
#include "tests/support/temp_program_folder.h"

namespace {

// Measures one form event from command to finished script, with all fields addressed by name. The
// setup creates a thousand FIELD objects and a data object named SYS_SCRIPT holding the script
// text, then sends the event once untimed so that compiling stays out of the figure. The timed
// loop repeats that same command, and one field is read at the end to show that the script really
// ran.
constexpr int kFields = 1000;

// The bound 1000 is written out in the text and must be kept equal to kFields. For i = 999 the
// script builds the name F999 and stores 999 in it.
const char kScript[] =
    "runtime ObjectSetData(char *o, char *d);\r\n"
    "runtime ObjectGetData(char *o, char *d, long size);\r\n"
    "runtime itoa(long v, char *d);\r\n"
    "runtime strcpy(char *d, char *s);\r\n"
    "runtime strcat(char *d, char *s);\r\n"
    "void SysOn1() { long i = 0; char name[16]; char digits[12]; char back[40];\r\n"
    "  while (i < 1000) { itoa(i, digits); strcpy(name, \"F\"); strcat(name, digits);\r\n"
    "    ObjectSetData(name, digits); ObjectGetData(name, back, 40); i = i + 1; } }\r\n";

void BM_ScriptSetsAndReadsBack1000Fields(benchmark::State& state) {
  TempProgramFolder folder;
  auto platform = std::make_unique<HeadlessPlatform>(folder.Path());
  RegisterObjectKinds();
  InstallScriptHost();
  {
    // The inner scope destroys the kernel before UninstallScriptHost runs and before the platform
    // whose view it was given.
    QKernelC kernel;
    InstallKernelHandlers(kernel);
    kernel.InitGdi(0, &platform->view);
    kernel.ConstructHandlers();
    for (int i = 0; i < kFields; ++i) {
      const Word id = CreateObject(FIELD, 0);
      std::snprintf(kernel.Object(id)->name, OBJECT_NAME_SIZE, "F%d", i);
      Rect32 rect{10, 10 + i, 400, 30 + i};
      // Pointers pass through the command arguments as Word; rect itself lives only until the end
      // of this loop pass.
      SendCommand(H_CMO(), id, CM_SETPOS, 0, reinterpret_cast<Word>(&rect), 0);
    }
    const Word script = CreateObject(DATAOBJECT, 0);
    std::strcpy(kernel.Object(script)->name, "SYS_SCRIPT");
    SendCommand(H_CMO(), script, CM_SETDATA, 0, reinterpret_cast<Word>(kScript), 0);
    SendCommand(H_CMO(), H_CMO(), CM_EXEC_SKRIPT, 1, 0, 0);  // compiles once
    for (auto _ : state) {
      benchmark::DoNotOptimize(SendCommand(H_CMO(), H_CMO(), CM_EXEC_SKRIPT, 1, 0, 0));
    }
    char text[32] = {};
    const auto handle = static_cast<GlobalHandle>(
        SendNamedCommand(H_CMO(), "F999", CM_GETDATA, 0, 0, 0));
    GlobToStr(text, handle, 1, sizeof text);
    // F999 is the last field written, so finding 999 there means the script's loop reached its
    // end.
    if (std::strcmp(text, "999") != 0) state.SkipWithError("the script did not set the fields");
    kernel.DestructHandlers();
  }
  UninstallScriptHost();
}
BENCHMARK(BM_ScriptSetsAndReadsBack1000Fields)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
