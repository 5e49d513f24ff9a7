// Command strings: parsing, names, the legacy remap of old handler ids and
// the refusal of over-long fields.
#include <cstring>
#include <string>

#include "tests/kernel/kernel_test_helpers.h"

namespace {

class CommandStringTest : public KernelBusFixture {
 protected:
  void SetUp() override {
    PlaceObject(3, "Feld1");
    PlaceObject(2, "0");
    PlaceObject(9500, "Weit");
  }
};

// Expected targets that depend on MAXOBJECTS.
enum Expect : Word { kNobody = -1000001, kCmo = -1000002 };

struct ParseCase {
  const char* text;
  std::uint32_t formVersion;
  std::size_t capacity;  // 0: the text's length + 1
  int answer;
  Word target, cmd, p1, p2, p3;
  const char* textAfter;  // nullptr: unchanged
};

const ParseCase kCases[] = {
    {"5@25", 18178, 0, 1, 5, 25, 0, 0, 0, nullptr},
    {"5@25@1@-2@+3", 18178, 0, 1, 5, 25, 1, -2, 3, nullptr},
    {" 12abc@3x@@7", 18178, 0, 1, 12, 3, 0, 7, 0, nullptr},
    {"Feld1@6@0", 18178, 0, 1, 3, 6, 0, 0, 0, nullptr},
    {"0@7", 18178, 0, 1, 2, 7, 0, 0, 0, nullptr},          // the object named 0
    {"Nobody@4", 18178, 0, 1, kNobody, 4, 0, 0, 0, nullptr},
    {"", 18178, 0, 1, kNobody, 0, 0, 0, 0, nullptr},
    {"CMO@24", 18178, 0, 1, kCmo, 24, 0, 0, 0, nullptr},
    {"99999999999@1", 18178, 0, 1, 2147483647, 1, 0, 0, 0, nullptr},
    // Old forms: fixed handler ids become the aliases.
    {"9001@25@0", 18000, 0, 1, -1, 25, 0, 0, 0, "-1@25@0"},
    {"9008@25", 18000, 0, 1, -8, 25, 0, 0, 0, "-8@25"},
    {"499003@12@1", 18000, 0, 1, -3, 12, 1, 0, 0, "-3@12@1"},
    {"9100@3", 18000, 0, 1, -100, 3, 0, 0, 0, "-100@3"},
    {"499102", 18000, 0, 1, -102, 0, 0, 0, 0, nullptr},    // no "@": text kept
    {"9001@25", 18178, 0, 1, 9001, 25, 0, 0, 0, nullptr},  // current forms: no remap
    {"Weit@25", 18000, 0, 1, 9500, 25, 0, 0, 0, nullptr},  // a name is no old handler id
    // The rewritten text would not fit its buffer: the target is mapped, the text kept.
    {"499999999@1", 18000, 12, 1, -499500999, 1, 0, 0, 0, nullptr},
    {"499999999@1", 18000, 13, 1, -499500999, 1, 0, 0, 0, "-499500999@1"},
    // A field of 31 characters is read; one of 32 refuses the whole string.
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZ12345@6", 18178, 0, 1, kNobody, 6, 0, 0, 0, nullptr},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZ123456@6", 18178, 0, 0, kNobody, 0, 0, 0, 0, nullptr},
    {"5@6@0@0@12345678901234567890123456789012", 18178, 0, 0, kNobody, 0, 0, 0, 0, nullptr},
};

TEST_F(CommandStringTest, ParsesEveryCaseOfTheTable) {
  for (const ParseCase& c : kCases) {
    SCOPED_TRACE(c.text);
    kernel().formVersion = c.formVersion;
    char text[128];
    std::strcpy(text, c.text);
    const std::size_t capacity = c.capacity ? c.capacity : std::strlen(text) + 1;
    CommandRec rec;
    rec.sender = 55;
    EXPECT_EQ(ParseCommandString(text, capacity, &rec), c.answer);
    const Word target = c.target == kNobody ? TARGET_NOBODY : c.target == kCmo ? H_CMO() : c.target;
    EXPECT_EQ(rec.target, target);
    EXPECT_EQ(rec.cmd, c.cmd);
    EXPECT_EQ(rec.p1, c.p1);
    EXPECT_EQ(rec.p2, c.p2);
    EXPECT_EQ(rec.p3, c.p3);
    EXPECT_EQ(rec.sender, 55);
    EXPECT_STREQ(text, c.textAfter ? c.textAfter : c.text);
  }
}

TEST_F(CommandStringTest, AnUnknownNameIsDeliveredToNobodyAndDoesNotDestroyTheForm) {
  RecordingHandler* cmo = RecordHandler(SLOT_CMO);
  char text[] = "Nobody@4";
  CommandRec rec;
  ParseCommandString(text, sizeof text, &rec);
  EXPECT_EQ(PostCommand(0, rec.target, rec.cmd, rec.p1, rec.p2, rec.p3), 1);
  kernel().Tick();
  EXPECT_TRUE(CommandsOf(cmo->seen, CM_DESTRUCT).empty());
  EXPECT_EQ(kernel().queueCount, 0u);
}

TEST_F(CommandStringTest, AnOldHandlerIdWorksWhenPosted) {
  RecordingHandler* gmo = RecordHandler(SLOT_GMO);
  RecordHandler(SLOT_CMO);
  kernel().formVersion = 18000;
  char text[] = "9002@97@1";
  CommandRec rec;
  ParseCommandString(text, sizeof text, &rec);
  PostCommand(0, rec.target, rec.cmd, rec.p1, rec.p2, rec.p3);
  kernel().Tick();
  ASSERT_EQ(CommandsOf(gmo->seen, 97).size(), 1u);
  EXPECT_EQ(CommandsOf(gmo->seen, 97)[0].p1, 1);
}

}  // namespace
