#pragma once
// RSA keys for the engine's tests, made and checked with OpenSSL's BIGNUM
// as the independent reference, and key containers built from them.
#include <openssl/bn.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/memblock.h"
#include "tests/support/memblock_bytes.h"
#include "transmit/container.h"
#include "transmit/rsa.h"

using BnPtr = std::unique_ptr<BIGNUM, decltype(&BN_free)>;
inline BnPtr NewBn() { return BnPtr(BN_new(), &BN_free); }
inline BnPtr BnOf(unsigned long value) {
  BnPtr bn = NewBn();
  BN_set_word(bn.get(), value);
  return bn;
}

// The number's bytes, least significant first (no bytes for zero).
inline std::string LeBytes(const BIGNUM* bn) {
  std::string bytes(static_cast<std::size_t>(BN_num_bytes(bn)), '\0');
  if (!bytes.empty()) {
    BN_bn2lebinpad(bn, reinterpret_cast<unsigned char*>(bytes.data()),
                   static_cast<int>(bytes.size()));
  }
  return bytes;
}
inline BnPtr FromLe(const std::string& bytes) {
  BnPtr bn = NewBn();
  BN_lebin2bn(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
              bn.get());
  return bn;
}

struct TestKey {
  BnPtr n = NewBn(), e = NewBn(), d = NewBn(), p = NewBn(), q = NewBn(), dp = NewBn(),
        dq = NewBn(), u = NewBn();
  int keySize = 0;
};

// A key of about bits bits (N may have one bit less), e = 65537. With
// qAboveP the larger prime is Q. U = Q^-1 mod P.
inline TestKey MakeKey(int bits, bool qAboveP) {
  BN_CTX* ctx = BN_CTX_new();
  TestKey key;
  key.keySize = bits;
  BN_set_word(key.e.get(), 65537);
  for (;;) {
    BN_generate_prime_ex(key.p.get(), bits / 2, 0, nullptr, nullptr, nullptr);
    BN_generate_prime_ex(key.q.get(), bits - bits / 2, 0, nullptr, nullptr, nullptr);
    if (BN_cmp(key.p.get(), key.q.get()) == 0) continue;
    if ((BN_cmp(key.q.get(), key.p.get()) > 0) != qAboveP) std::swap(key.p, key.q);
    BnPtr p1 = NewBn(), q1 = NewBn(), phi = NewBn();
    BN_sub(p1.get(), key.p.get(), BN_value_one());
    BN_sub(q1.get(), key.q.get(), BN_value_one());
    BN_mul(phi.get(), p1.get(), q1.get(), ctx);
    if (BN_mod_inverse(key.d.get(), key.e.get(), phi.get(), ctx) == nullptr) continue;
    BN_mul(key.n.get(), key.p.get(), key.q.get(), ctx);
    BN_mod(key.dp.get(), key.d.get(), p1.get(), ctx);
    BN_mod(key.dq.get(), key.d.get(), q1.get(), ctx);
    BN_mod_inverse(key.u.get(), key.q.get(), key.p.get(), ctx);
    break;
  }
  BN_CTX_free(ctx);
  return key;
}

// The Part's own small key: N = 3233 = 61 * 53, E = 17, D = 2753.
inline TestKey TinyKey(bool qAboveP) {
  TestKey key;
  key.keySize = 32;
  BN_set_word(key.n.get(), 3233);
  BN_set_word(key.e.get(), 17);
  BN_set_word(key.d.get(), 2753);
  BN_set_word(key.p.get(), qAboveP ? 53 : 61);
  BN_set_word(key.q.get(), qAboveP ? 61 : 53);
  BN_set_word(key.dp.get(), qAboveP ? 49 : 53);
  BN_set_word(key.dq.get(), qAboveP ? 53 : 49);
  BN_set_word(key.u.get(), qAboveP ? 20 : 38);
  return key;
}

// A frozen key container; the caller frees the block.
inline MemBlock KeyContainer(const TestKey& key, bool withPrivate, const char* keySize = nullptr,
                             const char* uid = "4711") {
  ContainerC container("test", "CONTAINER");
  const std::string size = keySize != nullptr ? keySize : std::to_string(key.keySize);
  container.SetString("KEYSIZE", size.c_str(), CONTAINER_KIND_TEXT, RSA_KEY_SECTION);
  container.SetString("UID", uid, CONTAINER_KIND_TEXT, RSA_KEY_SECTION);
  std::vector<std::pair<const char*, const BIGNUM*>> values = {{"N", key.n.get()},
                                                               {"E", key.e.get()}};
  if (withPrivate) {
    values.insert(values.end(), {{"P", key.p.get()},
                                 {"Q", key.q.get()},
                                 {"DP", key.dp.get()},
                                 {"DQ", key.dq.get()},
                                 {"U", key.u.get()}});
  }
  for (const auto& [name, bn] : values) {
    const std::string bytes = LeBytes(bn);
    const MemBlock block = BlockOf(bytes);
    container.SetBlock(name, block, CONTAINER_KIND_BINARY, RSA_KEY_SECTION);
    MemBlockFree(block);
  }
  return container.Freeze();
}
