#include "foundation/log.h"

#include <string>
#include <thread>
#include <vector>

#include "foundation_fixture.h"

namespace {

class LogTest : public FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    StrixSetDumpLevel(LOG_DUMP_NEVER);
    StrixSetInstanceName("QBE1");
    StrixSetLoggerName("QB-4711");
    platform().clock.SetLocal(2024, 3, 1, 12, 34, 56);
  }
  void TearDown() override {
    StrixSetDumpLevel(LOG_DUMP_NEVER);
    StrixSetInstanceName("");
    FoundationTest::TearDown();
  }
  static std::vector<std::string> DumpFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      if (entry.path().filename().string().rfind("HbzStrix_", 0) == 0) names.push_back(entry.path().filename());
    return names;
  }
};

TEST_F(LogTest, EntriesCarryTheClientsNames) {
  StrixClientC container;
  container.SetNames("ContainerC", "first");
  container.LogNumber(42, "Port", 1);
  StrixClientC unnamed;
  unnamed.Log("hello", 2);
  unnamed.LogString("value", "text", 4);
  StrixLoggerC& logger = StrixLoggerC::Instance();
  ASSERT_EQ(logger.Count(), 3);
  EXPECT_STREQ(logger.EntryAt(0).text, "[ContainerC.first] Port 42");
  EXPECT_STREQ(logger.EntryAt(1).text, "[?.?] hello");
  EXPECT_STREQ(logger.EntryAt(2).text, "[?.?] text value");
  EXPECT_EQ(logger.EntryAt(2).level, 4u);
  EXPECT_EQ(unnamed.LastLevel(), 4u);
  EXPECT_EQ(logger.EntryAt(0).time, platform().clock.Now());
}

TEST_F(LogTest, EntryLongerThan255CharactersIsCut) {
  StrixClientC client;
  client.SetNames(std::string(200, 'L').c_str(), std::string(200, 'P').c_str());
  EXPECT_EQ(std::string(client.LogicalName()), std::string(127, 'L'));
  client.Log(std::string(300, 't').c_str(), 1);
  const std::string text = StrixLoggerC::Instance().EntryAt(0).text;
  EXPECT_EQ(text.size(), 255u);
  EXPECT_EQ(text, ("[" + std::string(127, 'L') + "." + std::string(127, 'P')).substr(0, 255));
}

TEST_F(LogTest, TheThousandAndFirstEntryDropsTheFirstAndTheDumpListsTheRest) {
  StrixClientC client;
  client.SetNames("C", "p");
  for (int i = 1; i <= 1001; ++i) client.LogNumber(i, "entry", 1);
  ASSERT_EQ(StrixLoggerC::Instance().Count(), LOG_RING_SIZE);
  StrixDumpNow();
  const std::string name = "HbzStrix_QBE1_20240301-123456_X.log";
  ASSERT_TRUE(Exists(name));
  const std::string dump = ReadFile(name);
  std::string expected =
      "QB-4711\r\n[no physical name specified]\r\n[no owner name specified]\r\n";
  for (int i = 2; i <= 1001; ++i) expected += "G 01032024_1234 [C.p] entry " + std::to_string(i) + "\r\n";
  EXPECT_EQ(dump, expected);
}

TEST_F(LogTest, EntriesReachingTheDumpLevelWriteTheRing) {
  StrixSetDumpLevel(2);
  StrixClientC client;
  client.SetNames("CQuollView", "view");
  client.Log("progress", 1);
  EXPECT_TRUE(DumpFiles().empty());
  platform().clock.SetLocal(2024, 3, 1, 12, 35, 0);
  client.Log("failure", 2);
  EXPECT_EQ(DumpFiles(), std::vector<std::string>{"HbzStrix_QBE1_20240301-123500_Y.log"});
  EXPECT_EQ(ReadFile("HbzStrix_QBE1_20240301-123500_Y.log"),
            "QB-4711\r\n[no physical name specified]\r\n[no owner name specified]\r\n"
            "G 01032024_1234 [CQuollView.view] progress\r\n"
            "Y 01032024_1235 [CQuollView.view] failure\r\n");
  client.Log("severe", 4);
  EXPECT_TRUE(Exists("HbzStrix_QBE1_20240301-123500_R.log"));
  EXPECT_EQ(StrixLoggerC::Instance().Count(), 3);  // dumping keeps the ring
}

TEST_F(LogTest, ThreadsLoggingAtOnceKeepTheRingWhole) {
  StrixSetDumpLevel(4);
  auto worker = [](const char* name) {
    StrixClientC client;
    client.SetNames("ThreadC", name);
    for (int i = 0; i < 1500; ++i) client.LogNumber(i, "n", i % 500 == 0 ? 4 : 1);
  };
  std::thread a(worker, "a"), b(worker, "b");
  a.join();
  b.join();
  StrixLoggerC& logger = StrixLoggerC::Instance();
  ASSERT_EQ(logger.Count(), LOG_RING_SIZE);
  for (int i = 0; i < LOG_RING_SIZE; ++i) {
    const std::string text = logger.EntryAt(i).text;
    ASSERT_TRUE(text.rfind("[ThreadC.a] n ", 0) == 0 || text.rfind("[ThreadC.b] n ", 0) == 0) << text;
  }
}

}  // namespace
