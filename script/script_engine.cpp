/*
 * Carries a script text through precompiling, compiling, assembling and loading into an image,
 * then runs entry functions of it on a machine. The stages hand text on through the engine's
 * buffers, from source to precompiled to intermediate to numeric, and the loader turns the last
 * one into the image. SetSource comes first and clears the earlier state; Prepare runs the stages
 * until they have succeeded and renews the stack; Run needs that stack and the machine. The flags
 * prepared_ and stackReady_ record how far this has come.
 */
#include "script/script_engine.h"

#include <cstring>
#include <new>
#include <string>

#include "script/runtime_host.h"
#include "script/script_memory.h"
#include "script/vm_segment.h"

namespace {

int CompileWithCompiler(ScriptReporter* reporter, std::uint32_t option, const char* source, std::size_t sourceLength,
                        char* output, std::uint32_t capacity) {
  Compiler compiler;
  return compiler.Start(reporter, option, source, sourceLength, output, capacity);
}

std::unique_ptr<char[]> TextBuffer() { return std::make_unique<char[]>(SCRIPT_TEXT_MAX); }

}  // namespace

ScriptEngine::ScriptEngine(RuntimeHost* host, ScriptReporter* reporter)
    : host_(host),
      reporter_(reporter),
      numeric_(TextBuffer()),
      intermediate_(TextBuffer()),
      precompiled_(TextBuffer()),
      source_(TextBuffer()),
      compileStage_(CompileWithCompiler) {}

ScriptEngine::~ScriptEngine() { DeleteMachine(); }

// The machine was built by placement new in a block from ScriptAllocZeroed, so it is destroyed by
// hand and the block goes back through ScriptFree; delete would not fit.
void ScriptEngine::DeleteMachine() {
  if (machine_ == nullptr) return;
  machine_->~HBZVirtualMachine();
  ScriptFree(machine_);
  machine_ = nullptr;
}

void ScriptEngine::Reset() {
  // The machine goes before the image: its decoded steps hold pointers into the image's code
  // segment.
  DeleteMachine();
  image_.Reset();
  // Every reader of these buffers stops at the first zero byte, and the
  // stages that write them zero their output first or write a terminated
  // text from the start: zeroing the text up to its end empties the buffer
  // without touching its 2,000,000 bytes each time.
  for (char* buffer : {numeric_.get(), intermediate_.get(), precompiled_.get(), source_.get()}) {
    std::memset(buffer, 0, strnlen(buffer, SCRIPT_TEXT_MAX));
  }
  prepared_ = false;
  stackReady_ = false;
  option_ = 0;
}

bool ScriptEngine::SetSource(const char* text) {
  Reset();
  if (text != nullptr) std::memcpy(source_.get(), text, strnlen(text, SCRIPT_TEXT_MAX));
  return true;
}

std::uint32_t ScriptEngine::SetOption(std::uint32_t option, std::uint32_t value) {
  if (option != SCRIPT_OPTION_ERRORFILE) return 0;
  // SetSource clears this value through Reset, so the option has to be set after the source.
  option_ = value;
  return value;
}

bool ScriptEngine::RunPreparingStages() {
  // Precompile: from the source as set into its own buffer, so that a retry
  // starts from the script text again.
  bool ok = false;
  try {
    ok = precompiler_.Start(reporter_, source_.get(), precompiled_.get(), SCRIPT_TEXT_MAX);
  } catch (...) {
    ok = false;
  }
  if (!ok) return false;

  // Compile (the compiler zeroes its output first).
  const char* precompiled = precompiled_.get();
  if (compileStage_ == nullptr ||
      compileStage_(reporter_, option_, precompiled, strnlen(precompiled, SCRIPT_TEXT_MAX), intermediate_.get(),
                    static_cast<std::uint32_t>(SCRIPT_TEXT_MAX)) != 1) {
    return false;
  }

  // Assemble.
  if (!assembler_.Start(reporter_, intermediate_.get(), numeric_.get(), static_cast<std::uint32_t>(SCRIPT_TEXT_MAX))) {
    return false;
  }

  // Load, and a machine for the program.
  if (host_ == nullptr) return false;
  if (!loader_.Load(reporter_, numeric_.get(), static_cast<std::uint32_t>(SCRIPT_TEXT_MAX), &image_, host_)) return false;
  DeleteMachine();
  void* memory = ScriptAllocZeroed(sizeof(HBZVirtualMachine));
  if (memory == nullptr) return false;
  machine_ = new (memory) HBZVirtualMachine();
  // Init decodes the loaded code, so it has to follow a successful Load; it answers false when
  // memory runs out.
  if (!machine_->Init(reporter_, &image_)) {
    DeleteMachine();
    return false;
  }
  return true;
}

bool ScriptEngine::Prepare() {
  if (!prepared_) {
    stackReady_ = false;
    if (!RunPreparingStages()) return false;
    prepared_ = true;
  }
  // PrepareStack answers true when there is no stack segment to renew, so the segment itself is
  // asked for as well.
  stackReady_ = machine_ != nullptr && machine_->PrepareStack() && image_.StackSegment() != nullptr;
  if (reporter_) {
    reporter_->Log(stackReady_ ? SCRIPT_LEVEL_INFO : SCRIPT_LEVEL_ERROR,
                   stackReady_ ? "Stack preparation successful" : "Stack preparation failed");
  }
  return stackReady_;
}

VmSegment* ScriptEngine::GetStackSegment() { return stackReady_ ? image_.StackSegment() : nullptr; }

bool ScriptEngine::Run(const char* functionName) {
  if (host_ == nullptr || machine_ == nullptr || !stackReady_) return false;
  // Execute answers 1 also when a runtime function stopped the script with 23000 or 23001; another
  // answer is logged with the script's date, company and author.
  if (machine_->Execute(host_, functionName) != 1) {
    const std::string line = std::string("HBZ Script abgebrochen. Skript vom: ") + image_.CreationDate() +
                             " bitte wenden Sie sich an die Fa.: " + image_.Company() +
                             " (Mitarbeiter: " + image_.Author() + ")";
    if (reporter_) reporter_->Log(SCRIPT_LEVEL_ERROR, line.c_str());
    return false;
  }
  if (reporter_) reporter_->Log(SCRIPT_LEVEL_INFO, "Program successfully executed.");
  return true;
}

ScriptEngineFacade::ScriptEngineFacade(RuntimeHost* host, ScriptReporter* reporter)
    : engine_(new ScriptEngine(host, reporter)) {}

ScriptEngineFacade::~ScriptEngineFacade() { delete engine_; }
