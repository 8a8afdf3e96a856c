/*
 * Turns raw generator output into floats, integers and points, and holds the process's shared
 * generators. The ranged helpers draw from whichever generator the caller passes, so the number
 * and order of draws decide every later value of that generator. The shared and script generators
 * live in function-local statics, while the seed base is kept apart so that a later reseed can
 * repeat the same sequences.
 */
#include "math/Rand.h"

#include <bit>
#include <cmath>
#include <ctime>

#include "math/FloatMath.h"

float Rand::GetFloatFromInt(uint32_t v) {
  // 1.1920930e-7, one step above 2^-23, so the largest masked value rounds to exactly 1.
  static const float kScale = std::bit_cast<float>(0x34000001u);
  // 23 bits convert to float exactly, so only the multiplication rounds: 0x400000 gives about
  // 0.50000006.
  return static_cast<float>(v & 0x7fffffu) * kScale;
}

int RangedRandomInt(Rand& r, int min, int max) {
  // Unsigned arithmetic keeps a wide span from overflowing: -2000000000 to 2000000000 is a width
  // of 4000000000.
  uint32_t umin = static_cast<uint32_t>(min), umax = static_cast<uint32_t>(max);
  // For min 3, max 7 and a draw of 10, 10 % 4 = 2 gives 5.
  if (min < max) return static_cast<int>(umin + r.Get() % (umax - umin));
  // Counts down from min, so max is excluded: 7 to 3 yields 4 to 7.
  if (min > max) return static_cast<int>(umin - r.Get() % (umin - umax));
  return min;
}

Vector3f RandomPointInsideCube(Rand& r, const Vector3f& extents) {
  // Separate statements fix the draw order; the evaluation order of constructor arguments is
  // unspecified.
  float x = RangedRandom(r, -extents.x, extents.x);
  float y = RangedRandom(r, -extents.y, extents.y);
  float z = RangedRandom(r, -extents.z, extents.z);
  return Vector3f(x, y, z);
}

Vector3f RandomUnitVector(Rand& r) {
  float u = r.GetFloat();
  float angle = RangedRandom(r, 0.0f, k2PI);
  // A uniform z spreads the points evenly over the sphere's area; u = 0.25 gives z = 0.5 and
  // radius 0.866.
  float z = 1.0f - 2.0f * u;
  float radius = std::sqrt(1.0f - z * z);
  return Vector3f(std::cos(angle) * radius, std::sin(angle) * radius, z);
}

namespace {

Rand* SharedRands() {
  static Rand rands[kSharedRandCount] = {Rand(1), Rand(2), Rand(3), Rand(4), Rand(5)};
  return rands;
}

Rand& ScriptingRandInstance() {
  static Rand rand(static_cast<uint32_t>(std::time(nullptr)));
  return rand;
}

// Seed the script generator during start-up, before any script can draw from it.
[[maybe_unused]] const bool gScriptingRandSeeded = (ScriptingRandInstance(), SharedRands(), true);

}  // namespace

// The index is not checked and must be 0 to 4.
Rand& GetSharedRand(int index) { return SharedRands()[index]; }

namespace {
uint32_t g_SharedSeedBase = 0;  // SeedRandomGenerators'
}  // namespace

void ReseedSharedRandomGenerators() {
  for (int i = 0; i < kSharedRandCount; ++i)
    SharedRands()[i].SetSeed(g_SharedSeedBase + static_cast<uint32_t>(i + 1));
}

void SeedRandomGenerators(uint32_t seed) {
  // Stored first, because the reseed below reads it: base 100 seeds the shared generators with 101
  // to 105.
  g_SharedSeedBase = seed;
  ReseedSharedRandomGenerators();
  GetScriptingRand().SetSeed(seed);
}

Rand& GetScriptingRand() { return ScriptingRandInstance(); }

namespace ScriptingRandom {
// A negative seed wraps modulo 2^32, so -1 becomes 4294967295.
void SetSeed(int seed) { GetScriptingRand().SetSeed(static_cast<uint32_t>(seed)); }
float GetValue() { return GetScriptingRand().GetFloat(); }
float Range(float min, float max) { return RangedRandom(GetScriptingRand(), min, max); }
int RangeInt(int min, int max) { return RangedRandomInt(GetScriptingRand(), min, max); }
Vector3f GetOnUnitSphere() { return RandomUnitVector(GetScriptingRand()); }
}  // namespace ScriptingRandom
