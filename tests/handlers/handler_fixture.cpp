/*
 * Records what reaches probe objects, journaling slots and the script runner as text lines in one
 * list, and builds the kernel state that handler tests run on. A test calls Start first, may then
 * call JournalHandlers to swap recording handlers into the slots, adds probes, sends commands and
 * filters the list. The list and the script function are globals, so the constructor empties the
 * list and the destructor drops the function along with the registered kinds and hooks. The text
 * agent is reached through functions looked up by name in a library that SetAgentLibraries loads.
 */
#include "tests/handlers/handler_fixture.h"

#include <cstring>
#include <sstream>

#include "records/record_io.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_helpers.h"
#include "kernel/exports.h"
#include "handlers/command_handler.h"
#include "handlers/graphics_handler.h"
#include "handlers/kernel_handlers.h"
#include "kernel/kernel.h"
#include "kernel/object_factory.h"
#include "platform/draw_dc.h"

namespace {

std::vector<std::string> g_journal;
std::function<Word(Word, Word)> g_scriptRunner;

FormObjectC* MakeProbe() { return new ProbeObject; }

// p2 is read as the address of a zero-terminated entry name. With p2 0 nothing is journaled, yet
// the test's function still runs; without a function the answer is RC_DONE.
Word RunScript(QKernelC&, Word p1, Word p2) {
  if (p2 != 0) g_journal.push_back("script " + std::string(reinterpret_cast<const char*>(p2)));
  return g_scriptRunner ? g_scriptRunner(p1, p2) : RC_DONE;
}

// Reads the second word of a journal line, so "obj3 17 0 from shell" gives 17. A line without a
// number there gives 0.
Word CommandOf(const std::string& line) {
  std::istringstream in(line);
  std::string who;
  Word cmd = 0;
  in >> who >> cmd;
  return cmd;
}

}  // namespace

std::vector<std::string>& Journal() { return g_journal; }

// The prefix is compared as plain text: "obj1" also matches "obj12 ...", so a caller who wants one
// object ends the prefix with a space.
std::vector<std::string> JournalOf(const std::string& prefix) {
  std::vector<std::string> lines;
  for (const std::string& line : g_journal) {
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> JournalOfCommands(std::initializer_list<Word> cmds) {
  std::vector<std::string> lines;
  for (const std::string& line : g_journal) {
    // A script line holds an entry name where other lines hold the command, and an entry named
    // "17" would otherwise count as command 17.
    if (line.rfind("script ", 0) == 0) continue;
    for (Word cmd : cmds) {
      if (CommandOf(line) == cmd) lines.push_back(line);
    }
  }
  return lines;
}

std::string SenderName(Word sender) {
  // Indexed by slot number, so the order must follow the slot constants and there must be a name
  // for each of the HANDLER_SLOTS slots.
  static const char* const kSlots[] = {"CMO", "GMO", "HMO", "KMO", "NMO", "TMO", "EMO", "RMO"};
  if (g_kernel != nullptr) {
    for (int slot = 0; slot < HANDLER_SLOTS; ++slot) {
      if (sender == HandlerId(slot)) return kSlots[slot];
    }
  }
  if (sender == SENDER_SHELL) return "shell";
  if (sender == 0) return "0";
  return "obj" + std::to_string(sender);
}

Word ProbeObject::Receive(Word selfId, Word cmd, Word p1, Word p2, Word p3) {
  const Word sender = g_kernel->lastSender;
  // Written before onReceive runs, so commands the callback sends to journaled receivers appear
  // below this line.
  g_journal.push_back("obj" + std::to_string(selfId) + " " + std::to_string(cmd) + " " +
                      std::to_string(p1) + " from " + SenderName(sender));
  if (onReceive) onReceive(cmd, p1, p2, p3);
  switch (cmd) {
    case CM_CANFOCUS: return (flags & OBJF_NOFOCUS) ? 0 : canFocus;
    case CM_CHECKMANDATORY: return mandatoryFilled;
    case CM_GETKIND: return kind;
    case CM_GETFLAGS: return flags;
    case CM_GETDATA: return StrToGlob(data.c_str());
    case CM_SETDATA:
      // A std::string cannot be assigned from a null pointer, so p2 0 empties the text.
      data = p2 != 0 ? reinterpret_cast<const char*>(p2) : "";
      return RC_DONE;
    case CM_ZOOM:
      ZoomRect(&viewRect, &pageRect);
      return RC_DONE;
    case CM_GETPOS:
      *reinterpret_cast<Rect32*>(p2) = pageRect;
      return RC_DONE;
    case CM_SETPOS:
      pageRect = *reinterpret_cast<const Rect32*>(p2);
      // The view rectangle is derived from the page rectangle and has to be recomputed whenever
      // that changes, or painting would use the old place.
      ZoomRect(&viewRect, &pageRect);
      return RC_DONE;
    case CM_PAINT: {
      Dc* dc = reinterpret_cast<Dc*>(p2);
      const BrushHandle brush = CreateSolidBrush(paintColour);
      dc->FillRect(DrawRect{viewRect.left + 2, viewRect.top + 2, viewRect.right - 2, viewRect.bottom - 2}, brush);
      DeleteBrush(brush);
      return RC_DONE;
    }
    default: return RC_DONE;
  }
}

std::span<const PropertyDesc<ProbeObject>> ProbeObject::PropertyTable() {
  using C = ObjectProps<ProbeObject>;
  // Static, because the returned span only points at the table and outlives this call.
  static constexpr PropertyDesc<ProbeObject> kTable[] = {C::PageRect(), C::Pane(), C::Name(), C::Type(), C::Flags()};
  return kTable;
}

void ProbeObject::Init(Word, const InputRecord& record) {
  if (record.HasRecord()) ReadProperties(record);
  ZoomRect(&viewRect, &pageRect);
}

Word JournalHandler::Receive(Word target, Word cmd, Word p1, Word p2, Word p3) {
  g_journal.push_back(name_ + " " + std::to_string(cmd) + " " + std::to_string(p1) + " from " +
                      SenderName(g_kernel->lastSender));
  return inner_ ? inner_->Receive(target, cmd, p1, p2, p3) : RC_DONE;
}

HandlerFixture::HandlerFixture() {
  g_journal.clear();
  RegisterObjectKind(TEXT, MakeProbe);
  RegisterObjectKind(FIELD, MakeProbe);
  SetScriptEventRunner(RunScript);
}

// Runs before the base class is torn down. The registrations are global, and a kind left in place
// would go on making probes for later tests.
HandlerFixture::~HandlerFixture() {
  SetScriptEventRunner(nullptr);
  SetViewDestroyer(nullptr);
  SetPictureCacheReset(nullptr);
  g_scriptRunner = nullptr;
  RegisterObjectKind(TEXT, nullptr);
  RegisterObjectKind(FIELD, nullptr);
}

void HandlerFixture::Start() {
  InstallKernelHandlers(kernel());
  StartView();
}

void HandlerFixture::JournalHandlers() {
  kernel().InstallHandler(SLOT_CMO, std::make_unique<JournalHandler>(
                                        "CMO", std::make_unique<CommandHandler>(kernel())));
  kernel().InstallHandler(SLOT_GMO, std::make_unique<JournalHandler>(
                                        "GMO", std::make_unique<GraphicsHandler>(kernel())));
  // These slots get no inner handler: their commands are journaled and answered RC_DONE but have
  // no effect, so focus and mouse state do not change through them.
  for (const auto& [slot, name] : {std::pair{SLOT_HMO, "HMO"}, {SLOT_KMO, "KMO"}, {SLOT_TMO, "TMO"},
                                   {SLOT_EMO, "EMO"}}) {
    kernel().InstallHandler(slot, std::make_unique<JournalHandler>(name, nullptr));
  }
}

ProbeObject* HandlerFixture::AddProbe(int kind, int page, Rect32 pageRect, std::uint32_t flags,
                                      const char* name) {
  const Word id = CreateObject(kind, page);
  auto* probe = dynamic_cast<ProbeObject*>(kernel().Object(id));
  if (probe == nullptr) return nullptr;
  probe->pageRect = pageRect;
  // Creation has already zoomed the rectangle the object had then, so the view rectangle is
  // computed again from the one just assigned.
  ZoomRect(&probe->viewRect, &probe->pageRect);
  probe->flags = flags;
  std::strncpy(probe->name, name, OBJECT_NAME_SIZE - 1);
  return probe;
}

ProbeObject* HandlerFixture::Probe(Word id) { return dynamic_cast<ProbeObject*>(kernel().Object(id)); }

void HandlerFixture::SaveFormAs(const std::string& name) {
  SendCommand(SENDER_SHELL, H_CMO(), CM_SETLPAGE, 0, reinterpret_cast<Word>(name.c_str()), 0);
  // ASSERT_EQ leaves only this function; a failed save is reported, but the calling test runs on.
  ASSERT_EQ(SendCommand(0, H_CMO(), CM_SAVEPAGE, 0, 0, 0), RC_DONE) << name;
}

void HandlerFixture::SetAgentLibraries(const std::string& a1, const std::string& a2,
                                       const std::string& a3) {
  const std::string* names[] = {&a1, &a2, &a3};
  for (int slot = 0; slot < AGENT_SLOTS; ++slot) {
    std::strncpy(g_shared.agentLibraryNames[slot], names[slot]->c_str(), FOLDER_SIZE - 1);
  }
  // Loaded once and whatever names were passed, so the log functions below can be looked up even
  // when no slot names the text agent.
  if (!textAgent_.IsLoaded()) textAgent_.Load(QUOLL_TEXT_AGENT);
}

std::string HandlerFixture::TextLog() {
  auto log = reinterpret_cast<const char* (*)()>(textAgent_.Find("TextAgentLog"));
  return log != nullptr ? log() : "";
}

void HandlerFixture::ClearTextLog() {
  if (auto clear = reinterpret_cast<void (*)()>(textAgent_.Find("TextAgentClearLog"))) clear();
}

void HandlerFixture::SetTextAgentName(const char* name) {
  if (auto set = reinterpret_cast<void (*)(const char*)>(textAgent_.Find("TextAgentSetName"))) set(name);
}

void HandlerFixture::TextAgentAnswersNameWith(Word answer) {
  if (auto set = reinterpret_cast<void (*)(Word)>(textAgent_.Find("TextAgentAnswerNameWith"))) set(answer);
}

std::vector<Word> HandlerFixture::TextAgentCommands(Word target) {
  std::vector<Word> cmds;
  std::istringstream lines(TextLog());
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    Word to = 0, cmd = 0;
    in >> to >> cmd;
    // Only the first two numbers of a log line count: a line that begins "4 17" adds 17 when
    // target is 4.
    if (to == target) cmds.push_back(cmd);
  }
  return cmds;
}

std::string HandlerFixture::FormName() const { return g_kernel->formName; }

ScopedScriptRunner::ScopedScriptRunner(std::function<Word(Word, Word)> f) { g_scriptRunner = std::move(f); }

// Leaves no function at all instead of putting back an earlier one, so an inner scope also ends
// the outer one's effect.
ScopedScriptRunner::~ScopedScriptRunner() { g_scriptRunner = nullptr; }
