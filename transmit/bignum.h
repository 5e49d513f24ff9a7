#pragma once
// Multi-precision unsigned numbers for the RSA engine: little-endian arrays
// of 64-bit limbs (products in 128 bits), with Barrett reduction and
// exponentiation by a fixed 4-bit window (left to right: four squarings,
// then one multiplication by a power of the base from a table).
//
// Numbers hold at most BIGNUM_MAX_BYTES bytes (the RSA engine's buffer
// size); double-length products have room for twice as many limbs. Callers
// pass lengths in limbs; every function stays inside them.
#include <cstddef>
#include <cstdint>

using Limb = std::uint64_t;

inline constexpr std::size_t BIGNUM_MAX_BYTES = 1024;
inline constexpr std::size_t BIGNUM_MAX_LIMBS = BIGNUM_MAX_BYTES / sizeof(Limb);
inline constexpr std::size_t BIGNUM_PRODUCT_LIMBS = 2 * BIGNUM_MAX_LIMBS + 4;

// A number of at most BIGNUM_MAX_LIMBS limbs; limbs at and above size are 0.
struct BigNum {
  Limb limb[BIGNUM_MAX_LIMBS] = {};
  std::size_t size = 0;  // significant limbs, 0 for zero
};

// Overwrites memory in a way the compiler may not drop (key material).
void WipeMemory(void* bytes, std::size_t count);
void WipeBigNum(BigNum& number);

// The first count bytes (count <= BIGNUM_MAX_BYTES), least significant first.
void BigNumFromBytes(BigNum& number, const std::uint8_t* bytes, std::size_t count);
// The number's first count bytes, least significant first (zero beyond it).
void BigNumToBytes(const BigNum& number, std::uint8_t* bytes, std::size_t count);
std::size_t BigNumBitLength(const BigNum& number);
std::size_t BigNumByteLength(const BigNum& number);
bool BigNumIsZero(const BigNum& number);
// 1, 0 or -1.
int BigNumCompare(const BigNum& a, const BigNum& b);

// r := x mod m by binary long division (m not zero); r may be x.
void BigNumMod(BigNum& r, const BigNum& x, const BigNum& m);

// A modulus with its Barrett constant mu = floor(2^(128 k) / m), k = the
// modulus' limbs. Set once per key; every product is then reduced with two
// partial multiplications and at most a few subtractions.
class BarrettModulus {
 public:
  // False for a zero modulus (then nothing may be reduced).
  bool Set(const BigNum& m);
  // Wipes the modulus and mu.
  void Wipe();
  const BigNum& Value() const { return m_; }
  std::size_t Limbs() const { return k_; }

  // r := x mod m for any x of at most BIGNUM_MAX_LIMBS limbs.
  void Reduce(BigNum& r, const BigNum& x) const;
  // r := a * b mod m (a, b < m; r may be a or b).
  void MulMod(BigNum& r, const BigNum& a, const BigNum& b) const;
  // r := base ^ exponent mod m: the base is reduced mod m first, and
  // exponent 0 gives 1 mod m.
  void ModExp(BigNum& r, const BigNum& base, const BigNum& exponent) const;

 private:
  // r (k limbs) := x mod m for x of at most 2k limbs.
  void ReduceDouble(Limb* r, const Limb* x, std::size_t xn) const;
  void SquareMod(Limb* r, const Limb* a) const;
  void MulModLimbs(Limb* r, const Limb* a, const Limb* b) const;

  BigNum m_;
  Limb mu_[BIGNUM_MAX_LIMBS + 2] = {};
  std::size_t muLimbs_ = 0;
  std::size_t k_ = 0;
  bool fixed_ = false;  // the fixed-length kernels serve this modulus
};

// r := a * b for a of an limbs and b of bn limbs; r has an + bn limbs and
// must not overlap a or b.
void LimbsMul(Limb* r, const Limb* a, std::size_t an, const Limb* b, std::size_t bn);
// r := a * a (2 an limbs, not overlapping a).
void LimbsSquare(Limb* r, const Limb* a, std::size_t an);
