/*
 * Runs the SHA-1 compression over consecutive 64-byte blocks, either with plain integer arithmetic
 * or with the x86 SHA instructions. A processor check, made once and remembered, decides between
 * them. Both paths read and write the same five chaining words, so they must give identical
 * results for the same input. With a count of 0 both leave the words unchanged.
 */
#include "transmit/sha1_compress.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define QUOLL_SHA1_X86 1
#endif

namespace {

inline std::uint32_t Rol(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline std::uint32_t LoadU32Be(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

#if QUOLL_SHA1_X86

bool DetectShaExt() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  // The leaf 1 bits are taken out now because the leaf 7 query below overwrites the same four
  // registers.
  const bool ssse3 = (c & bit_SSSE3) != 0;
  const bool sse41 = (c & bit_SSE4_1) != 0;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  const bool sha = (b & (1u << 29)) != 0;
  return ssse3 && sse41 && sha;
}

// Lets the marked functions use these instructions while the rest of the file is compiled for the
// baseline processor. They may therefore run only after the processor check has succeeded.
#define QUOLL_SHA_TARGET __attribute__((target("sha,ssse3,sse4.1")))

// Four rounds with the round function of group f (0: choose, 1 and 3:
// parity, 2: majority); the immediate must be a constant.
template <int F>
QUOLL_SHA_TARGET inline __m128i Rounds4(__m128i abcd, __m128i e) {
  return _mm_sha1rnds4_epu32(abcd, e, F);
}

// Five groups of four rounds (w: the twenty 4-word message groups).
template <int F>
QUOLL_SHA_TARGET inline void Rounds20(__m128i& abcd, __m128i& previous, const __m128i* w) {
  for (int g = 0; g < 5; ++g) {
    // previous holds the state from before the last four rounds. Its A, rotated left by 30, is the
    // E now due, and the instruction adds that to the top word of the message group. Hence
    // previous must be updated before abcd is overwritten.
    const __m128i e = _mm_sha1nexte_epu32(previous, w[g]);
    previous = abcd;
    abcd = Rounds4<F>(abcd, e);
  }
}

#endif

}  // namespace

void Sha1CompressPortable(std::uint32_t state[5], const std::uint8_t* blocks, std::size_t count) {
  for (; count > 0; --count, blocks += 64) {
    std::uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = LoadU32Be(blocks + 4 * i);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
      if (i >= 16) {
        // Sixteen words serve as a ring for all eighty. Before the write, w[i & 15] still holds
        // the word from 16 rounds earlier; round 16 combines slots 13, 8, 2 and 0 and overwrites
        // slot 0.
        w[i & 15] = Rol(w[(i - 3) & 15] ^ w[(i - 8) & 15] ^ w[(i - 14) & 15] ^ w[i & 15], 1);
      }
      std::uint32_t f, k;
      if (i < 20) {
        // Chooses bit by bit: c where b is 1, d where b is 0.
        f = d ^ (b & (c ^ d));
        k = 0x5A827999;
      } else if (i < 40) {
        f = b ^ c ^ d;
        k = 0x6ED9EBA1;
      } else if (i < 60) {
        // Majority: a result bit is 1 when at least two of b, c and d have it set.
        f = (b & c) | (d & (b | c));
        k = 0x8F1BBCDC;
      } else {
        f = b ^ c ^ d;
        k = 0xCA62C1D6;
      }
      const std::uint32_t t = Rol(a, 5) + f + e + k + w[i & 15];
      e = d;
      d = c;
      c = Rol(b, 30);
      b = a;
      a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
  }
}

bool Sha1ShaExtAvailable() {
#if QUOLL_SHA1_X86
  // A function-local static is initialised once, even when several threads arrive here together.
  static const bool available = DetectShaExt();
  return available;
#else
  return false;
#endif
}

#if QUOLL_SHA1_X86

QUOLL_SHA_TARGET static void CompressShaExt(std::uint32_t state[5], const std::uint8_t* blocks,
                                            std::size_t count) {
  // The words are big-endian in the message; the instructions want A in the
  // top lane of one register and E in the top lane of another.
  const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
  // The shuffle 0x1B reverses the four lanes, which brings state[0] to the top; the same shuffle
  // undoes it at the end.
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
  __m128i e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
  for (; count > 0; --count, blocks += 64) {
    const __m128i abcdSaved = abcd;
    const __m128i eSaved = e0;
    __m128i w[20];
    for (int g = 0; g < 4; ++g) {
      // Reversing all 16 bytes does two things at once: each word gets the processor's byte order,
      // and the first word of the group lands in the top lane.
      w[g] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * g)),
                              byteSwap);
    }
    for (int g = 4; g < 20; ++g) {
      // Four new schedule words from the previous four groups: w[4] holds words 16 to 19, made
      // from words 0 to 15. The second instruction also resolves the last word's dependence on the
      // first word of its own group.
      w[g] = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(w[g - 4], w[g - 3]), w[g - 2]),
                                w[g - 1]);
    }
    // Rounds 0-3 take E directly; every later group derives its E from the
    // A of four rounds before.
    __m128i previous = abcd;
    abcd = Rounds4<0>(abcd, _mm_add_epi32(e0, w[0]));
    for (int g = 1; g < 5; ++g) {
      const __m128i e = _mm_sha1nexte_epu32(previous, w[g]);
      previous = abcd;
      abcd = Rounds4<0>(abcd, e);
    }
    Rounds20<1>(abcd, previous, w + 5);
    Rounds20<2>(abcd, previous, w + 10);
    Rounds20<3>(abcd, previous, w + 15);
    // Derives the final E from the A of four rounds before and adds the block's starting E in the
    // same step, so e0 is ready for the next block.
    e0 = _mm_sha1nexte_epu32(previous, eSaved);
    abcd = _mm_add_epi32(abcd, abcdSaved);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
  state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e0, 3));
}

#endif

void Sha1CompressShaExt(std::uint32_t state[5], const std::uint8_t* blocks, std::size_t count) {
#if QUOLL_SHA1_X86
  // Checked here too, so that a direct call on a processor without the instructions falls through
  // to the portable form.
  if (Sha1ShaExtAvailable()) {
    CompressShaExt(state, blocks, count);
    return;
  }
#endif
  Sha1CompressPortable(state, blocks, count);
}

void Sha1Compress(std::uint32_t state[5], const std::uint8_t* blocks, std::size_t count) {
  if (Sha1ShaExtAvailable()) {
    Sha1CompressShaExt(state, blocks, count);
  } else {
    Sha1CompressPortable(state, blocks, count);
  }
}
