// Finding a card reader and the exchanges with it, against the simulated
// terminal loaded with dlopen under the reader table's library names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/memblock.h"
#include "tests/support/ct_sim/sim_fixture.h"
#include "transmit/icc.h"
#include "transmit/icc_commands.h"
#include "transmit/icc_reader_table.h"

using ::testing::ElementsAre;

namespace {

// Each test gets a fresh icc_ beside the simulator's helpers. InstallReader puts the simulated
// library under the name in a table row and WriteScenario sets how it behaves, so both come before
// Open; Commands and Transcript then show what reached it.
class CardReaderTest : public CardTerminalTest {
 protected:
  HbzIccC icc_;
};

TEST_F(CardReaderTest, LibraryWithoutCtDataIsSkippedForTheNextRow) {
  // Row 0 gets a simulator that lacks CT_data. The library can be loaded but not used, so the
  // search has to go on to row 1.
  InstallReader(ICC_READER_TABLE[0].library, QUOLL_CT_SIM_NO_DATA);
  InstallReader(ICC_READER_TABLE[1].library);
  WriteScenario("card utimaco\n");
  ASSERT_EQ(icc_.Open(), 1);
  EXPECT_TRUE(Logged("Attempt to load SIEMENS B1 (libctapi-siemens-b1.so)"));
  EXPECT_TRUE(Logged("Attempt to load KOBIL KAAN PROF. (libctapi-kobil.so)"));
  // The search ends at the first usable library, so no further name may appear in the log.
  EXPECT_FALSE(Logged("Attempt to load TOWITOKO"));
  EXPECT_TRUE(Logged("CT found at Port 1"));
  EXPECT_EQ(icc_.Close(), 1);
}

TEST_F(CardReaderTest, ReaderAnsweringOnTheFourthPortIsUsedLikeOneOnTheFirst) {
  InstallReader(ICC_READER_TABLE[5].library);
  WriteScenario("card utimaco\nport 4\n");
  ASSERT_EQ(icc_.Open(), 1);
  EXPECT_EQ(icc_.Port(), 4u);
  EXPECT_TRUE(Logged("CT found at Port 4"));
  ASSERT_EQ(icc_.SendApdu(ICC_RESET_CT, nullptr, 0, 0), 1);
  EXPECT_EQ(icc_.StatusWord(), SW_PROCESSOR_CARD);
  icc_.Close();
  // Open tries the ports upwards from 1 until CT_init gives 0. It closes the port it found at once
  // and initialises it again for the real session, which is why port 4 appears twice. The answer
  // to the reset is the first 19 bytes of the ATR followed by the status word 9001.
  EXPECT_THAT(Transcript(),
              ElementsAre("CT_init ctn=1 pn=1 -> -8", "CT_init ctn=1 pn=2 -> -8",
                          "CT_init ctn=1 pn=3 -> -8", "CT_init ctn=1 pn=4 -> 0",
                          "CT_close ctn=1 -> 0", "CT_init ctn=1 pn=4 -> 0",
                          "CT_data ctn=1 dad=1 sad=2 cmd=2010010100 -> 0 rsp=" +
                              Hex(CardBytes(ATR_UTIMACO, ATR_UTIMACO + 19)) + "9001",
                          "CT_close ctn=1 -> 0"));
}

// Open can fail at three stages, each with its own log line: no library, no port that answers, and
// a failing CT_init on the port already found.
TEST_F(CardReaderTest, NoLibraryNoPortAndFailedInitialisationEachEndOpen) {
  EXPECT_EQ(icc_.Open(), 0);
  EXPECT_TRUE(Logged("Could not find a useable CTAPI DLL"));

  InstallReader(ICC_READER_TABLE[2].library);
  // The simulated terminal answers on port 7 alone, and the search gives up without finding it.
  WriteScenario("card utimaco\nport 7\n");
  EXPECT_EQ(icc_.Open(), 0);
  EXPECT_TRUE(Logged("No CT fond at any Port"));
  EXPECT_FALSE(icc_.IsOpen());

  // The first CT_init is the port search and succeeds. The fault hits the second one, which opens
  // the session.
  WriteScenario("card utimaco\nfault init 2 result -8\n");
  EXPECT_EQ(icc_.Open(), 0);
  EXPECT_TRUE(Logged("CT_init failed"));
  // After a failed Open an exchange is refused with 0.
  EXPECT_EQ(icc_.SendApdu(ICC_RESET_CT, nullptr, 0, 0), 0);
}

TEST_F(CardReaderTest, SendApduAppendsLengthAndDataAndNeverSendsLeZero) {
  InstallReader(ICC_READER_TABLE[0].library);
  WriteScenario("card scripted\nanswer card * 9000\n");
  ASSERT_EQ(icc_.Open(), 1);
  const std::uint8_t id[2] = {0x2F, 0x02};
  EXPECT_EQ(icc_.SendApdu(ICC_SELECT_EF, id, 2, 0), 1);
  EXPECT_EQ(icc_.SendApdu(ICC_READ_BINARY, nullptr, 0, 250), 1);
  EXPECT_EQ(icc_.SendApdu(ICC_GET_FILE_FCP, id, 2, 255), 1);
  EXPECT_EQ(icc_.StatusWord(), 0x9000u);
  // Requests that cannot be framed never reach the terminal.
  std::uint8_t big[256] = {};
  // Lc and Le are one byte each, so 256 fits neither. ICC_COMMAND_COUNT lies one behind the last
  // valid command index.
  EXPECT_EQ(icc_.SendApdu(ICC_SELECT_EF, big, 256, 0), 0);
  EXPECT_EQ(icc_.SendApdu(ICC_READ_BINARY, nullptr, 0, 256), 0);
  EXPECT_EQ(icc_.SendApdu(ICC_COMMAND_COUNT, nullptr, 0, 0), 0);
  EXPECT_EQ(icc_.ErrorFlag(), 1u);
  // The first command ends with Lc 02 and the two data bytes; its Le of 0 is left out. The second
  // has no data, so Le FA (250) follows the four header bytes directly. The third carries both, Lc
  // before the data and Le FF behind it.
  EXPECT_THAT(Commands(), ElementsAre("00A4020C022F02", "00B00000FA", "00A40204022F02FF"));
}

// An answer without a status word, or one claiming more bytes than the
// response buffer holds, is a failed exchange rather than a status word
// read from outside the answer.
TEST_F(CardReaderTest, AnswerWithoutStatusWordOrClaimingTooMuchIsAFailedExchange) {
  InstallReader(ICC_READER_TABLE[0].library);
  // The faults are counted by exchange: the first answer is a single byte, the second claims 5000
  // bytes, and the third makes the terminal call itself return -10. The fourth exchange gets the
  // normal answer.
  WriteScenario(
      "card scripted\nanswer card * 9000\n"
      "fault call 1 answer 90\nfault call 2 lenr 5000\nfault call 3 result -10\n");
  ASSERT_EQ(icc_.Open(), 1);
  for (int call = 1; call <= 3; ++call) {
    EXPECT_EQ(icc_.SendApdu(ICC_SELECT_MASTER, nullptr, 0, 0), 0) << call;
    EXPECT_EQ(icc_.ErrorFlag(), 1u);
    EXPECT_TRUE(icc_.Response().empty());
  }
  // CtResult keeps the terminal's own return value, which tells a failed call from an answer that
  // was merely unusable.
  EXPECT_EQ(icc_.CtResult(), -10);
  // A failed exchange does not spoil the session: the next good one succeeds and clears the error
  // flag.
  EXPECT_EQ(icc_.SendApdu(ICC_SELECT_MASTER, nullptr, 0, 0), 1);
  EXPECT_EQ(icc_.ErrorFlag(), 0u);
}

TEST_F(CardReaderTest, ReadBinaryChecksTheLengthReceivedAndTheStatusWord) {
  InstallReader(ICC_READER_TABLE[0].library);
  WriteScenario(
      "card scripted\n"
      "answer card 00B0012C03 414243 9000\n"   // offset 300, 3 bytes
      "answer card 00B0000005 4142 9000\n"     // 2 bytes where 5 were asked
      "answer card 00B0000105 4142434445 6282\n"
      "answer card 00B07FFF01 5A 9000\n");
  ASSERT_EQ(icc_.Open(), 1);
  std::uint8_t bytes[8] = {};
  // The offset is split over two command bytes: 300 is 0x012C, so the command carries 01 and 2C.
  EXPECT_EQ(icc_.ReadBinary(bytes, 300, 3), 1);
  EXPECT_EQ(std::memcmp(bytes, "ABC", 3), 0);
  // Status 9000 is not enough: two bytes came where five were asked for.
  EXPECT_EQ(icc_.ReadBinary(bytes, 0, 5), 0);
  // Here all five bytes came, but with 6282, and a status other than 9000 fails the read too.
  EXPECT_EQ(icc_.ReadBinary(bytes, 1, 5), 0);
  EXPECT_EQ(icc_.ReadBinary(bytes, 0x7FFF, 1), 1);
  // Offsets have 15 bits, Le one byte: these are not asked at all.
  EXPECT_EQ(icc_.ReadBinary(bytes, 0x8000, 1), 0);
  EXPECT_EQ(icc_.ReadBinary(bytes, 0, 0), 0);
  EXPECT_EQ(icc_.ReadBinary(bytes, 0, 256), 0);
  EXPECT_EQ(Commands().size(), 4u);
}

TEST_F(CardReaderTest, ReadFileReadsInPiecesOf255Bytes) {
  CardBytes contents(600);
  // Multiplying by 7 makes neighbouring bytes differ and repeats only after 256 bytes, so a piece
  // stored at the wrong place would show in the comparison.
  for (std::size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<std::uint8_t>(i * 7);
  InstallReader(ICC_READER_TABLE[0].library);
  WriteScenario("card signtrust\nfile D27600006601/C000 " + Hex(contents) + "\n");
  ASSERT_EQ(icc_.Open(), 1);
  ASSERT_EQ(icc_.SendApdu(ICC_RESET_CT, nullptr, 0, 0), 1);
  const std::uint8_t name[6] = {0xD2, 0x76, 0x00, 0x00, 0x66, 0x01};
  ASSERT_EQ(icc_.SendApdu(ICC_SELECT_BY_NAME, name, 6, 0), 1);
  const std::uint8_t id[2] = {0xC0, 0x00};
  MemBlock block = icc_.ReadFile(id, 2);
  ASSERT_NE(block, 0u);
  std::uint32_t size = 0;
  const auto* bytes = static_cast<const std::uint8_t*>(MemBlockLock(block, 0, &size));
  EXPECT_EQ(CardBytes(bytes, bytes + size), contents);
  MemBlockUnlock(block, 1);
  const std::vector<std::string> commands = Commands();
  ASSERT_EQ(commands.size(), 6u);
  // Entries 0 and 1 are the reset and the selection by name. The FCP answer gives the length 600,
  // which is read as 255 + 255 + 90 bytes at the offsets 0, 255 (00FF) and 510 (01FE); the last Le
  // is 5A, or 90.
  EXPECT_EQ(commands[2], "00A4020402C000FF");
  EXPECT_EQ(commands[3], "00B00000FF");
  EXPECT_EQ(commands[4], "00B000FFFF");
  EXPECT_EQ(commands[5], "00B001FE5A");
  EXPECT_TRUE(Logged("Get File FCP returned 9000"));
}

// Control parameters are outside data: a missing or ill-fitting element, a
// length that is not there and a file longer than READ BINARY can reach
// are each refused before anything is read.
TEST_F(CardReaderTest, ReadFileRefusesBadControlParameters) {
  // The answers are a template 62 with the file length in element 81. In "6204 8102 0000" the
  // template holds four bytes and the length is 0. A file of 32768 bytes ends at offset 0x7FFF,
  // the last one READ BINARY can address, so 32769 is the first length refused. An 81 followed by
  // 80 or 85 has a length form that is not accepted.
  struct Case {
    const char* answer;
    const char* log;
  } cases[] = {
      {"6A82", "Could not extract FCP from retval"},
      {"8002 0010 9000", "Could not extract FCP from retval"},
      {"6205 8002 0010 9000", "Could not extract FCP from retval"},  // claims more than it has
      {"6204 8002 0010 9000", "Could not extract file length from FCP"},
      {"6204 8103 0000 9000", "Could not extract file length from FCP"},  // value cut off
      {"6207 8105 0000000010 9000", "Could not extract file length from FCP"},  // over 32 bits
      {"6204 8102 0000 9000", "File length 0 from FCP is out of range"},
      {"6205 8103 008001 9000", "File length 32769 from FCP is out of range"},
      {"6206 8104 FFFFFFFF 9000", "File length 4294967295 from FCP is out of range"},
      {"6208 8180 01020304050607 9000", "Could not extract file length from FCP"},
      {"6203 818501 9000", "Could not extract file length from FCP"},
  };
  InstallReader(ICC_READER_TABLE[0].library);
  for (const Case& c : cases) {
    WriteScenario(std::string("card scripted\nanswer card 00A40204* ") + c.answer + "\n");
    // Several cases expect the same text, so a line left from an earlier round would let a later
    // one pass wrongly.
    StrixLoggerC::Instance().Clear();
    ASSERT_EQ(icc_.Open(), 1);
    const std::uint8_t id[2] = {0xC0, 0x00};
    EXPECT_EQ(icc_.ReadFile(id, 2), 0u) << c.answer;
    EXPECT_TRUE(Logged(c.log)) << c.answer;
    icc_.Close();
  }
  // The commands add up over all rounds, so one per case means that just the FCP request was sent.
  EXPECT_EQ(Commands().size(), std::size(cases));  // no READ BINARY followed
}

TEST_F(CardReaderTest, ReadFileStopsAtAPieceThatFails) {
  InstallReader(ICC_READER_TABLE[0].library);
  // The length 0x0200 is 512, which needs pieces of 255, 255 and 2 bytes. The second answer brings
  // two bytes instead of 255, so the third piece is never requested.
  WriteScenario(
      "card scripted\nanswer card 00A40204* 6204 81020200 9000\n"
      "answer card 00B00000FF " + Hex(CardBytes(255, 0x11)) + " 9000\n"
      "answer card 00B000FFFF 1111 9000\n");
  ASSERT_EQ(icc_.Open(), 1);
  const std::uint8_t id[2] = {0xC0, 0x00};
  const std::uint32_t freedBefore = MemBlockFreeCount();
  EXPECT_EQ(icc_.ReadFile(id, 2), 0u);
  // The block for the contents had been allocated before the failure; ReadFile has to free it, as
  // the caller gets only 0.
  EXPECT_EQ(MemBlockFreeCount(), freedBefore + 1);
  EXPECT_EQ(Commands().size(), 3u);
}

}  // namespace

namespace {

TEST_F(CardReaderTest, SimulatedTerminalFindsItsScenarioBesideItself) {
  // Without the variable the simulator has to look for its scenario next to the library.
  unsetenv("QUOLL_CT_SIM_SCENARIO");
  InstallReader(ICC_READER_TABLE[3].library);
  WriteScenario("card kvk\nmemory A2131091\nport 2\n");
  ASSERT_EQ(icc_.Open(), 1);
  EXPECT_EQ(icc_.Port(), 2u);
  EXPECT_TRUE(Logged("Attempt to load UTIMACO CARDMAN (libctapi-cardman.so)"));
  EXPECT_EQ(icc_.SendApdu(ICC_RESET_CT, nullptr, 0, 0), 1);
  // A memory card answers the reset with SW_OK, where a processor card gives SW_PROCESSOR_CARD.
  EXPECT_EQ(icc_.StatusWord(), SW_OK);
}

}  // namespace
