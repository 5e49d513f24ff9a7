#include "transmit/rsa.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/rand.h>

#include <cstring>
#include <new>
#include <string>

#include "foundation/memblock.h"
#include "platform/headless_platform.h"
#include "rsa_test_keys.h"
#include "tests/support/memblock_bytes.h"
#include "tests/support/temp_program_folder.h"
#include "transmit/container_crc.h"

namespace {

class RsaTest : public ::testing::Test {
 protected:
  static std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values) bytes.push_back(static_cast<char>(v));
    return bytes;
  }
  static std::string RandomBytes(std::size_t n) {
    std::string bytes(n, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(n));
    return bytes;
  }
  // base^exponent mod n by OpenSSL, as its first k bytes, least
  // significant first (cut or filled up with zeros).
  static std::string Reference(const std::string& base, const BIGNUM* exponent, const BIGNUM* n,
                               std::size_t k) {
    BN_CTX* ctx = BN_CTX_new();
    BnPtr b = FromLe(base), r = NewBn();
    BN_mod_exp(r.get(), b.get(), exponent, n, ctx);
    BN_CTX_free(ctx);
    std::string bytes = LeBytes(r.get());
    bytes.resize(k, '\0');
    return bytes;
  }
  static std::string Run(MemBlock out) {
    std::string bytes = BlockBytes(out);
    MemBlockFree(out);
    return bytes;
  }

  TempProgramFolder folder_;
  HeadlessPlatform platform_{folder_.Path()};
};

TEST_F(RsaTest, FreshEngineHasNoKey) {
  RsaEngineC engine;
  EXPECT_EQ(engine.BlockSize(), 0);
  EXPECT_EQ(engine.NumberLength(), 136u);
  const std::uint32_t frees = MemBlockFreeCount();
  EXPECT_EQ(engine.PublicBlock(BlockOf("abc"), 1), 0u);
  EXPECT_EQ(engine.PrivateBlock(BlockOf("abc"), 1), 0u);
  EXPECT_EQ(MemBlockFreeCount(), frees + 2);  // freed all the same
  EXPECT_EQ(engine.PublicBlock(0, 1), 0u);
}

TEST_F(RsaTest, TinyKeyOfThePublishedExample) {
  const TestKey key = TinyKey(false);
  RsaEngineC engine;
  ASSERT_EQ(engine.LoadPublicKey(KeyContainer(key, false), 1, 1), 1);
  EXPECT_EQ(engine.BlockSize(), 1);
  EXPECT_EQ(engine.NumberLength(), 12u);
  EXPECT_EQ(engine.KeyId(), 4711);
  EXPECT_EQ(Run(engine.PublicBlock(BlockOf(Bytes({65})), 1)), Bytes({0xE6, 0x0A}));
  const std::string two = Run(engine.PublicBlock(BlockOf(Bytes({65, 66})), 1));
  ASSERT_EQ(two.size(), 4u);
  EXPECT_EQ(two.substr(0, 2), Bytes({0xE6, 0x0A}));
  EXPECT_EQ(two.substr(2), Reference(Bytes({66}), key.e.get(), key.n.get(), 2));
  EXPECT_EQ(Run(engine.PublicBlock(BlockOf(""), 1)), "");  // empty in, empty out

  RsaEngineC secret;
  ASSERT_EQ(secret.LoadPrivateKey(KeyContainer(key, true), 1, 1), 1);
  EXPECT_EQ(secret.BlockSize(), 2);
  EXPECT_EQ(Run(secret.PrivateBlock(BlockOf(Bytes({0xE6, 0x0A})), 1)), Bytes({65}));
  EXPECT_EQ(Run(secret.PrivateBlock(BlockOf(two), 1)), Bytes({65, 66}));
}

// With Q > P the difference m1 - m2 can lie below -P: h must be taken as
// (m1 - (m2 mod P)) mod P. Every number below N, both prime orders.
TEST_F(RsaTest, CrtIsRightForEveryNumberOfTheTinyKeyWithEitherPrimeLarger) {
  for (bool qAboveP : {false, true}) {
    const TestKey key = TinyKey(qAboveP);
    RsaEngineC engine;
    ASSERT_EQ(engine.LoadPrivateKey(KeyContainer(key, true), 1, 0), 1);
    ASSERT_EQ(engine.BlockSize(), 2);  // (12 - 0) / 8 + 1; one output byte per block
    std::string input;
    for (int c = 0; c < 3233; ++c) input += Bytes({c & 0xFF, c >> 8});
    // Out blocks of k - 1 = 1 byte: compare the low byte of c^D mod N.
    const std::string out = Run(engine.PrivateBlock(BlockOf(input), 1));
    ASSERT_EQ(out.size(), 3233u);
    int wrong = 0;
    for (int c = 0; c < 3233; ++c) {
      const std::string expected = Reference(input.substr(2 * c, 2), key.d.get(), key.n.get(), 1);
      wrong += out[c] != expected[0];
    }
    EXPECT_EQ(wrong, 0) << (qAboveP ? "Q > P" : "P > Q");
  }
}

struct KeyCase {
  int bits;
  bool qAboveP;
};

class RsaRandomKeyTest : public RsaTest, public ::testing::WithParamInterface<KeyCase> {};

// Random keys against OpenSSL: the public operation with the shorten flag,
// the private one undoing it, and the private one on any number below N
// (the diskette's seal of a digest, without the flag).
TEST_P(RsaRandomKeyTest, MatchesOpenSslBignum) {
  const TestKey key = MakeKey(GetParam().bits, GetParam().qAboveP);
  const int b = BN_num_bits(key.n.get());
  RsaEngineC pub;
  ASSERT_EQ(pub.LoadPublicKey(KeyContainer(key, false), 1, 1), 1);
  const std::size_t k = static_cast<std::size_t>((b - 1) / 8);
  ASSERT_EQ(pub.BlockSize(), static_cast<int>(k));
  const std::string plain = RandomBytes(3 * k - 5);
  const std::string cipher = Run(pub.PublicBlock(BlockOf(plain), 0 + 1));
  ASSERT_EQ(cipher.size(), 3 * (k + 1));
  std::string padded = plain + std::string(5, '\0');
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cipher.substr(i * (k + 1), k + 1),
              Reference(padded.substr(i * k, k), key.e.get(), key.n.get(), k + 1))
        << "block " << i;
  }

  RsaEngineC priv;
  ASSERT_EQ(priv.LoadPrivateKey(KeyContainer(key, true), 1, 1), 1);
  ASSERT_EQ(priv.BlockSize(), static_cast<int>(k + 1));
  EXPECT_EQ(Run(priv.PrivateBlock(BlockOf(cipher), 1)), padded);

  RsaEngineC seal;
  ASSERT_EQ(seal.LoadPrivateKey(KeyContainer(key, true), 1, 0), 1);
  const std::size_t sealK = static_cast<std::size_t>(b / 8 + 1);
  ASSERT_EQ(seal.BlockSize(), static_cast<int>(sealK));
  for (int i = 0; i < 3; ++i) {
    BnPtr c = NewBn();
    BN_rand_range(c.get(), key.n.get());
    std::string in = LeBytes(c.get());
    in.resize(sealK, '\0');
    EXPECT_EQ(Run(seal.PrivateBlock(BlockOf(in), 1)),
              Reference(in, key.d.get(), key.n.get(), sealK - 1));
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, RsaRandomKeyTest,
                         ::testing::Values(KeyCase{512, false}, KeyCase{512, true},
                                           KeyCase{768, false}, KeyCase{1000, true},
                                           KeyCase{1024, false}, KeyCase{1024, true},
                                           KeyCase{1536, false}, KeyCase{2048, false},
                                           KeyCase{2048, true}),
                         [](const auto& info) {
                           return std::to_string(info.param.bits) +
                                  (info.param.qAboveP ? "QAboveP" : "PAboveQ");
                         });

TEST_F(RsaTest, ShortenFlagSetsTheBlockSizesOfA1024BitKey) {
  TestKey key = MakeKey(1024, false);
  while (BN_num_bits(key.n.get()) != 1024) key = MakeKey(1024, false);
  RsaEngineC pub;
  ASSERT_EQ(pub.LoadPublicKey(KeyContainer(key, false), 1, 1), 1);
  EXPECT_EQ(pub.BlockSize(), 127);
  const std::string container = RandomBytes(1000);
  const std::string cipher = Run(pub.PublicBlock(BlockOf(container), 1));
  EXPECT_EQ(cipher.size(), 1024u);  // 8 blocks of 128 bytes
  RsaEngineC priv;
  ASSERT_EQ(priv.LoadPrivateKey(KeyContainer(key, true), 1, 1), 1);
  EXPECT_EQ(priv.BlockSize(), 128);
  const std::string plain = Run(priv.PrivateBlock(BlockOf(cipher), 1));
  ASSERT_EQ(plain.size(), 8u * 127);
  EXPECT_EQ(plain.substr(0, 1000), container);
  EXPECT_EQ(plain.substr(1000), std::string(16, '\0'));

  RsaEngineC unshortened;
  ASSERT_EQ(unshortened.LoadPublicKey(KeyContainer(key, false), 1, 0), 1);
  EXPECT_EQ(unshortened.BlockSize(), 128);
  ASSERT_EQ(unshortened.LoadPrivateKey(KeyContainer(key, true), 1, 0), 1);
  EXPECT_EQ(unshortened.BlockSize(), 129);
  // The seal of a 20-byte digest: one block in, 128 bytes out.
  const std::string digest = RandomBytes(20);
  const std::string sealed = Run(unshortened.PrivateBlock(BlockOf(digest), 1));
  EXPECT_EQ(sealed, Reference(digest, key.d.get(), key.n.get(), 128));
}

// Without the shorten flag a block of k bytes can exceed N: the base is
// reduced mod N before the exponentiation.
TEST_F(RsaTest, BaseAboveTheModulusIsReducedFirst) {
  const TestKey key = MakeKey(1024, false);
  RsaEngineC pub;
  ASSERT_EQ(pub.LoadPublicKey(KeyContainer(key, false), 1, 0), 1);
  const std::size_t k = static_cast<std::size_t>(pub.BlockSize());
  const std::string high(k, '\xFF');
  EXPECT_EQ(Run(pub.PublicBlock(BlockOf(high), 1)),
            Reference(high, key.e.get(), key.n.get(), k + 1));
}

// A KEYSIZE shorter than N must not cut N: the working length follows N.
TEST_F(RsaTest, KeySizeBelowTheModulusLengthDoesNotTruncate) {
  const TestKey key = MakeKey(1024, true);
  RsaEngineC engine;
  ASSERT_EQ(engine.LoadPrivateKey(KeyContainer(key, true, "256"), 1, 1), 1);
  EXPECT_EQ(engine.NumberLength(), static_cast<std::uint32_t>(BN_num_bytes(key.n.get()) + 8));
  const std::size_t k = static_cast<std::size_t>(engine.BlockSize());
  BnPtr c = NewBn();
  BN_rand_range(c.get(), key.n.get());
  std::string in = LeBytes(c.get());
  in.resize(k, '\0');
  EXPECT_EQ(Run(engine.PrivateBlock(BlockOf(in), 1)),
            Reference(in, key.d.get(), key.n.get(), k - 1));
}

TEST_F(RsaTest, RefusedContainersLeaveTheLoadedKey) {
  const TestKey good = TinyKey(false);
  RsaEngineC engine;
  ASSERT_EQ(engine.LoadPrivateKey(KeyContainer(good, true), 1, 1), 1);

  // N of 1025 bytes: longer than the engine's buffers.
  TestKey huge = TinyKey(false);
  BN_set_bit(huge.n.get(), 1025 * 8 - 1);
  // KEYSIZE 8192: a number length of 1032 bytes.
  const TestKey wide = TinyKey(false);
  const struct {
    const char* name;
    MemBlock block;
  } cases[] = {
      {"long N", KeyContainer(huge, true)},
      {"KEYSIZE 8192", KeyContainer(wide, true, "8192")},
      {"negative KEYSIZE", KeyContainer(wide, true, "-8")},
      {"not a container", BlockOf("no container at all")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine.LoadPrivateKey(c.block, 1, 0), 0);
    EXPECT_EQ(MemBlockSize(c.block), 0u);  // freed
    EXPECT_EQ(engine.BlockSize(), 2);
    EXPECT_EQ(Run(engine.PrivateBlock(BlockOf(Bytes({0xE6, 0x0A})), 1)), Bytes({65}));
  }
  EXPECT_EQ(engine.LoadPublicKeyFromFile("missing.hbzteu", 1), 0);
  EXPECT_EQ(engine.BlockSize(), 2);
}

TEST_F(RsaTest, DamagedKeyValueIsRefused) {
  const TestKey key = TinyKey(false);
  std::string bytes = BlockBytes(KeyContainer(key, true));
  // Change one byte of N's value and seal the body again: the melt takes
  // it, the value's own checksum does not.
  const std::size_t at = bytes.find(std::string("N\0", 2));
  ASSERT_NE(at, std::string::npos);
  bytes[at + 88] ^= 0x01;
  auto* p = reinterpret_cast<unsigned char*>(bytes.data());
  const std::uint32_t crc = ContainerCrc(0, p + 32, bytes.size() - 32);
  for (int i = 0; i < 4; ++i) p[24 + i] = static_cast<unsigned char>(crc >> (8 * i));
  RsaEngineC engine;
  EXPECT_EQ(engine.LoadPublicKey(BlockOf(bytes), 1, 1), 0);
  EXPECT_EQ(engine.BlockSize(), 0);
}

TEST_F(RsaTest, MissingValuesReadAsZeroAndGiveNoOperation) {
  ContainerC container("test", "CONTAINER");
  container.SetString("KEYSIZE", "1024", 1, RSA_KEY_SECTION);
  RsaEngineC engine;
  ASSERT_EQ(engine.LoadPrivateKey(container.Freeze(), 1, 1), 1);
  EXPECT_EQ(engine.KeyId(), 0);
  EXPECT_EQ(engine.PublicBlock(BlockOf("x"), 1), 0u);
  EXPECT_EQ(engine.PrivateBlock(BlockOf("x"), 1), 0u);
}

TEST_F(RsaTest, KeysLoadFromFiles) {
  const TestKey key = TinyKey(false);
  ContainerC container("test", "CONTAINER");
  ASSERT_EQ(container.Melt(KeyContainer(key, true), 1), 1);
  ASSERT_EQ(container.FreezeToFile("key.hbzteu"), 1);
  RsaEngineC pub, priv;
  ASSERT_EQ(pub.LoadPublicKeyFromFile(".\\key.hbzteu", 1), 1);
  ASSERT_EQ(priv.LoadPrivateKeyFromFile("key.hbzteu", 1), 1);
  EXPECT_EQ(Run(priv.PrivateBlock(pub.PublicBlock(BlockOf(Bytes({65})), 1), 1)), Bytes({65}));
}

// The private values do not outlive the engine.
TEST_F(RsaTest, DestroyedEngineLeavesNoPrivateValueBehind) {
  const TestKey key = MakeKey(1024, false);
  alignas(RsaEngineC) static unsigned char storage[sizeof(RsaEngineC)];
  auto* engine = new (storage) RsaEngineC();
  ASSERT_EQ(engine->LoadPrivateKey(KeyContainer(key, true), 1, 1), 1);
  MemBlockFree(engine->PrivateBlock(BlockOf(RandomBytes(128)), 1));
  engine->~RsaEngineC();
  const std::string memory(reinterpret_cast<const char*>(storage), sizeof storage);
  for (const BIGNUM* secret : {key.p.get(), key.q.get(), key.dp.get(), key.dq.get(), key.u.get()}) {
    const std::string bytes = LeBytes(secret);
    EXPECT_EQ(memory.find(bytes.substr(0, 16)), std::string::npos);
  }
}

}  // namespace
