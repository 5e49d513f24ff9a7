// The name handler: finding, reading and setting names.
#include <string>

#include "tests/kernel/kernel_test_helpers.h"

namespace {

// Sends the name commands to H_NMO and checks how names map to ids. A search goes through the
// objects by ascending id first and through the agents' names only after that, while reading and
// setting address an object directly by its id. Names and buffers travel as pointers cast to Word,
// so they must stay alive during the call.
class NameHandlerTest : public KernelBusFixture {
 protected:
  Word Find(const char* name) {
    return SendCommand(0, H_NMO(), CM_FINDNAME, 0, reinterpret_cast<Word>(name), 0);
  }
};

TEST_F(NameHandlerTest, FindNameAnswersTheFirstObjectByIdThenAnAgentThenNone) {
  PlaceObject(4, "Summe");
  PlaceObject(2, "Summe");
  PlaceObject(7, "Agent2", 3);
  std::strcpy(kernel().agentNames[1], "Agent2");
  std::strcpy(kernel().agentNames[2], "Bote");
  EXPECT_EQ(Find("Summe"), 2);
  EXPECT_EQ(Find("summe"), ID_NONE);  // case-sensitive
  EXPECT_EQ(Find("Agent2"), 7);       // the object wins over the agent
  // agentNames counts from 0 but the agents' ids count from 1, so entry 2 answers H_AG3.
  EXPECT_EQ(Find("Bote"), H_AG3());
  EXPECT_EQ(Find("Niemand"), ID_NONE);
}

TEST_F(NameHandlerTest, FindNameRefusesEmptyAndOverlongNamesWithoutSearching) {
  const std::string longest(128, 'n');
  PlaceObject(1, longest.c_str());
  EXPECT_EQ(Find(longest.c_str()), 1);
  const std::string tooLong(129, 'n');
  EXPECT_EQ(Find(tooLong.c_str()), ID_NONE);
  PlaceObject(2, "");
  EXPECT_EQ(Find(""), ID_NONE);      // empty slots' and nameless objects' names never match
  EXPECT_EQ(Find(nullptr), ID_NONE);
}

TEST_F(NameHandlerTest, GetNameAndSetNameWorkOnObjectsUpToTheHighestId) {
  PlaceObject(3, "Alt");
  char buffer[OBJECT_NAME_SIZE];
  EXPECT_EQ(SendCommand(0, H_NMO(), CM_GETNAME, 3, reinterpret_cast<Word>(buffer), 0), 1);
  EXPECT_STREQ(buffer, "Alt");
  // Here -1 lies outside the table, 2 is an empty slot and 4 is above the highest id, 3.
  for (Word bad : {Word{-1}, Word{2}, Word{4}}) {
    EXPECT_EQ(SendCommand(0, H_NMO(), CM_GETNAME, bad, reinterpret_cast<Word>(buffer), 0), 0);
    EXPECT_EQ(SendCommand(0, H_NMO(), CM_SETNAME, bad, reinterpret_cast<Word>("x"), 0), RC_HANDLED);
  }
  // Setting cuts a long name to 128 characters, whereas finding refuses one.
  const std::string tooLong(200, 'z');
  EXPECT_EQ(SendCommand(0, H_NMO(), CM_SETNAME, 3, reinterpret_cast<Word>(tooLong.c_str()), 0),
            RC_HANDLED);
  EXPECT_EQ(std::string(kernel().Object(3)->name), std::string(128, 'z'));
  EXPECT_EQ(SendCommand(0, H_NMO(), CM_RESET, 0, 0, 0), RC_DONE);
  EXPECT_EQ(SendCommand(0, H_NMO(), CM_CONSTRUCT, 0, 0, 0), RC_UNKNOWN);
}

}  // namespace
