// SHA-1 over 16 KB blocks and the RSA-1024 operations (raw, no padding),
// ours and OpenSSL's side by side in one run.
#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/memblock.h"
#include "transmit/container.h"
#include "transmit/rsa.h"
#include "transmit/sha1.h"

namespace {

// Compares the program's own SHA-1 and RSA code with OpenSSL on inputs of equal size. Data()
// supplies repeatable bytes, and TheKey() generates one RSA key on first use and offers it in both
// forms, so the four RSA benchmarks work with the same numbers. Engines, contexts and keys are set
// up before each timed loop. The two libraries take their RSA input in opposite byte order, which
// decides where the zero byte goes that keeps a 128-byte number below the modulus.
constexpr std::size_t kShaBlock = 16 * 1024;

// The pattern depends on the index alone, cut to one byte: index 0 gives 7, index 1 gives 138, and
// index 2 gives 269 - 256 = 13.
std::vector<std::uint8_t> Data(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
  return bytes;
}

void BM_Sha1_Quoll_16K(benchmark::State& state) {
  const std::vector<std::uint8_t> data = Data(kShaBlock);
  Sha1C sha;
  for (auto _ : state) {
    sha.HashBytes(data.data(), data.size());
    std::uint8_t digest[SHA1_DIGEST_SIZE];
    sha.GetDigest(digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kShaBlock));
}
BENCHMARK(BM_Sha1_Quoll_16K);

void BM_Sha1_OpenSsl_16K(benchmark::State& state) {
  const std::vector<std::uint8_t> data = Data(kShaBlock);
  const EVP_MD* md = EVP_sha1();
  for (auto _ : state) {
    unsigned char digest[20];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, md, nullptr);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kShaBlock));
}
BENCHMARK(BM_Sha1_OpenSsl_16K);

// One 1024-bit key, in OpenSSL's form and as a key container for ours.
struct Key {
  EVP_PKEY* pkey = nullptr;
  MemBlock container = 0;
  // OpenSSL generates the key, then each of its numbers is exported and stored under the short
  // name the container uses.
  Key() {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr);
    EVP_PKEY_keygen_init(ctx);
    EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, 1024);
    EVP_PKEY_keygen(ctx, &pkey);
    EVP_PKEY_CTX_free(ctx);
    ContainerC keys("bench", "CONTAINER");
    keys.SetString("KEYSIZE", "1024", CONTAINER_KIND_TEXT, RSA_KEY_SECTION);
    keys.SetString("UID", "1", CONTAINER_KIND_TEXT, RSA_KEY_SECTION);
    // These are the modulus, the public exponent, the two primes, the two reduced private
    // exponents and the coefficient for the Chinese remainder method. The private exponent itself
    // is not exported.
    const std::pair<const char*, const char*> names[] = {
        {"N", OSSL_PKEY_PARAM_RSA_N},          {"E", OSSL_PKEY_PARAM_RSA_E},
        {"P", OSSL_PKEY_PARAM_RSA_FACTOR1},    {"Q", OSSL_PKEY_PARAM_RSA_FACTOR2},
        {"DP", OSSL_PKEY_PARAM_RSA_EXPONENT1}, {"DQ", OSSL_PKEY_PARAM_RSA_EXPONENT2},
        {"U", OSSL_PKEY_PARAM_RSA_COEFFICIENT1}};
    for (const auto& [name, param] : names) {
      // A null pointer makes EVP_PKEY_get_bn_param allocate the number, so it has to be freed at
      // the end of each pass.
      BIGNUM* bn = nullptr;
      EVP_PKEY_get_bn_param(pkey, param, &bn);
      const int n = BN_num_bytes(bn);
      const MemBlock value = MemBlockAlloc(static_cast<std::uint32_t>(n), 0, 0);
      // Writes the number with its highest byte first. Since n is the number's own byte length, no
      // leading zeros are added; a 1024-bit modulus fills 128 bytes.
      BN_bn2lebinpad(bn, static_cast<unsigned char*>(MemBlockLock(value, 0)), n);
      MemBlockUnlock(value, 0);
      keys.SetBlock(name, value, CONTAINER_KIND_BINARY, RSA_KEY_SECTION);
      MemBlockFree(value);
      // Wipes the digits before freeing, because most of these numbers belong to the private key.
      BN_clear_free(bn);
    }
    container = keys.Freeze();
  }
  ~Key() {
    EVP_PKEY_free(pkey);
    MemBlockFree(container);
  }
};

Key& TheKey() {
  static Key key;
  return key;
}

// A number below N: 127 bytes of data.
std::vector<std::uint8_t> Plain() {
  // A 1024-bit modulus has its top bit set, so a number whose highest byte is zero is below it
  // whatever the other 127 bytes hold.
  std::vector<std::uint8_t> bytes = Data(128);
  bytes[0] = 0;  // big-endian for OpenSSL: the top byte zero
  return bytes;
}

void BM_Rsa1024Private_Quoll(benchmark::State& state) {
  RsaEngineC engine;
  engine.LoadPrivateKey(TheKey().container, 0, 1);  // k = 128
  std::vector<std::uint8_t> cipher = Data(128);
  cipher[127] = 0;  // little-endian: the top byte zero
  for (auto _ : state) {
    // Allocating and filling the input block happens inside the loop and is part of the measured
    // time, as is freeing the result.
    MemBlock in = MemBlockAlloc(128, 0, 0);
    std::memcpy(MemBlockLock(in, 0), cipher.data(), 128);
    MemBlockUnlock(in, 0);
    MemBlockFree(engine.PrivateBlock(in, 1));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Rsa1024Private_Quoll);

void BM_Rsa1024Private_OpenSsl(benchmark::State& state) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(TheKey().pkey, nullptr);
  EVP_PKEY_decrypt_init(ctx);
  // Padding can be chosen only after the decrypt initialisation. Without padding any number below
  // the modulus is valid input, so Plain() can stand for a ciphertext.
  EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_NO_PADDING);
  const std::vector<std::uint8_t> cipher = Plain();
  for (auto _ : state) {
    unsigned char out[128];
    // Reset in each pass, because the call reads it as the buffer's capacity and overwrites it
    // with the length produced.
    std::size_t length = sizeof out;
    EVP_PKEY_decrypt(ctx, out, &length, cipher.data(), cipher.size());
    benchmark::DoNotOptimize(out);
  }
  EVP_PKEY_CTX_free(ctx);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Rsa1024Private_OpenSsl);

void BM_Rsa1024Public_Quoll(benchmark::State& state) {
  RsaEngineC engine;
  engine.LoadPublicKey(TheKey().container, 0, 1);  // k = 127
  // 127 bytes stay below 2 to the power 1016, so no byte needs clearing here.
  const std::vector<std::uint8_t> plain = Data(127);
  for (auto _ : state) {
    MemBlock in = MemBlockAlloc(127, 0, 0);
    std::memcpy(MemBlockLock(in, 0), plain.data(), 127);
    MemBlockUnlock(in, 0);
    MemBlockFree(engine.PublicBlock(in, 1));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Rsa1024Public_Quoll);

void BM_Rsa1024Public_OpenSsl(benchmark::State& state) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(TheKey().pkey, nullptr);
  EVP_PKEY_encrypt_init(ctx);
  EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_NO_PADDING);
  // OpenSSL's unpadded encryption wants input exactly as long as the modulus, hence 128 bytes with
  // a leading zero instead of 127.
  const std::vector<std::uint8_t> plain = Plain();
  for (auto _ : state) {
    unsigned char out[128];
    std::size_t length = sizeof out;
    EVP_PKEY_encrypt(ctx, out, &length, plain.data(), plain.size());
    benchmark::DoNotOptimize(out);
  }
  EVP_PKEY_CTX_free(ctx);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Rsa1024Public_OpenSsl);

}  // namespace

BENCHMARK_MAIN();
