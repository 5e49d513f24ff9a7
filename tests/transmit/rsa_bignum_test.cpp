// The RSA engine's numbers against OpenSSL's BIGNUM: the fixed-length
// kernels (moduli of up to 32 limbs) and the general path (longer moduli,
// moduli that are powers of 2^64), exponents 0 and 1, bases above the
// modulus and numbers far longer than it.
#include "transmit/bignum.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/rand.h>

#include <string>

#include "rsa_test_keys.h"

namespace {

// Carries the value across as bytes, least significant first, so neither side has to know the
// other's limb layout.
BigNum Ours(const BIGNUM* bn) {
  const std::string bytes = LeBytes(bn);
  BigNum number;
  BigNumFromBytes(number, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return number;
}

// Writes the number out at full length. The zeros at the top vanish when FromLe() reads them, so
// the hexadecimal text equals the one the overload below gives for the same value.
std::string Text(const BigNum& number) {
  std::string bytes(BIGNUM_MAX_BYTES, '\0');
  BigNumToBytes(number, reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
  BnPtr bn = FromLe(bytes);
  char* hex = BN_bn2hex(bn.get());
  std::string text = hex;
  OPENSSL_free(hex);
  return text;
}
std::string Text(const BIGNUM* bn) {
  char* hex = BN_bn2hex(bn);
  std::string text = hex;
  OPENSSL_free(hex);
  return text;
}

// The top bit is left to chance, so the number has at most this many bits and may be shorter or
// even.
BnPtr RandomBits(int bits) {
  BnPtr bn = NewBn();
  BN_rand(bn.get(), bits, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
  return bn;
}

BnPtr PowerOfTwo(int bit, unsigned long plus) {
  BnPtr bn = BnOf(plus);
  BnPtr power = NewBn();
  BN_set_bit(power.get(), bit);
  BN_add(bn.get(), bn.get(), power.get());
  return bn;
}

TEST(RsaBignumTest, ModExpMatchesOpenSslOverModulusShapes) {
  BN_CTX* ctx = BN_CTX_new();
  std::vector<BnPtr> moduli;
  moduli.push_back(BnOf(1));
  moduli.push_back(BnOf(2));
  moduli.push_back(BnOf(3233));
  moduli.push_back(PowerOfTwo(64, 0));    // mu needs k + 2 limbs
  moduli.push_back(PowerOfTwo(128, 0));
  moduli.push_back(PowerOfTwo(64, 1));
  moduli.push_back(PowerOfTwo(511, 0));
  // The lengths lie around one limb (63, 64, 65) and around the 32 limbs, or 2048 bits, at which
  // the fixed-length kernels end.
  for (int bits : {63, 64, 65, 200, 512, 1024, 2047, 2048, 2049, 2600, 4096, 5000}) {
    moduli.push_back(RandomBits(bits));
    // Sets the top bit so that the modulus really has the stated length and the intended path is
    // tested.
    BN_set_bit(moduli.back().get(), bits - 1);
  }
  for (const BnPtr& m : moduli) {
    SCOPED_TRACE(Text(m.get()));
    BarrettModulus modulus;
    ASSERT_TRUE(modulus.Set(Ours(m.get())));
    const int bits = BN_num_bits(m.get());
    for (int round = 0; round < 3; ++round) {
      BnPtr base = RandomBits(bits + 40);  // above the modulus: reduced first
      // For moduli above 600 bits the random exponent is held to 300 bits, which limits the number
      // of squarings.
      BnPtr exponent = round == 0 ? BnOf(0) : round == 1 ? BnOf(1) : RandomBits(bits > 600 ? 300 : bits);
      BnPtr expected = NewBn();
      ASSERT_EQ(BN_mod_exp(expected.get(), base.get(), exponent.get(), m.get(), ctx), 1);
      BigNum result;
      modulus.ModExp(result, Ours(base.get()), Ours(exponent.get()));
      EXPECT_EQ(Text(result), Text(expected.get())) << "round " << round;
    }
    // Reduction of numbers up to the longest a number can be.
    for (int xbits : {bits - 1, 2 * bits, 8190}) {
      if (xbits <= 0 || xbits > 8192) continue;
      BnPtr x = RandomBits(xbits);
      BnPtr expected = NewBn();
      BN_mod(expected.get(), x.get(), m.get(), ctx);
      BigNum result;
      modulus.Reduce(result, Ours(x.get()));
      EXPECT_EQ(Text(result), Text(expected.get())) << xbits;
    }
  }
  BN_CTX_free(ctx);
}

TEST(RsaBignumTest, ZeroModulusIsRefused) {
  BarrettModulus modulus;
  EXPECT_FALSE(modulus.Set(BigNum{}));
}

TEST(RsaBignumTest, BytesRoundTripLeastSignificantFirst) {
  const std::uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
  BigNum number;
  BigNumFromBytes(number, bytes, sizeof bytes);
  // Nine bytes fill one limb of eight and start a second. The top limb is 9, binary 1001, so the
  // bit length is 64 + 4 = 68.
  EXPECT_EQ(number.size, 2u);
  EXPECT_EQ(number.limb[0], 0x0807060504030201u);
  EXPECT_EQ(number.limb[1], 0x09u);
  EXPECT_EQ(BigNumBitLength(number), 68u);
  // The buffer is three bytes longer than the number, and the rest must be filled with zeros.
  std::uint8_t out[12];
  BigNumToBytes(number, out, sizeof out);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 12),
            std::string(reinterpret_cast<const char*>(bytes), 9) + std::string(3, '\0'));
}

}  // namespace
