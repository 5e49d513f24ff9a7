#pragma once
// The harness of the handler tests: a kernel with the command and graphics
// handlers installed over the headless platform, a form object kind that
// keeps the common properties in its record and reports what reaches it,
// handlers that journal what they are sent, and the agents loaded through
// the kernel's agent slots.
//
// The journal is one list of lines in the order things happened:
//   "obj<id> <cmd> <p1> from <sender>"   a probe object received a command
//   "<slot> <cmd> <p1> from <sender>"    a journaled handler slot (CMO, GMO, HMO, KMO, TMO, EMO)
//   "script <entry>"                     CM_EXEC_SKRIPT reached the script runner
// with the sender as a slot name, "0", "shell" or "obj<id>".
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/words.h"
#include "kernel/form_object.h"
#include "kernel/object_properties.h"
#include "kernel/handler.h"
#include "platform/draw_types.h"
#include "platform/library.h"
#include "tests/support/kernel_fixture.h"

std::vector<std::string>& Journal();
// The journal lines that begin with prefix.
std::vector<std::string> JournalOf(const std::string& prefix);
// The journal lines whose command number is one of cmds.
std::vector<std::string> JournalOfCommands(std::initializer_list<Word> cmds);

// A form object of the kinds TEXT and FIELD while a HandlerFixture exists.
// Stores rect, page, name, type and flags (tags 1 to 5). Journals every
// command; CM_CANFOCUS answers canFocus (0 with OBJF_NOFOCUS, which a form
// file keeps), CM_CHECKMANDATORY mandatoryFilled; CM_PAINT fills its view rectangle, 2 pixels in, with
// paintColour; CM_SETDATA keeps p2's text in data, CM_GETDATA answers it
// in a new global text handle; CM_ZOOM, CM_GETPOS,
// CM_SETPOS, CM_GETKIND and CM_GETFLAGS behave as every kind's do.
// onReceive, when set, sees every command first.
class ProbeObject : public TableObjectC<ProbeObject> {
 public:
  Word Receive(Word selfId, Word cmd, Word p1, Word p2, Word p3) override;
  // Reads the record when there is one (else keeps its fields); zooms.
  void Init(Word id, const InputRecord& record) override;
  // The five common properties.
  static std::span<const PropertyDesc<ProbeObject>> PropertyTable();

  Word canFocus = 1;
  Word mandatoryFilled = 1;
  ColorRef paintColour = Rgb(0, 0, 255);
  std::string data;
  // Called with every command before it is answered (may be empty).
  std::function<void(Word cmd, Word p1, Word p2, Word p3)> onReceive;
};

// A handler slot that journals every command and hands it on to inner (or,
// without one, answers RC_DONE).
class JournalHandler : public SystemHandler {
 public:
  JournalHandler(std::string name, std::unique_ptr<SystemHandler> inner)
      : name_(std::move(name)), inner_(std::move(inner)) {}
  Word Receive(Word target, Word cmd, Word p1, Word p2, Word p3) override;

 private:
  std::string name_;
  std::unique_ptr<SystemHandler> inner_;
};

// The journal's name of a sender.
std::string SenderName(Word sender);

class HandlerFixture : public KernelFixture {
 protected:
  HandlerFixture();
  ~HandlerFixture() override;

  // InstallKernelHandlers, then what the view does when its window exists.
  void Start();
  // Puts journaling handlers into H_HMO, H_KMO, H_TMO and H_EMO, and wraps
  // the command and graphics handlers so that what they are sent is journaled.
  void JournalHandlers();

  // A probe object made by the factory on page, with its page rectangle and
  // flags; its view rectangle follows the zoom.
  ProbeObject* AddProbe(int kind, int page, Rect32 pageRect, std::uint32_t flags = OBJF_ENABLED,
                        const char* name = "");
  ProbeObject* Probe(Word id);

  // Writes a form file under name (relative to the program folder) holding
  // the objects now in the kernel, through CM_SETLPAGE and CM_SAVEPAGE.
  void SaveFormAs(const std::string& name);

  // The agent libraries of the slots, as the shell sets them from AGENT1..3.
  void SetAgentLibraries(const std::string& a1, const std::string& a2 = "",
                         const std::string& a3 = "");
  // The text agent, loaded by the test as well (the same library instance
  // the kernel loads): its log, cleared with ClearTextLog.
  std::string TextLog();
  void ClearTextLog();
  void SetTextAgentName(const char* name);
  // The text agent answers CM_GETNAME with this word instead of a name.
  void TextAgentAnswersNameWith(Word answer);
  // The command numbers the text agent received for target, in order.
  std::vector<Word> TextAgentCommands(Word target);

  std::string FormName() const;

 private:
  Library textAgent_;
};

// Runs f as the script engine for the length of the scope.
class ScopedScriptRunner {
 public:
  explicit ScopedScriptRunner(std::function<Word(Word p1, Word p2)> f);
  ~ScopedScriptRunner();
};
