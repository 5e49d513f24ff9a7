/*
 * Runs RSA block by block on the key that Install has put in place. Install replaces all key state
 * and sets the two usable flags, without which PublicBlock and PrivateBlock refuse to work. Both
 * pass each block through input_ and output_, PublicBlock with one exponentiation, PrivateBlock
 * through PrivateCrt. These buffers belong to the engine, so one engine cannot serve two
 * operations at once.
 */
#include "transmit/rsa.h"

#include <cstring>
#include <initializer_list>

namespace {

// r := a + b with the sum's limbs in r (room for BIGNUM_PRODUCT_LIMBS).
std::size_t AddInto(Limb* r, std::size_t rn, const BigNum& b) {
  Limb carry = 0;
  // The loop reads r up to the longer length, so the limbs of r from rn up must be zero
  // beforehand. With rn = 0 the sum is b itself.
  std::size_t n = rn > b.size ? rn : b.size;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned __int128 s =
        static_cast<unsigned __int128>(r[i]) + (i < b.size ? b.limb[i] : 0) + carry;
    r[i] = static_cast<Limb>(s);
    carry = static_cast<Limb>(s >> 64);
  }
  if (carry != 0) r[n++] = carry;
  return n;
}

}  // namespace

void RsaEngineC::Key::Wipe() {
  for (BigNum* number : {&n, &e, &p, &q, &dp, &dq, &u}) WipeBigNum(*number);
}

RsaEngineC::~RsaEngineC() {
  WipeKey();
  WipeMemory(input_, sizeof input_);
  WipeMemory(output_, sizeof output_);
}

void RsaEngineC::WipeKey() {
  for (BigNum* number : {&n_, &e_, &p_, &q_, &dp_, &dq_, &u_, &uModP_}) WipeBigNum(*number);
  modN_.Wipe();
  modP_.Wipe();
  modQ_.Wipe();
  publicUsable_ = false;
  privateUsable_ = false;
}

void RsaEngineC::Install(Key& key) {
  // Clearing first means that a public key loaded after a private one leaves neither private
  // values nor a set private flag behind.
  WipeKey();
  n_ = key.n;
  e_ = key.e;
  p_ = key.p;
  q_ = key.q;
  dp_ = key.dp;
  dq_ = key.dq;
  u_ = key.u;
  keyId_ = key.keyId;
  blockSize_ = key.blockSize;
  numberLength_ = key.numberLength;
  publicUsable_ = modN_.Set(n_);
  if (key.isPrivate && modP_.Set(p_) && modQ_.Set(q_)) {
    modP_.Reduce(uModP_, u_);
    privateUsable_ = true;
  }
}

// Garner's recombination; U must be the inverse of Q mod P. With P = 5, Q = 7, U = 3 and the
// result 16: m1 = 1, m2 = 2, the difference -1 becomes 4, h = 4 * 3 mod 5 = 2, and 2 + 7 * 2 = 16.
void RsaEngineC::PrivateCrt(BigNum& result, const BigNum& c) {
  BigNum m1, m2, m2ModP, h;
  modP_.ModExp(m1, c, dp_);  // c is reduced mod P first
  modQ_.ModExp(m2, c, dq_);
  // h = (m1 - (m2 mod P)) mod P: m2 < Q may exceed P when Q > P.
  modP_.Reduce(m2ModP, m2);
  Limb diff[BIGNUM_MAX_LIMBS + 1] = {};
  const std::size_t k = modP_.Limbs();
  std::memcpy(diff, m1.limb, k * sizeof(Limb));
  Limb borrow = 0;
  for (std::size_t i = 0; i < k; ++i) {
    const unsigned __int128 d = static_cast<unsigned __int128>(diff[i]) - m2ModP.limb[i] - borrow;
    diff[i] = static_cast<Limb>(d);
    // A negative d wraps around in 128 bits and fills its upper half with ones, so the lowest bit
    // of that half is the borrow.
    borrow = static_cast<Limb>(d >> 64) & 1;
  }
  if (borrow != 0) {  // negative: add P back
    Limb carry = 0;
    // The carry out of the top limb is dropped because it cancels the borrow: in one limb with P =
    // 5, 1 - 2 wraps to 2^64 - 1, and adding 5 gives 4.
    for (std::size_t i = 0; i < k; ++i) {
      const unsigned __int128 s = static_cast<unsigned __int128>(diff[i]) + p_.limb[i] + carry;
      diff[i] = static_cast<Limb>(s);
      carry = static_cast<Limb>(s >> 64);
    }
  }
  std::memcpy(h.limb, diff, k * sizeof(Limb));
  h.size = k;
  while (h.size > 0 && h.limb[h.size - 1] == 0) --h.size;
  modP_.MulMod(h, h, uModP_);
  // result = m2 + Q h (< Q P = N for a sound key; a bad key is cut to the
  // number buffer, which holds more than any output block).
  Limb sum[BIGNUM_PRODUCT_LIMBS] = {};
  std::size_t sumLimbs = 0;
  if (h.size > 0 && q_.size > 0) {
    LimbsMul(sum, q_.limb, q_.size, h.limb, h.size);
    sumLimbs = q_.size + h.size;
  }
  sumLimbs = AddInto(sum, sumLimbs, m2);
  std::memset(result.limb, 0, sizeof result.limb);
  const std::size_t keep = sumLimbs < BIGNUM_MAX_LIMBS ? sumLimbs : BIGNUM_MAX_LIMBS;
  std::memcpy(result.limb, sum, keep * sizeof(Limb));
  result.size = keep;
  while (result.size > 0 && result.limb[result.size - 1] == 0) --result.size;
  for (BigNum* number : {&m1, &m2, &m2ModP, &h}) WipeBigNum(*number);
  WipeMemory(diff, sizeof diff);
  WipeMemory(sum, sizeof sum);
}

MemBlock RsaEngineC::PublicBlock(MemBlock block, int freeFlag) {
  std::uint32_t size = 0;
  const auto* data = static_cast<const std::uint8_t*>(MemBlockLock(block, MB_LOCK_PLAIN, &size));
  if (data == nullptr) {
    MemBlockFree(freeFlag != 0 ? block : 0);
    return 0;
  }
  const std::uint32_t k = blockSize_ > 0 ? static_cast<std::uint32_t>(blockSize_) : 0;
  if (!publicUsable_ || k == 0 || k + 1 > RSA_BUFFER_SIZE) {
    MemBlockUnlock(block, freeFlag);
    return 0;
  }
  const std::uint64_t blocks = (static_cast<std::uint64_t>(size) + k - 1) / k;
  // Kept in 64 bits until the limit is checked, since the output outgrows the input: 300 bytes
  // with k = 127 make 3 blocks and 384 bytes.
  const std::uint64_t outputSize = blocks * (k + 1);
  const MemBlock output =
      outputSize <= UINT32_MAX
          ? MemBlockAlloc(static_cast<std::uint32_t>(outputSize), MB_TAG_COPY1, MB_TAG_COPY2)
          : 0;
  if (output == 0) {
    MemBlockUnlock(block, freeFlag);
    return 0;
  }
  auto* out = static_cast<std::uint8_t*>(MemBlockLock(output, MB_LOCK_PLAIN));
  BigNum base, result;
  for (std::uint64_t i = 0; i < blocks; ++i) {
    const std::uint32_t at = static_cast<std::uint32_t>(i * k);
    const std::uint32_t take = size - at < k ? size - at : k;
    std::memset(input_, 0, sizeof input_);
    std::memcpy(input_, data + at, take);
    BigNumFromBytes(base, input_, k);
    // The block can be recovered only if its number is below N, which is certain when 8k is less
    // than the bit length of N, as with k = 127 for 1024 bits.
    modN_.ModExp(result, base, e_);
    BigNumToBytes(result, output_, k + 1);
    std::memcpy(out + i * (k + 1), output_, k + 1);
  }
  MemBlockUnlock(output, 0);
  MemBlockUnlock(block, freeFlag);
  return output;
}

MemBlock RsaEngineC::PrivateBlock(MemBlock block, int freeFlag) {
  std::uint32_t size = 0;
  const auto* data = static_cast<const std::uint8_t*>(MemBlockLock(block, MB_LOCK_PLAIN, &size));
  if (data == nullptr) {
    MemBlockFree(freeFlag != 0 ? block : 0);
    return 0;
  }
  const std::uint32_t k = blockSize_ > 0 ? static_cast<std::uint32_t>(blockSize_) : 0;
  if (!privateUsable_ || k == 0 || k > RSA_BUFFER_SIZE) {
    MemBlockUnlock(block, freeFlag);
    return 0;
  }
  const std::uint64_t blocks = (static_cast<std::uint64_t>(size) + k - 1) / k;
  // The zero fill is not removed: 384 bytes with k = 128 give 381, so a 300-byte input to
  // PublicBlock comes back with 81 zeros behind it, and the caller has to know the length.
  const std::uint64_t outputSize = blocks * (k - 1);
  const MemBlock output =
      outputSize <= UINT32_MAX
          ? MemBlockAlloc(static_cast<std::uint32_t>(outputSize), MB_TAG_COPY1, MB_TAG_COPY2)
          : 0;
  if (output == 0) {
    MemBlockUnlock(block, freeFlag);
    return 0;
  }
  auto* out = static_cast<std::uint8_t*>(MemBlockLock(output, MB_LOCK_PLAIN));
  BigNum c, result;
  for (std::uint64_t i = 0; i < blocks; ++i) {
    const std::uint32_t at = static_cast<std::uint32_t>(i * k);
    const std::uint32_t take = size - at < k ? size - at : k;
    std::memset(input_, 0, sizeof input_);
    std::memcpy(input_, data + at, take);
    BigNumFromBytes(c, input_, k);
    PrivateCrt(result, c);
    BigNumToBytes(result, output_, k - 1);
    // With k = 1 a block yields no bytes, and the output stays empty.
    if (k > 1) std::memcpy(out + i * (k - 1), output_, k - 1);
  }
  // These and both buffers still hold data of the last block; the output block passes to the
  // caller.
  WipeBigNum(c);
  WipeBigNum(result);
  WipeMemory(input_, sizeof input_);
  WipeMemory(output_, sizeof output_);
  MemBlockUnlock(output, 0);
  MemBlockUnlock(block, freeFlag);
  return output;
}
