// Loading, adding, saving, new and cleared forms as the agents, the objects
// and the other handlers see them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "files/workpage.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "handlers/command_handler.h"
#include "kernel/kernel.h"
#include "platform/draw_objects.h"
#include "tests/handlers/handler_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Command parameters are Words, so a text travels as its address. The text must stay alive until
// the command has been handled, which a literal or a local string does for SendCommand, as it
// returns the answer.
Word Text(const char* text) { return reinterpret_cast<Word>(text); }

// Adds a small saved form and the agent's log format to the handler fixture. MakeForm needs a
// running kernel, so tests call Start before it.
class FormLifecycle : public HandlerFixture {
 protected:
  // A form file "form.quo" with one probe object on page 0; the kernel then
  // holds that form.
  void MakeForm(const std::string& name = "form.quo") {
    AddProbe(TEXT, 0, Rect32{10, 10, 50, 30}, OBJF_ENABLED, "Name1");
    // After this the kernel knows the file by name, so a CM_LOADPAGE without a text reads the same
    // file again.
    SaveFormAs(name);
  }
  // p2 and p3 come ready for the log: a text in single quotes, a missing one as a bare 0.
  std::string AgentLine(Word cmd, Word p1, const std::string& p2, const std::string& p3) {
    return std::to_string(H_AG1()) + " " + std::to_string(cmd) + " " + std::to_string(p1) + " " + p2 +
           " " + p3 + "\n";
  }
};

TEST_F(FormLifecycle, LoadBroadcastsReachTheAgentInOrderWithTheirTexts) {
  SetAgentLibraries(QUOLL_TEXT_AGENT);
  Start();
  MakeForm();
  // Drops the lines written while the agent was loaded and the form was made, so the log holds the
  // load alone.
  ClearTextLog();

  EXPECT_EQ(SendCommand(0, H_CMO(), CM_LOADPAGE, 0, Text("form.quo"), 0), RC_DONE);
  // Only CM_BEFORELOAD carries the file name, while the folder comes with it and again with
  // CM_PAGELOADED. The clear lies inside the load, so an agent hears CM_BEFORECLEAR after
  // CM_BEFORELOAD.
  EXPECT_EQ(TextLog(), AgentLine(CM_BEFORELOAD, 1, "'form.quo'", "'.\\'") +
                           AgentLine(CM_BEFORECLEAR, 0, "0", "0") + AgentLine(CM_AFTERLOAD, 0, "0", "0") +
                           AgentLine(CM_LOADCOMPLETE, 0, "0", "0") +
                           AgentLine(CM_PAGELOADED, 0, "0", "'.\\'") + AgentLine(CM_STOREVARS, 0, "0", "0"));
  EXPECT_EQ(FormName(), "form.quo");
  // Filling the kernel from a file does not count as an edit. The guard is back at 0, or the next
  // load would be ignored.
  EXPECT_EQ(kernel().modified, 0);
  EXPECT_EQ(kernel().loadGuard, 0);
}

TEST_F(FormLifecycle, LoadSendsItsBroadcastsLocksAndResetsInOrderWithTheirSenders) {
  Start();
  MakeForm();
  JournalHandlers();
  Journal().clear();

  EXPECT_EQ(SendCommand(0, H_CMO(), CM_LOADPAGE, 0, 0, 0), RC_DONE);
  // The number after the command is p1, so 27 1 locks and 27 0 unlocks. The locks are set before
  // the clear and lifted only after CM_LOADCOMPLETE. obj0 stands for two objects here: the old
  // one, which ends with command 4, and the one read from the file, which first appears with
  // command 2.
  const Lines expected = {
      "CMO 12 0 from 0",
      "obj0 81 1 from CMO",  // CM_BEFORELOAD
      "HMO 27 1 from CMO",   // CM_LOCK: mouse, timers, painting
      "TMO 27 1 from TMO",
      "GMO 27 1 from GMO",
      "obj0 115 0 from CMO",  // CM_BEFORECLEAR
      "CMO 67 0 from CMO",    // CM_CLEARPAGE
      "TMO 17 0 from CMO",
      "obj0 4 0 from CMO",
      "KMO 17 0 from CMO",
      "HMO 17 0 from CMO",
      "GMO 17 0 from CMO",
      "EMO 17 0 from CMO",
      "CMO 146 2000 from 0",  // the reader hands over the form-wide records
      "GMO 120 1050 from 0",
      "CMO 146 2001 from 0",
      "CMO 146 7000 from 0",
      "CMO 179 0 from CMO",
      "script SysOnFormLoad",
      "obj0 2 0 from CMO",   // CM_AFTERLOAD
      "obj0 94 0 from CMO",  // CM_LOADCOMPLETE
      "KMO 41 -1 from CMO",
      "HMO 27 0 from CMO",
      "TMO 27 0 from TMO",
      "GMO 27 0 from GMO",
      "GMO 84 0 from CMO",   // CM_RESETSCROLL
      "obj0 83 0 from CMO",  // CM_PAGELOADED
      "obj0 92 0 from CMO",  // CM_STOREVARS
  };
  EXPECT_EQ(Journal(), expected);
  ASSERT_NE(Probe(0), nullptr);
  EXPECT_STREQ(Probe(0)->name, "Name1");
  EXPECT_EQ(Probe(0)->pageRect.right, 50);
}

TEST_F(FormLifecycle, LoadAndNamingWriteTheirTracePointsWhileTraceIsOn) {
  RestartKernel("TRACE=1\r\n");
  Start();
  MakeForm();
  // Removes what starting and saving have traced, so every text found below comes from the two
  // commands that follow.
  std::remove(folder().PathOf("ctlog.asc").c_str());

  // The name is set first, and the load without a text then takes it from the kernel.
  SendCommand(0, H_CMO(), CM_SETLPAGE, 0, Text("form.quo"), 0);
  SendCommand(0, H_CMO(), CM_LOADPAGE, 0, 0, 0);
  const std::string trace = folder().ReadFile("ctlog.asc");
  std::size_t at = 0;
  // The search moves from hit to hit, so the order counts. The last two texts enclose the script
  // event, one written before it and one after it.
  for (const char* text : {"Msg:'QKernelC::CMORezeptor CM_SETLPAGE set new Formname as follow' FILE:'H_CMO'",
                           "Msg:'form.quo' FILE:'H_CMO'", "Msg:'QKernelC::CMORezeptor CM_ADDPAGE' FILE:'H_CMO'",
                           "Msg:'IcReviveWorkpage 1'", "Msg:'QKernelC::CMORezeptor vor SysOnFormLoad' FILE:'H_CMO'",
                           "Msg:'QKernelC::CMORezeptor nach SysOnFormLoad' FILE:'H_CMO'"}) {
    at = trace.find(text, at);
    ASSERT_NE(at, std::string::npos) << text << "\n" << trace;
  }
}

TEST_F(FormLifecycle, TheBusyCursorIsTheWaitCursorWhileTheFormLoads) {
  Start();
  MakeForm();
  CursorId during = CURSOR_NONE;
  // The runner is called for the script event in the middle of the load, so it can look at the
  // cursor while CM_LOADPAGE has not yet returned.
  ScopedScriptRunner runner([&](Word, Word) {
    during = platform().ui.CurrentCursor();
    return RC_DONE;
  });
  const CursorId before = platform().ui.CurrentCursor();

  ASSERT_EQ(SendCommand(0, H_CMO(), CM_LOADPAGE, 0, 0, 0), RC_DONE);
  EXPECT_EQ(during, CURSOR_WAIT);
  EXPECT_EQ(platform().ui.CurrentCursor(), before);
}

TEST_F(FormLifecycle, ALoadAskedForDuringTheLoadDoesNothing) {
  Start();
  MakeForm();
  Word nested = 0;
  ScopedScriptRunner runner([&](Word, Word) {
    // The inner load answers RC_DONE like a successful one, yet other.quo is not read: the script
    // event comes once and the form name stays.
    nested = SendCommand(H_CMO(), H_CMO(), CM_LOADPAGE, 0, Text("other.quo"), 0);
    return RC_DONE;
  });

  ASSERT_EQ(SendCommand(0, H_CMO(), CM_LOADPAGE, 0, 0, 0), RC_DONE);
  EXPECT_EQ(nested, RC_DONE);
  EXPECT_EQ(JournalOf("script ").size(), 1u);
  EXPECT_EQ(FormName(), "form.quo");
  EXPECT_TRUE(PanicTexts().empty());
}

// The clear of a load delivers the post queue after the objects are gone and
// after the form name became the file being read: a save delivered then
// would write an empty form over that file.
TEST_F(FormLifecycle, ASaveWaitingInTheQueueWhenALoadStartsIsRefusedAndTheFileStaysAsItWas) {
  struct Case {
    const char* what;
    bool commandStrings;  // else: the shell posts a save, then the document opens the file
  };
  for (const Case& c : {Case{"a form posts CMO@12 and then CMO@23", true},
                        Case{"a save posted before the document opens a file", false}}) {
    SCOPED_TRACE(c.what);
    // Each case gets a new kernel, because objects or posted commands of the first would change
    // the second.
    RestartKernel("");
    Start();
    MakeForm();
    const std::string before = folder().ReadFile("form.quo");
    ASSERT_FALSE(before.empty());
    if (c.commandStrings) {
      for (const char* text : {"CMO@12", "CMO@23"}) {
        char command[COMMAND_FIELD_SIZE];
        std::snprintf(command, sizeof command, "%s", text);
        CommandRec rec{};
        ASSERT_EQ(ParseCommandString(command, sizeof command, &rec), 1);
        // text[4] is the first digit after CMO@, which is 1 for the load and 2 for the save.
        ASSERT_EQ(rec.cmd, text[4] == '1' ? CM_LOADPAGE : CM_SAVEPAGE);
        ASSERT_EQ(PostCommandFromData(7, rec.target, rec.cmd, rec.p1, rec.p2, rec.p3), 1);
      }
      // One tick is enough for both commands: it delivers the load, and the clear inside the load
      // delivers the save that waits behind it.
      kernel().Tick();
    } else {
      SendCommand(SENDER_SHELL, H_CMO(), CM_SETLPAGE, 0, Text("other.quo"), 0);
      PostCommand(SENDER_SHELL, H_CMO(), CM_SAVEPAGE, 0, 0, 0);
      EXPECT_EQ(SendCommand(SENDER_SHELL, H_CMO(), CM_LOADPAGE, 0, Text("form.quo"), 0), RC_DONE);
      // other.quo was the form name when the save was posted. Its absence shows that the save was
      // refused and not written under the earlier name.
      EXPECT_FALSE(folder().Exists("other.quo"));
    }
    EXPECT_EQ(folder().ReadFile("form.quo"), before);
    ASSERT_NE(Probe(0), nullptr) << "the form was read from the file as it was";
    EXPECT_STREQ(Probe(0)->name, "Name1");
    EXPECT_EQ(kernel().queueCount, 0u);
  }
}

TEST_F(FormLifecycle, SaveNewFormAndClearAreRefusedWhileALoadRunsAndWorkAgainAfterIt) {
  Start();
  MakeForm();
  const std::string before = folder().ReadFile("form.quo");
  std::vector<Word> answers;
  ScopedScriptRunner runner([&](Word, Word) {  // "SysOnFormLoad", inside the load
    // The load sends its own CM_CLEARPAGE with H_CMO as sender too, so the refusal of this one
    // cannot rest on the sender alone.
    for (const Word cmd : {CM_SAVEPAGE, CM_NEWPAGE, CM_CLEARPAGE}) {
      answers.push_back(SendCommand(H_CMO(), H_CMO(), cmd, 0, 0, 0));
    }
    return RC_DONE;
  });

  ASSERT_EQ(SendCommand(0, H_CMO(), CM_LOADPAGE, 0, 0, 0), RC_DONE);
  // Each refused command answers 0, and the load around them still finishes with its object and
  // its file intact.
  EXPECT_EQ(answers, (std::vector<Word>{0, 0, 0}));
  ASSERT_NE(Probe(0), nullptr);
  EXPECT_STREQ(Probe(0)->name, "Name1");
  EXPECT_EQ(folder().ReadFile("form.quo"), before);
  EXPECT_EQ(FormName(), "form.quo");

  EXPECT_EQ(SendCommand(0, H_CMO(), CM_SAVEPAGE, 0, 0, 0), RC_DONE);
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_NEWPAGE, 0, 0, 0), RC_DONE);
  EXPECT_EQ(Probe(0), nullptr);
}

TEST_F(FormLifecycle, AddPageReadsTheNumberedFormIntoTheCurrentPageWithoutMovingTheFocus) {
  SetAgentLibraries(QUOLL_TEXT_AGENT);
  Start();
  MakeForm("3.quo");
  AddProbe(TEXT, 1, Rect32{0, 0, 20, 20});
  kernel().currentPage = 1;
  // With this switch on, a plain load posts CM_TAKEFOCUS. It is set here to show that adding a
  // form does not.
  g_shared.autoFocus = 1;
  ClearTextLog();
  Journal().clear();

  // A number in p1 and no text selects the file by number: 3 becomes 3.quo in the forms folder.
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_ADDPAGE, 3, 0, 0), RC_DONE);
  // The broadcasts about loading and clearing are absent, because the objects already present
  // stay.
  EXPECT_EQ(TextAgentCommands(H_AG1()), (std::vector<Word>{CM_AFTERLOAD, CM_LOADCOMPLETE, CM_STOREVARS}));
  EXPECT_EQ(FormName(), ".\\3.quo");
  EXPECT_EQ(kernel().currentPage, 1);
  // Ids continue after the existing ones: 0 and 1 remain and the object from the file gets 2. It
  // was saved on page 0 and is moved to page 1, the current one.
  EXPECT_EQ(kernel().highestId, 2);
  ASSERT_NE(Probe(2), nullptr);
  EXPECT_EQ(Probe(2)->page, 1);
  EXPECT_EQ(kernel().queueCount, 0u);  // no CM_TAKEFOCUS posted
}

TEST_F(FormLifecycle, LoadFocusesTheFirstFocusableObjectOfThePageWhenAutoFocusIsOn) {
  Start();
  // This object carries OBJF_NOFOCUS and is passed over, so the queue and the view both name
  // object 1.
  AddProbe(TEXT, 0, Rect32{0, 0, 10, 10}, OBJF_NOFOCUS);
  AddProbe(TEXT, 0, Rect32{0, 20, 10, 30});
  SaveFormAs("form.quo");
  g_shared.autoFocus = 1;
  view().Clear();

  ASSERT_EQ(SendCommand(0, H_CMO(), CM_LOADPAGE, 0, 0, 0), RC_DONE);
  // The focus command is posted and not sent, so it is still waiting when the load has returned.
  ASSERT_EQ(kernel().queueCount, 1u);
  CommandRec posted;
  ASSERT_EQ(PopCommand(&posted), 1);
  EXPECT_EQ(posted.target, 1);
  EXPECT_EQ(posted.cmd, CM_TAKEFOCUS);
  const auto sent = view().CallsOf(ViewCall::Kind::Send);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front().id, VCMD_FOCUSCHANGED);
  EXPECT_EQ(sent.front().param, 1);
}

TEST_F(FormLifecycle, SaveBroadcastsCommitBeforeAndAfterAndClearsTheModifiedMark) {
  SetAgentLibraries(QUOLL_TEXT_AGENT);
  Start();
  AddProbe(TEXT, 0, Rect32{10, 10, 50, 30});
  SendCommand(0, H_CMO(), CM_SETLPAGE, 0, Text("saved.quo"), 0);
  kernel().modified = 1;
  // A value other than 0, so that the 0 found after the save proves the reset.
  kernel().formSetup.creatorversion = 0x4600;
  ClearTextLog();

  EXPECT_EQ(SendCommand(0, H_CMO(), CM_SAVEPAGE, 0, 0, 0), RC_DONE);
  // CM_COMMIT comes first and names no file. The two save broadcasts both carry 1, the file name
  // and the folder.
  EXPECT_EQ(TextLog(), AgentLine(CM_COMMIT, 0, "0", "0") + AgentLine(CM_BEFORESAVE, 1, "'saved.quo'", "'.\\'") +
                           AgentLine(CM_AFTERSAVE, 1, "'saved.quo'", "'.\\'"));
  EXPECT_EQ(kernel().modified, 0);
  EXPECT_EQ(kernel().formSetup.creatorversion, 0u);
  EXPECT_EQ(kernel().formSetup.formatversion, FORMAT_VERSION);
  // A workpage file starts with these four characters, which tells it from an XML export.
  EXPECT_EQ(folder().ReadFile("saved.quo").substr(0, 4), "HBZO");
}

TEST_F(FormLifecycle, AFailedSaveKeepsTheModifiedMarkAndAnswersZero) {
  SetAgentLibraries(QUOLL_TEXT_AGENT);
  Start();
  // The folder does not exist, so the output file cannot be opened.
  SendCommand(0, H_CMO(), CM_SETLPAGE, 0, Text("no-such-folder/x.quo"), 0);
  kernel().modified = 1;
  ClearTextLog();

  EXPECT_EQ(SendCommand(0, H_CMO(), CM_SAVEPAGE, 0, 0, 0), 0);
  EXPECT_EQ(kernel().modified, 1);
  // CM_AFTERSAVE is sent after a failed save as well, so an agent cannot take it as a sign of
  // success.
  EXPECT_EQ(TextAgentCommands(H_AG1()), (std::vector<Word>{CM_COMMIT, CM_BEFORESAVE, CM_AFTERSAVE}));
  EXPECT_EQ(PanicTexts(), (Lines{"Ausgabedatei nicht zu öffnen"}));
}

TEST_F(FormLifecycle, AFailedLoadEmptiesTheFormNameSoThatALaterSaveCannotOverwriteTheFile) {
  SetAgentLibraries(QUOLL_TEXT_AGENT);
  Start();
  MakeForm();
  const std::string unreadable = "this is no form file, but it is somebody's data";
  ASSERT_TRUE(folder().WriteFile("bad.quo", unreadable));
  JournalHandlers();
  Journal().clear();
  ClearTextLog();
  const CursorId cursorBefore = platform().ui.CurrentCursor();

  EXPECT_EQ(SendCommand(0, H_CMO(), CM_LOADPAGE, 0, Text("bad.quo"), 0), 0);
  // After the clear and the failed read: focus dropped, input released, a
  // new empty form; no script event, no broadcast of a loaded form.
  const Lines failure = {"EMO 17 0 from CMO",  "KMO 41 -1 from CMO", "HMO 27 0 from CMO",
                         "TMO 27 0 from TMO",  "GMO 27 0 from GMO",  "CMO 24 0 from CMO",
                         "CMO 67 0 from 0"};
  // std::search accepts the seven entries only as one unbroken run in this order; what comes
  // before or after them is left open.
  EXPECT_NE(std::search(Journal().begin(), Journal().end(), failure.begin(), failure.end()), Journal().end());
  EXPECT_TRUE(JournalOfCommands({CM_EXEC_SKRIPT, CM_AFTERLOAD, CM_STOREVARS}).empty());
  EXPECT_EQ(platform().ui.CurrentCursor(), cursorBefore);
  EXPECT_EQ(PanicTexts(), (Lines{MSG_NOT_A_WORKPAGE}));
  // The agent has been told of the load and the clear when the read fails, and hears nothing more
  // about it afterwards.
  EXPECT_EQ(TextAgentCommands(H_AG1()), (std::vector<Word>{CM_BEFORELOAD, CM_BEFORECLEAR}));
  EXPECT_EQ(FormName(), "");
  EXPECT_EQ(kernel().Object(0), nullptr);
  // Both must return to 0 on the failing path too: a guard left set would make later loads do
  // nothing, and a lock left set would hold back painting.
  EXPECT_EQ(kernel().loadGuard, 0);
  EXPECT_EQ(kernel().paintLock, 0);

  // Without a form name the save has no target and answers 0, so the bytes of bad.quo stay as they
  // were.
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_SAVEPAGE, 0, 0, 0), 0);
  EXPECT_EQ(folder().ReadFile("bad.quo"), unreadable);
}

TEST_F(FormLifecycle, AFileThatCannotBeAddedLeavesTheCurrentFormAsItIs) {
  Start();
  MakeForm();
  kernel().modified = 1;

  EXPECT_EQ(SendCommand(0, H_CMO(), CM_ADDPAGE, 0, Text("missing.quo"), 0), 0);
  EXPECT_EQ(PanicTexts(), (Lines{".\\missing.quo: Seite wurde nicht gefunden !"}));
  EXPECT_NE(Probe(0), nullptr);
  // Unlike a failed load, a failed add has cleared nothing, so object, name and modified mark all
  // survive.
  EXPECT_EQ(FormName(), "form.quo");
  EXPECT_EQ(kernel().modified, 1);
  EXPECT_EQ(kernel().paintLock, 0);
}

TEST_F(FormLifecycle, SaveAndReloadDoesNotReloadWhenTheSaveFailed) {
  Start();
  MakeForm();
  SendCommand(0, H_CMO(), CM_SETLPAGE, 0, Text("no-such-folder/x.quo"), 0);
  AddProbe(TEXT, 0, Rect32{0, 0, 5, 5});
  kernel().modified = 1;
  Journal().clear();

  EXPECT_EQ(SendCommand(0, H_CMO(), CM_SAVERELOAD, 0, 0, 0), 0);
  // Object 1 was never written to a file. A reload after the failed save would have lost it.
  EXPECT_NE(Probe(1), nullptr);
  EXPECT_EQ(kernel().modified, 1);
  EXPECT_TRUE(JournalOfCommands({CM_BEFORELOAD}).empty());
}

TEST_F(FormLifecycle, SaveAndReloadReadsTheSavedFormBack) {
  Start();
  MakeForm();
  AddProbe(TEXT, 0, Rect32{0, 0, 5, 5}, OBJF_ENABLED, "added");

  EXPECT_EQ(SendCommand(0, H_CMO(), CM_SAVERELOAD, 0, 0, 0), RC_DONE);
  // The second object existed only in memory before the command, so it can be here only if the
  // save came before the load.
  ASSERT_NE(Probe(1), nullptr);
  EXPECT_STREQ(Probe(1)->name, "added");
  EXPECT_EQ(JournalOfCommands({CM_BEFORELOAD}).size(), 2u);  // to both objects of the old form
}

// One file name, the form's permission to export, and what the save leaves behind. Both write
// flags false means that the save is refused and no file appears.
struct XmlCase {
  const char* name;
  std::uint32_t allowed;
  bool writesXml;      // the file holds the export
  bool writesWorkpage; // the file holds a workpage
};

// GoogleTest finds this function by the argument type and prints the case name with it in place of
// raw bytes.
void PrintTo(const XmlCase& c, std::ostream* os) { *os << c.name; }

class XmlExportRule : public FormLifecycle, public ::testing::WithParamInterface<XmlCase> {};

TEST_P(XmlExportRule, NamesEndingInQxmlAreExportedOnlyWhenTheFormAllowsIt) {
  const XmlCase& c = GetParam();
  Start();
  AddProbe(FIELD, 0, Rect32{10, 10, 50, 30}, OBJF_ENABLED, "Feld");
  kernel().formSetup.xmlexport = c.allowed;
  SendCommand(0, H_CMO(), CM_SETLPAGE, 0, Text(c.name), 0);
  kernel().modified = 1;

  const Word answer = SendCommand(0, H_CMO(), CM_SAVEPAGE, 0, 0, 0);
  const std::string bytes = folder().ReadFile(c.name);
  if (c.writesXml) {
    // rfind with start 0 looks only at the beginning of the text, so this checks the prefix.
    EXPECT_EQ(bytes.rfind("<QUOLL_C_V1", 0), 0u) << bytes.substr(0, 40);
  }
  if (c.writesWorkpage) {
    EXPECT_EQ(bytes.substr(0, 4), "HBZO");
  }
  if (c.writesXml || c.writesWorkpage) {
    EXPECT_EQ(answer, RC_DONE);
    EXPECT_EQ(kernel().modified, 0);
    EXPECT_TRUE(PanicTexts().empty());
  } else {
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(kernel().modified, 1);
    EXPECT_FALSE(folder().Exists(c.name));
    EXPECT_EQ(PanicTexts(), (Lines{MSG_XML_EXPORT_REFUSED}));
    // A refused export still ends with CM_AFTERSAVE, counted once because the form has one object.
    EXPECT_EQ(JournalOfCommands({CM_AFTERSAVE}).size(), 1u);
  }
}

// Letter case in the ending does not matter. A name that consists of the ending alone is not
// exported but written as a workpage, although the form allows the export.
INSTANTIATE_TEST_SUITE_P(Names, XmlExportRule,
                         ::testing::Values(XmlCase{"upper.QXML", 1, true, false},
                                           XmlCase{"lower.qxml", 1, true, false},
                                           XmlCase{"mixed.QxMl", 1, true, false},
                                           XmlCase{".QXML", 1, false, true},
                                           XmlCase{"refused.qxml", 0, false, false}));

TEST_F(FormLifecycle, TheFormNameIsNeitherCutNorOverrunWhateverItsLength) {
  Start();
  MakeForm();
  const std::string longest(FORM_NAME_SIZE - 1, 'a');  // the longest name that fits
  const std::string tooLong(FORM_NAME_SIZE + 40, 'b');

  EXPECT_EQ(SendCommand(0, H_CMO(), CM_SETLPAGE, 0, Text(longest.c_str()), 0), RC_DONE);
  EXPECT_EQ(FormName(), longest);

  // A name that does not fit is never cut to another file's name: the save
  // target is refused, and the save then fails instead of writing elsewhere.
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_SETLPAGE, 0, Text(tooLong.c_str()), 0), 0);
  // The former name is dropped as well. If it were kept, the save below would write to that file.
  EXPECT_EQ(FormName(), "");
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_SAVEPAGE, 0, 0, 0), 0);

  // A load of such a name is refused before the current form is touched.
  SendCommand(0, H_CMO(), CM_SETLPAGE, 0, Text("form.quo"), 0);
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_LOADPAGE, 0, Text(tooLong.c_str()), 0), 0);
  // A refused load keeps the name, whereas the refused CM_SETLPAGE above emptied it.
  EXPECT_EQ(FormName(), "form.quo");
  EXPECT_NE(Probe(0), nullptr);
  EXPECT_EQ(PanicTexts().back(), tooLong + MSG_PAGE_NOT_FOUND);

  // A numbered form in a forms folder too long for the name, and CM_OPENFORM.
  std::string folderName(FOLDER_SIZE - 1, 'c');
  // The folder fills its buffer up to the terminator, so with 12345 and the ending added the path
  // no longer fits into a form name.
  std::snprintf(g_shared.formsFolder, FOLDER_SIZE, "%s", folderName.c_str());
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_LOADPAGE, 12345, 0, 0), 0);
  EXPECT_EQ(FormName(), "form.quo");
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_OPENFORM, 0, Text(tooLong.c_str()), 0), 0);
  EXPECT_EQ(FormName(), "form.quo");

  char buffer[FORM_NAME_SIZE];
  // The command gets an address but no length, so the caller must provide FORM_NAME_SIZE
  // characters.
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_GETLPAGE, 0, reinterpret_cast<Word>(buffer), 0), RC_DONE);
  EXPECT_STREQ(buffer, "form.quo");
}

TEST_F(FormLifecycle, OpenFormTakesTheNameAndAsksTheViewToOpenIt) {
  Start();
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_OPENFORM, 0, 0, 0), 0);
  // Without a name the command fails before anything is posted to the view.
  EXPECT_TRUE(view().Posted().empty());

  EXPECT_EQ(SendCommand(0, H_CMO(), CM_OPENFORM, 0, Text("next.quo"), 0), RC_DONE);
  EXPECT_EQ(FormName(), "next.quo");
  const auto posted = view().Posted();
  ASSERT_EQ(posted.size(), 1u);
  // The posted command carries no name; the view has to take it from the kernel, where it is
  // already set.
  EXPECT_EQ(posted[0].cmd, VCMD_OPENFORM);
  EXPECT_EQ(posted[0].p1, 0);
}

TEST_F(FormLifecycle, ALandscapeFormSetupTurnsThePageAndSetsTheFormWideValues) {
  Start();
  kernel().formSetup.landscape = 1;
  kernel().formSetup.copyxofs = 7;
  kernel().formSetup.copyyofs = 3;
  kernel().formSetup.bgred = 10;
  kernel().formSetup.bggreen = 20;
  kernel().formSetup.bgblue = 30;
  AddProbe(TEXT, 0, Rect32{0, 0, 10, 10});
  SaveFormAs("wide.quo");
  SendCommand(0, H_CMO(), CM_NEWPAGE, 0, 0, 0);
  // The new form is upright again, so the width of 1485 found later must come from the loaded
  // file. Landscape swaps the two sides, 1050 by 1485 becoming 1485 by 1050.
  ASSERT_EQ(g_shared.pageWidth, 1050);

  ASSERT_EQ(SendCommand(0, H_CMO(), CM_LOADPAGE, 0, Text("wide.quo"), 0), RC_DONE);
  EXPECT_EQ(g_shared.pageWidth, 1485);
  EXPECT_EQ(g_shared.pageHeight, 1050);
  EXPECT_EQ(kernel().copyOffsetX, 7);
  EXPECT_EQ(kernel().copyOffsetY, 3);
  EXPECT_EQ(kernel().formVersion, FORMAT_VERSION);
  const auto brush = BrushOf(kernel().formBrush);
  ASSERT_TRUE(brush.has_value());
  EXPECT_EQ(brush->color, Rgb(10, 20, 30));
}

TEST_F(FormLifecycle, AFormOutsideItsValidityWindowLoadsWithTheMessage) {
  Start();
  // The setup is saved with the form, so the file itself carries the end of its validity.
  std::snprintf(kernel().formSetup.validto, sizeof kernel().formSetup.validto, "1.1.2001");
  AddProbe(TEXT, 0, Rect32{0, 0, 10, 10});
  SaveFormAs("old.quo");

  // Being out of validity leads to one message box and no more: the load answers RC_DONE and the
  // object is there.
  ASSERT_EQ(SendCommand(0, H_CMO(), CM_LOADPAGE, 0, Text("old.quo"), 0), RC_DONE);
  ASSERT_EQ(platform().ui.MessageBoxes().size(), 1u);
  const UiCall box = platform().ui.MessageBoxes()[0];
  EXPECT_EQ(box.text, MSG_FORM_OUT_OF_VALIDITY);
  EXPECT_EQ(box.caption, "QUOLL hat ein Problem");
  EXPECT_NE(Probe(0), nullptr);
}

TEST_F(FormLifecycle, RecordsOtherThanTheThreeFormWideOnesAreAnsweredDone) {
  Start();
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_RECORDLOADED, 5000, 0, 0), RC_DONE);
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_RECORDLOADED, RECORD_ID_WORKFLOW, 0, 0), 1);
}

TEST_F(FormLifecycle, ClearingDestroysEveryObjectDrainsTheQueueAndResetsTheHandlers) {
  Start();
  // Static, so that the callback can use it without a capture. The separate assignment is needed
  // because a static is initialised just once, even if the test is repeated.
  static int cacheResets = 0;
  cacheResets = 0;
  SetPictureCacheReset([] { ++cacheResets; });
  AddProbe(TEXT, 0, Rect32{0, 0, 10, 10});
  AddProbe(TEXT, 2, Rect32{0, 0, 10, 10});
  PostCommand(0, 1, CM_ACTION, 0, 0, 0);  // for an object that is gone when it is delivered
  JournalHandlers();
  Journal().clear();

  EXPECT_EQ(SendCommand(0, H_CMO(), CM_CLEARPAGE, 0, 0, 0), RC_DONE);
  EXPECT_EQ(cacheResets, 1);
  // TMO is reset before the objects get command 4, the other four handlers after it. The posted
  // command 3 for object 1 does not appear, because the queue is emptied when that object is
  // already gone.
  EXPECT_EQ(Journal(), (Lines{"CMO 67 0 from 0", "TMO 17 0 from CMO", "obj0 4 0 from CMO",
                              "obj1 4 0 from CMO", "KMO 17 0 from CMO", "HMO 17 0 from CMO",
                              "GMO 17 0 from CMO", "EMO 17 0 from CMO"}));
  // An empty form has a highest id of 0 and not -1, so the object slots are checked as well.
  EXPECT_EQ(kernel().highestId, 0);
  EXPECT_EQ(kernel().Object(0), nullptr);
  EXPECT_EQ(kernel().Object(1), nullptr);
  EXPECT_EQ(kernel().queueCount, 0u);
}

TEST_F(FormLifecycle, ANewFormTakesTheDefaultsAndShowsPageZero) {
  ASSERT_TRUE(folder().WriteFile("Quoll.fo", "'Arial',0,0,0,20,0,0,0,400,0,0,0\r\n"));
  Start();
  AddProbe(TEXT, 0, Rect32{0, 0, 10, 10});
  // From here on each value is moved away from its default, so the checks below show that
  // CM_NEWPAGE sets it.
  kernel().formSetup.bgred = 1;
  kernel().formVersion = 17000;
  kernel().modified = 1;
  kernel().currentPage = 3;
  SendCommand(0, H_GMO(), CM_SETPAGESIZE, 1485, 1050, 0);
  kernel().fontList.count = 0;

  EXPECT_EQ(SendCommand(SENDER_SHELL, H_CMO(), CM_NEWPAGE, 0, 0, 0), RC_DONE);
  EXPECT_EQ(kernel().Object(0), nullptr);
  // The list was emptied above, and Quoll.fo holds one description.
  EXPECT_EQ(kernel().fontList.count, 1);
  EXPECT_EQ(kernel().formSetup.bgred, 192);
  EXPECT_EQ(kernel().formVersion, FORMAT_VERSION);
  EXPECT_EQ(kernel().modified, 0);
  EXPECT_EQ(kernel().currentPage, 0);
  EXPECT_EQ(g_shared.pageWidth, 1050);
  EXPECT_EQ(g_shared.pageHeight, 1485);
  // The brush is made anew from the default colour too, not just the setup record.
  EXPECT_EQ(BrushOf(kernel().formBrush)->color, Rgb(192, 192, 192));
}

TEST_F(FormLifecycle, FontListFilesAreLoadedBuiltAtTheCurrentZoomAndSaved) {
  const std::string description = "'Arial',0,0,255,20,0,0,0,400,0,0,0";
  ASSERT_TRUE(folder().WriteFile("other.fo", description + "\r\n"));
  Start();
  // Set before the load, so the height checked below shows that fonts are built at the zoom
  // already in force: 20 doubled is 40, and one less is 39.
  SendCommand(SENDER_SHELL, H_GMO(), CM_ZOOM, 0, 200, 0);

  EXPECT_EQ(SendCommand(0, H_CMO(), CM_LOADFONTS, 0, 0, 0), 0);
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_LOADFONTS, 0, Text("other.fo"), 0), RC_DONE);
  EXPECT_EQ(kernel().fontList.count, 1);
  const auto font = FontOf(kernel().fontSlots.fonts[0].font);
  ASSERT_TRUE(font.has_value());
  EXPECT_EQ(font->height, 39);  // 20 at 200 %, one step smaller

  EXPECT_EQ(SendCommand(0, H_CMO(), CM_SAVEFONTS, 0, 0, 0), 0);
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_SAVEFONTS, 0, Text("copy.fo"), 0), RC_DONE);
  // The saved height is still 20 and not the zoomed 39, so saving at another zoom does not alter
  // the list.
  EXPECT_EQ(folder().ReadFile("copy.fo"), description + "\r\n");
}

TEST_F(FormLifecycle, ClearFieldsResetsEveryObjectAndDeleteTempOnlyTheTemporaryOnes) {
  Start();
  AddProbe(TEXT, 0, Rect32{0, 0, 10, 10});
  AddProbe(TEXT, 0, Rect32{0, 0, 10, 10}, OBJF_TEMP);
  Journal().clear();

  EXPECT_EQ(SendCommand(0, H_CMO(), CM_CLEARFIELDS, 0, 0, 0), RC_DONE);
  EXPECT_EQ(JournalOfCommands({CM_RESET}), (Lines{"obj0 17 0 from CMO", "obj1 17 0 from CMO"}));
  // Clearing the fields counts as an edit, although no object is removed.
  EXPECT_EQ(kernel().modified, 1);

  EXPECT_EQ(SendCommand(0, H_CMO(), CM_DELETETEMP, 0, 0, 0), RC_DONE);
  EXPECT_NE(kernel().Object(0), nullptr);
  // Only the temporary object goes, and object 0 keeps its id.
  EXPECT_EQ(kernel().Object(1), nullptr);
  EXPECT_EQ(JournalOfCommands({CM_DESTRUCT}), (Lines{"obj1 4 0 from CMO"}));
}

}  // namespace
