// The script engine against Lua 5.4 in the same process, on three loops: a
// counting loop, a floating-point loop and a loop that calls a runtime
// function of the host once per iteration. The script loops are compiled
// from script text by the engine's own compiler (their DBG_INFO lines
// included) and run through ScriptEngineFacade with a reporter that, like the
// kernel's with script debugging off, ignores debugger texts. Items are loop
// iterations. A further benchmark measures compiling and loading a generated
// script of 2,000 lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "bench/counting_host.h"
#include "script/runtime_host.h"
#include "script/script_engine.h"
#include "script/script_reporter.h"
#include "script/virtual_memory.h"
#include "script/vm_segment.h"

namespace {

// The kernel's reporter with logging and script debugging off: every line
// is refused, and it says once per run that it does not want debugger texts.
class QuietReporter : public ScriptReporter {
 public:
  bool Report(std::uint32_t, const char*, std::uint32_t, void*) override { return false; }
  bool WantsDebugTexts() const override { return false; }
};

const char* const SCRIPT =
    "runtime Count();\r\n"
    "void count(long n) {\r\n"
    "  long i = 0;\r\n"
    "  while (i < n) { i = i + 1; }\r\n"
    "}\r\n"
    "void floats(long n) {\r\n"
    "  long i = 0;\r\n"
    "  float x = 1.0;\r\n"
    "  while (i < n) { x = x * 1.000001 + 0.5; i = i + 1; }\r\n"
    "}\r\n"
    "void calls(long n) {\r\n"
    "  long i = 0;\r\n"
    "  while (i < n) { Count(); i = i + 1; }\r\n"
    "}\r\n";

const char* const LUA_SCRIPT =
    "function count(n) local i = 0 while i < n do i = i + 1 end end\n"
    "function floats(n) local i = 0 local x = 1.0 while i < n do x = x * 1.000001 + 0.5 i = i + 1 end end\n"
    "function calls(n) local i = 0 while i < n do Count() i = i + 1 end end\n";

class ScriptLoops {
 public:
  ScriptLoops() : facade_(&host_, &reporter_) {
    facade_.SetSource(SCRIPT);
    ok_ = facade_.Prepare();
  }
  bool Run(const char* entry, std::int32_t n) {
    if (!ok_ || !facade_.Prepare()) return false;
    facade_.GetStackSegment()->Push(&n, 4);
    return facade_.Run(entry);
  }
  CountingHost& Host() { return host_; }

 private:
  QuietReporter reporter_;
  CountingHost host_;
  ScriptEngineFacade facade_;
  bool ok_ = false;
};

ScriptLoops& Script() {
  static ScriptLoops loops;
  return loops;
}

long luaCalls = 0;
int LuaCount(lua_State*) {
  ++luaCalls;
  return 0;
}

class LuaLoops {
 public:
  LuaLoops() : state_(luaL_newstate()) {
    luaL_openlibs(state_);
    lua_register(state_, "Count", LuaCount);
    ok_ = luaL_dostring(state_, LUA_SCRIPT) == LUA_OK;
  }
  ~LuaLoops() { lua_close(state_); }
  bool Run(const char* entry, std::int32_t n) {
    if (!ok_) return false;
    lua_getglobal(state_, entry);
    lua_pushinteger(state_, n);
    return lua_pcall(state_, 1, 0, 0) == LUA_OK;
  }

 private:
  lua_State* state_;
  bool ok_ = false;
};

LuaLoops& Lua() {
  static LuaLoops loops;
  return loops;
}

template <typename Loops>
void RunLoop(benchmark::State& state, Loops& loops, const char* entry) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    if (!loops.Run(entry, n)) state.SkipWithError("the run failed");
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_Script_CountingLoop(benchmark::State& state) { RunLoop(state, Script(), "count"); }
void BM_Lua_CountingLoop(benchmark::State& state) { RunLoop(state, Lua(), "count"); }
void BM_Script_FloatLoop(benchmark::State& state) { RunLoop(state, Script(), "floats"); }
void BM_Lua_FloatLoop(benchmark::State& state) { RunLoop(state, Lua(), "floats"); }
void BM_Script_RuntimeCallLoop(benchmark::State& state) { RunLoop(state, Script(), "calls"); }
void BM_Lua_RuntimeCallLoop(benchmark::State& state) { RunLoop(state, Lua(), "calls"); }

BENCHMARK(BM_Script_CountingLoop)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_CountingLoop)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Script_FloatLoop)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_FloatLoop)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Script_RuntimeCallLoop)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_RuntimeCallLoop)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A script of 2,000 lines: functions of globals, locals, conditions, loops
// and runtime calls, with a comment and a text literal here and there.
std::string GeneratedScript() {
  std::string text = "runtime Count();\r\nlong total = 0;\r\n";
  int lines = 2;
  for (int f = 0; lines < 2000; ++f) {
    char line[200];
    std::snprintf(line, sizeof line, "void f%d(long *r) {\r\n", f);
    text += line;
    std::snprintf(line, sizeof line, "  long a = %d; long b = 0; float x = 1.5; // Funktion %d\r\n", f, f);
    text += line;
    text += "  char *t = \"Text\";\r\n";
    text += "  while (b < a) { b = b + 1; x = x * 2.0; }\r\n";
    text += "  if (a > 10 && b != 3) r = a + b; else r = a - b;\r\n";
    text += "  total = total + r; Count();\r\n";
    text += "}\r\n";
    lines += 7;
  }
  return text;
}

void BM_Script_CompileAndLoad2000Lines(benchmark::State& state) {
  const std::string source = GeneratedScript();
  QuietReporter reporter;
  CountingHost host;
  ScriptEngineFacade facade(&host, &reporter);
  for (auto _ : state) {
    facade.SetSource(source.c_str());
    if (!facade.Prepare()) state.SkipWithError("the script did not prepare");
  }
}
BENCHMARK(BM_Script_CompileAndLoad2000Lines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
