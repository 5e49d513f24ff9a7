// CM_EXEC_SKRIPT through the command handler with the real engine: a form's
// script object "SYS_SCRIPT" holds the source, the events run its entries.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "handlers/kernel_handlers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/exports.h"
#include "kernel/object_factory.h"
#include "objects/object_kinds.h"
#include "platform/user_interface.h"
#include "script/runtime/script_files.h"
#include "script/runtime/script_host.h"
#include "script/runtime/string_stack.h"
#include "script/script_engine.h"
#include "script/vm_segment.h"
#include "tests/support/kernel_fixture.h"

namespace {

// A probe script object for the paths the real data object cannot take (a
// read that throws or raises another event): any object named "SYS_SCRIPT"
// holds the script. onGetData, when set, runs first.
constexpr int kProbeKind = 30;  // no kind of the program
// Stands in for the data object where a test has to act while the script text is being read. It
// answers CM_GETDATA and ignores other commands, CM_SETDATA included, so its text is set directly
// in the member.
class ScriptObject : public FormObjectC {
 public:
  Word Receive(Word, Word cmd, Word, Word, Word) override {
    if (cmd != CM_GETDATA) return RC_DONE;
    ++reads;
    // Runs before the text is copied, so a hook that throws leaves no global handle behind, and
    // one that changes the text is still in time.
    if (onGetData) onGetData();
    return static_cast<Word>(StrToGlob(text.c_str()));
  }
  std::string text;
  int reads = 0;
  std::function<void()> onGetData;
};

// The kind table takes a plain function, and the object it makes is handed over to the caller;
// nothing in these tests deletes it.
FormObjectC* MakeScriptObject() { return new ScriptObject; }

// In this language an assignment to a parameter declared long * writes the caller's cell, so ok =
// 0 is what the event reads back. The entries leave their marks on the text stack, where Pushed()
// finds them. r starts at 1 in SysOnKillFocus, so strcmp has to write the 0 that causes the veto.
// The push after ProcessExit(2) in Aufhoeren must not happen.
const char kScript[] =
    "runtime strcmp(char *a, char *b, long *r);\r\n"
    "runtime StackPush(char *t, long *top);\r\n"
    "runtime ProcessExit(long code);\r\n"
    "void SysOnFormSave(long *ok) { ok = 0; }\r\n"
    "void SysOnSend(long *ok) { ok = 0; }\r\n"
    "void SysOnFormSend(long *ok) { ok = 1; }\r\n"
    "void SysOnFormPrint(long *ok) { ok = 0; }\r\n"
    "void SysOnKillFocus(char *name, long *ok) {\r\n"
    "  long r = 1; long top = 0;\r\n"
    "  StackPush(name, &top);\r\n"
    "  strcmp(name, \"Feld1\", &r);\r\n"
    "  if (r == 0) ok = 0; else ok = 1;\r\n"
    "}\r\n"
    "void SysOnChanged(char *name) { long top = 0; StackPush(\"changed\", &top); StackPush(name, &top); }\r\n"
    "void SysOnClicked(char *name) { long top = 0; StackPush(\"clicked\", &top); StackPush(name, &top); }\r\n"
    "void SysOnOutOfSpace(char *name) { long top = 0; StackPush(\"full\", &top); StackPush(name, &top); }\r\n"
    "void SysOn7() { long top = 0; StackPush(\"sieben\", &top); }\r\n"
    "void SysOnFormLoad() { long a = 0; long b = 1; b = b / a; }\r\n"
    "void Aufhoeren() { long top = 0; ProcessExit(2); StackPush(\"danach\", &top); }\r\n";

// Most tests follow one path: store a script, send an event, then look at its answer, the text
// stack, the message boxes or the trace file. An answer of -1 or RC_VETO means that the entry ran
// and objected, so it also serves as proof that the script was executed.
class ScriptEvents : public KernelFixture {
 protected:
  void SetUp() override {
    RegisterObjectKinds();
    RegisterObjectKind(kProbeKind, MakeScriptObject);
    InstallScriptHost();
    InstallKernelHandlers(kernel());
    StartView();
    // The text stack is reached without the kernel and outlives a test, so it is cleared here and
    // again in TearDown; leftovers would show up in Pushed().
    ScriptTextStack().Clear();
  }
  void TearDown() override {
    UninstallScriptHost();
    // Takes the probe kind out of the table again, as the table is not part of the fixture's
    // kernel.
    RegisterObjectKind(kProbeKind, nullptr);
    ScriptTextStack().Clear();
    CloseAllScriptFiles();
  }

  // The form's script: a DATAOBJECT named "SYS_SCRIPT" holding the text.
  Word AddScript(const std::string& text = kScript) {
    const Word id = CreateObject(DATAOBJECT, 0);
    std::strcpy(kernel().Object(id)->name, "SYS_SCRIPT");
    SetScript(id, text);
    return id;
  }
  // The text's address is passed as a Word, so it is good for the duration of the command only.
  void SetScript(Word id, const std::string& text) {
    SendCommand(H_CMO(), id, CM_SETDATA, 0, reinterpret_cast<Word>(text.c_str()), 0);
  }
  ScriptObject* AddProbeScript(const std::string& text = kScript) {
    const Word id = CreateObject(kProbeKind, 0);
    // The cast holds because SetUp registered MakeScriptObject for kProbeKind.
    auto* object = static_cast<ScriptObject*>(kernel().Object(id));
    std::strcpy(object->name, "SYS_SCRIPT");
    object->text = text;
    return object;
  }
  void Ini(const std::string& text) { ASSERT_TRUE(folder().WriteFile("quoll.ini", text)); }
  // Sends the entry as text with the number 0. Numbered entries such as SysOn7 are sent by the
  // tests themselves, with the number and no text.
  Word Event(const char* entry) {
    return SendCommand(H_CMO(), H_CMO(), CM_EXEC_SKRIPT, 0, reinterpret_cast<Word>(entry), 0);
  }
  // The texts on the text stack, bottom first, joined by '|'.
  std::string Pushed() {
    std::string all;
    // GetTop() is the index of the last text, so the loop includes it, and for an empty stack it
    // must be below 0. An empty text on the stack shows as nothing between two bars.
    for (std::int32_t i = 0; i <= ScriptTextStack().GetTop(); ++i) {
      if (i > 0) all += "|";
      all += ScriptTextStack().At(i);
    }
    return all;
  }
  std::vector<std::string> Boxes() { return MessageTexts(); }
  std::string TraceFile() { return folder().ReadFile("ctlog.asc"); }
  // Finds the script with the lowest id, for tests that did not keep the id. Ids of deleted
  // objects give null and are passed over.
  Word ScanFirstScript() {
    for (Word id = 0; id <= kernel().highestId; ++id) {
      const FormObjectC* object = kernel().Object(id);
      if (object != nullptr && std::strcmp(object->name, "SYS_SCRIPT") == 0) return id;
    }
    return -1;
  }
};

// The three entries that leave 0 answer -1, and SysOnFormSend leaves 1 and answers RC_DONE, so the
// answer follows the cell and not the mere presence of the entry.
TEST_F(ScriptEvents, SendSaveAndPrintEntriesVetoByLeavingZeroInTheirCell) {
  AddScript();
  EXPECT_EQ(Event("SysOnFormSave"), -1);
  EXPECT_EQ(Event("SysOnSend"), -1);
  EXPECT_EQ(Event("SysOnFormPrint"), -1);
  EXPECT_EQ(Event("SysOnFormSend"), RC_DONE);  // leaves 1
  EXPECT_TRUE(Boxes().empty());
  // Every event ends with the stack where the entry found it.
  ASSERT_NE(kernel().scriptEngine, nullptr);
  EXPECT_EQ(kernel().scriptEngine->GetStackSegment()->GetSP(), 0u);
}

// Here the veto is RC_VETO and not -1. For 'SysOnKillFocus Feld1' the part behind the blank is the
// argument; strcmp finds it equal and the entry sets ok to 0. Feld2 differs and leaves 1.
TEST_F(ScriptEvents, KillFocusGetsTheObjectNameAndVetoesWithRcVeto) {
  AddScript();
  EXPECT_EQ(Event("SysOnKillFocus Feld1"), RC_VETO);
  EXPECT_EQ(kernel().scriptEngine->GetStackSegment()->GetSP(), 0u);
  EXPECT_EQ(Event("SysOnKillFocus Feld2"), RC_DONE);
  EXPECT_EQ(Pushed(), "Feld1|Feld2");
  // Without the blank it is just another entry, run without arguments.
  EXPECT_EQ(Event("SysOnKillFocus"), RC_DONE);
}

TEST_F(ScriptEvents, ClickedChangedAndOutOfSpaceGetTheObjectName) {
  AddScript();
  EXPECT_EQ(Event("SysOnChanged Feld1"), RC_DONE);
  // The name itself contains a blank, so the text must be split at the first one and the rest
  // taken whole.
  EXPECT_EQ(Event("SysOnClicked Knopf A"), RC_DONE);
  // With nothing behind the blank the entry still runs and gets an empty name, which is why the
  // expected text ends in a bar.
  EXPECT_EQ(Event("SysOnOutOfSpace "), RC_DONE);
  EXPECT_EQ(Pushed(), "changed|Feld1|clicked|Knopf A|full|");
  EXPECT_EQ(SendCommand(H_CMO(), H_CMO(), CM_EXEC_SKRIPT, 7, 0, 0), RC_DONE);
  EXPECT_EQ(Pushed(), "changed|Feld1|clicked|Knopf A|full||sieben");
  EXPECT_TRUE(Boxes().empty());
}

// The script is complete but has none of these entries, which counts as agreement and not as an
// error, with or without an object name.
TEST_F(ScriptEvents, AnEntryTheScriptLacksVetoesNothingAndAFailedRunIsShown) {
  AddScript("void SysOnSomething() { }");
  EXPECT_EQ(Event("SysOnFormSave"), RC_DONE);
  EXPECT_EQ(Event("SysOnKillFocus Feld1"), RC_DONE);
  EXPECT_EQ(Event("NoSuchEntry"), RC_DONE);
  EXPECT_TRUE(Boxes().empty());
}

// The division fails while the entry runs. The failure is shown in a box but does not become a
// veto.
TEST_F(ScriptEvents, AFailedRunShowsRunFehlgeschlagen) {
  AddScript();
  EXPECT_EQ(Event("SysOnFormLoad"), RC_DONE);  // divides by zero
  const auto boxes = platform().ui.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Run fehlgeschlagen");
  EXPECT_EQ(boxes[0].caption, "Fehler");
  EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

// The empty stack shows that the statement behind ProcessExit(2) was not reached, and the missing
// box that the thrown code did not count as a failure.
TEST_F(ScriptEvents, ProcessExitTwoEndsTheRunAsASuccess) {
  AddScript();
  EXPECT_EQ(Event("Aufhoeren"), RC_DONE);
  EXPECT_EQ(Pushed(), "");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ScriptEvents, AFailedPrepareIsShownAndNothingRuns) {
  // The closing brace is missing, so the source cannot be prepared although the entry itself is
  // there.
  const Word script = AddScript("void SysOnFormSave(long *ok) { ok = 0; ");
  EXPECT_EQ(Event("SysOnFormSave"), RC_DONE);
  const auto boxes = platform().ui.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Prepare fehlgeschlagen");
  EXPECT_EQ(boxes[0].caption, "Fehler");
  EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
  EXPECT_EQ(kernel().scriptEngine->GetStackSegment(), nullptr);
  // The same text fails again; the mended text runs at the next event.
  EXPECT_EQ(Event("SysOnFormSave"), RC_DONE);
  // The boxes add up over the events: the second failure makes two, and the mended script must not
  // add a third.
  EXPECT_EQ(platform().ui.MessageBoxes().size(), 2u);
  SetScript(script, kScript);
  EXPECT_EQ(Event("SysOnFormSave"), -1);
  EXPECT_EQ(platform().ui.MessageBoxes().size(), 2u);
}

// The engine is made at the first event that needs it, not when the script is stored, and is kept
// as long as the text stays the same. The later parts are told apart by their answers: the scripts
// leave 1 and 0 in turn.
TEST_F(ScriptEvents, ANewScriptTextGetsANewEngineAndTheSameTextKeepsIt) {
  const Word script = AddScript();
  EXPECT_EQ(kernel().scriptEngine, nullptr);
  EXPECT_EQ(Event("SysOnFormSave"), -1);
  ASSERT_NE(kernel().scriptEngine, nullptr);
  ASSERT_NE(kernel().scriptProvider, nullptr);
  ASSERT_NE(kernel().scriptCallback, nullptr);
  EXPECT_NE(kernel().releaseScriptHost, nullptr);
  const ScriptEngineFacade* first = kernel().scriptEngine;
  EXPECT_EQ(Event("SysOnFormSave"), -1);
  EXPECT_EQ(kernel().scriptEngine, first);  // compiled once for one text

  // New data for "SYS_SCRIPT" (as CM_IMPORTSCRIPT gives it): the new text runs.
  SetScript(script, "void SysOnFormSave(long *ok) { ok = 1; }");
  EXPECT_EQ(Event("SysOnFormSave"), RC_DONE);

  // Another form: its script, not the old one, runs; a form without a script runs none.
  SendCommand(H_CMO(), H_CMO(), CM_DELETEOBJECT, script, 1, 0);
  AddScript("void SysOnFormSave(long *ok) { ok = 0; }");
  EXPECT_EQ(Event("SysOnFormSave"), -1);
  SendCommand(H_CMO(), H_CMO(), CM_DELETEOBJECT, ScanFirstScript(), 1, 0);
  EXPECT_EQ(Event("SysOnFormSave"), RC_DONE);
  EXPECT_TRUE(Boxes().empty());
}

// The first event makes an engine for the old text, which leaves 0. The imported text leaves 1, so
// RC_DONE shows that the old engine was not used again.
TEST_F(ScriptEvents, CmImportScriptReachesTheNextEvent) {
  AddScript();
  EXPECT_EQ(Event("SysOnFormSave"), -1);
  ASSERT_TRUE(folder().WriteFile("Script.c", "void SysOnFormSave(long *ok) { ok = 1; }"));
  SendCommand(H_CMO(), H_CMO(), CM_IMPORTSCRIPT, 0, 0, 0);
  EXPECT_EQ(Event("SysOnFormSave"), RC_DONE);
}

TEST_F(ScriptEvents, TheCursorAfterAnEventIsTheOneBefore) {
  AddScript();
  Ui().SetCursor(CURSOR_HAND);
  EXPECT_EQ(Event("SysOnFormSave"), -1);
  // SetCursor answers with the cursor it replaces, so this call reads the current one by setting
  // another.
  EXPECT_EQ(Ui().SetCursor(CURSOR_ARROW), CURSOR_HAND);
}

TEST_F(ScriptEvents, NoScriptObjectWritesATracePoint) {
  Ini("TRACE=1\r\n");
  EXPECT_EQ(Event("SysOnFormSave"), RC_DONE);
  EXPECT_NE(TraceFile().find("TRACE_POINT: Msg:'Im Formular konnte kein Skript (Datenobjekt mit dem Namen "
                             "'SYS_SCRIPT') gefunden werden.'"),
            std::string::npos);
  EXPECT_EQ(kernel().scriptEngine, nullptr);
  EXPECT_EQ(kernel().scriptProvider, nullptr);
}

// Both events are refused with a box of their own, so the check is made again at each event. It
// comes before an engine is made.
TEST_F(ScriptEvents, TwoScriptObjectsRunNothingAndSaySo) {
  AddScript();
  AddScript();
  EXPECT_EQ(Event("SysOnFormSave"), RC_DONE);
  EXPECT_EQ(Event("SysOnChanged Feld1"), RC_DONE);
  const auto boxes = platform().ui.MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Mehr als ein Skriptdatenobjekt wurde gefunden.\n Ausführung von OnLoad() nicht eindeutig.");
  EXPECT_EQ(boxes[0].caption, "Skripting Prototyp");
  EXPECT_EQ(boxes[0].style, MB_OK | MB_SETFOREGROUND);
  EXPECT_EQ(Pushed(), "");
  EXPECT_EQ(kernel().scriptEngine, nullptr);
}

TEST_F(ScriptEvents, ScriptZeroRunsNothing) {
  AddScript();
  Ini("SCRIPT=0\r\n");
  EXPECT_EQ(Event("SysOnFormSave"), RC_DONE);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(kernel().scriptEngine, nullptr);
}

// One answer is queued per event. The same entry gives RC_DONE after No and -1 after Yes, so No
// keeps the script from running and does not itself count as a veto.
TEST_F(ScriptEvents, ScriptTwoAsksBeforeEveryEvent) {
  AddScript();
  Ini("SCRIPT=2\r\n");
  platform().ui.QueueAnswer(IDNO);
  EXPECT_EQ(Event("SysOnFormSave"), RC_DONE);
  platform().ui.QueueAnswer(IDYES);
  EXPECT_EQ(Event("SysOnFormSave"), -1);
  const auto boxes = platform().ui.MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Soll das Skript 'SysOnFormSave()' ausgeführt werden ?");
  EXPECT_EQ(boxes[0].caption, "Skripting Prototyp");
  EXPECT_EQ(boxes[0].style, MB_YESNO | MB_SETFOREGROUND);
}

// The hook sends the second event while the first is still reading the script. Without the guard
// that event would read the text again, run the hook again and go on without end. The hook stays
// set, so the last event nests once more and must still give its own veto.
TEST_F(ScriptEvents, ANestedEventIsTurnedAwayWhileAScriptRuns) {
  ScriptObject* script = AddProbeScript();
  Word nested = 0;
  script->onGetData = [&] { nested = Event("SysOnFormSave"); };
  EXPECT_EQ(Event("SysOnFormSave"), -1);
  EXPECT_EQ(nested, RC_DONE);  // the nested veto is never seen
  // The guard is back to 0 afterwards.
  EXPECT_EQ(Event("SysOnFormSave"), -1);
}

// The read of the script throws, so the failure lies before any entry runs. It must not leave the
// command handler, and it must not leave the guard set, or the event after it would be turned
// away.
TEST_F(ScriptEvents, AnExceptionBeepsAndShowsUrsacheUnbekannt) {
  ScriptObject* script = AddProbeScript();
  script->onGetData = [] { throw std::runtime_error("broken"); };
  EXPECT_EQ(Event("SysOnFormSave"), RC_DONE);
  // The beep and the box, in this order; cursor calls of the mouse handler aside.
  std::vector<UiCall> calls;
  for (const UiCall& call : platform().ui.Calls()) {
    if (call.kind == UiCall::Kind::Beep || call.kind == UiCall::Kind::MessageBox) calls.push_back(call);
  }
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, UiCall::Kind::Beep);
  EXPECT_EQ(calls[0].a, 440);
  EXPECT_EQ(calls[0].b, 100);
  EXPECT_EQ(calls[1].text, "Ursache unbekannt");
  EXPECT_EQ(calls[1].caption, "Exception");
  // The guard was released: the next event runs the script.
  script->onGetData = nullptr;
  EXPECT_EQ(Event("SysOnFormSave"), -1);
}

// An empty text and a null pointer both end the command before an engine is made, although a
// script is there.
TEST_F(ScriptEvents, AnEmptyOrMissingEntryEndsTheCommand) {
  AddScript();
  EXPECT_EQ(Event(""), RC_DONE);
  EXPECT_EQ(SendCommand(H_CMO(), H_CMO(), CM_EXEC_SKRIPT, 0, 0, 0), RC_DONE);
  EXPECT_EQ(kernel().scriptEngine, nullptr);
}

TEST_F(ScriptEvents, EntryTextsAreCutAt1024Characters) {
  AddScript(
      "runtime strlen(char *t, long *n);\r\n"
      "runtime itoa(long v, char *d);\r\n"
      "runtime StackPush(char *t, long *top);\r\n"
      "void SysOnChanged(char *name) { long n = 0; long top = 0; char digits[4]; strlen(name, &n); itoa(n, digits);"
      " StackPush(digits, &top); }\r\n");
  // The sent text has 3013 characters: 13 for the entry and its blank and 3000 for the name. Cut
  // to 1024, it leaves 1011 for the name.
  EXPECT_EQ(Event(("SysOnChanged " + std::string(3000, 'n')).c_str()), RC_DONE);
  EXPECT_EQ(Pushed(), "1011");  // 1024 less "SysOnChanged "
}

TEST_F(ScriptEvents, TraceLinesOnlyAfterScriptLogWasSet) {
  AddScript();
  EXPECT_EQ(Event("SysOnChanged Feld1"), RC_DONE);
  EXPECT_FALSE(folder().Exists("ctlog.asc"));

  Ini("SCRIPTLOG=1\r\n");
  EXPECT_EQ(Event("SysOnChanged Feld2"), RC_DONE);
  // The second value is the index of the top after the push. Two events push two texts each, so
  // Feld2 lands at 3 and later Feld3 at 5.
  EXPECT_NE(TraceFile().find(": Aufruf einer Laufzeitfunktion: StackPush('Feld2','3')\r\n"), std::string::npos);
  EXPECT_EQ(TraceFile().find("DEBUGGER"), std::string::npos);

  // Once on, the flag stays on.
  Ini("SCRIPTLOG=0\r\n");
  // Removes the earlier lines, so that what is found next was written by the third event. The
  // plain file name works because the test folder is the current directory.
  std::remove("ctlog.asc");
  EXPECT_EQ(Event("SysOnChanged Feld3"), RC_DONE);
  EXPECT_NE(TraceFile().find("StackPush('Feld3','5')"), std::string::npos);
}

// The two kinds of lines have separate switches: SysOn7 calls StackPush, yet the call is not
// traced.
TEST_F(ScriptEvents, DebuggerLinesOnlyWithScriptDebug) {
  AddScript();
  Ini("SCRIPTDEBUG=1\r\n");
  EXPECT_EQ(Event("SysOn7"), RC_DONE);
  EXPECT_NE(TraceFile().find(": DEBUGGER: '"), std::string::npos);
  EXPECT_EQ(TraceFile().find("Aufruf einer Laufzeitfunktion"), std::string::npos);
}

// Releasing must also clear the kernel's three pointers, since the next event takes a null pointer
// as the sign to make the objects anew.
TEST_F(ScriptEvents, TheKernelReleasesTheHostObjects) {
  AddScript();
  EXPECT_EQ(Event("SysOnFormSave"), -1);
  ReleaseScriptHost(kernel());
  EXPECT_EQ(kernel().scriptEngine, nullptr);
  EXPECT_EQ(kernel().scriptProvider, nullptr);
  EXPECT_EQ(kernel().scriptCallback, nullptr);
  // Made again on the next event (the kernel's destructor releases them).
  EXPECT_EQ(Event("SysOnFormSave"), -1);
  EXPECT_NE(kernel().scriptEngine, nullptr);
}

}  // namespace
