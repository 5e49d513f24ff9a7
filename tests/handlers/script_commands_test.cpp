// Moving the text of the script object "SYS_SCRIPT" out to a file and back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/file_helpers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/kernel.h"
#include "kernel/object_factory.h"
#include "tests/handlers/handler_fixture.h"

namespace {

using Lines = std::vector<std::string>;

FormObjectC* MakeScriptProbe() { return new ProbeObject; }

class ScriptCommands : public HandlerFixture {
 protected:
  void SetUp() override {
    RegisterObjectKind(DATAOBJECT, MakeScriptProbe);
    SetShellOpener("/bin/true");
    RestartKernel("SCRIPTFILE=" + folder().Path() + "/skript.c:\r\n");
    Start();
  }
  void TearDown() override {
    RegisterObjectKind(DATAOBJECT, nullptr);
    SetShellOpener(nullptr);
  }
  // SCRIPTFILE holds a ':' and is used as given.
  std::string ScriptFile() { return folder().ReadFile("skript.c:"); }
};

TEST_F(ScriptCommands, EditMakesAScriptObjectWhenThereIsNoneAndExportsItsText) {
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

  script->data = "void SysOnFormLoad() {}";
  kernel().Tick();  // the posted CM_EXPORTSCRIPT
  EXPECT_EQ(ScriptFile(), std::string("void SysOnFormLoad() {}") + '\0');
}

TEST_F(ScriptCommands, ImportBringsTheFileBackIntoTheScriptObject) {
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
  EXPECT_EQ(kernel().queueCount, 0u);
  EXPECT_EQ(Probe(0)->data, "");
  EXPECT_EQ(ScriptFile(), "unchanged");
}

}  // namespace
