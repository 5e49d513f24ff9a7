#include "transmit/bignum.h"

#include <array>
#include <cstring>
#include <string.h>  // explicit_bzero
#include <utility>

namespace {

using Wide = unsigned __int128;

// 1, 0 or -1 for a and b of n limbs each.
int CompareLimbs(const Limb* a, const Limb* b, std::size_t n) {
  for (std::size_t i = n; i-- > 0;) {
    if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
  }
  return 0;
}

// a := a - b over n limbs; answers the borrow.
Limb SubLimbs(Limb* a, const Limb* b, std::size_t n) {
  Limb borrow = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Wide d = static_cast<Wide>(a[i]) - b[i] - borrow;
    a[i] = static_cast<Limb>(d);
    borrow = static_cast<Limb>(d >> 64) & 1;
  }
  return borrow;
}

// a := 2a + bit over n limbs (the top bit is dropped).
void ShiftLeftOne(Limb* a, std::size_t n, Limb bit) {
  for (std::size_t i = 0; i < n; ++i) {
    const Limb top = a[i] >> 63;
    a[i] = (a[i] << 1) | bit;
    bit = top;
  }
}

std::size_t Significant(const Limb* a, std::size_t n) {
  while (n > 0 && a[n - 1] == 0) --n;
  return n;
}

// The low rn limbs of a * b (rn <= an + bn).
void MulLow(Limb* r, const Limb* a, std::size_t an, const Limb* b, std::size_t bn, std::size_t rn) {
  std::memset(r, 0, rn * sizeof(Limb));
  for (std::size_t i = 0; i < an && i < rn; ++i) {
    const Limb ai = a[i];
    Limb carry = 0;
    const std::size_t end = bn < rn - i ? bn : rn - i;
    for (std::size_t j = 0; j < end; ++j) {
      const Wide t = static_cast<Wide>(ai) * b[j] + r[i + j] + carry;
      r[i + j] = static_cast<Limb>(t);
      carry = static_cast<Limb>(t >> 64);
    }
    if (i + end < rn) r[i + end] = carry;
  }
}

// Columns from first on of a * b, written to r[0..] as limbs first, first+1,
// ... up to an + bn - 1. The columns below first are left out, with their
// carries: the result may fall short of the true one by at most
// min(an, bn) in its lowest limb's weight, which the Barrett reduction
// makes good with its final subtractions.
void MulHigh(Limb* r, const Limb* a, std::size_t an, const Limb* b, std::size_t bn,
             std::size_t first) {
  const std::size_t rn = an + bn - first;
  std::memset(r, 0, rn * sizeof(Limb));
  for (std::size_t i = 0; i < an; ++i) {
    const Limb ai = a[i];
    Limb carry = 0;
    const std::size_t j0 = first > i ? first - i : 0;
    if (j0 >= bn) continue;
    for (std::size_t j = j0; j < bn; ++j) {
      const Wide t = static_cast<Wide>(ai) * b[j] + r[i + j - first] + carry;
      r[i + j - first] = static_cast<Limb>(t);
      carry = static_cast<Limb>(t >> 64);
    }
    r[i + bn - first] = carry;
  }
}

// Fixed-length kernels: the limb count is a compile-time constant, so the
// loops unroll and the limbs stay in registers. Used for moduli of up to
// FIXED_MAX_LIMBS limbs (4096 bits) whose mu has k + 1 limbs, that is
// every RSA prime and modulus in use.
constexpr std::size_t FIXED_MAX_LIMBS = 32;

// Column-wise products (product scanning): each column's partial products
// are summed in a 128-bit accumulator with an overflow limb, so the columns
// are written once and nothing is read back.
struct Column {
  Wide sum = 0;
  Limb over = 0;
  inline void Add(Limb a, Limb b) {
    const Wide t = static_cast<Wide>(a) * b;
    sum += t;
    over += sum < t;
  }
  inline Limb Take() {
    const Limb low = static_cast<Limb>(sum);
    sum = (sum >> 64) | (static_cast<Wide>(over) << 64);
    over = 0;
    return low;
  }
};

// r[c - from] := column c of a * b for c = from .. to - 1 (the columns
// below from are summed for their carries only when carryIn is set, else
// left out).
template <std::size_t AN, std::size_t BN, std::size_t FROM, std::size_t TO, std::size_t SKIP>
inline void Columns(Limb* __restrict r, const Limb* __restrict a, const Limb* __restrict b) {
  Column column;
#pragma GCC unroll 80
  for (std::size_t c = SKIP; c < TO; ++c) {
    const std::size_t i0 = c >= BN ? c - BN + 1 : 0;
    const std::size_t i1 = c < AN ? c : AN - 1;
#pragma GCC unroll 40
    for (std::size_t i = i0; i <= i1; ++i) column.Add(a[i], b[c - i]);
    const Limb low = column.Take();
    if (c >= FROM) r[c - FROM] = low;
  }
}

// r (K limbs) := x mod m for x of 2K limbs, mu of K + 1 limbs.
template <std::size_t K>
inline void ReduceFixed(Limb* __restrict r, const Limb* __restrict x, const Limb* __restrict m,
                        const Limb* __restrict mu) {
  // q3 = the columns from K + 1 on of q1 * mu, q1 = x / b^(K-1) (K + 1
  // limbs); the columns below K - 1 are left out (q3 may fall a little
  // short; the subtractions at the end make good).
  Limb q3[K + 1];
  Columns<K + 1, K + 1, K + 1, 2 * K + 2, K - 1>(q3, x + (K - 1), mu);
  // rest = x - q3 m over the low K + 1 limbs.
  Limb product[K + 1];
  Columns<K + 1, K, 0, K + 1, 0>(product, q3, m);
  Limb rest[K + 1];
  Limb borrow = 0;
#pragma GCC unroll 33
  for (std::size_t i = 0; i <= K; ++i) {
    const Wide d = static_cast<Wide>(x[i]) - product[i] - borrow;
    rest[i] = static_cast<Limb>(d);
    borrow = static_cast<Limb>(d >> 64) & 1;
  }
  for (;;) {
    // rest >= m ? (m has a zero limb K)
    int order = rest[K] != 0 ? 1 : 0;
    for (std::size_t i = K; order == 0 && i-- > 0;) {
      if (rest[i] != m[i]) order = rest[i] > m[i] ? 1 : -1;
    }
    if (order < 0) break;
    borrow = 0;
#pragma GCC unroll 32
    for (std::size_t i = 0; i < K; ++i) {
      const Wide d = static_cast<Wide>(rest[i]) - m[i] - borrow;
      rest[i] = static_cast<Limb>(d);
      borrow = static_cast<Limb>(d >> 64) & 1;
    }
    rest[K] -= borrow;
  }
  for (std::size_t i = 0; i < K; ++i) r[i] = rest[i];
}

// r (2K limbs) := a * a, column by column, each cross product once and
// added twice.
template <std::size_t K>
inline void SquareColumns(Limb* __restrict r, const Limb* __restrict a) {
  Column column;
#pragma GCC unroll 80
  for (std::size_t c = 0; c < 2 * K; ++c) {
    const std::size_t i0 = c >= K ? c - K + 1 : 0;
#pragma GCC unroll 40
    for (std::size_t i = i0; i < c - i; ++i) {
      const Wide t = static_cast<Wide>(a[i]) * a[c - i];
      column.sum += t;
      column.over += column.sum < t;
      column.sum += t;
      column.over += column.sum < t;
    }
    if (c % 2 == 0) column.Add(a[c / 2], a[c / 2]);
    r[c] = column.Take();
  }
}

template <std::size_t K>
void MulModFixed(Limb* r, const Limb* a, const Limb* b, const Limb* m, const Limb* mu) {
  Limb product[2 * K];
  Columns<K, K, 0, 2 * K, 0>(product, a, b);
  ReduceFixed<K>(r, product, m, mu);
}

template <std::size_t K>
void SquareModFixed(Limb* r, const Limb* a, const Limb* m, const Limb* mu) {
  Limb product[2 * K];
  SquareColumns<K>(product, a);
  ReduceFixed<K>(r, product, m, mu);
}

using MulModKernel = void (*)(Limb*, const Limb*, const Limb*, const Limb*, const Limb*);
using SquareModKernel = void (*)(Limb*, const Limb*, const Limb*, const Limb*);

template <std::size_t... I>
constexpr std::array<MulModKernel, sizeof...(I)> MulKernels(std::index_sequence<I...>) {
  return {&MulModFixed<I + 1>...};
}
template <std::size_t... I>
constexpr std::array<SquareModKernel, sizeof...(I)> SquareKernels(std::index_sequence<I...>) {
  return {&SquareModFixed<I + 1>...};
}
constexpr auto kMulKernels = MulKernels(std::make_index_sequence<FIXED_MAX_LIMBS>());
constexpr auto kSquareKernels = SquareKernels(std::make_index_sequence<FIXED_MAX_LIMBS>());

}  // namespace

void WipeMemory(void* bytes, std::size_t count) { explicit_bzero(bytes, count); }

void WipeBigNum(BigNum& number) {
  WipeMemory(number.limb, sizeof number.limb);
  number.size = 0;
}

void LimbsMul(Limb* r, const Limb* a, std::size_t an, const Limb* b, std::size_t bn) {
  std::memset(r, 0, (an + bn) * sizeof(Limb));
  for (std::size_t i = 0; i < an; ++i) {
    const Limb ai = a[i];
    Limb carry = 0;
    for (std::size_t j = 0; j < bn; ++j) {
      const Wide t = static_cast<Wide>(ai) * b[j] + r[i + j] + carry;
      r[i + j] = static_cast<Limb>(t);
      carry = static_cast<Limb>(t >> 64);
    }
    r[i + bn] = carry;
  }
}

void LimbsSquare(Limb* r, const Limb* a, std::size_t an) {
  std::memset(r, 0, 2 * an * sizeof(Limb));
  // The products a[i] a[j] with i < j once, then doubled, then the squares.
  for (std::size_t i = 0; i + 1 < an; ++i) {
    const Limb ai = a[i];
    Limb carry = 0;
    for (std::size_t j = i + 1; j < an; ++j) {
      const Wide t = static_cast<Wide>(ai) * a[j] + r[i + j] + carry;
      r[i + j] = static_cast<Limb>(t);
      carry = static_cast<Limb>(t >> 64);
    }
    r[i + an] = carry;
  }
  ShiftLeftOne(r, 2 * an, 0);
  Limb carry = 0;
  for (std::size_t i = 0; i < an; ++i) {
    const Wide sq = static_cast<Wide>(a[i]) * a[i];
    Wide s = static_cast<Wide>(r[2 * i]) + static_cast<Limb>(sq) + carry;
    r[2 * i] = static_cast<Limb>(s);
    s = static_cast<Wide>(r[2 * i + 1]) + static_cast<Limb>(sq >> 64) + static_cast<Limb>(s >> 64);
    r[2 * i + 1] = static_cast<Limb>(s);
    carry = static_cast<Limb>(s >> 64);
  }
}

void BigNumFromBytes(BigNum& number, const std::uint8_t* bytes, std::size_t count) {
  std::memset(number.limb, 0, sizeof number.limb);
  if (count > BIGNUM_MAX_BYTES) count = BIGNUM_MAX_BYTES;
  for (std::size_t i = 0; i < count; ++i) {
    number.limb[i / 8] |= static_cast<Limb>(bytes[i]) << (8 * (i % 8));
  }
  number.size = Significant(number.limb, BIGNUM_MAX_LIMBS);
}

void BigNumToBytes(const BigNum& number, std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    bytes[i] = i / 8 < BIGNUM_MAX_LIMBS ? static_cast<std::uint8_t>(number.limb[i / 8] >> (8 * (i % 8)))
                                       : 0;
  }
}

std::size_t BigNumBitLength(const BigNum& number) {
  if (number.size == 0) return 0;
  const Limb top = number.limb[number.size - 1];
  return 64 * (number.size - 1) + (64 - static_cast<std::size_t>(__builtin_clzll(top)));
}

std::size_t BigNumByteLength(const BigNum& number) { return (BigNumBitLength(number) + 7) / 8; }

bool BigNumIsZero(const BigNum& number) { return number.size == 0; }

int BigNumCompare(const BigNum& a, const BigNum& b) {
  if (a.size != b.size) return a.size > b.size ? 1 : -1;
  return CompareLimbs(a.limb, b.limb, a.size);
}

void BigNumMod(BigNum& r, const BigNum& x, const BigNum& m) {
  const std::size_t k = m.size;
  if (k == 0) return;
  if (BigNumCompare(x, m) < 0) {
    if (&r != &x) r = x;
    return;
  }
  // One bit of x at a time from the top: rest := 2 rest + bit, less m when
  // it reaches m. rest < 2m fits k + 1 limbs.
  Limb rest[BIGNUM_MAX_LIMBS + 1] = {};
  Limb modulus[BIGNUM_MAX_LIMBS + 1] = {};
  std::memcpy(modulus, m.limb, k * sizeof(Limb));
  const std::size_t bits = BigNumBitLength(x);
  for (std::size_t i = bits; i-- > 0;) {
    ShiftLeftOne(rest, k + 1, (x.limb[i / 64] >> (i % 64)) & 1);
    if (CompareLimbs(rest, modulus, k + 1) >= 0) SubLimbs(rest, modulus, k + 1);
  }
  std::memset(r.limb, 0, sizeof r.limb);
  std::memcpy(r.limb, rest, k * sizeof(Limb));
  r.size = Significant(r.limb, k);
  WipeMemory(rest, sizeof rest);
}

bool BarrettModulus::Set(const BigNum& m) {
  Wipe();
  if (m.size == 0) return false;
  m_ = m;
  k_ = m.size;
  // mu = floor(2^(128 k) / m) by long division, one bit at a time; the
  // quotient has at most k + 2 limbs.
  Limb rest[BIGNUM_MAX_LIMBS + 1] = {};
  Limb modulus[BIGNUM_MAX_LIMBS + 1] = {};
  std::memcpy(modulus, m.limb, k_ * sizeof(Limb));
  const std::size_t top = 128 * k_;
  for (std::size_t i = top + 1; i-- > 0;) {
    ShiftLeftOne(rest, k_ + 1, i == top ? 1 : 0);
    if (CompareLimbs(rest, modulus, k_ + 1) >= 0) {
      SubLimbs(rest, modulus, k_ + 1);
      mu_[i / 64] |= Limb{1} << (i % 64);
    }
  }
  muLimbs_ = Significant(mu_, k_ + 2);
  fixed_ = k_ <= FIXED_MAX_LIMBS && muLimbs_ == k_ + 1;
  return true;
}

void BarrettModulus::Wipe() {
  WipeBigNum(m_);
  WipeMemory(mu_, sizeof mu_);
  muLimbs_ = 0;
  k_ = 0;
  fixed_ = false;
}

void BarrettModulus::ReduceDouble(Limb* r, const Limb* x, std::size_t xn) const {
  const std::size_t k = k_;
  xn = Significant(x, xn);
  if (xn < k) {  // below b^(k-1) <= m
    std::memset(r, 0, k * sizeof(Limb));
    std::memcpy(r, x, xn * sizeof(Limb));
    return;
  }
  // q3 = floor(floor(x / b^(k-1)) * mu / b^(k+1)), at most a few short of
  // floor(x / m); r = x - q3 m, computed mod b^(k+1), then made < m.
  const Limb* q1 = x + (k - 1);
  const std::size_t q1n = xn - (k - 1);
  Limb q2[BIGNUM_MAX_LIMBS + 4];
  // The columns of q1 * mu from k - 1 on; q3 starts at column k + 1.
  const std::size_t first = k - 1;
  Limb* q3 = q2 + 2;
  std::size_t q3n = 0;
  if (q1n + muLimbs_ > k + 1) {
    MulHigh(q2, q1, q1n, mu_, muLimbs_, first);
    q3n = q1n + muLimbs_ - (k + 1);
  }
  Limb rest[BIGNUM_MAX_LIMBS + 1] = {};
  std::memcpy(rest, x, (xn < k + 1 ? xn : k + 1) * sizeof(Limb));
  if (q3n > 0) {
    Limb product[BIGNUM_MAX_LIMBS + 1];
    MulLow(product, q3, q3n, m_.limb, k, k + 1);
    SubLimbs(rest, product, k + 1);
  }
  Limb modulus[BIGNUM_MAX_LIMBS + 1] = {};
  std::memcpy(modulus, m_.limb, k * sizeof(Limb));
  while (CompareLimbs(rest, modulus, k + 1) >= 0) SubLimbs(rest, modulus, k + 1);
  std::memcpy(r, rest, k * sizeof(Limb));
}

void BarrettModulus::Reduce(BigNum& r, const BigNum& x) const {
  if (x.size > 2 * k_) {
    BigNumMod(r, x, m_);
    return;
  }
  Limb out[BIGNUM_MAX_LIMBS];
  ReduceDouble(out, x.limb, x.size);
  std::memset(r.limb, 0, sizeof r.limb);
  std::memcpy(r.limb, out, k_ * sizeof(Limb));
  r.size = Significant(r.limb, k_);
}

void BarrettModulus::MulModLimbs(Limb* r, const Limb* a, const Limb* b) const {
  if (fixed_) {
    kMulKernels[k_ - 1](r, a, b, m_.limb, mu_);
    return;
  }
  Limb product[2 * BIGNUM_MAX_LIMBS];
  LimbsMul(product, a, k_, b, k_);
  ReduceDouble(r, product, 2 * k_);
}

void BarrettModulus::SquareMod(Limb* r, const Limb* a) const {
  if (fixed_) {
    kSquareKernels[k_ - 1](r, a, m_.limb, mu_);
    return;
  }
  Limb product[2 * BIGNUM_MAX_LIMBS];
  LimbsSquare(product, a, k_);
  ReduceDouble(r, product, 2 * k_);
}

void BarrettModulus::MulMod(BigNum& r, const BigNum& a, const BigNum& b) const {
  Limb out[BIGNUM_MAX_LIMBS];
  MulModLimbs(out, a.limb, b.limb);
  std::memset(r.limb, 0, sizeof r.limb);
  std::memcpy(r.limb, out, k_ * sizeof(Limb));
  r.size = Significant(r.limb, k_);
}

void BarrettModulus::ModExp(BigNum& r, const BigNum& base, const BigNum& exponent) const {
  const std::size_t k = k_;
  // The powers base^0 .. base^15 mod m, k limbs each.
  static constexpr int kWindow = 4;
  Limb table[1 << kWindow][BIGNUM_MAX_LIMBS];
  BigNum reduced;
  Reduce(reduced, base);
  std::memset(table[0], 0, k * sizeof(Limb));
  table[0][0] = 1;
  if (k == 1 && m_.limb[0] == 1) table[0][0] = 0;  // 1 mod 1
  std::memcpy(table[1], reduced.limb, k * sizeof(Limb));
  const std::size_t bits = BigNumBitLength(exponent);
  if (bits > 1) {
    for (int i = 2; i < (1 << kWindow); ++i) MulModLimbs(table[i], table[i - 1], table[1]);
  }
  const auto window = [&](std::size_t w) {  // bits 4w .. 4w + 3 of the exponent
    return static_cast<int>((exponent.limb[(kWindow * w) / 64] >> ((kWindow * w) % 64)) & 15);
  };
  Limb acc[BIGNUM_MAX_LIMBS];
  if (bits == 0) {
    std::memcpy(acc, table[0], k * sizeof(Limb));
  } else {
    std::size_t w = (bits - 1) / kWindow;
    std::memcpy(acc, table[window(w)], k * sizeof(Limb));
    while (w-- > 0) {
      for (int s = 0; s < kWindow; ++s) SquareMod(acc, acc);
      const int value = window(w);
      if (value != 0) MulModLimbs(acc, acc, table[value]);
    }
  }
  std::memset(r.limb, 0, sizeof r.limb);
  std::memcpy(r.limb, acc, k * sizeof(Limb));
  r.size = Significant(r.limb, k);
  for (auto& power : table) WipeMemory(power, k * sizeof(Limb));
  WipeMemory(acc, k * sizeof(Limb));
  WipeBigNum(reduced);
}
