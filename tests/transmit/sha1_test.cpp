/*
 * Checks Sha1C against fixed digests and against OpenSSL, which serves as the independent
 * reference. Hashing goes in either whole, through HashBytes or HashBlock, or in pieces through
 * Update followed by one Final; only then is the digest read as bytes, text or memory block.
 * Random input comes from fixed seeds, so a failing length or split can be run again with the same
 * bytes. Other cases cover the two compression routines, block ownership, refused handles and the
 * limit on the text buffer.
 */
#include "transmit/sha1.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/memblock.h"
#include "tests/support/memblock_bytes.h"
#include "transmit/sha1_compress.h"

namespace {

using Digest = std::array<std::uint8_t, SHA1_DIGEST_SIZE>;

Digest OpenSslSha1(const void* bytes, std::size_t count) {
  Digest digest{};
  unsigned int length = 0;
  // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
  // function that returns a Digest.
  EXPECT_EQ(EVP_Digest(bytes, count, digest.data(), &length, EVP_sha1(), nullptr), 1);
  return digest;
}

Digest DigestOf(const Sha1C& sha) {
  Digest digest{};
  sha.GetDigest(digest);
  return digest;
}

std::string TextOf(const Sha1C& sha, int compact) {
  char text[SHA1_TEXT_SIZE];
  sha.GetDigestText(text, sizeof text, compact);
  return text;
}

std::vector<std::uint8_t> RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(count);
  // Keeps the low eight bits of each 32-bit draw; mt19937 yields the same sequence for a seed on
  // every platform.
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

struct KnownAnswer {
  std::string message;
  const char* text;  // with blanks
};

TEST(Sha1Test, PublishedDigestsInBothTextForms) {
  const KnownAnswer cases[] = {
      {"", "DA39A3EE 5E6B4B0D 3255BFEF 95601890 AFD80709"},
      {"abc", "A9993E36 4706816A BA3E2571 7850C26C 9CD0D89D"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983E44 1C3BD26E BAAE4AA1 F95129E5 E54670F1"},
      {std::string(1000000, 'a'), "34AA973C D4C4DAA4 F61EEB2B DBAD2731 6534016F"},
  };
  for (const KnownAnswer& c : cases) {
    // Cut to 20 characters so that a failure does not print the message of a million letters.
    SCOPED_TRACE(c.message.substr(0, 20));
    Sha1C sha;
    // The flag 1 hands the block over to be freed. An empty message must still answer 1, unlike a
    // missing block, which answers 0.
    ASSERT_EQ(sha.HashBlock(BlockOf(c.message), 1), 1);
    EXPECT_EQ(TextOf(sha, 0), c.text);
    std::string compact = c.text;
    std::erase(compact, ' ');
    EXPECT_EQ(TextOf(sha, 1), compact);
    // 40 hex digits in five groups of eight, plus four blanks between them.
    EXPECT_EQ(TextOf(sha, 0).size(), 44u);
    EXPECT_EQ(DigestOf(sha), OpenSslSha1(c.message.data(), c.message.size()));
  }
}

// Every length around the padding boundaries (55 bytes fit one block, 56
// need a second) and a few blocks beyond, against OpenSSL.
TEST(Sha1Test, EveryLengthUpToFiveBlocksMatchesOpenSsl) {
  const std::vector<std::uint8_t> bytes = RandomBytes(330, 1);
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    Sha1C sha;
    sha.HashBytes(bytes.data(), n);
    ASSERT_EQ(DigestOf(sha), OpenSslSha1(bytes.data(), n)) << n;
  }
}

// The middle piece of 0, 1, 63 or 64 bytes meets every fill level of a 64-byte block. With first =
// 63 and second = 1 the block is filled exactly, leaving 136 bytes for the last Update.
TEST(Sha1Test, StreamingGivesTheOneShotDigestAtEverySplit) {
  const std::vector<std::uint8_t> bytes = RandomBytes(200, 2);
  const Digest expected = OpenSslSha1(bytes.data(), bytes.size());
  for (std::size_t first = 0; first <= bytes.size(); ++first) {
    for (std::size_t second : {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{64}}) {
      if (first + second > bytes.size()) continue;
      Sha1C sha;
      sha.Update(bytes.data(), first);
      sha.Update(bytes.data() + first, second);
      sha.Update(bytes.data() + first + second, bytes.size() - first - second);
      sha.Final();
      ASSERT_EQ(DigestOf(sha), expected) << first << "+" << second;
    }
  }
}

TEST(Sha1Test, PortableAndShaInstructionFormsAgree) {
  if (!Sha1ShaExtAvailable()) GTEST_SKIP() << "no SHA instructions on this processor";
  const std::vector<std::uint8_t> bytes = RandomBytes(64 * 37, 3);
  for (std::size_t blocks : {1u, 2u, 37u}) {
    // The SHA-1 starting state, set afresh for each block count. The compressors take whole
    // 64-byte blocks without padding, so the bare states are compared.
    std::uint32_t a[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::uint32_t b[5];
    std::memcpy(b, a, sizeof a);
    Sha1CompressPortable(a, bytes.data(), blocks);
    Sha1CompressShaExt(b, bytes.data(), blocks);
    EXPECT_EQ(0, std::memcmp(a, b, sizeof a)) << blocks;
  }
}

// The length in bits passes 2^32 at 512 MB: the count must not wrap there.
TEST(Sha1Test, MessagesOf512MegabytesAndMoreCountTheirBitsIn64Bits) {
  const std::vector<std::uint8_t> chunk = RandomBytes(1 << 20, 4);
  EVP_MD_CTX* reference = EVP_MD_CTX_new();
  ASSERT_EQ(EVP_DigestInit_ex(reference, EVP_sha1(), nullptr), 1);
  Sha1C sha;
  // 513 MiB are 4303355904 bits, just past 2^32 = 4294967296; a 32-bit count would wrap to
  // 8388608. Reusing one chunk keeps memory at 1 MiB.
  for (int i = 0; i < 513; ++i) {
    sha.Update(chunk.data(), chunk.size());
    EVP_DigestUpdate(reference, chunk.data(), chunk.size());
  }
  // Seven more bytes leave a partly filled block for Final to pad.
  sha.Update(chunk.data(), 7);
  EVP_DigestUpdate(reference, chunk.data(), 7);
  sha.Final();
  Digest expected{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(reference, expected.data(), &length);
  EVP_MD_CTX_free(reference);
  EXPECT_EQ(DigestOf(sha), expected);
}

TEST(Sha1Test, NoBlockLeavesTheStateAndAnswersZero) {
  Sha1C sha;
  sha.HashBytes("abc", 3);
  EXPECT_EQ(sha.HashBlock(0, 1), 0);
  const MemBlock stale = BlockOf("x");
  // The handle now names a freed block, which HashBlock must refuse like the handle 0, keeping the
  // digest of "abc".
  MemBlockFree(stale);
  EXPECT_EQ(sha.HashBlock(stale, 1), 0);
  EXPECT_EQ(TextOf(sha, 1), "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

TEST(Sha1Test, HashBlockFreesOnlyWithTheFreeFlag) {
  const MemBlock block = BlockOf("abc");
  Sha1C sha;
  ASSERT_EQ(sha.HashBlock(block, 0), 1);
  EXPECT_EQ(BlockBytes(block), "abc");  // still there
  // Only the difference counts, as other code in the process may have freed blocks before.
  const std::uint32_t frees = MemBlockFreeCount();
  ASSERT_EQ(sha.HashBlock(block, 1), 1);
  EXPECT_EQ(MemBlockFreeCount(), frees + 1);
  EXPECT_EQ(MemBlockSize(block), 0u);
}

TEST(Sha1Test, DigestBlockHoldsTheTwentyBytesMostSignificantFirst) {
  Sha1C sha;
  sha.HashBytes("abc", 3);
  const MemBlock block = sha.GetDigestBlock();
  const std::string bytes = BlockBytes(block);
  // The caller owns the block from GetDigestBlock; the bytes were taken into a string first.
  MemBlockFree(block);
  ASSERT_EQ(bytes.size(), 20u);
  // The cast matters where char is signed: 0xA9 would otherwise compare as a negative number.
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xA9);
  EXPECT_EQ(static_cast<unsigned char>(bytes[3]), 0x36);
  EXPECT_EQ(static_cast<unsigned char>(bytes[19]), 0x9D);
}

TEST(Sha1Test, DigestTextStaysInsideASmallBuffer) {
  Sha1C sha;
  sha.HashBytes("abc", 3);
  char text[12];
  std::memset(text, '#', sizeof text);
  // Nine bytes hold eight digits and the terminating zero, so text[9] must keep its '#'.
  sha.GetDigestText(text, 9, 0);
  EXPECT_STREQ(text, "A9993E36");
  EXPECT_EQ(text[9], '#');
}

}  // namespace
