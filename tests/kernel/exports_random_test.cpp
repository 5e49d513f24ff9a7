// Random and GetMAXCMOOBJECTS.
#include <gtest/gtest.h>

#include "kernel/exports.h"
#include "tests/support/kernel_fixture.h"

namespace {

TEST(ExportsRandom, TheGeneratorFollowsTheMsvcSequence) {
  // seed 1: the first numbers of the classic C library generator.
  RandomSeed(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int value : expected) EXPECT_EQ(RandomNext(), value);
}

TEST(ExportsRandom, RandomScalesTheGeneratorIntoZeroToN) {
  RandomSeed(1);
  EXPECT_EQ(Random(10), static_cast<int>(10 / 32767.0 * 41));     // 0
  EXPECT_EQ(Random(10), static_cast<int>(10 / 32767.0 * 18467));  // 5
  EXPECT_EQ(Random(0), 0);
}

// The first seed from which the generator's next number is r.
std::uint32_t SeedGiving(int r) {
  for (std::uint32_t seed = 0;; ++seed) {
    RandomSeed(seed);
    if (RandomNext() == r) return seed;
  }
}

TEST(ExportsRandom, RandomStaysWithinZeroToNAndReachesNOnlyAtTheTop) {
  RandomSeed(1);
  for (int i = 0; i < 100000; ++i) {
    const int value = Random(10);
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 10);
  }
  RandomSeed(SeedGiving(32767));
  EXPECT_EQ(Random(10), 10);
  RandomSeed(SeedGiving(32766));
  EXPECT_EQ(Random(10), 9);
}

TEST(ExportsRandom, NegativeNScalesDownwards) {
  RandomSeed(1);
  RandomNext();
  const int value = Random(-100);  // r = 18467
  EXPECT_EQ(value, static_cast<int>(-100 / 32767.0 * 18467));
}

class ExportsMaxObjects : public KernelFixture {};

TEST_F(ExportsMaxObjects, GetMaxCmoObjectsAnswersTheKernelsIdSpace) {
  EXPECT_EQ(GetMAXCMOOBJECTS(), kernel().maxObjects);
  RestartKernel("MAXOBJECTS=5000\r\n");
  EXPECT_EQ(GetMAXCMOOBJECTS(), 10000);  // raised to the least id space
}

}  // namespace
