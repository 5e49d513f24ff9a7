// Moving the text of the script object "SYS_SCRIPT" out to a file and back.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/file_helpers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/kernel.h"
#include "kernel/object_factory.h"
#include "tests/handlers/handler_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// A maker is a plain function returning a new object. This one hands out a probe, so the object
// that CM_EDITSCRIPT creates can be read back through Probe() like one placed by AddProbe().
FormObjectC* MakeScriptProbe() { return new ProbeObject; }

class ScriptCommands : public HandlerFixture {
 protected:
  void SetUp() override {
    // The kind must have its maker before a test sends CM_EDITSCRIPT, because the script object is
    // created as a DATAOBJECT.
    RegisterObjectKind(DATAOBJECT, MakeScriptProbe);
    // This program ends at once and does nothing, so an export in these tests starts no editor.
    SetShellOpener("/bin/true");
    // The setting ends in a colon that belongs to the file name. ImportBringsTheFileBack writes
    // "skript.c:" with the same colon, so both sides mean one file.
    RestartKernel("SCRIPTFILE=" + folder().Path() + "/skript.c:\r\n");
    Start();
  }
  void TearDown() override {
    // Maker and opener are set through free functions and not on the test's kernel, so they are
    // taken back here to keep them from reaching later tests.
    RegisterObjectKind(DATAOBJECT, nullptr);
    SetShellOpener(nullptr);
  }
  // SCRIPTFILE holds a ':' and is used as given.
  std::string ScriptFile() { return folder().ReadFile("skript.c:"); }
};

TEST_F(ScriptCommands, EditMakesAScriptObjectWhenThereIsNoneAndExportsItsText) {
  // The question is asked while the command runs, so its answer has to be queued before the send.
  platform().ui.QueueAnswer(IDYES);
  EXPECT_EQ(SendCommand(SENDER_SHELL, H_CMO(), CM_EDITSCRIPT, 0, 0, 0), RC_DONE);
  ASSERT_EQ(platform().ui.MessageBoxes().size(), 1u);
  EXPECT_EQ(platform().ui.MessageBoxes()[0].caption, "Skipting");
  ProbeObject* script = Probe(0);
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->kind, DATAOBJECT);
  EXPECT_STREQ(script->name, "SYS_SCRIPT");
  EXPECT_EQ(script->viewRect.left, 50);
  EXPECT_EQ(script->viewRect.bottom, 40);

  // The text is filled in after the send has returned and before the tick. Finding it in the file
  // shows that the export reads the object on delivery, not when it is posted.
  script->data = "void SysOnFormLoad() {}";
  kernel().Tick();  // the posted CM_EXPORTSCRIPT
  // The file ends with a zero byte: 23 characters of text give 24 bytes. It is appended as a char
  // because a string built from a literal would stop at the zero.
  EXPECT_EQ(ScriptFile(), std::string("void SysOnFormLoad() {}") + '\0');
}

TEST_F(ScriptCommands, ImportBringsTheFileBackIntoTheScriptObject) {
  // The object is of kind TEXT here, not DATAOBJECT: the script object is found by its name.
  AddProbe(TEXT, 0, Rect32{}, 0, "SYS_SCRIPT");
  ASSERT_TRUE(folder().WriteFile("skript.c:", "int x;\n"));
  EXPECT_EQ(SendCommand(SENDER_SHELL, H_CMO(), CM_IMPORTSCRIPT, 0, 0, 0), RC_DONE);
  EXPECT_EQ(Probe(0)->data, "int x;\n");
}

TEST_F(ScriptCommands, TwoScriptObjectsAreReportedAndNothingIsMoved) {
  AddProbe(TEXT, 0, Rect32{}, 0, "SYS_SCRIPT");
  AddProbe(TEXT, 0, Rect32{}, 0, "SYS_SCRIPT");
  ASSERT_TRUE(folder().WriteFile("skript.c:", "unchanged"));

  SendCommand(SENDER_SHELL, H_CMO(), CM_EDITSCRIPT, 0, 0, 0);
  SendCommand(SENDER_SHELL, H_CMO(), CM_IMPORTSCRIPT, 0, 0, 0);
  const auto boxes = platform().ui.MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Fehler");
  EXPECT_EQ(boxes[1].caption, "Hinweis");
  // An empty queue shows that CM_EDITSCRIPT stopped before posting its export.
  EXPECT_EQ(kernel().queueCount, 0u);
  EXPECT_EQ(Probe(0)->data, "");
  EXPECT_EQ(ScriptFile(), "unchanged");
}

// The opener, a script that leaves the file "opened" beside itself, tells
// whether the export handed its file to the editor.
class ScriptExport : public ScriptCommands {
 protected:
  void SetUp() override {
    // The base sets its own opener, so it has to run before the one below replaces it.
    ScriptCommands::SetUp();
    ASSERT_TRUE(folder().WriteFile("opener.sh", "#!/bin/sh\ntouch \"$(dirname \"$0\")/opened\"\n"));
    ASSERT_EQ(chmod(folder().PathOf("opener.sh").c_str(), 0755), 0);
    SetShellOpener(folder().PathOf("opener.sh").c_str());
  }
  // Waits up to five seconds for the opener to have run.
  bool Opened(std::chrono::milliseconds wait = std::chrono::milliseconds(5000)) {
    // The opener may finish after the command has returned, hence the polling. The first look
    // comes before any sleep; a wait of 300 ms makes 16 looks, from 0 to 300 in steps of 20.
    for (auto waited = std::chrono::milliseconds(0); waited <= wait; waited += std::chrono::milliseconds(20)) {
      if (folder().Exists("opened")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // The names in the program folder that begin with prefix.
  std::vector<std::string> EntriesStartingWith(const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder().Path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    return names;
  }
};

TEST_F(ScriptExport, AWrittenScriptFileReplacesTheOldOneAndIsOpened) {
  AddProbe(TEXT, 0, Rect32{}, 0, "SYS_SCRIPT")->data = "int y;";
  ASSERT_TRUE(folder().WriteFile("skript.c:", "old script"));
  EXPECT_EQ(SendCommand(SENDER_SHELL, H_CMO(), CM_EXPORTSCRIPT, 0, 0, 0), RC_DONE);
  EXPECT_EQ(ScriptFile(), std::string("int y;") + '\0');
  EXPECT_TRUE(Opened());
  // The prefix also matches longer names, so a temporary file named after the script would show up
  // as a second entry.
  EXPECT_EQ(EntriesStartingWith("skript.c:"), (std::vector<std::string>{"skript.c:"}));
}

TEST_F(ScriptExport, AnExportWhoseWritesFailLeavesTheOldFileAndOpensNothing) {
  // A file-size limit makes the writes past 64 bytes fail: a short text at
  // the flush, a long one at the write itself.
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  ProbeObject* script = AddProbe(TEXT, 0, Rect32{}, 0, "SYS_SCRIPT");
  for (const std::size_t size : {std::size_t{100}, std::size_t{100000}}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(folder().WriteFile("skript.c:", "old script"));
    script->data = std::string(size, 'x');
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    limited.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const Word answer = SendCommand(SENDER_SHELL, H_CMO(), CM_EXPORTSCRIPT, 0, 0, 0);
    // The limit holds for the whole process, so it is lifted before the checks, which may write
    // output of their own.
    setrlimit(RLIMIT_FSIZE, &saved);
    // The answer is the same as after a good export; only the file and the opener tell the two
    // apart.
    EXPECT_EQ(answer, RC_DONE);
    EXPECT_EQ(ScriptFile(), "old script");
    EXPECT_EQ(EntriesStartingWith("skript.c:"), (std::vector<std::string>{"skript.c:"})) << "no temporary file left";
    EXPECT_FALSE(Opened(std::chrono::milliseconds(300)));
  }
  std::signal(SIGXFSZ, previous);
}

}  // namespace
