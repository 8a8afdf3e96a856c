/*
 * Pins the random generator to exact sequences, so that a seed keeps giving the same results. Most
 * tests run two generators from the same seed: one goes through the function under test, the other
 * repeats the expected draws by hand. Such pairs agree only while both sides consume draws in the
 * same number and order.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "math/Rand.h"

TEST(RandTest, Seeding) {
  Rand zero(0), one(1);
  EXPECT_EQ(zero.GetState(0), 0u);
  EXPECT_EQ(zero.GetState(1), 1u);
  // Each state word is the previous one times 1812433253 plus 1, modulo 2^32. Seed 0 yields 1 as
  // its second word, so seed 1 gives the same chain one place ahead.
  EXPECT_EQ(zero.GetState(2), 1812433254u);
  EXPECT_EQ(zero.GetState(3), 1900727103u);
  EXPECT_EQ(one.GetState(0), 1u);
  EXPECT_EQ(one.GetState(1), 1812433254u);
  EXPECT_EQ(one.GetState(2), 1900727103u);
  EXPECT_EQ(one.GetState(3), 3690981084u);
}

TEST(RandTest, UnitFloatReachesOneOnlyWithAllLowBitsSet) {
  // Only the low 23 bits count, and they are divided by 0x7fffff, so 1.0 can occur and 0x800000
  // gives 0.
  EXPECT_EQ(Rand::GetFloatFromInt(0x7fffff), 1.0f);
  EXPECT_EQ(Rand::GetFloatFromInt(0xff7fffff), 1.0f);
  EXPECT_LT(Rand::GetFloatFromInt(0x7ffffe), 1.0f);
  EXPECT_EQ(Rand::GetFloatFromInt(0x800000), 0.0f);
  Rand r(77);
  for (int i = 0; i < 10000; ++i) {
    float v = r.GetFloat();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
  }
}

TEST(RandTest, RangesUseTheSameDraw) {
  for (uint32_t seed : {3u, 99u}) {
    Rand a(seed), b(seed), c(seed), d(seed);
    float r = a.GetFloat();
    EXPECT_EQ(RangedRandom(b, 5, 5), 5.0f);
    // The draw weights the first bound, so a draw of 0 gives the second bound and swapping the
    // bounds mirrors the result.
    EXPECT_EQ(RangedRandom(c, 0, 1), 1.0f - r);
    EXPECT_EQ(RangedRandom(d, 1, 0), r);
  }
  // An equal integer range takes no draw.
  Rand a(5), b(5);
  EXPECT_EQ(RangedRandomInt(a, 4, 4), 4);
  EXPECT_EQ(a.Get(), b.Get());
  Rand r(8);
  for (int i = 0; i < 1000; ++i) {
    // The first bound is included and the second excluded, also when they are swapped.
    int v = RangedRandomInt(r, -3, 4);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 4);
    v = RangedRandomInt(r, 4, -3);
    ASSERT_GT(v, -3);
    ASSERT_LE(v, 4);
  }
}

TEST(RandTest, UnitSphereAndCube) {
  Rand r(12);
  for (int i = 0; i < 1000; ++i) {
    Vector3f p = RandomUnitVector(r);
    ASSERT_NEAR(Magnitude(p), 1.0f, 1e-5f);
    Vector3f c = RandomPointInsideCube(r, Vector3f(1, 2, 3));
    ASSERT_LE(std::fabs(c.x), 1.0f);
    ASSERT_LE(std::fabs(c.z), 3.0f);
  }
  // z comes from the first draw, the angle from the second.
  Rand a(40), b(40);
  float u = a.GetFloat();
  float angle = RangedRandom(a, 0.0f, k2PI);
  Vector3f p = RandomUnitVector(b);
  // This is the range -1 to 1 under the same weighting: -u + (1 - u).
  EXPECT_EQ(p.z, 1.0f - 2.0f * u);
  EXPECT_NEAR(p.x, std::cos(angle) * std::sqrt(1.0f - p.z * p.z), 1e-6f);
}

TEST(RandTest, SharedGeneratorsReseedOneToFive) {
  // Advances two generators, so that the reseed has something to undo.
  GetSharedRand(2).Get();
  GetSharedRand(4).Get();
  ReseedSharedRandomGenerators();
  for (int i = 0; i < kSharedRandCount; ++i) {
    Rand expected(static_cast<uint32_t>(i + 1));
    EXPECT_EQ(GetSharedRand(i).Get(), expected.Get()) << i;
  }
}

TEST(RandTest, ScriptingRandom) {
  ScriptingRandom::SetSeed(-1);
  // The signed seed -1 is taken as its unsigned bit pattern.
  Rand expected(0xffffffffu);
  EXPECT_EQ(ScriptingRandom::GetValue(), expected.GetFloat());
  EXPECT_EQ(ScriptingRandom::Range(2, 4), RangedRandom(expected, 2, 4));
  EXPECT_EQ(ScriptingRandom::RangeInt(0, 100), RangedRandomInt(expected, 0, 100));
  Vector3f p = ScriptingRandom::GetOnUnitSphere();
  EXPECT_EQ(p, RandomUnitVector(expected));
}
