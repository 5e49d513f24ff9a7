/*
 * Checks Base64C against known texts, against OpenSSL's encoder and in how it handles its buffers
 * and memory blocks. Encode fills a text that is read back through GetText and TextLength, while
 * EncodeBlock returns a block of its own that the test must free. The same Base64C object takes
 * many inputs in a row, so anything left over from an earlier text would show in a later
 * comparison.
 */
#include "transmit/base64.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/memblock.h"
#include "tests/support/memblock_bytes.h"

namespace {

std::string OpenSslBase64(const std::string& bytes) {
  // EVP_EncodeBlock writes four characters for each started group of three bytes and then a
  // terminator. One input byte gives 1 / 3 * 4 + 8 = 8 bytes of room for the 5 written; the 8
  // covers the rounding down.
  std::vector<unsigned char> text(bytes.size() / 3 * 4 + 8);
  const int n = EVP_EncodeBlock(text.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  return std::string(reinterpret_cast<const char*>(text.data()), n);
}

struct Case {
  std::string input;
  std::string text;
};

// RFC 4648's own vectors, the padding forms and the top of the alphabet.
TEST(Base64Test, PublishedVectorsAsTextAndAsBlock) {
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xFB\xFF\xBF", 3), "+/+/"},
      {std::string("\0\0\0", 3), "AAAA"},
  };
  Base64C base64;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(base64.Encode(c.input.data(), static_cast<std::uint32_t>(c.input.size())));
    EXPECT_EQ(std::string(base64.GetText()), c.text);
    EXPECT_EQ(base64.TextLength(), c.text.size());
    // The flag 1 hands the input block over, so only the result is freed here. The empty input
    // must also give a real block, not 0.
    const MemBlock block = base64.EncodeBlock(BlockOf(c.input), 1);
    ASSERT_NE(block, 0u);
    EXPECT_EQ(BlockBytes(block), c.text);  // exactly the characters, no terminator
    MemBlockFree(block);
  }
}

TEST(Base64Test, EveryLengthUpTo300MatchesOpenSsl) {
  std::mt19937 random(7);
  std::string bytes(300, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  Base64C base64;
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    const std::string input = bytes.substr(0, n);
    ASSERT_TRUE(base64.Encode(input.data(), static_cast<std::uint32_t>(n)));
    ASSERT_EQ(std::string(base64.GetText()), OpenSslBase64(input)) << n;
  }
}

TEST(Base64Test, BuffersGrowInStepsOfFourKilobytes) {
  Base64C base64;
  EXPECT_STREQ(base64.GetText(), "");
  // 5000 / 4096 + 1 = 2 steps, hence 8192 bytes of input buffer.
  std::string input(5000, 'x');
  ASSERT_TRUE(base64.Encode(input.data(), 5000));
  EXPECT_EQ(base64.InputCapacity(), 8192u);
  EXPECT_EQ(base64.OutputCapacity(), 12288u);
  // A shorter text reuses the buffers, zero-filled: nothing of the longer
  // text is left behind the new terminator.
  ASSERT_TRUE(base64.Encode("ab", 2));
  EXPECT_EQ(base64.InputCapacity(), 8192u);
  EXPECT_EQ(base64.OutputCapacity(), 12288u);
  EXPECT_STREQ(base64.GetText(), "YWI=");
  // YWI= takes indexes 0 to 3 and its terminator index 4, so index 5 is the first byte where the
  // longer text could still show.
  EXPECT_EQ(base64.GetText()[5], '\0');
  ASSERT_TRUE(base64.Encode("", 0));
  EXPECT_STREQ(base64.GetText(), "");
  // Exactly 4096 bytes need the next step: the request is n / 4096 + 1 steps.
  Base64C other;
  std::string step(4096, 'y');
  ASSERT_TRUE(other.Encode(step.data(), 4096));
  EXPECT_EQ(other.InputCapacity(), 8192u);
  EXPECT_EQ(other.OutputCapacity(), 12288u);
}

TEST(Base64Test, EncodeBlockFreesTheInputOnlyWithTheFlag) {
  Base64C base64;
  EXPECT_EQ(base64.EncodeBlock(0, 1), 0u);
  const MemBlock input = BlockOf("abcd");
  const MemBlock kept = base64.EncodeBlock(input, 0);
  EXPECT_EQ(BlockBytes(input), "abcd");
  EXPECT_EQ(BlockBytes(kept), "YWJjZA==");
  // The counter is read after the call that keeps its input, so the difference of one belongs to
  // the flagged call alone.
  const std::uint32_t frees = MemBlockFreeCount();
  const MemBlock text = base64.EncodeBlock(input, 1);
  EXPECT_EQ(MemBlockFreeCount(), frees + 1);
  EXPECT_EQ(BlockBytes(text), "YWJjZA==");
  MemBlockFree(kept);
  MemBlockFree(text);
}

}  // namespace
