// Where the kernel's script reporter sends log lines, message boxes and
// debugger texts.
#include <gtest/gtest.h>

#include <string>

#include "script/runtime/script_host_callback.h"
#include "tests/support/kernel_fixture.h"

namespace {

// The tests drive one reporter, built on the fixture's kernel, through Report and then look at
// where the text went. Lines for the trace file are read back from ctlog.asc, and boxes come from
// the headless platform's record. The flags are plain fields set directly between calls, so one
// test can watch the same call before and after. SetUp starts a view first, because a box is
// expected to name that view as its owner.
class HostCallback : public KernelFixture {
 protected:
  void SetUp() override { StartView(); }
  std::string TraceFile() { return folder().ReadFile("ctlog.asc"); }
  ScriptHostCallback callback{&kernel()};
};

TEST_F(HostCallback, StartsWithEveryFlagOff) {
  EXPECT_EQ(callback.logFlag, 0);
  EXPECT_EQ(callback.debugFlag, 0);
  EXPECT_EQ(callback.traceFlag, 0);
  EXPECT_EQ(callback.kernel, &kernel());
}

TEST_F(HostCallback, LogLinesReachTheTraceFileOnlyWithTheLogFlag) {
  EXPECT_FALSE(callback.Report(SCRIPT_REPORT_LOG, "leise", 1, nullptr));
  EXPECT_FALSE(folder().Exists("ctlog.asc"));
  callback.logFlag = 1;
  // The percent signs must reach the file unchanged, which shows that the text is not used as a
  // format string. The null text that follows adds no line, so the file ends after this one.
  EXPECT_FALSE(callback.Report(SCRIPT_REPORT_LOG, "laut %s %n", 3, nullptr));
  EXPECT_FALSE(callback.Report(SCRIPT_REPORT_LOG, nullptr, 1, nullptr));
  EXPECT_EQ(TraceFile(), ": laut %s %n\r\n");
}

TEST_F(HostCallback, DebuggerTextsNeedTheDebugFlag) {
  callback.logFlag = 1;
  // The log flag is on here, so the absent file proves that it does not stand in for the debug
  // flag.
  EXPECT_FALSE(callback.Report(SCRIPT_REPORT_DEBUG, "abc", 1, nullptr));
  EXPECT_FALSE(folder().Exists("ctlog.asc"));
  callback.debugFlag = 1;
  callback.logFlag = 0;
  EXPECT_FALSE(callback.Report(SCRIPT_REPORT_DEBUG, "abc", 1, nullptr));
  EXPECT_FALSE(callback.Report(SCRIPT_REPORT_DEBUG, std::string(20000, 'd').c_str(), 1, nullptr));
  const std::string file = TraceFile();
  // The 19 bytes are 2 for the leading colon and space, 15 for DEBUGGER: 'abc' and 2 for the line
  // end.
  ASSERT_EQ(file.substr(0, 19), ": DEBUGGER: 'abc'\r\n");
  // The long line is cut to 9,999 characters.
  EXPECT_EQ(file.size(), 19u + 2 + 9999 + 2);
}

TEST_F(HostCallback, TraceTextsNeedTheTraceFlagAndStageFailuresDoNothing) {
  callback.logFlag = callback.debugFlag = 1;
  EXPECT_FALSE(callback.Report(SCRIPT_REPORT_TRACE, "t", 1, nullptr));
  EXPECT_FALSE(callback.Report(SCRIPT_REPORT_STAGE_FAILED, "Compilerlauf_Fehlgeschlagen", 1, nullptr));
  // The codes 0 and 6 are unknown to Report: they return false and write nothing, although two
  // flags are on.
  EXPECT_FALSE(callback.Report(0, "x", 1, nullptr));
  EXPECT_FALSE(callback.Report(6, "x", 1, nullptr));
  EXPECT_FALSE(folder().Exists("ctlog.asc"));
  callback.traceFlag = 1;
  callback.Report(SCRIPT_REPORT_TRACE, "t", 1, nullptr);
  EXPECT_EQ(TraceFile(), ": t\r\n");
  EXPECT_EQ(platform().ui.MessageBoxes().size(), 0u);
}

TEST_F(HostCallback, AMessageBoxRequestShowsItsStyleAndKeepsTheAnswer) {
  platform().ui.QueueAnswer(IDYES);
  ScriptMessageBoxRequest request{"T", MB_YESNO, 0};
  EXPECT_FALSE(callback.Report(SCRIPT_REPORT_MESSAGEBOX, "x", 1, &request));
  EXPECT_EQ(request.answer, static_cast<std::uint32_t>(IDYES));

  platform().ui.QueueAnswer(IDOK);
  ScriptMessageBoxRequest ok{"T2", MB_OK, 0};
  // Only the OK box answered with IDOK returns true; the yes/no box above returns false and passes
  // its answer through the request.
  EXPECT_TRUE(callback.Report(SCRIPT_REPORT_MESSAGEBOX, "y", 1, &ok));

  const auto boxes = platform().ui.MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "x");
  EXPECT_EQ(boxes[0].caption, "T");
  EXPECT_EQ(boxes[0].style, MB_YESNO);
  EXPECT_EQ(boxes[0].owner, &view());
}

TEST_F(HostCallback, AMessageBoxWithoutRequestIsAnOkBoxCaptionedSkript) {
  EXPECT_FALSE(callback.Report(SCRIPT_REPORT_MESSAGEBOX, "Hinweis", 1, nullptr));
  const auto boxes = platform().ui.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Skript");
  EXPECT_EQ(boxes[0].style, MB_OK | MB_SETFOREGROUND);
}

}  // namespace
