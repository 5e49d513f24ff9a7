// The command file ".\autorun.q".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "handlers/command_handler.h"
#include "kernel/kernel.h"
#include "tests/handlers/handler_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// A global, so that the callback can count without capturing anything; SetUp resets it for each
// test.
int g_viewsDestroyed = 0;

class Autorun : public HandlerFixture {
 protected:
  void SetUp() override {
    g_viewsDestroyed = 0;
    SetViewDestroyer([] { ++g_viewsDestroyed; });
    Start();
  }
};

TEST_F(Autorun, LoadSetPrintAndQuitRunInOrderWithThreeTicksBeforeEachLine) {
  AddProbe(TEXT, 0, Rect32{0, 0, 10, 10}, OBJF_ENABLED, "Name1");
  AddProbe(TEXT, 0, Rect32{0, 20, 10, 30}, OBJF_ENABLED, "Name2");
  SaveFormAs("auto.quo");
  // Empties the kernel, so the objects checked below can come only from the file that LOAD reads.
  SendCommand(0, H_CMO(), CM_NEWPAGE, 0, 0, 0);
  ASSERT_TRUE(folder().WriteFile("autorun.q",
                                 "LOAD auto.quo\r\n"
                                 "SET Name1=abc=def\r\n"
                                 "SET Name2\r\n"
                                 "load lower case is no keyword\r\n"
                                 "PRINT\r\n"
                                 "QUIT\r\n"
                                 "SET Name1=after the end\r\n"));
  JournalHandlers();
  Journal().clear();

  EXPECT_EQ(SendCommand(0, H_CMO(), CM_AUTORUN, 0, 0, 0), RC_DONE);
  EXPECT_EQ(FormName(), "auto.quo");
  ASSERT_NE(Probe(0), nullptr);
  // The name ends at the first equals sign, and a second one belongs to the value.
  EXPECT_EQ(Probe(0)->data, "abc=def");
  EXPECT_EQ(Probe(1)->data, "SET Name2");  // without "=" the whole line is the value

  Lines steps;
  // Keeps only the ticks and the commands for load, set and print, since a load sends many others
  // that do not matter here.
  for (const std::string& line : Journal()) {
    if (line.rfind("CMO 95 ", 0) == 0 || line.rfind("CMO 12 ", 0) == 0 || line.rfind("GMO 36 ", 0) == 0 ||
        line.find(" 6 0 from CMO") != std::string::npos) {
      steps.push_back(line);
    }
  }
  const std::string tick = "CMO 95 0 from CMO";
  // The file has seven lines but there are six groups of ticks: the line after QUIT is not
  // reached. A line that matches no keyword still costs its three ticks.
  EXPECT_EQ(steps, (Lines{tick, tick, tick, "CMO 12 0 from CMO",                     // LOAD
                          tick, tick, tick, "obj0 6 0 from CMO",                     // SET Name1
                          tick, tick, tick, "obj1 6 0 from CMO",                     // SET Name2
                          tick, tick, tick,                                           // ignored line
                          tick, tick, tick, "GMO 36 0 from CMO",                     // PRINT
                          tick, tick, tick}));                                        // QUIT

  // QUIT is posted: the view goes at the next tick.
  EXPECT_EQ(g_viewsDestroyed, 0);
  kernel().Tick();
  EXPECT_EQ(g_viewsDestroyed, 1);
}

TEST_F(Autorun, AMissingCommandFileIsNoError) {
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_AUTORUN, 0, 0, 0), RC_DONE);
  EXPECT_TRUE(MessageTexts().empty());
  // An empty queue shows that a missing file does not act like QUIT, which posts a command.
  EXPECT_EQ(kernel().queueCount, 0u);
}

}  // namespace
