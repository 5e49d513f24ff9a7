#pragma once
// The script engine: turns a form's script text into a program for the
// script machine and runs its entry functions. Five stages in a fixed order:
// precompile, compile, assemble, load (the four preparing stages, run once
// per source), execute.
//
// Calling order expected of the kernel: create the facade once; SetSource;
// SetOption(SCRIPT_OPTION_ERRORFILE, value); then for every event Prepare,
// GetStackSegment, remember the stack pointer, push the entry function's
// arguments, Run, read the result cells, restore the stack pointer.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "script/assembler.h"
#include "script/loader.h"
#include "script/precompiler.h"
#include "script/script_reporter.h"
#include "script/virtual_machine.h"
#include "script/virtual_memory.h"

#include "script/compiler/compiler.h"

class RuntimeHost;
class VmSegment;

class ScriptEngine {
 public:
  // The compile stage: Compiler::Start unless a test installs another.
  using CompileStage = int (*)(ScriptReporter* reporter, std::uint32_t option, const char* source,
                               std::size_t sourceLength, char* output, std::uint32_t capacity);

  // Neither is owned.
  ScriptEngine(RuntimeHost* host, ScriptReporter* reporter);
  ~ScriptEngine();
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  // Reset, then the text (at most SCRIPT_TEXT_MAX bytes; a null text is
  // empty) becomes the source; the next Prepare runs the preparing stages.
  bool SetSource(const char* text);
  // Option SCRIPT_OPTION_ERRORFILE stores the value and answers it; any other
  // option is ignored (answers 0).
  std::uint32_t SetOption(std::uint32_t option, std::uint32_t value);
  // Clears everything but the host and the reporter: no machine, an empty
  // image, zeroed buffers, not prepared, option 1 = 0.
  void Reset();

  // Runs the preparing stages when they have not succeeded for this source
  // (each retry starts again from the source text), then gives the program a
  // fresh stack segment. False when a stage failed or the stack could not be
  // made.
  bool Prepare();
  // The stack segment to push the entry's arguments on; null unless the last
  // Prepare succeeded.
  VmSegment* GetStackSegment();
  // Runs the entry function; false without a host, without a successful
  // Prepare, or when the run failed.
  bool Run(const char* functionName);

  // For tests and diagnostics.
  void SetCompileStage(CompileStage stage) { compileStage_ = stage; }
  bool IsPrepared() const { return prepared_; }
  std::uint32_t Option() const { return option_; }
  const char* SourceText() const { return source_.get(); }
  const char* PrecompiledText() const { return precompiled_.get(); }
  const char* IntermediateCode() const { return intermediate_.get(); }
  const char* NumericCode() const { return numeric_.get(); }
  VirtualMemory& Image() { return image_; }
  HBZVirtualMachine* Machine() const { return machine_; }

 private:
  bool RunPreparingStages();
  void DeleteMachine();

  PreCompiler precompiler_;
  Compiler compiler_;
  Assembler assembler_;
  Loader loader_;
  HBZVirtualMachine* machine_ = nullptr;
  RuntimeHost* host_;
  ScriptReporter* reporter_;
  VirtualMemory image_;
  std::unique_ptr<char[]> numeric_;
  std::unique_ptr<char[]> intermediate_;
  std::unique_ptr<char[]> precompiled_;
  std::unique_ptr<char[]> source_;  // the text as set, kept for every retry
  bool prepared_ = false;
  bool stackReady_ = false;  // the last Prepare succeeded
  std::uint32_t option_ = 0;
  CompileStage compileStage_ = nullptr;
};

// The kernel's handle on the engine: owns it.
class ScriptEngineFacade {
 public:
  ScriptEngineFacade(RuntimeHost* host, ScriptReporter* reporter);
  virtual ~ScriptEngineFacade();
  ScriptEngineFacade(const ScriptEngineFacade&) = delete;
  ScriptEngineFacade& operator=(const ScriptEngineFacade&) = delete;

  bool SetSource(const char* text) { return engine_->SetSource(text); }
  std::uint32_t SetOption(std::uint32_t option, std::uint32_t value) { return engine_->SetOption(option, value); }
  bool Prepare() { return engine_->Prepare(); }
  VmSegment* GetStackSegment() { return engine_->GetStackSegment(); }
  bool Run(const char* functionName) { return engine_->Run(functionName); }
  ScriptEngine* Engine() const { return engine_; }

 private:
  ScriptEngine* engine_;
};
