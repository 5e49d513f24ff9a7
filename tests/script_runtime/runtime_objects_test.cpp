// The runtime functions over objects, attributes, pages, commands, geometry
// and extensions, each called as compiled code calls it (StackCall) on a
// kernel with the real command and graphics handlers and the real FIELD,
// DATAOBJECT and HIDDENDATA kinds.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "files/workpage.h"
#include "handlers/kernel_handlers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/exports.h"
#include "kernel/object_factory.h"
#include "objects/field.h"
#include "objects/object_kinds.h"
#include "platform/global_memory.h"
#include "platform/user_interface.h"
#include "platform/view_window.h"
#include "script/runtime/runtime_provider.h"
#include "script/runtime/runtime_support.h"
#include "script/runtime/script_host.h"
#include "platform/view_window.h"
#include "tests/script_runtime/runtime_harness.h"

namespace {

// Records the commands it receives; stands for kinds the tests do not need in full.
constexpr int kProbeKind = 31;
// The log, the last text and the prepared answer are static: they are shared by all probes and can
// still be read after a probe has been deleted.
struct Probe : FormObjectC {
  Word Receive(Word, Word cmd, Word p1, Word p2, Word) override {
    log += std::to_string(cmd) + ";";
    // Copies the text on receipt, because the sender may free its buffer once the command is
    // delivered.
    if (cmd == CM_ACTION && p2 != 0) received = reinterpret_cast<const char*>(p2);
    if (cmd == CM_GETDATA) return answer;
    return RC_DONE;
  }
  static inline std::string log;
  static inline std::string received;
  static inline Word answer = 0;
};
FormObjectC* MakeProbe() { return new Probe; }

class RuntimeObjects : public RuntimeTest {
 protected:
  RuntimeObjects() {
    RegisterObjectKinds();
    RegisterObjectKind(kProbeKind, MakeProbe);
    InstallKernelHandlers(kernel());
    StartView();
    // The static members outlive each fixture, so a test must not start with the previous one's
    // log or answer.
    Probe::log.clear();
    Probe::received.clear();
    Probe::answer = 0;
  }
  // The kind's registration does not end with the fixture's kernel, so the probe is taken out
  // again.
  ~RuntimeObjects() override { RegisterObjectKind(kProbeKind, nullptr); }

  // Creates an object, names it and places it. The name is copied without a length check, so it
  // must fit the object's field.
  Word Make(int kind, const char* name, int page = 0, Rect32 rect = {100, 200, 300, 260}) {
    const Word id = CreateObject(kind, page);
    FormObjectC* object = kernel().Object(id);
    std::strcpy(object->name, name);
    SendCommand(H_CMO(), id, CM_SETPOS, 0, reinterpret_cast<Word>(&rect), 0);
    // Set directly as well, so the rectangle is exact even for a kind that does nothing with
    // CM_SETPOS, such as the probe.
    object->pageRect = rect;
    return id;
  }
  std::string DataOf(Word id) {
    char text[256] = {};
    GlobToStr(text, static_cast<GlobalHandle>(SendCommand(H_CMO(), id, CM_GETDATA, 0, 0, 0)), 1, sizeof text);
    return text;
  }
  // One call: texts as T, numbers as N, doubles as D, variables as n and d.
  std::unique_ptr<StackCall> Run(const char* name, const std::vector<Arg>& args) {
    // Handed back to the caller because the call owns the segment in which the texts and variables
    // are read afterwards.
    auto owned = std::make_unique<StackCall>(&reporter);
    StackCall& call = *owned;
    for (const Arg& a : args) {
      if (a.kind == 'T') call.Text(a.text, a.room);
      else if (a.kind == 'N') call.Num(static_cast<std::int32_t>(a.value));
      else if (a.kind == 'D') call.Dbl(a.value);
      else if (a.kind == 'n') call.OutNum(static_cast<std::int32_t>(a.value));
      else if (a.kind == 'd') call.OutDbl(a.value);
      else call.BadWord();
    }
    // Expectations rather than assertions, since a googletest ASSERT cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(call.Run(provider, name)) << name;
    EXPECT_TRUE(call.balanced) << name;
    EXPECT_TRUE(call.wordsKept) << name;
    return owned;
  }
  // Compares the whole line, so a test using it fixes the exact wording, including the arguments
  // as they were traced.
  bool Traced(const std::string& line, std::uint32_t level) {
    for (const std::string& l : reporter.Lines(level)) {
      if (l == line) return true;
    }
    return false;
  }
  void Tick() { kernel().Tick(); }
  // A negative answer means that no object has this name, which is why tests check for at least 0
  // before using it.
  Word ScanObjectByNameForTest(const char* name) { return ScanObjectByName(kernel(), name); }
};

TEST_F(RuntimeObjects, DataGoesInAndComesBackOnlyFromFormObjects) {
  const Word field = Make(FIELD, "Feld1");
  Run("ObjectSetData", {T("Hallo Welt"), T("")});  // an unknown name: nothing
  Run("ObjectSetData", {T("Feld1"), T("Hallo Welt")});
  EXPECT_EQ(DataOf(field), "Hallo Welt");
  EXPECT_TRUE(Traced("Aufruf einer Laufzeitfunktion: ObjectSetData('Feld1','Hallo Welt')", 1));

  // The slot starts full of x, so the expected "Hallo" also proves that the function wrote a
  // terminator: five characters and a zero make up the size of 6.
  auto call = Run("ObjectGetData", {T("Feld1"), T("xxxxxxxxxxxx", 16), N(6)});
  EXPECT_EQ(call->TextOf(1), "Hallo");  // size 6: five characters
  EXPECT_TRUE(Traced("Aufruf einer Laufzeitfunktion: ObjectGetData('Feld1','Hallo',6)", 1));

  // A receiver whose answer is no live text handle gives no data.
  const Word probe = Make(kProbeKind, "Sonde");
  // RC_DONE belongs in the list because it is what the probe answers to commands it merely
  // acknowledges. In each case the old text "vorher" must be replaced by an empty one.
  for (const Word answer : {Word{12345}, Word{-1}, RC_DONE}) {
    Probe::answer = answer;
    call = Run("ObjectGetData", {T("Sonde"), T("vorher", 16), N(16)});
    EXPECT_EQ(call->TextOf(1), "") << answer;
  }
  (void)probe;
  call = Run("ObjectGetData", {T("NiemandDa"), T("vorher", 16), N(16)});
  EXPECT_EQ(call->TextOf(1), "");
}

TEST_F(RuntimeObjects, AttributesOfObjects) {
  const Word field = Make(FIELD, "Feld1");
  // Stays valid through the renaming below, which changes the object's name but not the object.
  auto* f = static_cast<FieldObjectC*>(kernel().Object(field));
  // The last two cases differ only in the object. With both attribute and object unknown, the
  // missing object is what gets reported.
  struct Case {
    const char* attribute;
    const char* object;
    const char* value;
    std::string line;
    std::uint32_t level;
  } cases[] = {
      {"MUSTFILL", "Feld1", "no", "Aufruf einer Laufzeitfunktion: ObjectSetAttributname('MUSTFILL','Feld1','no')", 1},
      {"COLOR", "Feld1", "1",
       "Attribut 'COLOR' ist unbekannt, oder falsch geschrieben-.  Aufruf einer Laufzeitfunktion: "
       "ObjectSetAttributname('COLOR','Feld1','1')",
       3},
      {"COLOR", "Keiner", "1",
       "Fehler: Das Objekt konnte nicht gefunden werden. Aufruf einer Laufzeitfunktion: "
       "ObjectSetAttributname('COLOR','Keiner','1')",
       3},
  };
  for (const Case& c : cases) {
    // Drops earlier lines, so a match must come from this call.
    reporter.Clear();
    Run("ObjectSetAttribute", {T(c.attribute), T(c.object), T(c.value)});
    EXPECT_TRUE(Traced(c.line, c.level)) << c.line;
  }
  // The text "no" switched the attribute on, and "0" below switches it off: the word is not read
  // for its meaning. The lower-case attribute name below is accepted too.
  EXPECT_EQ(f->mustfill, 1);
  Run("ObjectSetAttribute", {T("mustfill"), T("Feld1"), T("0")});
  EXPECT_EQ(f->mustfill, 0);
  auto call = Run("ObjectGetAttribute", {T("MUSTFILL"), T("Feld1"), T("", 8), N(8)});
  EXPECT_EQ(call->TextOf(2), "0");
  EXPECT_TRUE(Traced("Aufruf einer Laufzeitfunktion: ObjectGetAttributname('MUSTFILL','Feld1','0','8')", 1));
  // Setting the name renames the object at once, so the next lookup of "Feld1" has to fail.
  Run("ObjectSetAttribute", {T("Name"), T("Feld1"), T("Feld9")});
  EXPECT_STREQ(f->name, "Feld9");
  reporter.Clear();
  call = Run("ObjectGetAttribute", {T("MUSTFILL"), T("Feld1"), T("alt", 8), N(8)});
  // The empty third argument shows that the buffer, "alt" before the call, is emptied even when
  // the object is missing.
  EXPECT_TRUE(Traced("Fehler: Das Objekt konnte nicht gefunden werden. Aufruf einer Laufzeitfunktion: "
                     "ObjectGetAttributname('MUSTFILL','Feld1','','8')",
                     3));
}

TEST_F(RuntimeObjects, DropdownOptionsTravelAsACopyFreedOnDelivery) {
  const Word combo = Make(kProbeKind, "Auswahl");
  auto call = Run("ObjectSetAttribute", {T("DROPDOWN_OPTIONS"), T("Auswahl"), T("rot|grün|blau")});
  EXPECT_EQ(Probe::received, "");  // posted, not sent
  // The provider counts the copies still under way: one from the post until the delivery, none
  // afterwards.
  EXPECT_EQ(provider.PostedTextCount(), 1u);
  // The script's text changes before the delivery: the combo gets what was passed.
  call->image.StackSegment()->SetSP(0);
  kernel().scriptProvider = &provider;  // the runner finds the release mark through the kernel
  // Needed before the tick, since the delivery runs through the script host, which reaches this
  // provider through the kernel pointer set above.
  InstallScriptHost();
  Tick();
  EXPECT_EQ(Probe::received, "rot|grün|blau");
  EXPECT_EQ(provider.PostedTextCount(), 0u);

  // A target gone before the delivery: the copy is freed all the same.
  Run("ObjectSetAttribute", {T("DROPDOWN_OPTIONS"), T("Auswahl"), T("a|b")});
  // The delete is sent and takes effect at once, while the options are still queued for this
  // object.
  SendCommand(H_CMO(), H_CMO(), CM_DELETEOBJECT, combo, 1, 0);
  Tick();
  EXPECT_EQ(provider.PostedTextCount(), 0u);
  // The kernel holds a plain pointer to the fixture's provider, so it is taken back before the
  // test ends.
  kernel().scriptProvider = nullptr;
  UninstallScriptHost();
}

// ObjectEvaluate runs the field's own check on leaving: the format's
// verdict comes back, and a text the check rewrote is cut to the field's
// width as when the user leaves the field.
TEST_F(RuntimeObjects, EvaluateRunsTheFieldsOwnCheckOnLeaving) {
  // The first two cases share format and text and differ only in width, 300 against 30, which
  // separates the rewriting from the cutting.
  const struct {
    const char* format;
    const char* typed;
    Rect32 rect;
    std::int32_t result;
  } cases[] = {
      {"#FPRD%.2f", "1.234,5", {100, 200, 400, 230}, 1},  // rewritten to "1234,50", fits
      {"#FPRD%.2f", "1.234,5", {100, 200, 130, 230}, 1},  // rewritten, then cut to the width
      {"[0-9][0-9][0-9][0-9][0-9]", "1234", {100, 200, 400, 230}, 0},  // refused, kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in " + std::to_string(c.rect.right - c.rect.left));
    const Word id = Make(FIELD, "BETRAG", 0, c.rect);
    auto* field = dynamic_cast<FieldObjectC*>(kernel().Object(id));
    ASSERT_NE(field, nullptr);
    std::strcpy(field->format, c.format);
    std::strcpy(field->text, c.typed);
    platform().ui.Clear();
    // 77 is neither verdict, so a 0 or 1 afterwards was written by the call.
    auto call = Run("ObjectEvaluate", {T("BETRAG"), N(0), Out(77)});
    EXPECT_EQ(call->NumOf(2), c.result);
    const std::string text = field->text;
    if (c.result == 1) {
      // rfind with start 0 matches only at the beginning: the text left must be a leading part of
      // "1234,50", without fixing how many characters fit.
      EXPECT_EQ(std::string("1234,50").rfind(text, 0), 0u) << text;  // a start of the rewritten text
      EXPECT_LT(TextWidth(field->font, field->text), field->visibleWidth) << text;
      // Ties both widths into one check: at 300 the full text must remain, at 30 it must have been
      // shortened.
      EXPECT_EQ(text == "1234,50", c.rect.right - c.rect.left > 100) << text;
    } else {
      EXPECT_EQ(text, c.typed);
    }
    // The object is looked up by name, so it must be gone before the next case creates another
    // "BETRAG".
    SendCommand(H_CMO(), H_CMO(), CM_DELETEOBJECT, id, 1, 0);
  }
  // Another mode, another kind or no such object: the out argument stays.
  Make(HIDDENDATA, "VERSTECKT");
  Make(FIELD, "FELD");
  // Mode 1 on a field, a kind without this check and an unknown name each leave 77 in place. The
  // call is still traced at level 1, with the untouched value.
  EXPECT_EQ(Run("ObjectEvaluate", {T("FELD"), N(1), Out(77)})->NumOf(2), 77);
  EXPECT_EQ(Run("ObjectEvaluate", {T("VERSTECKT"), N(0), Out(77)})->NumOf(2), 77);
  EXPECT_EQ(Run("ObjectEvaluate", {T("NIEMAND"), N(0), Out(77)})->NumOf(2), 77);
  EXPECT_TRUE(Traced("Aufruf einer Laufzeitfunktion: ObjectEvaluate('NIEMAND','0','77')", 1));
}

TEST_F(RuntimeObjects, FlagsPagesAndIds) {
  const Word a = Make(FIELD, "A", 0);
  const Word b = Make(FIELD, "B", 3);
  // Reaches every object regardless of page: B lies on page 3. The trace shows the flag as its
  // decimal value, 256.
  Run("ObjectSetFlag", {T("SYS_ALLOBJECTS"), N(OBJF_HIDDEN), N(1)});
  EXPECT_NE(kernel().Object(a)->flags & OBJF_HIDDEN, 0u);
  EXPECT_NE(kernel().Object(b)->flags & OBJF_HIDDEN, 0u);
  EXPECT_TRUE(Traced("Aufruf einer Laufzeitfunktion: ObjectSetFlag('SYS_ALLOBJECTS','256','1')", 1));
  Run("ObjectSetFlag", {T("A"), N(OBJF_HIDDEN), N(0)});
  // Asks for two flags at once and expects the object's flags masked with both. The expected value
  // is taken from the object, so the test does not depend on how a new field starts.
  auto call = Run("ObjectGetFlag", {T("A"), N(OBJF_HIDDEN | OBJF_ENABLED), Out(77)});
  EXPECT_EQ(call->NumOf(2), static_cast<std::int32_t>(kernel().Object(a)->flags & (OBJF_HIDDEN | OBJF_ENABLED)));
  // For an unknown object this function leaves the variable alone, whereas ObjectGetPageNum below
  // writes -1.
  call = Run("ObjectGetFlag", {T("Z"), N(64), Out(77)});
  EXPECT_EQ(call->NumOf(2), 77);
  call = Run("ObjectGetPageNum", {T("B"), Out(0)});
  EXPECT_EQ(call->NumOf(1), 3);
  call = Run("ObjectGetPageNum", {T("Z"), Out(0)});
  EXPECT_EQ(call->NumOf(1), -1);
  call = Run("ObjectGetID", {T("B"), Out(0)});
  EXPECT_EQ(call->NumOf(1), b);
  // The highest page in use is B's, 3. The attribute name is accepted in lower case.
  call = Run("AttributeGetData", {T("max_pageindex"), T("", 10), N(10)});
  EXPECT_EQ(call->TextOf(1), "3");
}

TEST_F(RuntimeObjects, UiSwitchesGoToTheViewAndOtherAttributesAreRefused) {
  std::string seen;
  // Stands in for the view and copies the request's strings while it is being handled. Its answer
  // of 1 is the result that the trace line shows.
  view().SetCommandHandler([&](int id, Word param) -> Word {
    if (id != VCMD_SETUIFLAG) return 0;
    const auto* request = reinterpret_cast<const UiFlagRequest*>(param);
    seen = std::string(request->name) + "=" + request->value + "/" + std::to_string(request->mode);
    return 1;
  });
  Run("AttributeSetData", {T("ui_file_save"), T("0")});
  // The name was passed in lower case and reaches the view in capitals; the trace shows the
  // capitals too.
  EXPECT_EQ(seen, "UI_FILE_SAVE=0/1");
  EXPECT_TRUE(Traced("Aufruf einer Laufzeitfunktion: AttributeSetData('UI_FILE_SAVE','0') Ergebnis: 1", 1));
  Run("AttributeSetData", {T("ZOOM"), T("1")});
  EXPECT_TRUE(Traced("Fehler Attribut 'ZOOM' ist unbekannt-. Aufruf einer Laufzeitfunktion: AttributeSetData('ZOOM','1')", 2));
}

TEST_F(RuntimeObjects, PageRemoveDestructsAndDeletesAfterTheRun) {
  const Word keep = Make(FIELD, "Bleibt", 0);
  const Word gone = Make(kProbeKind, "Weg", 1);
  const Word later = Make(FIELD, "Spaeter", 2);
  // Focus and capture are pointed at the object about to go. Removing the page has to reset them,
  // or the kernel would keep the id of an object that no longer exists.
  kernel().focusId = static_cast<std::int32_t>(gone);
  kernel().captureOn = 1;
  kernel().captureTarget = static_cast<std::int32_t>(gone);
  kernel().scriptProvider = &provider;
  InstallScriptHost();
  // Creating the probe already logged commands, and only those caused by the removal are to be
  // compared.
  Probe::log.clear();
  Run("PageRemove", {N(1)});
  EXPECT_EQ(Probe::log, std::string(std::to_string(CM_DESTRUCT)) + ";");
  // The id is given up immediately, while the object itself stays alive until the tick, as the
  // count below shows.
  EXPECT_EQ(kernel().Object(gone), nullptr);
  EXPECT_EQ(kernel().focusId, -1);
  EXPECT_EQ(kernel().captureOn, 0);
  EXPECT_EQ(kernel().hoverId, -1);
  // Pages behind the removed one move up by one, so 2 becomes 1; page 0 lies before it and stays.
  EXPECT_EQ(kernel().Object(later)->page, 1);
  EXPECT_EQ(kernel().Object(keep)->page, 0);
  EXPECT_EQ(provider.ObjectsWaitingForDelete(), 1u);  // still alive until the next tick
  Tick();
  EXPECT_EQ(provider.ObjectsWaitingForDelete(), 0u);
  // Inserting at 1 pushes the object from page 1 back to 2. With -1 nothing moves.
  Run("PageInsert", {N(1)});
  EXPECT_EQ(kernel().Object(later)->page, 2);
  Run("PageInsert", {N(-1)});
  EXPECT_EQ(kernel().Object(later)->page, 2);
  kernel().scriptProvider = nullptr;
  UninstallScriptHost();
}

TEST_F(RuntimeObjects, SettingsFilesStayInTheProgramFolderAndQuollIniIsNotWritten) {
  // The empty file is there so that the folder "daten" exists when the settings file is written
  // into it.
  ASSERT_TRUE(folder().WriteFile("daten/leer.txt", ""));
  // Scripts write paths with backslashes; the file must turn up in the subfolder under its path
  // with a slash.
  Run("ConfigSetValue", {T("FARBE"), T("blau"), T("daten\\eigen.ini")});
  EXPECT_NE(folder().ReadFile("daten/eigen.ini").find("FARBE=blau"), std::string::npos);
  auto call = Run("ConfigGetValue", {T("FARBE"), T("", 32), T("rot"), T(".\\daten\\eigen.ini")});
  EXPECT_EQ(call->TextOf(1), "blau");
  EXPECT_TRUE(Traced("Aufruf einer Laufzeitfunktion: ConfigGetValue('FARBE','blau','rot','.\\daten\\eigen.ini')", 1));
  // Two spellings of the protected file, one in capitals behind a leading dot, and three ways out
  // of the folder: parent, absolute path and drive letter. Each must give exactly one line of
  // level 2.
  for (const char* file : {"quoll.ini", ".\\QUOLL.INI", "../aussen.ini", "/tmp/aussen.ini", "c:\\x.ini"}) {
    reporter.Clear();
    Run("ConfigSetValue", {T("SCRIPT"), T("0"), T(file)});
    EXPECT_EQ(reporter.Lines(2).size(), 1u) << file;
  }
  // The file may exist with other content; what must not appear in it is the value passed above.
  EXPECT_FALSE(folder().Exists("quoll.ini") && folder().ReadFile("quoll.ini").find("SCRIPT=0") != std::string::npos);
  // A refused path leaves the buffer as it was: neither a value nor the default "vorgabe" is
  // copied into it.
  call = Run("ConfigGetValue", {T("X"), T("alt", 16), T("vorgabe"), T("../aussen.ini")});
  EXPECT_EQ(call->TextOf(1), "alt");
}

TEST_F(RuntimeObjects, FormSaveAsSavesOnlyModeZeroInsideTheFolder) {
  Make(FIELD, "Feld1");
  Run("FormSaveAs", {T("x.quoll"), N(1)});
  // The recording reporter passes message boxes on to the kernel's callback, so the headless user
  // interface has the box as well.
  const auto boxes = platform().ui.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Fehler beim Aufruf der Skriptfunktion 'FormSaveAs('x.quoll','1')'. F.d. 2.ten Parameter "
                           "ist derzeit nur der Wert '0' zulässig.");
  EXPECT_EQ(boxes[0].caption, "Skriptfunktion 'FormSaveAs()'");
  EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
  Run("FormSaveAs", {T("/tmp/aussen.quo"), N(0)});
  // The reporter was not cleared, so this also shows that the wrong mode above produced a box and
  // no log line of level 2.
  EXPECT_EQ(reporter.Lines(2).size(), 1u);
  Run("FormSaveAs", {T(".\\kopie.quo"), N(0)});
  EXPECT_TRUE(folder().Exists("kopie.quo"));
}

TEST_F(RuntimeObjects, CommandsFromScriptsPassTheGateAndFullQueuesSayNotDone) {
  // The receivers cover the parsing: "H_CMO" is known, "h_cmo" is not, the empty text has its own
  // message, "0" is refused and "-1" accepted. On success the trace gives the receiver as a
  // number, while the error lines repeat the text passed. The final cases put 4096 where the
  // receiver would read an address.
  struct Case {
    const char* function;
    const char* receiver;
    std::int32_t command, p2;
    std::int32_t done;
    std::string line;
    std::uint32_t level;
  } cases[] = {
      {"SendCommand", "H_CMO", 25, 0, 1, "Aufruf einer Laufzeitfunktion: SendCommand('" +
                                             std::to_string(kernel().maxObjects - 999) + "','25','0','0','0','" +
                                             std::to_string(RC_DONE) + "')", 1},
      {"SendCommand", "h_cmo", 25, 0, 0,
       "Fehler beim Aufruf der Laufzeitfunktion: SendCommand('h_cmo','25','0','0','0','0')\nFehlerbeschreibung: Der "
       "erste Parameter enthält den unbekannten logischen Wert: 'h_cmo'.", 2},
      {"PostCommand", "", 25, 0, 0,
       "Fehler beim Aufruf der Laufzeitfunktion: PostCommand('','25','0','0','0','0')\nFehlerbeschreibung: Der erste "
       "Parameter enthält die leere Zeichenkette.", 2},
      {"SendCommand", "0", 25, 0, 0,
       "Fehler beim Aufruf der Laufzeitfunktion: SendCommand('0','25','0','0','0','0')\nFehlerbeschreibung: Der "
       "erste Parameter enthält den unbekannten logischen Wert: '0'.", 2},
      {"PostCommand", "-1", 25, 0, 1, "Aufruf einer Laufzeitfunktion: PostCommand('-1','25','0','0','0','0')", 1},
      // A pointer parameter from a script is refused by the gate.
      {"SendCommand", "H_NMO", static_cast<std::int32_t>(CM_FINDNAME), 4096, 0,
       "Fehler beim Aufruf der Laufzeitfunktion: SendCommand('H_NMO','38','0','4096','0','0')\nFehlerbeschreibung: "
       "Der Empfänger liest einen der Parameter als Adresse; der Befehl wird nicht ausgeführt.", 2},
      {"PostCommand", "H_RMO", static_cast<std::int32_t>(CM_SETVAR), 4096, 0,
       "Fehler beim Aufruf der Laufzeitfunktion: PostCommand('H_RMO','137','0','4096','0','0')\nFehlerbeschreibung: "
       "Der Empfänger liest einen der Parameter als Adresse; der Befehl wird nicht ausgeführt.", 2},
  };
  for (const Case& c : cases) {
    reporter.Clear();
    // The variable starts at 7, so both expected values, 0 and 1, must have been written by the
    // call.
    auto call = Run(c.function, {T(c.receiver), N(c.command), N(0), N(c.p2), N(0), Out(7)});
    EXPECT_EQ(call->NumOf(5), c.done) << c.line;
    EXPECT_TRUE(Traced(c.line, c.level)) << c.line;
  }
  // A full queue takes nothing: done 0.
  while (kernel().queueCount < POST_QUEUE_SIZE) PostCommand(0, H_CMO(), CM_NOP, 0, 0, 0);
  // The loop above filled the queue to POST_QUEUE_SIZE. The receiver is a known one, so the 0
  // comes from the lack of room.
  auto call = Run("PostCommand", {T("H_GMO"), N(118), N(0), N(0), N(0), Out(7)});
  EXPECT_EQ(call->NumOf(5), 0);
}

TEST_F(RuntimeObjects, BrowserLoadUrlHandsTheAddressToTheView) {
  // The view asks the user and opens only web addresses (the shell's tests);
  // the function hands it the address and the target, sent, not posted.
  std::vector<std::pair<std::string, std::string>> asked;
  view().SetCommandHandler([&](int id, Word param) -> Word {
    // Answers 0 to every other command, so only the request to open an address is recorded and
    // confirmed with 1.
    if (id != VCMD_OPENURL) return 0;
    const auto* request = reinterpret_cast<const OpenUrlRequest*>(param);
    asked.emplace_back(request->address, request->target);
    return 1;
  });
  auto call = Run("BrowserLoadURL", {T("https://example.org/a"), T("_blank"), Out(5)});
  EXPECT_EQ(call->NumOf(2), 1);
  // No tick has run since the call, so the entry can only come from a command that was sent. The
  // assertion also guards the access to the first element below.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, "https://example.org/a");
  EXPECT_EQ(asked[0].second, "_blank");
  EXPECT_TRUE(Traced("Aufruf einer Laufzeitfunktion: BrowserLoadURL('https://example.org/a','_blank','1')", 1));
}

TEST_F(RuntimeObjects, PageClearDataReachesUnnamedAndSharedNames) {
  // Two fields share a name and a third has none, so a function that addressed its targets by name
  // could not reach them all.
  const Word a = Make(FIELD, "Doppelt");
  const Word b = Make(FIELD, "Doppelt");
  const Word c = Make(FIELD, "");
  const Word other = Make(FIELD, "Andere", 1);
  // Filled by id, since the names do not tell these fields apart.
  for (Word id : {a, b, c, other}) SendCommand(0, id, CM_SETDATA, 0, reinterpret_cast<Word>("voll"), 0);
  Run("PageClearData", {N(0), N(FIELD)});
  EXPECT_EQ(DataOf(a), "");
  EXPECT_EQ(DataOf(b), "");
  EXPECT_EQ(DataOf(c), "");
  // Lies on page 1, outside the page that was cleared.
  EXPECT_EQ(DataOf(other), "voll");
  EXPECT_TRUE(Traced("Aufruf einer Laufzeitfunktion: PageClearData('0','4')", 1));
}

TEST_F(RuntimeObjects, SyncGivesEveryObjectOfASharedNameItsValue) {
  const Word a = Make(FIELD, "Kunde");
  const Word b = Make(FIELD, "Kunde");
  SendCommand(0, H_RMO(), CM_SETVAR, reinterpret_cast<Word>("Kunde"), reinterpret_cast<Word>("Meier"), 0);
  provider.SyncGlobalVarsToObjects(1);
  // Read back through each field's own id, so a value delivered twice to the first field would not
  // pass.
  EXPECT_EQ(DataOf(a), "Meier");
  EXPECT_EQ(DataOf(b), "Meier");
}

// ---- extensions -------------------------------------------------------------

class RuntimeExtensions : public RuntimeObjects {
 protected:
  RuntimeExtensions() {
    // Two separate copies of one library: the loader treats different files as different
    // libraries, so each slot gets its own journal.
    std::filesystem::copy_file(QUOLL_TEST_EXTENSION, folder().PathOf("ext.so"));
    std::filesystem::copy_file(QUOLL_TEST_EXTENSION, folder().PathOf("regexp.so"));
  }
  // The journal of the copy the provider loaded.
  std::string Journal(const char* file = "ext.so") {
    // RTLD_NOLOAD gives a handle only if the library is already in the process. Looking at the
    // journal therefore never loads it, and "(not loaded)" says that the provider did not either.
    void* handle = dlopen(folder().PathOf(file).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return "(not loaded)";
    auto journal = reinterpret_cast<const char* (*)()>(dlsym(handle, "test_extension_journal"));
    // Copied into a string before the handle is released. The dlclose below only returns the
    // reference taken here; the provider's own keeps the library loaded.
    std::string text = journal != nullptr ? journal() : "";
    dlclose(handle);
    return text;
  }
  void ResetExtension(int rows) {
    void* handle = dlopen(folder().PathOf("ext.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    // Requires that the provider has loaded the library already. The assertion leaves only this
    // helper, not the test that called it.
    ASSERT_NE(handle, nullptr);
    // Starts an empty journal and sets whether a fetch finds a row: the tests below use 1 for a
    // row and 0 for none.
    reinterpret_cast<void (*)(int)>(dlsym(handle, "test_extension_reset"))(rows);
    dlclose(handle);
  }
};

TEST_F(RuntimeExtensions, WithoutALibraryBothLinesAndTheValueStays) {
  // One failed call gives two lines of level 3, the first about the library and the second about
  // the function. The variable keeps its 5.
  auto call = Run("ODBCLogon", {T("dsn"), T("user"), T("geheim"), Out(5)});
  EXPECT_EQ(call->NumOf(3), 5);
  EXPECT_TRUE(Traced("Aufruf der Laufzeitfunktion 'ODBCLogon'. Fehler: ODBC-Extension Dll nicht spezifiziert.", 3));
  EXPECT_TRUE(Traced("Aufruf der Laufzeitfunktion 'ODBCLogon'. Fehler: Funktion i.d. Dll nicht gefunden.", 3));
  Run("ExtensionSetServer", {T("odbc"), T("ext.so")});  // the kind is case-sensitive
  Run("ODBCLogon", {T("a"), T("b"), T("c"), Out(5)});
  EXPECT_EQ(Journal(), "(not loaded)");
  // Names with a folder are refused: only a plain name from the program folder loads.
  for (const char* file : {"./ext.so", "/tmp/ext.so", "..\\ext.so", "c:ext.so"}) {
    reporter.Clear();
    Run("ExtensionSetServer", {T("ODBC"), T(file)});
    EXPECT_EQ(reporter.Lines(2).size(), 1u) << file;
    // A refused name is not stored, so a later call cannot load it.
    EXPECT_STREQ(provider.odbc.fileName, "");
  }
}

TEST_F(RuntimeExtensions, TheDatabaseSlotCallsEachOrdinalAndHidesThePassword) {
  Run("ExtensionSetServer", {T("ODBC"), T("ext.so")});
  EXPECT_TRUE(Traced("Aufruf einer Laufzeitfunktion: ExtensionSetServer('ODBC','ext.so')", 1));
  auto call = Run("ODBCLogon", {T("dsn"), T("user"), T("geheim"), Out(5)});
  // 41 is the connection number the test library hands out; the calls below pass it back.
  EXPECT_EQ(call->NumOf(3), 41);
  EXPECT_TRUE(Traced("Aufruf der externen Laufzeitfunktion: ODBCLogon('dsn','user','***','41')", 1));
  // Searches everything reported so far, message boxes included, not just the line of the logon.
  EXPECT_FALSE(reporter.Saw("geheim"));
  call = Run("ODBCExecute", {N(41), T("update t"), Out(0)});
  // The results differ from function to function (3, 4, 9, 10), so a call that landed on the wrong
  // ordinal would show.
  EXPECT_EQ(call->NumOf(2), 3);
  call = Run("ODBCSelect", {N(41), T("select k"), Out(0)});
  EXPECT_EQ(call->NumOf(2), 4);
  call = Run("ODBCOpenCursor", {N(41), Out(0)});
  EXPECT_EQ(call->NumOf(1), 9);
  call = Run("ODBCCloseCursor", {N(41), Out(0)});
  EXPECT_EQ(call->NumOf(1), 10);
  EXPECT_TRUE(Traced("Aufruf der Laufzeitfunktion: ODBCCloseCursor('41','10')", 1));

  // A row: its pairs become named values and the list goes back to ordinal 11.
  ResetExtension(1);
  call = Run("ODBCFetch", {N(41), N(2), Out(0)});
  EXPECT_EQ(call->NumOf(2), 1);
  // The order matters: the pairs must have been taken over as named values before the list is
  // handed back to be freed.
  EXPECT_EQ(Journal(), "fetch 41\nrows 41 2\nfree\n");
  auto value = Run("GlobVarGetData", {T("Ort"), T("", 16), N(16)});
  EXPECT_EQ(value->TextOf(1), "Bonn");
  EXPECT_TRUE(Traced("Aufruf der Laufzeitfunktion: ODBCReplace('2')", 1));
  EXPECT_TRUE(Traced("Aufruf der Laufzeitfunktion: ODBCFetch('41','2','1')", 1));
  // No row (and a variable holding 1 from before): ordinal 6 is not called.
  ResetExtension(0);
  call = Run("ODBCFetch", {N(41), N(2), Out(1)});
  EXPECT_EQ(call->NumOf(2), 0);
  // The variable held 1 before the call, so a check of its old content instead of the new result
  // would have added a "rows" entry here.
  EXPECT_EQ(Journal(), "fetch 41\n");

  // Logoff: the objects take their values, then ordinal 7; the file name
  // cleared afterwards does not stop the library held.
  const Word field = Make(FIELD, "Kunde");
  Run("ExtensionSetServer", {T("ODBC"), T("")});
  Run("ODBCLogoff", {N(1)});
  // The field was made after the fetch, so it can only have received the value during the logoff.
  EXPECT_EQ(DataOf(field), "Meier");
  // The journal continues from the fetch above, as nothing has reset it since.
  EXPECT_EQ(Journal(), "fetch 41\nlogoff\n");
  EXPECT_TRUE(Traced("Aufruf der Laufzeitfunktion: ODBCLogoff()", 1));
}

TEST_F(RuntimeExtensions, TheRegularExpressionSlot) {
  auto call = Run("RegExpReformat", {T("a"), T("b"), T("c"), T("d"), N(3), Out(0)});
  // Nothing is loaded yet and the variable keeps its 0; the same call returns 8 once the library
  // is set.
  EXPECT_EQ(call->NumOf(5), 0);
  EXPECT_TRUE(Traced("Aufruf der Laufzeitfunktion 'RegExpReformat'. Fehler: RegExp-Extension Dll nicht "
                     "spezifiziert/nicht gefunden.",
                     3));
  Run("ExtensionSetServer", {T("RegExp"), T("regexp.so")});
  call = Run("RegExpReformat", {T("a"), T("b"), T("c"), T("d"), N(3), Out(0)});
  EXPECT_EQ(call->NumOf(5), 8);
  EXPECT_TRUE(Traced("Aufruf einer Laufzeitfunktion: RegExpReformat('a','b','c','d','3','8')", 1));
  // The library received all four texts and the number in call order.
  EXPECT_EQ(Journal("regexp.so"), "reformat a b c d 3\n");
  // A library whose load failed is not tried again.
  RuntimeFunctionProvider fresh(&kernel());
  // Written straight into the slot, naming a file that does not exist yet, so that the first load
  // fails.
  std::snprintf(fresh.regexp.fileName, sizeof fresh.regexp.fileName, "fehlt.so");
  fresh.LoadExtension(fresh.regexp);
  EXPECT_EQ(fresh.regexp.loadFailed, 1);
  // Now a loadable file has that name. The second attempt still loads nothing, because loadFailed
  // was set by the first.
  std::filesystem::copy_file(QUOLL_TEST_EXTENSION, folder().PathOf("fehlt.so"));
  fresh.LoadExtension(fresh.regexp);
  EXPECT_FALSE(fresh.regexp.module.IsLoaded());
}

// ---- geometry and copies ------------------------------------------------------

TEST_F(RuntimeObjects, MeasuringMovingAndCopying) {
  Make(FIELD, "Feld1", 0, {100, 200, 300, 260});
  auto call = Run("ObjectGetDimension", {T(""), T("Feld1"), OutD(0), OutD(0)});
  // Page units are divided by five: the width 300 - 100 = 200 gives 40.0 and the height 260 - 200
  // = 60 gives 12.0. The position below follows the same rule, 100 to 20.0 and 200 to 40.0.
  EXPECT_DOUBLE_EQ(call->DblOf(2), 40.0);
  EXPECT_DOUBLE_EQ(call->DblOf(3), 12.0);
  call = Run("ObjectGetPosition", {T(""), T("Feld1"), OutD(0), OutD(0)});
  EXPECT_DOUBLE_EQ(call->DblOf(2), 20.0);
  EXPECT_DOUBLE_EQ(call->DblOf(3), 40.0);
  EXPECT_TRUE(Traced("Aufruf einer Laufzeitfunktion: ObjectGetPosition('','Feld1','20.000000','40.000000')", 1));
  // Not a form object: the values stay ("Feld" is not "Feld1": names are compared whole).
  call = Run("ObjectGetPosition", {T(""), T("Feld"), OutD(7), OutD(8)});
  EXPECT_DOUBLE_EQ(call->DblOf(2), 7.0);

  // The fourth argument, 3, goes into the copy's name as "_SYS_3_", the fifth is the target page,
  // and the last two are the position.
  Run("ObjectCopy", {T(""), T("Feld1"), N(0), N(3), N(1), D(10.0), D(20.0)});
  Word copy = ScanObjectByNameForTest("_SYS_3_Feld1");
  ASSERT_GE(copy, 0);
  EXPECT_EQ(kernel().Object(copy)->page, 1);
  // 10.0 times five is 50 and 20.0 times five is 100. The copy keeps the width of 200, so its
  // right edge lies at 250.
  EXPECT_EQ(kernel().Object(copy)->pageRect.left, 50);
  EXPECT_EQ(kernel().Object(copy)->pageRect.top, 100);
  EXPECT_EQ(kernel().Object(copy)->pageRect.right, 250);
  // Page -1 keeps the page of what was copied.
  kernel().Object(ScanObjectByNameForTest("Feld1"))->page = 2;
  // The original was just moved to page 2 by hand, so that keeping the page differs from falling
  // back to page 0.
  Run("ObjectCopy", {T(""), T("Feld1"), N(0), N(4), N(-1), D(0), D(0)});
  copy = ScanObjectByNameForTest("_SYS_4_Feld1");
  ASSERT_GE(copy, 0);
  EXPECT_EQ(kernel().Object(copy)->page, 2);

  Run("ObjectSetPosition", {T("Feld1"), N(0), N(-1), D(30.5), D(10.0)});
  const Rect32 moved = kernel().Object(ScanObjectByNameForTest("Feld1"))->pageRect;
  // 30.5 times five is 152.5 and ends up as the whole number 152. The width of 200 is kept, which
  // puts the right edge at 352.
  EXPECT_EQ(moved.left, 152);
  EXPECT_EQ(moved.top, 50);
  EXPECT_EQ(moved.right, 352);
  reporter.Clear();
  Run("ObjectSetPosition", {T("Keins"), N(0), N(-1), D(1), D(1)});
  EXPECT_TRUE(Traced("Fehler: Das zu verschiebende Objekt konnte nicht gefunden werden. Laufzeitfunktion: "
                     "ObjectSetPosition('Keins','-1','1.000000','1.000000')",
                     3));
}

TEST_F(RuntimeObjects, FramesCopyTheirMembersAndVarImpPointsAtTheCopy) {
  // Serves as the frame, from 0 to 500 in both directions. "Betrag" lies wholly inside; "Draussen"
  // overlaps it but reaches to 600 and must not be copied.
  Make(HIDDENDATA, "Rahmen", 0, {0, 0, 500, 500});
  const Word member = Make(FIELD, "Betrag", 0, {10, 10, 110, 40});
  std::strcpy(static_cast<FieldObjectC*>(kernel().Object(member))->varimp, "@*a@ @b@ @*c@");
  Make(FIELD, "Draussen", 0, {400, 400, 600, 450});
  Run("ObjectCopy", {T(""), T("Rahmen"), N(1), N(2), N(0), D(100), D(100)});
  // The call is traced like a successful one, so the missing copy is the only sign that mode 1 did
  // nothing.
  EXPECT_LT(ScanObjectByNameForTest("_SYS_2_Betrag"), 0);  // mode 1 copies nothing
  EXPECT_TRUE(Traced("Aufruf einer Laufzeitfunktion: ObjectCopy('','Rahmen','2','0','100.000000','100.000000')", 1));
  Run("ObjectCopy", {T(""), T("Rahmen"), N(0), N(2), N(0), D(100), D(100)});
  const Word copy = ScanObjectByNameForTest("_SYS_2_Betrag");
  ASSERT_GE(copy, 0);
  // Only the members are copied, not the frame itself.
  EXPECT_LT(ScanObjectByNameForTest("_SYS_2_Rahmen"), 0);
  EXPECT_LT(ScanObjectByNameForTest("_SYS_2_Draussen"), 0);
  // The target 100 becomes 500 page units, and the member keeps its distance of 10 from the
  // frame's left edge.
  EXPECT_EQ(kernel().Object(copy)->pageRect.left, 510);
  // The asterisk in a name is replaced by the copy's prefix, "@*a@" becoming "@_SYS_2_a@". A name
  // without it, "@b@", still refers to the original.
  EXPECT_STREQ(static_cast<FieldObjectC*>(kernel().Object(copy))->varimp, "@_SYS_2_a@ @b@ @_SYS_2_c@");
}

TEST_F(RuntimeObjects, FormFilesAreReadInsideTheProgramFolderOnly) {
  Make(FIELD, "Feld1", 0, {100, 200, 300, 260});
  // Written first, so that the calls below have a form file to read "Feld1" from; an empty file
  // name in the other tests means the open form.
  ASSERT_EQ(SaveWorkpage(".\\quelle.quo"), 1);
  auto call = Run("ObjectGetDimension", {T("quelle.quo"), T("Feld1"), OutD(0), OutD(0)});
  EXPECT_DOUBLE_EQ(call->DblOf(2), 40.0);
  reporter.Clear();
  call = Run("ObjectGetDimension", {T("quelle.quo"), T("Feld"), OutD(1), OutD(2)});
  // As with the open form, the whole name must match. The variables keep 1.0 and 2.0, and the
  // error line shows these values.
  EXPECT_DOUBLE_EQ(call->DblOf(2), 1.0);
  EXPECT_TRUE(Traced("Fehler: Das Formularobjekt konnte nicht gefunden werden. Aufruf der Laufzeitfunktion "
                     "ObjectGetDimension('quelle.quo','Feld','1.000000','2.000000')",
                     3));
  const std::string outside = folder().PathOf("quelle.quo");  // absolute: refused like a missing file
  reporter.Clear();
  Run("ObjectGetPosition", {T(outside), T("Feld1"), OutD(0), OutD(0)});
  // Exactly one line of level 3, although the file exists at that path and the same name without a
  // folder was read above.
  EXPECT_EQ(reporter.Lines(3).size(), 1u);
  Run("ObjectCopy", {T("quelle.quo"), T("Feld1"), N(0), N(5), N(-1), D(1), D(1)});
  // The object read from the file was added to the open form, under the prefixed name.
  EXPECT_GE(ScanObjectByNameForTest("_SYS_5_Feld1"), 0);
}

}  // namespace
