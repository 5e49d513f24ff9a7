// Every one of the 72 runtime functions called with missing and with bad
// arguments keeps the calling convention; message-box styles reach the
// platform's message boxes unchanged; and a form's script, held by the real
// DATAOBJECT "SYS_SCRIPT", drives the object functions through the bus with
// its trace lines in "ctlog.asc".
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "handlers/kernel_handlers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/exports.h"
#include "kernel/object_factory.h"
#include "objects/object_kinds.h"
#include "platform/user_interface.h"
#include "script/runtime/script_host.h"
#include "tests/script_runtime/runtime_harness.h"

namespace {

// Puts the runtime functions in front of the real objects and handlers instead of a bare kernel,
// so calls that go over the bus get real answers. RuntimeSweep still calls the functions one at a
// time through StackCall, while FormScript below goes the whole way: a source text is stored in an
// object, an event runs one of its entries, and the results are read back from fields, a global
// variable and the trace file.
class RuntimeSweep : public RuntimeTest {
 protected:
  RuntimeSweep() {
    RegisterObjectKinds();
    InstallKernelHandlers(kernel());
    StartView();
  }
};

// Goes through the whole table, ProcessExit included. A failed take must therefore not be mistaken
// for the code 1, which would end the test program, or for 2, which would throw out of the loop.
TEST_F(RuntimeSweep, MissingAndBadArgumentsLeaveTheStackBalanced) {
  CreateObject(FIELD, 0);
  for (const RuntimeFunctionRow& row : RUNTIME_FUNCTIONS) {
    // Nothing on the stack at all: every take fails, nothing is put back.
    {
      // A fresh StackCall for each of the two calls, so that words or results of one cannot serve
      // as arguments of the next.
      StackCall call(&reporter);
      ASSERT_TRUE(call.Run(provider, row.name)) << row.name;
      EXPECT_TRUE(call.balanced) << row.name << " without arguments";
    }
    // Every word names nothing (doubles are plain values).
    {
      StackCall call(&reporter);
      for (const char* p = row.signature; *p != '\0'; ++p) {
        // A double lies on the stack as its value and cannot name a missing place, so it gets an
        // extreme one instead: written out with %f, 1e300 has 301 digits before the point. The
        // other letters, numbers included, get a bad word.
        if (*p == 'D') call.Dbl(1e300);
        else call.BadWord();
      }
      ASSERT_TRUE(call.Run(provider, row.name)) << row.name;
      EXPECT_TRUE(call.balanced) << row.name << " with bad words";
      EXPECT_TRUE(call.wordsKept) << row.name << " with bad words";
      // The 16 bytes behind the segment must still be zero, whatever was written for the bad
      // words.
      EXPECT_EQ(call.SlackBytes(16), std::string(16, '\0')) << row.name;
    }
  }
}

// Style 0x24 occurs with two different answers, so the answer has to come from the platform and
// cannot be derived from the style.
TEST_F(RuntimeSweep, MessageBoxStylesReachThePlatformUnchanged) {
  struct Case {
    std::int32_t style;
    int answer;
  } cases[] = {{0, IDOK}, {0x24, IDYES}, {0x24, IDNO}, {0x30, IDOK}, {0x11, IDCANCEL}, {0x1043, IDCANCEL}};
  for (const Case& c : cases) {
    platform().ui.QueueAnswer(c.answer);
    StackCall call(&reporter);
    call.Text("Frage");
    call.Text("Titel");
    call.Num(c.style);
    // Starts at 0, which is none of the queued answers, so a variable that was not written is
    // noticed.
    const int answer = call.OutNum(0);
    ASSERT_TRUE(call.Run(provider, "MessageBox"));
    EXPECT_EQ(call.NumOf(answer), c.answer) << c.style;
    const auto boxes = platform().ui.MessageBoxes();
    ASSERT_FALSE(boxes.empty());
    // The platform keeps the boxes of the earlier rounds, so the last one belongs to this call.
    // The cast is needed because the script's number is signed and the platform's style is not.
    EXPECT_EQ(boxes.back().style, static_cast<std::uint32_t>(c.style));
    EXPECT_EQ(boxes.back().caption, "Titel");
    EXPECT_EQ(boxes.back().text, "Frage");
  }
}

class FormScript : public KernelFixture {
 protected:
  void SetUp() override {
    RegisterObjectKinds();
    InstallScriptHost();
    InstallKernelHandlers(kernel());
    StartView();
  }
  // InstallScriptHost is not given a kernel, so what it installs is not tied to this fixture and
  // has to be taken back before the next test.
  void TearDown() override { UninstallScriptHost(); }
  // The name is written straight into the object, without a length check, so it must fit the
  // object's name field. Scripts find the object by it.
  Word Make(int kind, const char* name, int page = 0) {
    const Word id = CreateObject(kind, page);
    std::strcpy(kernel().Object(id)->name, name);
    Rect32 rect{100, 200, 600, 260};  // room for the texts of a field
    // The address of a local travels as a Word, so it is good just until Make returns.
    SendCommand(H_CMO(), id, CM_SETPOS, 0, reinterpret_cast<Word>(&rect), 0);
    return id;
  }
  std::string DataOf(Word id) {
    char text[256] = {};
    GlobToStr(text, static_cast<GlobalHandle>(SendCommand(H_CMO(), id, CM_GETDATA, 0, 0, 0)), 1, sizeof text);
    return text;
  }
};

// The entry sends 'abc' through three places: into Feld1, from there into buf, and from buf into
// the global variable Kopie. If one step fails, a later check shows it. The ini file is written
// before the event so that the run is traced.
TEST_F(FormScript, TheScriptOfTheDataObjectDrivesTheFormThroughTheBus) {
  ASSERT_TRUE(folder().WriteFile("quoll.ini", "SCRIPTLOG=1\r\n"));
  const Word script = Make(DATAOBJECT, "SYS_SCRIPT");
  const Word field = Make(FIELD, "Feld1");
  Make(FIELD, "Feld2", 2);
  const std::string source =
      "runtime ObjectSetData(char *o, char *d);\r\n"
      "runtime ObjectGetData(char *o, char *d, long size);\r\n"
      "runtime GlobVarSetData(char *n, char *v);\r\n"
      "runtime ObjectGetPageNum(char *o, long *p);\r\n"
      "runtime SendCommand(char *r, long c, long p1, long p2, long p3, long *done);\r\n"
      "void SysOn5() { char buf[20]; long p = 0; long d = 0;\r\n"
      "  ObjectSetData(\"Feld1\", \"abc\"); ObjectGetData(\"Feld1\", buf, 20); GlobVarSetData(\"Kopie\", buf);\r\n"
      "  ObjectGetPageNum(\"Feld2\", &p); SendCommand(\"H_CMO\", 25, 0, 0, 0, &d); }\r\n";
  SendCommand(H_CMO(), script, CM_SETDATA, 0, reinterpret_cast<Word>(source.c_str()), 0);
  // The number 5 selects SysOn5; no entry text is given.
  EXPECT_EQ(SendCommand(H_CMO(), H_CMO(), CM_EXEC_SKRIPT, 5, 0, 0), RC_DONE);
  EXPECT_EQ(DataOf(field), "abc");
  char kopie[32] = {};
  GlobToStr(kopie, static_cast<GlobalHandle>(SendCommand(0, H_RMO(), CM_GETVAR, reinterpret_cast<Word>("Kopie"), 0, 0)),
            0, sizeof kopie);
  EXPECT_STREQ(kopie, "abc");
  const std::string trace = folder().ReadFile("ctlog.asc");
  // Output parameters appear with the values they have after the call, such as 'abc' for buf and
  // '2' for the page of Feld2. The receiver 'H_CMO' is traced as a number that depends on the
  // kernel's maxObjects, so the expected line computes it.
  for (const std::string& line :
       {std::string(": Aufruf einer Laufzeitfunktion: ObjectSetData('Feld1','abc')\r\n"),
        std::string(": Aufruf einer Laufzeitfunktion: ObjectGetData('Feld1','abc',20)\r\n"),
        std::string(": Aufruf einer Laufzeitfunktion: GlobVarSetData('Kopie','abc')\r\n"),
        std::string(": Aufruf einer Laufzeitfunktion: ObjectGetPageNum('Feld2','2')\r\n"),
        ": Aufruf einer Laufzeitfunktion: SendCommand('" + std::to_string(kernel().maxObjects - 999) + "','25','0','0','0','" +
            std::to_string(RC_DONE) + "')\r\n"}) {
    EXPECT_NE(trace.find(line), std::string::npos) << line;
  }
  EXPECT_TRUE(MessageTexts().empty());
}

// PageRemove runs while the script that called it is still active. The field leaves the kernel's
// table and loses the focus during the event, but the object itself waits in the provider until
// the next Tick.
TEST_F(FormScript, ARemovedPageIsDeletedOnlyAfterTheEventReturned) {
  const Word script = Make(DATAOBJECT, "SYS_SCRIPT");
  const Word gone = Make(FIELD, "Weg", 1);
  // Gives the focus to the object about to go, so that the reset to -1 can be seen.
  kernel().focusId = static_cast<std::int32_t>(gone);
  const std::string source = "runtime PageRemove(long page);\r\nvoid SysOn3() { PageRemove(1); }\r\n";
  SendCommand(H_CMO(), script, CM_SETDATA, 0, reinterpret_cast<Word>(source.c_str()), 0);
  EXPECT_EQ(SendCommand(H_CMO(), H_CMO(), CM_EXEC_SKRIPT, 3, 0, 0), RC_DONE);
  EXPECT_EQ(kernel().Object(gone), nullptr);
  EXPECT_EQ(kernel().focusId, -1);
  ASSERT_NE(kernel().scriptProvider, nullptr);
  // One object waits: the field on page 1. The script object lies on page 0 and stays.
  EXPECT_EQ(kernel().scriptProvider->ObjectsWaitingForDelete(), 1u);
  kernel().Tick();
  EXPECT_EQ(kernel().scriptProvider->ObjectsWaitingForDelete(), 0u);
}

}  // namespace
