#pragma once
// The RSA engine: textbook RSA without padding, as the receiving side
// expects it: each block of the input is read as one number (least
// significant byte first) and raised to the key's exponent modulo its
// modulus; the private operation goes through the Chinese remainder
// theorem. Keys come from key containers (section HBZTEU.CERTS.CERT1:
// KEYSIZE and UID as decimal texts, N, E and for private keys P, Q, DP, DQ,
// U as numbers, least significant byte first).
//
// Block format: the input is cut into ceil(size / k) blocks of k bytes (the
// last one filled up with zeros); each gives k + 1 output bytes (public) or
// k - 1 (private), written one after the other. k follows from the bit
// length b of N and the shorten flag s: public k = (b - s) / 8, private
// k = (b - s) / 8 + 1, so that with the flag the private operation undoes
// the public one.
//
// The private values are wiped when the engine is destroyed or loads
// another key; they are never logged, and the engine cannot be copied.
#include <cstdint>

#include "foundation/memblock.h"
#include "transmit/bignum.h"

inline constexpr std::uint32_t RSA_BUFFER_SIZE = BIGNUM_MAX_BYTES;  // 1024
inline constexpr std::uint32_t RSA_DEFAULT_NUMBER_LENGTH = 136;     // a 1024-bit key
inline constexpr char RSA_KEY_SECTION[] = "HBZTEU.CERTS.CERT1";

class RsaEngineC {
 public:
  RsaEngineC() = default;
  ~RsaEngineC();
  RsaEngineC(const RsaEngineC&) = delete;
  RsaEngineC& operator=(const RsaEngineC&) = delete;

  // Melts the key container block and reads KEYSIZE, UID, N and E; then
  // sets the block size. 0, with the engine as it was, when the block does
  // not melt, a value is damaged (its checksum does not match) or longer
  // than RSA_BUFFER_SIZE bytes, or the number length (KEYSIZE / 8 + 8, or
  // N's length + 8 when N is longer) exceeds RSA_BUFFER_SIZE. A missing
  // value reads as zero. With freeFlag the block is freed in every case.
  int LoadPublicKey(MemBlock keyContainer, int freeFlag, int shorten);
  // The same from a file (0 when it cannot be read).
  int LoadPublicKeyFromFile(const char* path, int shorten);
  // The same reading KEYSIZE, UID, P, Q, DP, DQ, N, U and E; the container's
  // copies of the private values (and, with freeFlag, the block) are wiped.
  int LoadPrivateKey(MemBlock keyContainer, int freeFlag, int shorten);
  int LoadPrivateKeyFromFile(const char* path, int shorten);

  // The public operation block by block (base^E mod N). 0 for block 0, an
  // engine without a usable public key (block size 0, N zero) or no memory.
  // An empty input gives an empty block. With freeFlag the input is freed
  // in every case.
  MemBlock PublicBlock(MemBlock block, int freeFlag);
  // The private operation block by block through the CRT. 0 for block 0,
  // an engine without a usable private key (P or Q zero) or no memory.
  MemBlock PrivateBlock(MemBlock block, int freeFlag);

  std::int32_t KeyId() const { return keyId_; }
  std::int32_t BlockSize() const { return blockSize_; }
  std::uint32_t NumberLength() const { return numberLength_; }

 private:
  // A key as read from a container, before it replaces the engine's.
  struct Key {
    BigNum n, e, p, q, dp, dq, u;
    std::int32_t keyId = 0;
    std::int32_t blockSize = 0;
    std::uint32_t numberLength = 0;
    bool isPrivate = false;
    void Wipe();
  };
  int Load(MemBlock keyContainer, int freeFlag, int shorten, bool isPrivate);
  void Install(Key& key);
  void WipeKey();
  // One private operation: result := c^d mod N through the CRT.
  void PrivateCrt(BigNum& result, const BigNum& c);

  BigNum n_, e_;
  BigNum p_, q_, dp_, dq_, u_;
  BarrettModulus modN_, modP_, modQ_;
  BigNum uModP_;  // U reduced mod P
  std::int32_t blockSize_ = 0;
  std::int32_t keyId_ = 0;
  std::uint32_t numberLength_ = RSA_DEFAULT_NUMBER_LENGTH;
  bool publicUsable_ = false;
  bool privateUsable_ = false;
  std::uint8_t input_[RSA_BUFFER_SIZE] = {};
  std::uint8_t output_[RSA_BUFFER_SIZE] = {};
};
